// The readers of a window's, a process's and a module's properties, and the style names.
#include "app/PropertyReaders.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <span>

#include "app/ClassInfo.h"
#include "app/ClassStyles.h"
#include "app/DesktopData.h"
#include "app/KestrovaUnit.h"
#include "app/Records.h"
#include "os/utf16.h"

namespace KestrovaUnit {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}  // namespace

// Takes four bits at a time, the highest digit first, so leading zeros come out without any
// padding step. With digits 4 the shifts are 12, 8, 4 and 0, and 0x2A gives "0x002A"; bits above
// the last digit asked for are dropped. More than 8 digits would shift by 32 or more, which is
// undefined for a 32-bit value.
std::string& AppendHex(std::string& text, std::uint32_t value, int digits) {
  text += "0x";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 15];
  return text;
}

std::string& AppendDecimal(std::string& text, std::uint32_t value, bool isSigned) {
  const bool negative = isSigned && static_cast<std::int32_t>(value) < 0;
  // Negated as an unsigned number, which wraps instead of overflowing: 0x80000000 stays 2147483648
  // and comes out as "-2147483648".
  if (negative) value = 0u - value;
  // Eleven characters hold the longest case, a sign and ten digits. The text is filled from the
  // end backwards and has no NUL, so it is appended by its two ends.
  char digits[11];
  char* first = std::end(digits);
  // Tested after the first digit, so that 0 gives "0" and not an empty text.
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  if (negative) *--first = '-';
  return text.append(first, std::end(digits));
}

std::string& AppendNumber(std::string& text, std::uint32_t value, bool isSigned) {
  AppendDecimal(text, value, isSigned) += " (";
  return AppendHex(text, value) += ')';
}

void AddNodeLine(PropertyList& list, const char* name, os::Hwnd window) {
  AddLine(list, name) = NodeTextOrNone(window);
}

