// A window's class and hidden state, a module's base address and handle, and a reading kept
// once what it read has gone.
#include "app/ClassInfo.h"

#include "app/ClassStyles.h"
#include "app/KestrovaUnit.h"
#include "app/Records.h"
#include "ui/forms.h"
#include "ui/sysutils.h"

namespace KestrovaUnit {
namespace {

std::string HandleOrNone(std::uint32_t h) { return h ? Hex(h) : "(none)"; }

constexpr const char* kNotResponding = "(not responding)";

constexpr const char* kNotGiven = "(not given to another process)";

// Messages to one window, each bounded; after one goes unanswered none is sent.
class Asker {
 public:
  Asker(os::Hwnd window, bool responding, unsigned waitMs)
      : window_(window), responding_(responding), waitMs_(waitMs) {}
  // The answer's text, made by text(); or why there is none.
  template <class Text>
  std::string Ask(unsigned message, std::uint32_t wParam, Text text) {
    if (!responding_) return kNotResponding;
    std::uint32_t answer = 0;
    switch (Windows().SendMessageWithin(window_, message, wParam, 0, waitMs_, &answer)) {
      case os::SendResult::answered:
        return text(answer);
      case os::SendResult::refused:
        return kNotGiven;
      case os::SendResult::timedOut:
        break;
    }
    responding_ = false;
    return kNotResponding;
  }

 private:
  os::Hwnd window_;
  bool responding_;
  unsigned waitMs_;
};

std::string FontText(std::uint32_t font) {
  if (!font) return "(none: the system font)";
  os::FontInfo info;
  if (!Windows().GetFontInfo(font, &info)) return Hex(font) + " (not a font of this process)";
  return Hex(font) + " " + info.face + ", height " + ui::IntToStr(info.height);
}

// A procedure is an address in the window's process, which the system may keep from others;
// a window of ours always has one.
std::string ProcedureText(std::uint32_t proc) {
  return proc ? Hex(proc) : kNotGiven;
}

}  // namespace

PropertyList ClassProperties(os::Hwnd h, bool responding, unsigned waitMs) {
  os::WindowManager& wm = Windows();
  // The W forms: an 8-bit read of a Unicode window's procedure gives a stand-in for it.
  const bool unicode = wm.IsWindowUnicode(h);
  auto windowLong = [&](int index) {
    return unicode ? wm.GetWindowLongW(h, index) : wm.GetWindowLongA(h, index);
  };
  auto classLong = [&](int index) {
    return unicode ? wm.GetClassLongW(h, index) : wm.GetClassLongA(h, index);
  };
  const std::uint32_t classStyle = wm.GetClassLongA(h, os::kGclStyle);
  const std::uint32_t atom = wm.GetClassLongA(h, os::kGcwAtom);
  const std::uint32_t classProc = classLong(os::kGclWndProc);
  const std::uint32_t proc = windowLong(os::kGwlWndProc);
  const std::uint32_t instance = wm.GetWindowLongA(h, os::kGwlHInstance);
  const std::uint32_t userData = wm.GetWindowLongA(h, os::kGwlUserData);
  const std::uint32_t classIcon = wm.GetClassLongA(h, os::kGclHIcon);
  const std::uint32_t classIconSm = wm.GetClassLongA(h, os::kGclHIconSm);
  const std::vector<os::WindowProp> props = wm.GetProps(h);
  Asker asker(h, responding, waitMs);
  const std::string font = asker.Ask(os::kWmGetFont, 0, FontText);
  const std::string smallIcon = asker.Ask(os::kWmGetIcon, os::kIconSmall, HandleOrNone);
  const std::string bigIcon = asker.Ask(os::kWmGetIcon, os::kIconBig, HandleOrNone);
  const os::Hwnd next = wm.GetWindow(h, os::kHwndNext);
  const os::Hwnd previous = wm.GetWindow(h, os::kHwndPrev);

  std::string classStyleText = Hex(classStyle);
  if (classStyle) classStyleText.append(" ").append(ClassStyleText(classStyle));
  PropertyList list{
      {"Class style", classStyleText},
      {"Class atom", Hex(atom, 4)},
      {"Class window procedure", ProcedureText(classProc)},
      {"Window procedure", ProcedureText(proc)},
      {"Instance", Hex(instance)},
      {"User data", ui::UIntToStr(userData) + " (" + Hex(userData) + ")"},
      {"Properties", props.empty() ? "(none)" : ui::IntToStr(static_cast<int>(props.size()))},
  };
  for (const os::WindowProp& p : props) list.push_back({"Property " + p.name, Hex(p.value)});
  list.push_back({"Font", font});
  list.push_back({"Small icon", smallIcon});
  list.push_back({"Big icon", bigIcon});
  list.push_back({"Class icon", HandleOrNone(classIcon)});
  list.push_back({"Class small icon", HandleOrNone(classIconSm)});
  list.push_back({"Next window", NodeTextOrNone(next)});
  list.push_back({"Previous window", NodeTextOrNone(previous)});
  return list;
}

PropertyList ProcessModuleProperties(std::uint32_t processId) {
  os::Snapshots& snapshots = *ui::Application->Os().snapshots;
  const OwnedSnapshot snapshot(snapshots, os::kSnapModule, processId);
  os::ModuleEntry32 module{};
  module.dwSize = sizeof module;
  // The first module of a process's snapshot is its executable.
  if (!snapshots.Module32First(snapshot.get(), &module)) {
    return {{"Base address", "(not readable)"}, {"Module handle", "(not readable)"}};
  }
  return ModuleHandleProperties(module);
}

PropertyList ModuleHandleProperties(const os::ModuleEntry32& module) {
  return {{"Base address", Hex(module.modBaseAddr)}, {"Module handle", Hex(module.hModule)}};
}

std::string TimeText(const os::LocalTime& t) {
  auto two = [](int n) { return std::string{static_cast<char>('0' + n / 10 % 10),
                                            static_cast<char>('0' + n % 10)}; };
  return two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
}

PropertyList KeptReading::Show(const PropertiesTarget& target, const PropertyList& reading,
                               const os::LocalTime& now) {
  const bool gone = reading.size() == 1;
  if (!gone) {
    target_ = target;
    lines_ = reading;
    at_ = now;
    return reading;
  }
  if (target != target_ || lines_.empty()) return reading;
  PropertyList shown{{reading[0].name, reading[0].value + "; last read at " + TimeText(at_)}};
  shown.insert(shown.end(), lines_.begin(), lines_.end());
  return shown;
}

}  // namespace KestrovaUnit
