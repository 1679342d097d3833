// The readers of a window's, a process's and a module's properties, and the style names.
#include "app/PropertyReaders.h"

#include <algorithm>

#include "app/ClassInfo.h"
#include "app/ClassStyles.h"
#include "app/KestrovaUnit.h"
#include "app/Records.h"
#include "os/utf16.h"
#include "ui/sysutils.h"

namespace KestrovaUnit {

std::string Hex(std::uint32_t value, int digits) {
  std::string text = "0x";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    text += "0123456789ABCDEF"[(value >> shift) & 15];
  }
  return text;
}

namespace {

struct StyleBit {
  std::uint32_t mask;
  const char* name;
};

// Each needs all of its mask's bits. Two bits are named by the kind of window: a child's
// are its dialog-navigation bits, another window's its title-bar buttons.
constexpr StyleBit kStyles[] = {
    {0x80000000, "WS_POPUP"},        {0x40000000, "WS_CHILD"},
    {0x20000000, "WS_MINIMIZE"},     {0x10000000, "WS_VISIBLE"},
    {0x08000000, "WS_DISABLED"},     {0x04000000, "WS_CLIPSIBLINGS"},
    {0x02000000, "WS_CLIPCHILDREN"}, {0x01000000, "WS_MAXIMIZE"},
    {0x00C00000, "WS_CAPTION"},      {0x00800000, "WS_BORDER"},
    {0x00400000, "WS_DLGFRAME"},     {0x00200000, "WS_VSCROLL"},
    {0x00100000, "WS_HSCROLL"},      {0x00080000, "WS_SYSMENU"},
    {0x00040000, "WS_THICKFRAME"},
};
constexpr std::uint32_t kWsChild = 0x40000000;
constexpr StyleBit kChildStyles[] = {{0x00020000, "WS_GROUP"}, {0x00010000, "WS_TABSTOP"}};
constexpr StyleBit kFrameStyles[] = {{0x00020000, "WS_MINIMIZEBOX"},
                                     {0x00010000, "WS_MAXIMIZEBOX"}};
constexpr StyleBit kExStyles[] = {
    {0x00000001, "WS_EX_DLGMODALFRAME"}, {0x00000004, "WS_EX_NOPARENTNOTIFY"},
    {0x00000008, "WS_EX_TOPMOST"},       {0x00000010, "WS_EX_ACCEPTFILES"},
    {0x00000020, "WS_EX_TRANSPARENT"},   {0x00000040, "WS_EX_MDICHILD"},
    {0x00000080, "WS_EX_TOOLWINDOW"},    {0x00000100, "WS_EX_WINDOWEDGE"},
    {0x00000200, "WS_EX_CLIENTEDGE"},    {0x00000400, "WS_EX_CONTEXTHELP"},
    {0x00001000, "WS_EX_RIGHT"},         {0x00002000, "WS_EX_RTLREADING"},
    {0x00004000, "WS_EX_LEFTSCROLLBAR"}, {0x00010000, "WS_EX_CONTROLPARENT"},
    {0x00020000, "WS_EX_STATICEDGE"},    {0x00040000, "WS_EX_APPWINDOW"},
    {0x00080000, "WS_EX_LAYERED"},       {0x00100000, "WS_EX_NOINHERITLAYOUT"},
    {0x00200000, "WS_EX_NOREDIRECTIONBITMAP"}, {0x00400000, "WS_EX_LAYOUTRTL"},
    {0x02000000, "WS_EX_COMPOSITED"},    {0x08000000, "WS_EX_NOACTIVATE"},
};

template <std::size_t N>
void Name(std::uint32_t& bits, const StyleBit (&table)[N], std::string& out) {
  for (const StyleBit& bit : table) {
    if ((bits & bit.mask) != bit.mask) continue;
    bits &= ~bit.mask;
    if (!out.empty()) out += " | ";
    out += bit.name;
  }
}

template <std::size_t N>
void List(std::uint32_t& bits, const StyleBit (&table)[N], std::vector<NamedBits>& out) {
  for (const StyleBit& bit : table) {
    const bool set = (bits & bit.mask) == bit.mask;
    if (set) bits &= ~bit.mask;
    out.push_back({bit.mask, bit.name, set});
  }
}

std::string Names(std::uint32_t bits, std::string named) {
  if (bits) named += (named.empty() ? "" : " | ") + Hex(bits);
  return named;
}

std::string Signed(std::uint32_t value) { return ui::IntToStr(static_cast<std::int32_t>(value)); }
std::string WithHex(std::uint32_t value) { return ui::UIntToStr(value) + " (" + Hex(value) + ")"; }
std::string HandleValue(os::Hwnd h) { return Signed(h) + " (" + Hex(h) + ")"; }
std::string YesNo(bool value) { return value ? "Yes" : "No"; }

std::string RectText(const os::Rect& r) {
  auto difference = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b);
  };
  using ui::IntToStr;
  std::string text = "(";
  text += IntToStr(r.left) + ", " + IntToStr(r.top) + ") - (" + IntToStr(r.right) + ", " +
          IntToStr(r.bottom) + "), " + Signed(difference(r.right, r.left)) + " x " +
          Signed(difference(r.bottom, r.top));
  return text;
}

