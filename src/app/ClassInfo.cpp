// A window's class and hidden state, a module's base address and handle, and a reading kept
// once what it read has gone.
#include "app/ClassInfo.h"

#include <algorithm>

#include "app/ClassStyles.h"
#include "app/KestrovaUnit.h"
#include "app/Records.h"
#include "ui/forms.h"

namespace KestrovaUnit {
namespace {

void HandleOrNone(std::string& out, std::uint32_t h) {
  if (h) AppendHex(out, h);
  else out = "(none)";
}

constexpr const char* kNotResponding = "(not responding)";

constexpr const char* kNotGiven = "(not given to another process)";

// Messages to one window, each bounded; after one goes unanswered none is sent.
class Asker {
 public:
  Asker(os::Hwnd window, bool responding, unsigned waitMs)
      : window_(window), responding_(responding), waitMs_(waitMs) {}
  // The answer's text, written by text(); or why there is none.
  void Ask(std::string& out, unsigned message, std::uint32_t wParam,
           void (*text)(std::string&, std::uint32_t)) {
    if (!responding_) {
      out = kNotResponding;
      return;
    }
    std::uint32_t answer = 0;
    switch (Windows().SendMessageWithin(window_, message, wParam, 0, waitMs_, &answer)) {
      case os::SendResult::answered:
        return text(out, answer);
      case os::SendResult::refused:
        out = kNotGiven;
        return;
      case os::SendResult::timedOut:
        break;
    }
    responding_ = false;
    out = kNotResponding;
  }

 private:
  os::Hwnd window_;
  bool responding_;
  unsigned waitMs_;
};

void FontText(std::string& out, std::uint32_t font) {
  if (!font) {
    out = "(none: the system font)";
    return;
  }
  os::FontInfo info;
  AppendHex(out, font);
  if (!Windows().GetFontInfo(font, &info)) {
    out += " (not a font of this process)";
    return;
  }
  (out += ' ').append(info.face) += ", height ";
  AppendDecimal(out, static_cast<std::uint32_t>(info.height), true);
}

}  // namespace

void AddClassProperties(PropertyList& list, os::Hwnd h, bool responding, unsigned waitMs) {
  os::WindowManager& wm = Windows();
  // The W forms: an 8-bit read of a Unicode window's procedure gives a stand-in for it.
  const bool unicode = wm.IsWindowUnicode(h);
  const std::uint32_t classStyle = wm.GetClassLongA(h, os::kGclStyle);
  const std::uint32_t atom = wm.GetClassLongA(h, os::kGcwAtom);
  const std::uint32_t procedures[] = {
      unicode ? wm.GetClassLongW(h, os::kGclWndProc) : wm.GetClassLongA(h, os::kGclWndProc),
      unicode ? wm.GetWindowLongW(h, os::kGwlWndProc) : wm.GetWindowLongA(h, os::kGwlWndProc)};
  const std::uint32_t instance = wm.GetWindowLongA(h, os::kGwlHInstance);
  const std::uint32_t userData = wm.GetWindowLongA(h, os::kGwlUserData);
  const std::uint32_t classIcons[] = {wm.GetClassLongA(h, os::kGclHIcon),
                                      wm.GetClassLongA(h, os::kGclHIconSm)};
  const std::vector<os::WindowProp> props = wm.GetProps(h);

  AppendHex(AddLine(list, "Class style"), classStyle);
  if (classStyle) (list.back().value += ' ') += ClassStyleText(classStyle);
  AppendHex(AddLine(list, "Class atom"), atom, 4);
  // A procedure is an address in the window's process, which the system may keep from others;
  // a window of ours always has one.
  const char* const procedureNames[] = {"Class window procedure", "Window procedure"};
  for (int i = 0; i < 2; ++i) {
    std::string& line = AddLine(list, procedureNames[i]);
    if (procedures[i]) AppendHex(line, procedures[i]);
    else line = kNotGiven;
  }
  AppendHex(AddLine(list, "Instance"), instance);
  AppendNumber(AddLine(list, "User data"), userData);
  std::string& count = AddLine(list, "Properties");
  if (props.empty()) count = "(none)";
  else AppendDecimal(count, static_cast<std::uint32_t>(props.size()), false);
  for (const os::WindowProp& p : props) {
    AppendHex(AddLine(list, "Property "), p.value);
    list.back().name += p.name;
  }
  Asker asker(h, responding, waitMs);
  asker.Ask(AddLine(list, "Font"), os::kWmGetFont, 0, FontText);
  asker.Ask(AddLine(list, "Small icon"), os::kWmGetIcon, os::kIconSmall, HandleOrNone);
  asker.Ask(AddLine(list, "Big icon"), os::kWmGetIcon, os::kIconBig, HandleOrNone);
  HandleOrNone(AddLine(list, "Class icon"), classIcons[0]);
  HandleOrNone(AddLine(list, "Class small icon"), classIcons[1]);
  AddNodeLine(list, "Next window", wm.GetWindow(h, os::kHwndNext));
  AddNodeLine(list, "Previous window", wm.GetWindow(h, os::kHwndPrev));
}

void AddProcessModule(PropertyList& list, std::uint32_t processId) {
  os::Snapshots& snapshots = *ui::Application->Os().snapshots;
  const OwnedSnapshot snapshot(snapshots, os::kSnapModule, processId);
  os::ModuleEntry32 module{};
  module.dwSize = sizeof module;
  // The first module of a process's snapshot is its executable.
  if (snapshots.Module32First(snapshot.get(), &module)) return AddModuleHandle(list, module);
  AddLine(list, "Base address") = "(not readable)";
  AddLine(list, "Module handle") = "(not readable)";
}

void AddModuleHandle(PropertyList& list, const os::ModuleEntry32& module) {
  AppendHex(AddLine(list, "Base address"), module.modBaseAddr);
  AppendHex(AddLine(list, "Module handle"), module.hModule);
}

PropertyList KeptReading::Show(const PropertiesTarget& target, PropertyList reading,
                               const os::LocalTime& now) {
  const bool gone = reading.size() == 1;
  if (!gone) {
    target_ = target;
    lines_ = std::move(reading);
    at_ = now;
    return lines_;
  }
  if (target != target_ || lines_.empty()) return reading;
  std::string& line = reading[0].value += "; last read at 00:00:00";
  char* digit = &line[line.size() - 8];  // "02:51:07"
  for (const int part : {at_.hour, at_.minute, at_.second}) {
    *digit++ += static_cast<char>(part / 10 % 10);
    *digit++ += static_cast<char>(part % 10);
    ++digit;  // over the colon
  }
  // The gone line, then the last reading's lines.
  reading.resize(1 + lines_.size());
  std::copy(lines_.begin(), lines_.end(), reading.begin() + 1);
  return reading;
}

}  // namespace KestrovaUnit