// The reference points into the vector's last element. Another line added to the same list may
// move the elements, so callers finish writing a value before they add the next one.
std::string& AddLine(PropertyList& list, const char* name) {
  Property& line = list.emplace_back();
  line.name = name;
  return line.value;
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
// Decides which of the two tables below names bits 0x00020000 and 0x00010000.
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

// Takes the bits it names out of bits, so the table's order matters: WS_CAPTION (0x00C00000)
// stands before WS_BORDER and WS_DLGFRAME, which are its two halves. A style with both halves is
// named once, as WS_CAPTION; one with just 0x00800000 fails the caption's full-mask test and is
// named WS_BORDER. What is left in bits afterwards has no name in this table.
void Name(std::uint32_t& bits, std::span<const StyleBit> table, std::string& out) {
  for (const StyleBit& bit : table) {
    if ((bits & bit.mask) != bit.mask) continue;
    bits &= ~bit.mask;
    if (!out.empty()) out += " | ";
    out += bit.name;
  }
}

// The same walk as Name, but with an entry for unset masks too, so that a list of check boxes can
// be built from it. When WS_CAPTION is set it uses up both its bits, and the entries for WS_BORDER
// and WS_DLGFRAME are then given as not set.
void List(std::uint32_t& bits, std::span<const StyleBit> table, std::vector<NamedBits>& out) {
  for (const StyleBit& bit : table) {
    const bool set = (bits & bit.mask) == bit.mask;
    if (set) bits &= ~bit.mask;
    out.push_back({bit.mask, bit.name, set});
  }
}

// Called last, with the bits that no table has taken. The separator is added just when a name
// stands before the number: 0x3 alone gives "0x00000003", after a name it gives " | 0x00000003".
std::string Names(std::uint32_t bits, std::string named) {
  if (bits) AppendHex(named.empty() ? named : named += " | ", bits);
  return named;
}

// "(left, top) - (right, bottom), width x height".
void AppendRect(std::string& text, const os::Rect& r) {
  // For (10, 20) - (110, 70) the text ends with ", 100 x 50". The subtraction is done unsigned,
  // where a wrap is defined, and then shown as signed.
  text += DesktopData::RectText(r);
  // The differences as the system's 32-bit arithmetic gives them.
  AppendDecimal(text += ", ", static_cast<std::uint32_t>(r.right) - r.left, true) += " x ";
  AppendDecimal(text, static_cast<std::uint32_t>(r.bottom) - r.top, true);
}

// A new snapshot at each call. Callers that look up more than one process use one result for all
// lookups, so the answers belong to the same moment.
std::vector<os::ProcessEntry32> Processes() {
  return Records(os::kSnapProcess, &os::Snapshots::Process32First, &os::Snapshots::Process32Next);
}

// The pointer leads into the caller's vector and is good as long as that vector lives unchanged.
// Null when no record has the ID.
const os::ProcessEntry32* FindProcess(const std::vector<os::ProcessEntry32>& all,
                                      std::uint32_t processId) {
  for (const os::ProcessEntry32& p : all)
    if (p.th32ProcessID == processId) return &p;
  return nullptr;
}

// Control characters shown as escapes, so that a text of many lines stays on one.
void AppendOneLine(std::string& out, const std::string& text) {
  for (char c : text) {
    // Compared as unsigned: where char is signed, the bytes of a UTF-8 character beyond ASCII are
    // negative and would pass for control characters. They are copied as they are, so the
    // characters stay whole; the byte 0x1B becomes "\x1B".
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (u < 0x20) (out += "\\x").append(1, kDigits[u >> 4]) += kDigits[u & 15];
    else out += c;
  }
}

// Bounds the request for the text, which the window's own program has to answer.
constexpr unsigned kTextWaitMs = 200;  // long enough for a busy program, short for a frozen one
constexpr int kLongestText = 4096;     // of a window's text, shown

// A window's states, each read by one call, shown as "Yes" or "No".
struct State {
  const char* name;
  bool (os::WindowManager::*is)(os::Hwnd);
};
constexpr State kStates[] = {
    {"Enabled", &os::WindowManager::IsWindowEnabled},
    {"Visible", &os::WindowManager::IsWindowVisible},
    {"Minimized", &os::WindowManager::IsIconic},
    {"Maximized", &os::WindowManager::IsZoomed},
    {"Unicode", &os::WindowManager::IsWindowUnicode},
};

// Reads most values first and then writes the lines, and asks twice whether the window exists:
// before the reading and after it. A window that is gone at either time gives a single line saying
// so.
PropertyList WindowProperties(os::Hwnd h) {
  os::WindowManager& wm = Windows();
  PropertyList list;
  if (wm.IsWindow(h)) {
    const WindowNames names = ReadWindowNames(h);
    std::string text;
    // Counted in UTF-16 units, as the system counts a text. Two more than are shown are asked
    // for: a read that cuts a surrogate pair gives one unit less, and a longer text must still
    // show as cut.
    const bool answered = wm.GetTextTimeout(h, kTextWaitMs, kLongestText + 2, text);
    if (answered && os::Utf16Length(text) > kLongestText) {
      // The limit is in UTF-16 units but the string is UTF-8, so the prefix is measured in units
      // and its length in bytes is what the string is cut to.
      text.resize(os::Utf16Prefix(text, kLongestText).size());
      text += "...";
    }
    std::uint32_t processId = 0;
    const std::uint32_t threadId = wm.GetWindowThreadProcessId(h, &processId);
    // Styles are bit patterns, so the signed result is kept as unsigned; the top bit is WS_POPUP,
    // not a sign.
    const std::uint32_t style = wm.GetWindowLongA(h, os::kGwlStyle);
    const std::uint32_t exStyle = wm.GetWindowLongA(h, os::kGwlExStyle);
    const std::uint32_t id = wm.GetWindowLongA(h, os::kGwlId);
    os::Rect rects[2];
    wm.GetWindowRect(h, &rects[0]);
    wm.GetClientRect(h, &rects[1]);
    // GetParent gives a top-level window's owner: only a child has a parent.
    const os::Hwnd related[] = {style & kWsChild ? wm.GetParent(h) : 0,
                                wm.GetWindow(h, os::kGwOwner),
                                wm.GetAncestor(h, os::kGaRootOwner)};

    AppendNumber(AddLine(list, "Handle"), h, true);
    AddLine(list, "Title") = names.title;
    AddLine(list, "Class") = names.className;
    // This reference is used up before the next AddLine, which could move the line it points to.
    std::string& shown = AddLine(list, "Text");
    if (answered) AppendOneLine(shown, text);
    else shown = "(not responding)";
    {
      // The block ends the life of the process list once its one name is copied; the pointer found
      // in it must not be used after that.
      const auto processes = Processes();
      const os::ProcessEntry32* process = FindProcess(processes, processId);
      std::string& line = AppendNumber(AddLine(list, "Process"), processId) += ' ';
      if (process) line += FileNamePart(FieldText(process->szExeFile));
      else line += "(not found)";
    }
    AppendNumber(AddLine(list, "Thread"), threadId);
    AppendHex(AddLine(list, "Styles"), style) += ' ';
    // Fetched again through the list's end: the line just added is still the last one.
    list.back().value += StyleNames(style, names.className);
    AppendHex(AddLine(list, "Extended styles"), exStyle) += ' ';
    list.back().value += ExStyleNames(exStyle);
    // The same number is a child's control ID and a top-level window's menu handle.
    if (style & kWsChild) AppendNumber(AddLine(list, "Control ID"), id, true);
    else if (id) AppendNumber(AddLine(list, "Menu"), id, true);
    else AddLine(list, "Menu") = "(none)";
    AppendRect(AddLine(list, "Window rectangle"), rects[0]);
    AppendRect(AddLine(list, "Client rectangle"), rects[1]);
    // In the same order as the handles in related; the two arrays are matched by index.
    const char* const relations[] = {"Parent", "Owner", "Root owner"};
    for (int i = 0; i < 3; ++i) AddNodeLine(list, relations[i], related[i]);
    // Each state is a pointer to a member function, called on the window manager with this handle.
    // A new row in kStates is enough to add a line.
    for (const State& state : kStates) AddLine(list, state.name) = (wm.*state.is)(h) ? "Yes" : "No";
    const unsigned dpi = wm.GetDpiForWindow(h);
    std::string& dpiLine = AddLine(list, "DPI");
    if (dpi) AppendDecimal(dpiLine, dpi, false);
    else dpiLine = "not reported by the system";
    AddClassProperties(list, h, answered, kTextWaitMs);
    // Destroyed while it was read: what was read belongs to no window.
    if (wm.IsWindow(h)) return list;
    // Drops the lines written so far, so that the message below is the whole list.
    list.clear();
  }
  AppendNumber(AddLine(list, "Window"), h, true) += " no longer exists";
  return list;
}

// A snapshot record's numbers, each shown in decimal and hexadecimal.
void AddNumbers(PropertyList& list, const void* record, std::span<const RecordNumber> numbers) {
  for (const RecordNumber& number : numbers)
    AppendNumber(AddLine(list, number.name), number.Value(record), number.isSigned);
}

PropertyList ProcessProperties(std::uint32_t processId) {
  PropertyList list;
  const auto processes = Processes();
  const os::ProcessEntry32* p = FindProcess(processes, processId);
  if (!p) {
    AppendNumber(AddLine(list, "Process"), processId) += " is no longer running";
    return list;
  }
  // Looked up in the same snapshot as the process itself. The parent may have ended before its
  // child, which leaves an ID that no record has.
  const os::ProcessEntry32* parent = FindProcess(processes, p->th32ParentProcessID);
  AddNumbers(list, p, kProcessNumbers);
  AddLine(list, "szExeFile") = FieldText(p->szExeFile);
  std::string& parentLine = AddLine(list, "Parent's executable");
  if (parent) parentLine = FileNamePart(FieldText(parent->szExeFile));
  else parentLine = "(not running)";
  AddProcessModule(list, processId);
  return list;
}

// The snapshot is asked for with process ID 0, which for Toolhelp32 means the calling process, so
// these are this program's own modules. The path is compared exactly, and the first record that
// matches is the one shown.
PropertyList ModuleProperties(const std::string& path) {
  PropertyList list;
  for (const os::ModuleEntry32& m :
       Records(os::kSnapModule, &os::Snapshots::Module32First, &os::Snapshots::Module32Next)) {
    if (FieldText(m.szExePath) != path) continue;
    AddNumbers(list, &m, kModuleNumbers);
    AddLine(list, "szExePath") = path;
    AddModuleHandle(list, m);
    return list;
  }
  AddLine(list, "Module").append(path) += " is no longer loaded";
  return list;
}

}  // namespace