std::vector<os::ProcessEntry32> Processes() {
  return Records(os::kSnapProcess, &os::Snapshots::Process32First, &os::Snapshots::Process32Next);
}

const os::ProcessEntry32* FindProcess(const std::vector<os::ProcessEntry32>& all,
                                      std::uint32_t processId) {
  auto it = std::find_if(all.begin(), all.end(), [&](const os::ProcessEntry32& p) {
    return p.th32ProcessID == processId;
  });
  return it == all.end() ? nullptr : &*it;
}

// Control characters shown as escapes, so that a text of many lines stays on one.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (u < 0x20) {
      out += "\\x";
      out += Hex(u, 2).substr(2);
    } else {
      out += c;
    }
  }
  return out;
}

constexpr unsigned kTextWaitMs = 200;  // long enough for a busy program, short for a frozen one
constexpr int kLongestText = 4096;     // of a window's text, shown

PropertyList WindowProperties(os::Hwnd h) {
  os::WindowManager& wm = Windows();
  const PropertyList gone{{"Window", HandleValue(h) + " no longer exists"}};
  if (!wm.IsWindow(h)) return gone;
  const auto [title, className] = ReadWindowNames(h);
  std::string text;
  // Counted in UTF-16 units, as the system counts a text. Two more than are shown are asked
  // for: a read that cuts a surrogate pair gives one unit less, and a longer text must still
  // show as cut.
  const bool answered = wm.GetTextTimeout(h, kTextWaitMs, kLongestText + 2, text);
  if (answered && os::Utf16Length(text) > kLongestText) {
    text.resize(os::Utf16Prefix(text, kLongestText).size());
    text += "...";
  }
  std::uint32_t processId = 0;
  const std::uint32_t threadId = wm.GetWindowThreadProcessId(h, &processId);
  const std::uint32_t style = wm.GetWindowLongA(h, os::kGwlStyle);
  const std::uint32_t exStyle = wm.GetWindowLongA(h, os::kGwlExStyle);
  const std::uint32_t id = wm.GetWindowLongA(h, os::kGwlId);
  os::Rect window, client;
  wm.GetWindowRect(h, &window);
  wm.GetClientRect(h, &client);
  // GetParent gives a top-level window's owner: only a child has a parent.
  const os::Hwnd parent = style & kWsChild ? wm.GetParent(h) : 0;
  const os::Hwnd owner = wm.GetWindow(h, os::kGwOwner);
  const os::Hwnd rootOwner = wm.GetAncestor(h, os::kGaRootOwner);
  const bool enabled = wm.IsWindowEnabled(h);
  const bool visible = wm.IsWindowVisible(h);
  const bool minimized = wm.IsIconic(h);
  const bool maximized = wm.IsZoomed(h);
  const bool unicode = wm.IsWindowUnicode(h);
  const unsigned dpi = wm.GetDpiForWindow(h);
  const auto processes = Processes();
  const os::ProcessEntry32* process = FindProcess(processes, processId);
  PropertyList list{
      {"Handle", HandleValue(h)},
      {"Title", title},
      {"Class", className},
      {"Text", answered ? OneLine(text) : "(not responding)"},
      {"Process", WithHex(processId) + " " +
                      (process ? FileNamePart(FieldText(process->szExeFile)) : "(not found)")},
      {"Thread", WithHex(threadId)},
      {"Styles", Hex(style) + " " + StyleNames(style, className)},
      {"Extended styles", Hex(exStyle) + " " + ExStyleNames(exStyle)},
      // The same number is a child's control ID and a top-level window's menu handle.
      style & kWsChild ? Property{"Control ID", Signed(id) + " (" + Hex(id) + ")"}
                       : Property{"Menu", id ? HandleValue(id) : "(none)"},
      {"Window rectangle", RectText(window)},
      {"Client rectangle", RectText(client)},
      {"Parent", NodeTextOrNone(parent)},
      {"Owner", NodeTextOrNone(owner)},
      {"Root owner", NodeTextOrNone(rootOwner)},
      {"Enabled", YesNo(enabled)},
      {"Visible", YesNo(visible)},
      {"Minimized", YesNo(minimized)},
      {"Maximized", YesNo(maximized)},
      {"Unicode", YesNo(unicode)},
      {"DPI", dpi ? ui::UIntToStr(dpi) : "not reported by the system"},
  };
  for (Property& p : ClassProperties(h, answered, kTextWaitMs)) list.push_back(std::move(p));
  // Destroyed while it was read: what was read belongs to no window.
  return wm.IsWindow(h) ? list : gone;
}

