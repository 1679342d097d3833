// Reading the desktop as data, and the tree it makes as text.
#include "app/DesktopData.h"

#include <functional>
#include <map>
#include <set>
#include <span>
#include <string_view>

#include "app/KestrovaUnit.h"
#include "app/Records.h"
#include "os/utf16.h"
#include "ui/sysutils.h"

namespace DesktopData {
namespace {

constexpr std::uint32_t kVisible = 0x10000000, kDisabled = 0x08000000;  // WS_VISIBLE, WS_DISABLED

std::int32_t Collect(os::Hwnd window, std::intptr_t list) {
  reinterpret_cast<std::vector<os::Hwnd>*>(list)->push_back(window);
  return -1;
}

using Classes = std::map<os::Hwnd, const std::string*>;  // in options.since

void Known(const std::vector<WindowData>& level, Classes& classes) {
  for (const WindowData& w : level) {
    classes.emplace(w.handle, &w.className);
    Known(w.children, classes);
  }
}

class Reader {
 public:
  Reader(const ReadOptions& options, const Classes& classes)
      : options_(options), classes_(classes) {}

  // A top-level window and its descendants, each level in the tree's order: the tree takes a
  // window's children from its descendants, last first, keeping those whose parent it is.
  // False for a window left out, or gone while it was read; w then holds nothing of use.
  bool TopLevel(os::Hwnd h, WindowData& w) {
    processId_ = 0;
    threadId_ = wm_.GetWindowThreadProcessId(h, &processId_);
    if (options_.leaveOut && processId_ == options_.leaveOut) return false;
    std::vector<os::Hwnd> all;
    kids_.clear();
    if (wm_.EnumChildWindows(h, Collect, reinterpret_cast<std::intptr_t>(&all))) {
      for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const os::Hwnd parent =
            options_.details ? wm_.GetParent(*it) : wm_.GetAncestor(*it, os::kGaParent);
        kids_[parent].push_back(*it);
      }
    }
    return Window(h, w, true);
  }

 private:
  bool Window(os::Hwnd h, WindowData& w, bool top = false, bool parentVisible = true) {
    // A window gone already is not asked for its text; one that goes while it is read is
    // found so after it.
    if (options_.texts && !wm_.IsWindow(h)) return false;
    w.handle = h;
    w.title = wm_.GetWindowTextUtf8(h);
    if (auto known = classes_.find(h); known != classes_.end()) w.className = *known->second;
    else w.className = wm_.GetClassNameUtf8(h);
    if (options_.nodeTexts) {
      // The whole texts read once, cut as the tree's buffers of 256 and 79 units cut them.
      const KestrovaUnit::WindowNames cut{std::string(os::Utf16Prefix(w.title, 255)),
                                          std::string(os::Utf16Prefix(w.className, 78))};
      w.nodeText = KestrovaUnit::WindowNodeText(cut, h);
    }
    if (top) {
      w.threadId = threadId_;
      w.processId = processId_;
    } else if (options_.details) {
      w.threadId = wm_.GetWindowThreadProcessId(h, &w.processId);
    }
    if (options_.texts && !silent_.count(w.processId)) {
      std::string text;
      if (wm_.GetTextTimeout(h, kTextWaitMs, kLongestText, text)) w.text = std::move(text);
      else silent_.insert(w.processId);  // one wait for a program that does not answer
    }
    w.style = wm_.GetWindowLongA(h, os::kGwlStyle);
    w.exStyle = wm_.GetWindowLongA(h, os::kGwlExStyle);
    // Without details the rectangle is the last of the window's own reads: a window that is
    // there for it was there for all of them.
    if (options_.details) {
      wm_.GetWindowRect(h, &w.window);
      w.owner = wm_.GetWindow(h, os::kGwOwner);
      w.visible = wm_.IsWindowVisible(h);
      w.enabled = wm_.IsWindowEnabled(h);
      w.id = wm_.GetWindowLongA(h, os::kGwlId);
      wm_.GetClientRect(h, &w.client);
      w.minimized = wm_.IsIconic(h);
      w.maximized = wm_.IsZoomed(h);
      w.unicode = wm_.IsWindowUnicode(h);
    } else {
      // What the system's calls give, from what is read already: a child window has no owner,
      // one is visible with its own style bit and its parent visible, enabled without
      // WS_DISABLED. (IsWindowVisible asks for every ancestor's style again.)
      if (top) w.owner = wm_.GetWindow(h, os::kGwOwner);
      w.visible = (w.style & kVisible) && parentVisible;
      w.enabled = !(w.style & kDisabled);
      if (!wm_.GetWindowRect(h, &w.window)) return false;
    }
    if (auto found = kids_.find(h); found != kids_.end()) {
      for (os::Hwnd child : found->second) {
        if (!Window(child, w.children.emplace_back(), false, w.visible)) w.children.pop_back();
      }
    }
    // Destroyed while it was read: what was read belongs to no window.
    return !options_.details || wm_.IsWindow(h);
  }