// Runs the general table, then the one for the kind of window, then the class's own names, and
// hands what remains to Names. Without a class, 0x50010000 gives "WS_CHILD | WS_VISIBLE |
// WS_TABSTOP".
std::string StyleNames(std::uint32_t style, std::string_view className) {
  std::string named;
  std::uint32_t bits = style;
  Name(bits, kStyles, named);
  // Tests style and not bits: the pass above has already taken WS_CHILD out of bits, and a child
  // would be named as a frame window.
  if (style & kWsChild) Name(bits, kChildStyles, named);
  else Name(bits, kFrameStyles, named);
  NameClassStyles(className, style, bits, named);
  return Names(bits, named);
}

// 0x00000808 gives "WS_EX_TOPMOST | 0x00000800", as no row of the table has the second bit.
std::string ExStyleNames(std::uint32_t exStyle) {
  std::string named;
  std::uint32_t bits = exStyle;
  Name(bits, kExStyles, named);
  return Names(bits, named);
}

// Uses the tables in the same order as StyleNames, without the class's own bits. Bits left over
// are not reported, so a caller that builds a style from this list has to keep them itself.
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
  // Changes exStyle as it goes, which is this function's own copy.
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
  // A target of kind none gives an empty list, with no message line.
  return {};
}

std::string PropertiesText(const PropertyList& properties) {
  std::string text;
  for (const Property& p : properties) text.append(p.name).append(": ").append(p.value) += "\r\n";
  return text;
}

}  // namespace KestrovaUnit