PropertyList ProcessProperties(std::uint32_t processId) {
  const auto processes = Processes();
  const os::ProcessEntry32* p = FindProcess(processes, processId);
  if (!p) return {{"Process", WithHex(processId) + " is no longer running"}};
  const os::ProcessEntry32* parent = FindProcess(processes, p->th32ParentProcessID);
  PropertyList list{
      {"dwSize", WithHex(p->dwSize)},
      {"dwFlags", WithHex(p->dwFlags)},
      {"cntUsage", WithHex(p->cntUsage)},
      {"cntThreads", WithHex(p->cntThreads)},
      {"th32ModuleID", WithHex(p->th32ModuleID)},
      {"th32ProcessID", WithHex(p->th32ProcessID)},
      {"pcPriClassBase", ui::IntToStr(p->pcPriClassBase) + " (" +
                             Hex(static_cast<std::uint32_t>(p->pcPriClassBase)) + ")"},
      {"th32DefaultHeapID", WithHex(p->th32DefaultHeapID)},
      {"th32ParentProcessID", WithHex(p->th32ParentProcessID)},
      {"szExeFile", FieldText(p->szExeFile)},
      {"Parent's executable",
       parent ? FileNamePart(FieldText(parent->szExeFile)) : "(not running)"},
  };
  for (Property& line : ProcessModuleProperties(processId)) list.push_back(std::move(line));
  return list;
}

PropertyList ModuleProperties(const std::string& path) {
  const auto modules =
      Records(os::kSnapModule, &os::Snapshots::Module32First, &os::Snapshots::Module32Next);
  auto it = std::find_if(modules.begin(), modules.end(), [&](const os::ModuleEntry32& m) {
    return FieldText(m.szExePath) == path;
  });
  if (it == modules.end()) return {{"Module", path + " is no longer loaded"}};
  const os::ModuleEntry32& m = *it;
  PropertyList list{
      {"dwSize", WithHex(m.dwSize)},
      {"th32ModuleID", WithHex(m.th32ModuleID)},
      {"th32ProcessID", WithHex(m.th32ProcessID)},
      {"GlblcntUsage", WithHex(m.GlblcntUsage)},
      {"ProccntUsage", WithHex(m.ProccntUsage)},
      {"modBaseSize", WithHex(m.modBaseSize)},
      {"szExePath", FieldText(m.szExePath)},
  };
  for (Property& line : ModuleHandleProperties(m)) list.push_back(std::move(line));
  return list;
}

}  // namespace

std::string StyleNames(std::uint32_t style, std::string_view className) {
  std::string named;
  std::uint32_t bits = style;
  Name(bits, kStyles, named);
  if (style & kWsChild) Name(bits, kChildStyles, named);
  else Name(bits, kFrameStyles, named);
  NameClassStyles(className, style, bits, named);
  return Names(bits, named);
}

std::string ExStyleNames(std::uint32_t exStyle) {
  std::string named;
  std::uint32_t bits = exStyle;
  Name(bits, kExStyles, named);
  return Names(bits, named);
}

std::vector<NamedBits> StyleBits(std::uint32_t style) {
  std::vector<NamedBits> out;
  std::uint32_t bits = style;
  List(bits, kStyles, out);
  if (style & kWsChild) List(bits, kChildStyles, out);
  else List(bits, kFrameStyles, out);
  return out;
}

std::vector<NamedBits> ExStyleBits(std::uint32_t exStyle) {
  std::vector<NamedBits> out;
  List(exStyle, kExStyles, out);
  return out;
}

PropertyList ReadProperties(const PropertiesTarget& target) {
  switch (target.kind) {
    case PropertiesTarget::Kind::window:
      return WindowProperties(target.window);
    case PropertiesTarget::Kind::process:
      return ProcessProperties(target.processId);
    case PropertiesTarget::Kind::module:
      return ModuleProperties(target.modulePath);
    case PropertiesTarget::Kind::none:
      break;
  }
  return {};
}

std::string PropertiesText(const PropertyList& properties) {
  std::string text;
  for (const Property& p : properties) text += p.name + ": " + p.value + "\r\n";
  return text;
}

}  // namespace KestrovaUnit