  const ReadOptions& options_;
  os::WindowManager& wm_ = *ui::Application->Os().windows;
  os::System& system_ = *ui::Application->Os().system;
  std::map<os::Hwnd, std::vector<os::Hwnd>> kids_;  // of the top-level window being read
  std::set<std::uint32_t> silent_;                  // processes that did not answer
  const Classes& classes_;                          // of the windows of options_.since
  std::uint32_t threadId_ = 0, processId_ = 0;      // of the top-level window being read
};

void Line(std::string& out, int depth, std::string_view text) {
  out.append(static_cast<std::size_t>(2 * depth), ' ').append(text) += '\n';
}

void WindowLines(std::string& out, int depth, const WindowData& w) {
  Line(out, depth, w.nodeText);
  for (const WindowData& child : w.children) WindowLines(out, depth + 1, child);
}

// A record's node, its numbers and its file, which ends the list.
void RecordLines(std::string& out, const std::string& name, const void* record,
                 std::span<const KestrovaUnit::RecordNumber> numbers, const std::string& file) {
  Line(out, 1, KestrovaUnit::FileNamePart(name));
  for (const KestrovaUnit::RecordNumber& number : numbers) Line(out, 2, number.Line(record));
  Line(out, 2, file);
}

}  // namespace

Desktop Read(const ReadOptions& options) {
  Desktop desktop;
  desktop.taken = ui::Application->Os().system->UtcNow();
  os::WindowManager& wm = *ui::Application->Os().windows;
  // The Z order first: a window destroyed while it is read has no next one.
  std::vector<os::Hwnd> top;
  for (os::Hwnd h = wm.GetTopWindow(); h; h = wm.GetWindow(h, os::kHwndNext)) top.push_back(h);
  Classes classes;
  if (options.since) Known(options.since->windows, classes);
  // Most of each call is the wait for the window server's answer: a few readers at once, each
  // every fourth top-level window, fill it. The dump's readers ask programs for their texts
  // and remember those that did not answer, so the dump reads in turn.
  const std::size_t readers = options.details ? 1 : 4;
  std::vector<WindowData> read(top.size());  // handle 0: none read
  std::vector<std::function<void()>> tasks;
  for (std::size_t first = 0; first < readers && first < top.size(); ++first) {
    tasks.emplace_back([&, first] {
      Reader reader(options, classes);
      for (std::size_t i = first; i < top.size(); i += readers) {
        if (!reader.TopLevel(top[i], read[i])) read[i].handle = 0;
      }
    });
  }
  ui::Application->Os().system->RunTogether(tasks);
  for (WindowData& data : read) {
    if (data.handle) desktop.windows.push_back(std::move(data));
  }
  if (options.records) {
    using KestrovaUnit::Records;
    desktop.processes =
        Records(os::kSnapProcess, &os::Snapshots::Process32First, &os::Snapshots::Process32Next);
    desktop.modules =
        Records(os::kSnapModule, &os::Snapshots::Module32First, &os::Snapshots::Module32Next);
  }
  return desktop;
}

std::string TreeText(const Desktop& desktop) {
  using KestrovaUnit::FieldText;
  std::string out;
  Line(out, 0, "Modules");
  for (const os::ModuleEntry32& m : desktop.modules) {
    RecordLines(out, FieldText(m.szModule), &m, KestrovaUnit::kModuleNumbers,
                FieldText(m.szExePath));
  }
  Line(out, 0, "Windows");
  for (const WindowData& w : desktop.windows) WindowLines(out, 1, w);
  Line(out, 0, "Processes");
  for (const os::ProcessEntry32& p : desktop.processes) {
    const std::string file = FieldText(p.szExeFile);
    RecordLines(out, file, &p, KestrovaUnit::kProcessNumbers, file);
  }
  return out;
}

}  // namespace DesktopData
