// A node's properties, the names of style bits, and "Update" keeping the place in the tree.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "app/ClassStyles.h"
#include "app/KeepingPlace.h"
#include "app/Properties.h"
#include "fixture.h"
#include "ui/menus.h"

namespace KestrovaUnit {
// So that a failure shows the lines, not their bytes.
void PrintTo(const Property& p, std::ostream* out) { *out << p.name << ": " << p.value; }
}  // namespace KestrovaUnit

namespace {

using KestrovaUnit::ModulesNode;
using KestrovaUnit::ProcessesNode;
using KestrovaUnit::PropertiesTarget;
using KestrovaUnit::PropertyList;
using KestrovaUnit::WindowsNode;
using Kind = PropertiesTarget::Kind;
using Params = os::sim::WindowParams;

// Fills a fixed-size character field. The whole array is zeroed first and at most N - 1 bytes are
// copied, so the last byte stays zero and the field is terminated even when the text is longer
// than the field; the excess is cut without notice.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(N - 1, text.size()));
}

// Builds one snapshot entry. What is not set here stays zero, and the process test expects exactly
// those zeros, along with the 3 threads and the priority of -2, so changing a number here changes
// its expected list. The priority is negative on purpose: it must read "-2 (0xFFFFFFFE)", signed
// in decimal and two's complement in hex.
os::ProcessEntry32 Process(std::uint32_t id, std::uint32_t parent, std::string_view exe) {
  os::ProcessEntry32 e{};
  e.th32ProcessID = id;
  e.th32ParentProcessID = parent;
  e.cntThreads = 3;
  e.pcPriClassBase = -2;
  Put(e.szExeFile, exe);
  return e;
}

// Builds one module entry with fixed ids 1 and 42. The base address and the module handle stay
// zero; a test that checks them sets them on the entry afterwards.
os::ModuleEntry32 Module(std::string_view name, std::string_view path, std::uint32_t size) {
  os::ModuleEntry32 e{};
  e.th32ModuleID = 1;
  e.th32ProcessID = 42;
  e.modBaseSize = size;
  Put(e.szModule, name);
  Put(e.szExePath, path);
  return e;
}

// Names come from the highest bit down, joined by " | ", and whatever has no name is gathered into
// one eight-digit hex number at the end. No bits at all give an empty text, not a zero.
TEST(StyleNames, NameEachSetBit) {
  struct Case {
    std::uint32_t style;
    const char* names;
  };
  // Some names cover two bits or depend on others. 0x00C00000 is WS_CAPTION, while 0x00800000
  // alone is WS_BORDER and 0x00400000 alone WS_DLGFRAME. 0x00020000 and 0x00010000 are the
  // minimize and maximize boxes in 0x14CF0000, but WS_GROUP and WS_TABSTOP in 0x50030084, because
  // 0x40000000 (WS_CHILD) is set there.
  const Case cases[] = {
      {0, ""},
      {0x14CF0000, "WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | "
                   "WS_MINIMIZEBOX | WS_MAXIMIZEBOX"},
      // A child's two bits are its dialog navigation; the class's own bits stay a number.
      {0x50030084, "WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | 0x00000084"},
      {0x80800000, "WS_POPUP | WS_BORDER"},
      {0x00400000, "WS_DLGFRAME"},
      {0x2B300000, "WS_MINIMIZE | WS_DISABLED | WS_CLIPCHILDREN | WS_MAXIMIZE | WS_VSCROLL | "
                   "WS_HSCROLL"},
      {0x0000FFFF, "0x0000FFFF"},
  };
  // The style streamed into a failure message is printed in decimal: a failing 0x00400000 shows up
  // as 4194304.
  for (const Case& c : cases) EXPECT_EQ(KestrovaUnit::StyleNames(c.style), c.names) << c.style;
}

// Extended names run from the lowest bit up, the opposite of the plain styles: 0x08000008 gives
// WS_EX_TOPMOST (0x8) before WS_EX_NOACTIVATE (0x08000000). The unnamed rest still comes last, so
// 0x82 is WS_EX_TOOLWINDOW for 0x80, then 0x00000002, although 2 is the lower bit.
TEST(StyleNames, NameEachSetExtendedBit) {
  struct Case {
    std::uint32_t exStyle;
    const char* names;
  };
  const Case cases[] = {
      {0, ""},
      {0x00000300, "WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE"},
      {0x08000008, "WS_EX_TOPMOST | WS_EX_NOACTIVATE"},
      {0x00010000, "WS_EX_CONTROLPARENT"},
      {0x00000082, "WS_EX_TOOLWINDOW | 0x00000002"},
      {0x02480001, "WS_EX_DLGMODALFRAME | WS_EX_LAYERED | WS_EX_LAYOUTRTL | WS_EX_COMPOSITED"},
  };
  for (const Case& c : cases) EXPECT_EQ(KestrovaUnit::ExStyleNames(c.exStyle), c.names) << c.exStyle;
}

// With a class name given, the low 16 bits are read by that class's rules. The class name is
// matched without regard to case, hence "Button", "button" and "BUTTON" in the table.
TEST(StyleNames, NameAStandardClasssOwnBits) {
  struct Case {
    const char* className;
    std::uint32_t style;
    const char* names;
  };
  // Part of the low word is a number to compare whole, part is single bits. 0x0F09 on a button
  // splits into type 9 (BS_AUTORADIOBUTTON), 0x300 (BS_CENTER) and 0xC00 (BS_VCENTER); testing bit
  // by bit would name left and right, top and bottom instead. One bit can also change its name
  // with another: 0x2 on a tab control is TCS_BOTTOM, but TCS_RIGHT once 0x80 (TCS_VERTICAL) is
  // set, and scroll bar alignment follows the bar's direction in the same way.
  const Case cases[] = {
      // A button's type is a value: 0 is a push button, 3 is not 1 | 2.
      {"Button", 0x50010000, "WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON"},
      {"Button", 0x50010003, "WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX"},
      {"button", 0x40000F09, "WS_CHILD | BS_AUTORADIOBUTTON | BS_CENTER | BS_VCENTER"},
      {"BUTTON", 0x40002127, "WS_CHILD | BS_GROUPBOX | BS_LEFTTEXT | BS_LEFT | BS_MULTILINE"},
      {"Edit", 0x50A100C4,
       "WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | "
       "ES_AUTOVSCROLL | ES_AUTOHSCROLL"},
      {"Edit", 0x40000802, "WS_CHILD | ES_RIGHT | ES_READONLY"},
      {"Edit", 0x40000000, "WS_CHILD"},  // left-aligned has no bit to name
      {"Static", 0x50000000, "WS_CHILD | WS_VISIBLE | SS_LEFT"},
      {"Static", 0x4000020E, "WS_CHILD | SS_BITMAP | SS_CENTERIMAGE"},
      {"Static", 0x4000C010, "WS_CHILD | SS_ETCHEDHORZ | SS_WORDELLIPSIS"},
      {"ListBox", 0x40000103, "WS_CHILD | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT"},
      {"ComboBox", 0x40000243, "WS_CHILD | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_HASSTRINGS"},
      {"ScrollBar", 0x40000000, "WS_CHILD | SBS_HORZ"},
      {"ScrollBar", 0x40000005, "WS_CHILD | SBS_VERT | SBS_RIGHTALIGN"},
      {"ScrollBar", 0x40000002, "WS_CHILD | SBS_HORZ | SBS_TOPALIGN"},
      {"ScrollBar", 0x4000000C, "WS_CHILD | SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN"},
      {"#32770", 0x90C800C4, "WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_3DLOOK | "
                              "DS_SETFONT | DS_MODALFRAME"},
      {"SysTreeView32", 0x50010027,
       "WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | "
       "TVS_SHOWSELALWAYS"},
      // A list view's view is a value too.
      {"SysListView32", 0x50010000, "WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_ICON"},
      {"syslistview32", 0x4000000D, "WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS"},
      {"SysListView32", 0x40000803, "WS_CHILD | LVS_LIST | LVS_ALIGNLEFT"},
      {"msctls_statusbar32", 0x50000103, "WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_BOTTOM"},
      {"ToolbarWindow32", 0x50001944,
       "WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | "
       "CCS_NODIVIDER"},
      {"ToolbarWindow32", 0x40000081, "WS_CHILD | CCS_LEFT"},
      {"SysTabControl32", 0x40000002, "WS_CHILD | TCS_BOTTOM"},
      {"SysTabControl32", 0x40000282, "WS_CHILD | TCS_RIGHT | TCS_VERTICAL | TCS_MULTILINE"},
      // Another class's low word stays a number; so do a standard class's unnamed bits.
      {"MyButton", 0x40000003, "WS_CHILD | 0x00000003"},
      {"Edit", 0x40000200, "WS_CHILD | 0x00000200"},
      {"", 0x40000003, "WS_CHILD | 0x00000003"},
  };
  // The two-argument call is what brings in the class rules. The empty class name in the last case
  // must act like an unknown class and leave 0x00000003 as a number.
  for (const Case& c : cases) {
    EXPECT_EQ(KestrovaUnit::StyleNames(c.style, c.className), c.names)
        << c.className << " " << c.style;
  }
}

// Class styles are listed from the lowest bit up. 0x00024204 splits into 0x200, 0x4000 and
// 0x20000, which have names, and 0x4, which has none and so goes to the end as a number.
TEST(StyleNames, NameClassStyles) {
  EXPECT_EQ(KestrovaUnit::ClassStyleText(0), "");
  EXPECT_EQ(KestrovaUnit::ClassStyleText(0x0000000B), "CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS");
  EXPECT_EQ(KestrovaUnit::ClassStyleText(0x00024204),
            "CS_NOCLOSE | CS_GLOBALCLASS | CS_DROPSHADOW | 0x00000004");
}

// Gives each test a small simulated desktop in process 7: an owner, a dialog it owns and a
// disabled Edit in the dialog, with a font and two processes to look up. The tests read properties
// directly through Read, or drive the form and its dialog after calling Update to fill the tree.
class Properties : public AppTest {
 protected:
  // The handles are 0 until SetUp has run. They stay usable as names for windows that a test has
  // destroyed, which is how the tests ask about a window that is gone.
  os::Hwnd owner = 0, owned = 0, edit = 0;

  // An owner, a window it owns, and in that an Edit holding two lines.
  void SetUp() override {
    // Parent 0 makes a top-level window. The owner must exist before the dialog, whose parameters
    // take its handle.
    owner = sim.desktop.Create(0, Params{.title = "Owner", .className = "OwnerClass", .processId = 7});
    // Owned, not a child: the parent is 0 and the tie is in .owner, so "Parent" must read "(none)"
    // while "Owner" names a window. The rectangle is 300 wide (310 - 10) and 200 high (220 - 20).
    owned = sim.desktop.Create(0, Params{.title = "Dialog", .className = "#32770",
                                   .rect = {10, 20, 310, 220}, .style = 0x80C80000,
                                   .processId = 7, .owner = owner});
    // Values that could be confused differ from each other: the window's own procedure from its
    // class's, the client size (96 x 16) from the window size (100 x 20), the thread from the
    // process. The style given is 0x00010080, but 0x58010080 is expected back: a visible, disabled
    // child also carries 0x40000000, 0x10000000 and 0x08000000.
    edit = sim.desktop.Create(owned, Params{.title = "", .className = "Edit",
                                      .rect = {15, 45, 115, 65}, .enabled = false,
                                      .style = 0x00010080, .exStyle = 0x00000200, .id = 1001,
                                      .processId = 7, .threadId = 9, .unicode = false, .dpi = 144,
                                      .clientRect = os::Rect{0, 0, 96, 16},
                                      .text = "first\r\nsecond", .wndProc = 0x00401000,
                                      .classWndProc = 0x00402000, .instance = 0x00400000,
                                      .userData = 0xFFFFFFFE, .classStyle = 0x00004088,
                                      .atom = 0xC004, .props = {{"Marker", 0x1234}, {"#49200", 7}},
                                      .font = 0x040A0045, .smallIcon = 0x10054});
    // The key is the handle given to the Edit as its font, so that the "Font" line can add a face
    // name and a height to the number.
    sim.desktop.fonts[0x040A0045] = {"Tahoma", -17};
    // Process 4 names parent 1, which is not in the list, and so serves as the case of a parent
    // that is not running. Process 7 has 4 as its parent and finds it. These are set before Start.
    sim.snapshots.processes = {Process(4, 1, "C:\\windows\\explorer.exe"),
                               Process(7, 4, "C:\\Apps\\owner.exe")};
    Start();
  }
  // Reads afresh on each call, past the form and the dialog, so a test can change the desktop
  // between two calls or compare the result with what the dialog shows.
  static PropertyList Read(os::Hwnd window) {
    return KestrovaUnit::ReadProperties({.kind = Kind::window, .window = window});
  }
  // Returns the value of the first property of that name. A missing name gives "<no Name>" and not
  // an empty text, because an empty value is legitimate, as for the Edit's title, and the two must
  // not look alike in a check.
  static std::string Value(const PropertyList& list, const std::string& name) {
    for (const auto& p : list) {
      if (p.name == name) return p.value;
    }
    return "<no " + name + ">";
  }
};

// Compares the whole list, so a line added, dropped or moved in the reading fails here, even when
// its value is right. This is the one place where the complete order for a child window is fixed.
TEST_F(Properties, OfAWindowReadEverything) {
  const std::string h = std::to_string(edit);
  // Room for "0x", eight digits and the terminating zero, 11 characters in all.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", edit);
  const PropertyList expected{
      {"Handle", h + " (" + hex + ")"},
      {"Title", ""},
      {"Class", "Edit"},
      {"Text", "first\\r\\nsecond"},
      {"Process", "7 (0x00000007) owner.exe"},
      {"Thread", "9 (0x00000009)"},
      {"Styles", "0x58010080 WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL"},
      {"Extended styles", "0x00000200 WS_EX_CLIENTEDGE"},
      {"Control ID", "1001 (0x000003E9)"},
      {"Window rectangle", "(15, 45) - (115, 65), 100 x 20"},
      {"Client rectangle", "(0, 0) - (96, 16), 96 x 16"},
      {"Parent", NodeText(owned)},
      {"Owner", "(none)"},
      {"Root owner", NodeText(owner)},
      {"Enabled", "No"},
      {"Visible", "Yes"},
      {"Minimized", "No"},
      {"Maximized", "No"},
      {"Unicode", "No"},
      {"DPI", "144"},
      // Read by a thread of its own process: the procedures are given.
      {"Class style", "0x00004088 CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS"},
      {"Class atom", "0xC004"},
      {"Class window procedure", "0x00402000"},
      {"Window procedure", "0x00401000"},
      {"Instance", "0x00400000"},
      {"User data", "4294967294 (0xFFFFFFFE)"},
      {"Properties", "2"},
      {"Property Marker", "0x00001234"},
      {"Property #49200", "0x00000007"},
      {"Font", "0x040A0045 Tahoma, height -17"},
      // A child has no menu: the field holds its id.
      {"Small icon", "0x00010054"},
      {"Big icon", "(none)"},
      {"Class icon", "(none)"},
      {"Class small icon", "(none)"},
      {"Next window", "(none)"},
      {"Previous window", "(none)"},
  };
  // Must come before the read: the simulated caller now belongs to the Edit's own process. Read
  // from another process, the two procedure lines hold a message instead of an address.
  sim.desktop.currentProcessId = 7;
  EXPECT_EQ(Read(edit), expected);
  // The text was asked for once, with a limit of 200, so that a window that does not answer cannot
  // hold up the reading for good.
  EXPECT_EQ(sim.desktop.textTimeouts, std::vector<unsigned>{200});
  // Three messages in this order: the font, then an icon twice, for the small and the big one. The
  // text request is counted apart, in textTimeouts.
  EXPECT_EQ(sim.desktop.messages,
            (std::vector<unsigned>{os::kWmGetFont, os::kWmGetIcon, os::kWmGetIcon}));
  // Naming the process takes a snapshot of the running processes; 0 means that each one opened was
  // closed again.
  EXPECT_EQ(sim.snapshots.OpenSnapshots(), 0u);
}

TEST_F(Properties, OfATopLevelWindowNameItsOwnerAndNoParent) {
  // Hidden first, so that WS_VISIBLE is missing from the styles: the same window shown would read
  // 0x90C80000.
  sim.desktop.ShowWindow(owned, os::kSwHide);
  const PropertyList list = Read(owned);
  EXPECT_EQ(Value(list, "Parent"), "(none)");
  EXPECT_EQ(Value(list, "Owner"), NodeText(owner));
  EXPECT_EQ(Value(list, "Root owner"), NodeText(owner));
  EXPECT_EQ(Value(list, "Visible"), "No");
  EXPECT_EQ(Value(list, "Styles"), "0x80C80000 WS_POPUP | WS_CAPTION | WS_SYSMENU");
  // A top-level window's number there is its menu's handle.
  EXPECT_EQ(Value(list, "Control ID"), "<no Control ID>");
  EXPECT_EQ(Value(list, "Menu"), "(none)");
  // The same field that is a control's id in a child is taken as a menu handle here: 0x000A01F3 is
  // printed as 655859. The window above, with no such number, reads "(none)".
  const os::Hwnd withMenu = sim.desktop.Create(0, Params{.title = "Menu bar", .id = 0x000A01F3});
  EXPECT_EQ(Value(Read(withMenu), "Menu"), "655859 (0x000A01F3)");
  // An unowned window is its own root owner.
  EXPECT_EQ(Value(Read(owner), "Root owner"), NodeText(owner));
  EXPECT_EQ(Value(Read(owner), "Owner"), "(none)");
}

TEST_F(Properties, ReadWhatTheSystemMayNotGive) {
  sim.desktop.SetHung(edit, true);
  EXPECT_EQ(Value(Read(edit), "Text"), "(not responding)");
  // Two gaps in one window: a DPI of 0 means that the system reported none, and process 99 is in
  // no snapshot, so its number is still shown but with "(not found)" in place of a name.
  const os::Hwnd plain = sim.desktop.Create(0, Params{.title = "Plain", .processId = 99, .dpi = 0});
  const PropertyList list = Read(plain);
  EXPECT_EQ(Value(list, "DPI"), "not reported by the system");
  EXPECT_EQ(Value(list, "Process"), "99 (0x00000063) (not found)");
  EXPECT_EQ(Value(list, "Text"), "Plain");
  // 5,002 characters are cut to 4,096 and "..." is added. The tab and the control character lie
  // beyond the cut, so no escape for them may appear.
  const os::Hwnd big =
      sim.desktop.Create(0, Params{.title = "", .text = std::string(5000, 'x') + "\t\x01"});
  EXPECT_EQ(Value(Read(big), "Text"), std::string(4096, 'x') + "...");
  // 4,096 UTF-16 units are shown; a pair is not cut, and a text one unit longer is cut.
  std::string pairs;
  // Each of these characters is a surrogate pair: two UTF-16 units, but four bytes in this UTF-8
  // string. 2,048 of them make exactly 4,096 units in 8,192 bytes, so a limit counted in bytes or
  // in characters would give another result.
  for (int i = 0; i < 2048; ++i) pairs += "😀";
  const os::Hwnd exact = sim.desktop.Create(0, Params{.title = "", .text = pairs});
  EXPECT_EQ(Value(Read(exact), "Text"), pairs);
  // One more unit makes 4,097. After the "x" and 2,047 pairs 4,095 units are used, and the last
  // place would hold half a pair, so the whole last character goes; that is the four bytes taken
  // off with substr.
  const os::Hwnd over = sim.desktop.Create(0, Params{.title = "", .text = "x" + pairs});
  EXPECT_EQ(Value(Read(over), "Text"), "x" + pairs.substr(0, pairs.size() - 4) + "...");
  // Letters outside ASCII pass unchanged in the title, the class and the text. Just the line break
  // is escaped, which keeps each property on one line.
  const os::Hwnd wide = sim.desktop.Create(
      0, Params{.title = "Тест 日本語", .className = "UniTest_Ж日", .text = "Привет 世界\r\n✓"});
  EXPECT_EQ(Value(Read(wide), "Title"), "Тест 日本語");
  EXPECT_EQ(Value(Read(wide), "Class"), "UniTest_Ж日");
  EXPECT_EQ(Value(Read(wide), "Text"), "Привет 世界\\r\\n✓");
  // The literal is split because a hex escape takes all hex digits that follow: written together,
  // \x01c would be one character and not the control character 1 followed by a "c".
  const os::Hwnd escaped = sim.desktop.Create(0, Params{.title = "", .text = "a\tb\x01" "c"});
  EXPECT_EQ(Value(Read(escaped), "Text"), "a\\tb\\x01c");
}

TEST_F(Properties, OfAWindowThatIsGoneSayOnlyThat) {
  // The decimal handle, then eight hex digits, the form in which a window that is gone is named.
  // The text is built before the window is destroyed and used for both cases below.
  const std::string gone = std::to_string(edit) + " (0x" + [&] {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", edit);
    return std::string(hex);
  }() + ") no longer exists";
  sim.desktop.Destroy(edit);
  EXPECT_EQ(Read(edit), (PropertyList{{"Window", gone}}));
  // Destroyed part way through the reading.
  edit = sim.desktop.Create(0, Params{.title = "", .handle = edit});
  // The hook runs before each simulated call and destroys the window when the reader asks whether
  // it is Unicode. By then it was found to exist and other values were read; the reader must drop
  // them and report just the missing window, not half a list.
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd) {
    if (std::string_view(call) == "IsWindowUnicode") sim.desktop.Destroy(edit);
  };
  EXPECT_EQ(Read(edit), (PropertyList{{"Window", gone}}));
}

TEST_F(Properties, OfAProcessAndAModule) {
  // The executable's entry has a base address and a handle, ntdll's are 0. "Base address" reading
  // 0x00400000 therefore shows that the process took its numbers from its own executable's module.
  os::ModuleEntry32 exe = Module("owner.exe", "C:\\Apps\\owner.exe", 0x5000);
  exe.modBaseAddr = exe.hModule = 0x00400000;
  sim.snapshots.processModules[7] = {exe, Module("ntdll.dll", "C:\\w\\ntdll.dll", 1)};
  const PropertyList process = KestrovaUnit::ReadProperties({.kind = Kind::process, .processId = 7});
  const PropertyList expected{
      {"dwSize", "296 (0x00000128)"},
      {"dwFlags", "0 (0x00000000)"},
      {"cntUsage", "0 (0x00000000)"},
      {"cntThreads", "3 (0x00000003)"},
      {"th32ModuleID", "0 (0x00000000)"},
      {"th32ProcessID", "7 (0x00000007)"},
      {"pcPriClassBase", "-2 (0xFFFFFFFE)"},
      {"th32DefaultHeapID", "0 (0x00000000)"},
      {"th32ParentProcessID", "4 (0x00000004)"},
      {"szExeFile", "C:\\Apps\\owner.exe"},
      {"Parent's executable", "explorer.exe"},
      {"Base address", "0x00400000"},
      {"Module handle", "0x00400000"},
  };
  EXPECT_EQ(process, expected);
  // A process whose modules the system does not give (another bitness, say).
  EXPECT_EQ(Value(KestrovaUnit::ReadProperties({.kind = Kind::process, .processId = 4}),
                  "Base address"),
            "(not readable)");
  EXPECT_EQ(Value(KestrovaUnit::ReadProperties({.kind = Kind::process, .processId = 4}),
                  "Parent's executable"),
            "(not running)");
  // No process 5 is in the snapshot. The answer is a list with one line that says so, not an empty
  // list.
  EXPECT_EQ(KestrovaUnit::ReadProperties({.kind = Kind::process, .processId = 5}),
            (PropertyList{{"Process", "5 (0x00000005) is no longer running"}}));

  // The module sought is the second, so taking the first one in the list would fail. Its base and
  // its handle differ by one, so that exchanging the two lines in the reading would show.
  sim.snapshots.modules = {Module("a.dll", "C:\\w\\a.dll", 0x1000),
                           Module("b.dll", "C:\\w\\b.dll", 0x20000)};
  sim.snapshots.modules[1].modBaseAddr = 0x10000000;
  sim.snapshots.modules[1].hModule = 0x10000001;
  const PropertyList module =
      KestrovaUnit::ReadProperties({.kind = Kind::module, .modulePath = "C:\\w\\b.dll"});
  const PropertyList expectedModule{
      {"dwSize", "548 (0x00000224)"},      {"th32ModuleID", "1 (0x00000001)"},
      {"th32ProcessID", "42 (0x0000002A)"}, {"GlblcntUsage", "0 (0x00000000)"},
      {"ProccntUsage", "0 (0x00000000)"},  {"modBaseSize", "131072 (0x00020000)"},
      {"szExePath", "C:\\w\\b.dll"},
      {"Base address", "0x10000000"},      {"Module handle", "0x10000001"},
  };
  EXPECT_EQ(module, expectedModule);
  EXPECT_EQ(KestrovaUnit::ReadProperties({.kind = Kind::module, .modulePath = "C:\\w\\c.dll"}),
            (PropertyList{{"Module", "C:\\w\\c.dll is no longer loaded"}}));
  // Counts the snapshots of all the reads above, including those that found no process or no
  // module, so the early ways out must close theirs as well.
  EXPECT_EQ(sim.snapshots.OpenSnapshots(), 0u);
}

// The last line ends with a line break too, and an empty value leaves "Title: " with its space, so
// the copied text keeps a line for each property.
TEST_F(Properties, TextHasOneLineEach) {
  EXPECT_EQ(KestrovaUnit::PropertiesText({{"Handle", "5"}, {"Title", ""}}),
            "Handle: 5\r\nTitle: \r\n");
}

TEST_F(Properties, NodesNameWhatTheyShow) {
  sim.snapshots.modules = {Module("a.dll", "C:\\w\\a.dll", 1)};
  Update();
  // The tree is filled by Update, so nodes can be looked up only after it. The assertions stop the
  // test before a null node is used below.
  ui::TTreeNode* ownedNode = ChildFor(WindowsNode, owned);
  ASSERT_NE(ownedNode, nullptr);
  ui::TTreeNode* editNode = ChildFor(ownedNode, edit);
  ASSERT_NE(editNode, nullptr);
  // Process nodes follow the order of the snapshot: item 0 is process 4, item 1 is process 7.
  ui::TTreeNode* process = ProcessesNode->Item(1);
  ui::TTreeNode* module = ModulesNode->Item(0);
  PropertiesTarget editTarget{.kind = Kind::window};
  editTarget.window = edit;
  PropertiesTarget processTarget{.kind = Kind::process};
  processTarget.processId = 7;
  PropertiesTarget moduleTarget{.kind = Kind::module};
  moduleTarget.modulePath = "C:\\w\\a.dll";
  struct Case {
    const ui::TTreeNode* node;
    PropertiesTarget target;
  };
  // No node and the three roots give a default target, which stands for nothing to show. A line
  // below a process or a module gives the same target as its parent, so a selected field still
  // opens the properties of the thing it belongs to.
  const Case cases[] = {
      {nullptr, {}},
      {WindowsNode, {}},
      {ProcessesNode, {}},
      {ModulesNode, {}},
      {editNode, editTarget},
      {process, processTarget},
      {process->Item(9), processTarget},
      {module, moduleTarget},
      {module->Item(2), moduleTarget},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KestrovaUnit::TargetOf(c.node), c.target) << (c.node ? c.node->Text() : "none");
  }
}

TEST_F(Properties, DetailsAreThePanelsLabelsInReadingOrder) {
  EXPECT_EQ(KestrovaUnit::DetailsText(*form), "");  // all empty at start
  // Negative coordinates must keep their sign in the panel while the size stays positive: 292 -
  // (-8) = 300 and 180 - (-20) = 200.
  sim.desktop.SetRect(owned, {-8, -20, 292, 180});
  Update();
  ui.SelectNode(*form->TV, ChildFor(WindowsNode, owned));
  EXPECT_EQ(KestrovaUnit::DetailsText(*form),
            "Left -8\r\nNot Maximized\r\nWindow Class = #32770\r\n"
            "Top -20\r\nVisible\r\nChild count = 1\r\n"
            "Width 300\r\nEnabled\r\nCaption = Dialog\r\n"
            "Height 200\r\n");
}

// Over a form at a corner of the screen (or larger than it), the dialog stays on the screen:
// a title bar above its top edge could not be taken to move it.
TEST_F(Properties, TheDialogOpensOnTheScreenOverAFormAtItsEdge) {
  using KestrovaUnit::PropertiesForm;
  const ui::Bounds screen = ui::Application->Screen().Desktop();
  for (const bool farCorner : {false, true}) {
    SCOPED_TRACE(farCorner ? "bottom right" : "top left");
    PropertiesForm = nullptr;  // a new dialog, placed anew; the application keeps the old one
    // The form is made smaller than the dialog and set in a corner, so plain centring would push
    // the dialog off the screen. With the form at 0 its middle is at 60, and a dialog 400 wide,
    // say, would begin at -140.
    form->SetWidth(120);
    form->SetHeight(90);
    form->SetLeft(farCorner ? screen.left + screen.width - 120 : screen.left);
    form->SetTop(farCorner ? screen.top + screen.height - 90 : screen.top);
    Update();
    ui.SelectNode(*form->TV, ChildFor(WindowsNode, owned));
    form->PropertiesClick(form);
    ASSERT_NE(PropertiesForm, nullptr);
    ASSERT_GT(PropertiesForm->Width(), form->Width());  // centred, it would stand out of it
    // The left and top edges are checked in both corners as well as the right and bottom ones,
    // since moving the dialog back from one edge must not push it out over the opposite one.
    EXPECT_GE(PropertiesForm->Left(), screen.left);
    EXPECT_GE(PropertiesForm->Top(), screen.top);
    EXPECT_LE(PropertiesForm->Left() + PropertiesForm->Width(), screen.left + screen.width);
    EXPECT_LE(PropertiesForm->Top() + PropertiesForm->Height(), screen.top + screen.height);
  }
}

TEST_F(Properties, TheDialogShowsReadsAgainAndHides) {
  using KestrovaUnit::PropertiesForm;
  Update();
  ui.SelectNode(*form->TV, WindowsNode);
  EXPECT_FALSE(form->HasProperties());
  form->PropertiesClick(form);
  EXPECT_EQ(PropertiesForm, nullptr);  // nothing to show for a root

  ui.SelectNode(*form->TV, ChildFor(WindowsNode, owned));
  EXPECT_TRUE(form->HasProperties());
  form->SetLeft(400);  // room on every side for the dialog over it
  form->SetTop(300);
  form->PropertiesClick(form);
  ASSERT_NE(PropertiesForm, nullptr);
  EXPECT_TRUE(PropertiesForm->Visible());
  // The dialog shows the same text as a fresh reading of the selected window. The memo holds it as
  // text, Shown() as the list behind it.
  EXPECT_EQ(PropertiesForm->Memo->Caption(), KestrovaUnit::PropertiesText(Read(owned)));
  EXPECT_EQ(Value(PropertiesForm->Shown(), "Title"), "Dialog");
  // Opened over the form, as a dialog opens over its owner.
  EXPECT_NEAR(PropertiesForm->Left() + PropertiesForm->Width() / 2.0,
              form->Left() + form->Width() / 2.0, 1);
  EXPECT_NEAR(PropertiesForm->Top() + PropertiesForm->Height() / 2.0,
              form->Top() + form->Height() / 2.0, 1);

  // The title changes behind the dialog's back, and the "Refresh" button must fetch it.
  sim.desktop.SetTitle(owned, "Renamed");
  ui.PressButton(*PropertiesForm->RefreshBtn);
  EXPECT_EQ(Value(PropertiesForm->Shown(), "Title"), "Renamed");

  ui.PressButton(*PropertiesForm->CloseBtn);
  EXPECT_FALSE(PropertiesForm->Visible());
  // The same dialog again, for a process.
  auto* dialog = PropertiesForm;
  ui.SelectNode(*form->TV, ProcessesNode->Item(1)->Item(2));
  form->PropertiesClick(form);
  EXPECT_EQ(PropertiesForm, dialog);
  EXPECT_TRUE(PropertiesForm->Visible());
  EXPECT_EQ(Value(PropertiesForm->Shown(), "th32ProcessID"), "7 (0x00000007)");
}

TEST_F(Properties, HiddenAndGoneWindowsLookSo) {
  Update();
  ui::TTreeNode* ownedNode = ChildFor(WindowsNode, owned);
  ui::TTreeNode* ownerNode = ChildFor(WindowsNode, owner);
  ui::TTreeNode* editNode = ChildFor(ownedNode, edit);
  ASSERT_TRUE(ownedNode && ownerNode && editNode);
  sim.desktop.ShowWindow(owned, os::kSwHide);  // and so its Edit too
  // No Update follows, so the node of the destroyed window is still in the tree. The look is
  // worked out when a node is drawn, from the state of the desktop at that moment, which is why
  // nodes can change their look without being rebuilt.
  sim.desktop.Destroy(owner);
  auto look = [&](ui::TTreeNode* node) { return form->TV->DoCustomDrawItem(node); };
  using Look = ui::TNodeLook;
  EXPECT_EQ(look(ownedNode), (Look{.grey = true, .struckOut = false}));
  // The Edit was never hidden itself; it is grey because the dialog that holds it is hidden.
  EXPECT_EQ(look(editNode), (Look{.grey = true, .struckOut = false}));
  EXPECT_EQ(look(ownerNode), (Look{.grey = true, .struckOut = true}));
  sim.desktop.ShowWindow(owned, os::kSwShowNormal);
  EXPECT_EQ(look(ownedNode), Look{});
  // Roots and the other branches keep their look.
  for (ui::TTreeNode* node : {WindowsNode, ProcessesNode, ProcessesNode->Item(0),
                              ProcessesNode->Item(0)->Item(1), ModulesNode}) {
    EXPECT_EQ(look(node), Look{}) << node->Text();
  }
}

TEST_F(Properties, ShortcutsAndMenuItemsRunTheCommands) {
  using KestrovaUnit::PropertiesForm;
  Update();
  ui.SelectNode(*form->TV, WindowsNode);
  ui.PressKey(*form, {ui::vk::Return, ui::ssAlt});  // greyed for a root
  EXPECT_EQ(PropertiesForm, nullptr);
  ui::TTreeNode* ownedNode = ChildFor(WindowsNode, owned);
  ui.SelectNode(*form->TV, ownedNode);
  ui.PressKey(*form, {ui::vk::Return, ui::ssAlt});
  ASSERT_NE(PropertiesForm, nullptr);
  EXPECT_EQ(Value(PropertiesForm->Shown(), "Title"), "Dialog");
  // Two copy commands are told apart here: this button copies the properties in the dialog, while
  // Ctrl+Shift+C on the form copies the labels of the details panel.
  ui.PressButton(*PropertiesForm->CopyBtn);
  EXPECT_EQ(ui.clipboard, KestrovaUnit::PropertiesText(PropertiesForm->Shown()));

  ui.PressKey(*form, {'C', ui::ssCtrl | ui::ssShift});
  EXPECT_EQ(ui.clipboard, KestrovaUnit::DetailsText(*form));
  EXPECT_NE(ui.clipboard.find("Caption = Dialog\r\n"), std::string::npos);

  ui.ExpandNode(*form->TV, WindowsNode);
  ui.ExpandNode(*form->TV, ownedNode);
  // The choice is set before the right click, because that click opens the menu and carries out
  // the chosen item.
  ui.menuChoice = "Update, Keeping Your Place";
  ui.RightClickNode(*form->TV, ownedNode, 1, 1);
  // The node is looked up again by its handle: the update fills the tree anew, so the pointer from
  // before must not be used.
  ownedNode = ChildFor(WindowsNode, owned);
  ASSERT_NE(ownedNode, nullptr);
  EXPECT_TRUE(ownedNode->Expanded());
  EXPECT_EQ(form->TV->Selected(), ownedNode);
  // The counterpart of the case above: a node that the user closed must stay closed after
  // Shift+F5, while the selection is still kept.
  ui.CollapseNode(*form->TV, ownedNode);
  ui.PressKey(*form, {ui::vk::F5, ui::ssShift});
  EXPECT_FALSE(ChildFor(WindowsNode, owned)->Expanded());
  EXPECT_EQ(form->TV->Selected()->Text(), NodeText(owned));
}

TEST_F(Properties, AClipboardThatCannotBeOpenedIsReported) {
  Update();
  ui.SelectNode(*form->TV, ChildFor(WindowsNode, owned));
  ui.clipboardFails = true;
  // The failure must reach the user as exactly one message, and the test must get past the key
  // press without an exception.
  ui.PressKey(*form, {'C', ui::ssCtrl | ui::ssShift});
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot open clipboard"});
}

// The panel is empty then: the clipboard would be emptied.
TEST_F(Properties, CopyDetailsWithoutAWindowNodeDoesNothing) {
  Update();
  for (ui::TTreeNode* node : {WindowsNode, KestrovaUnit::ProcessesNode->Item(0)}) {
    ui.SelectNode(*form->TV, node);
    // Set after the selection and before the key, so that an emptied clipboard is told from one
    // that was not touched.
    ui.clipboard = "kept";
    ui.PressKey(*form, {'C', ui::ssCtrl | ui::ssShift});
    EXPECT_EQ(ui.clipboard, "kept") << node->Text();
  }
}

TEST_F(Properties, AWindowThatClosesWhileShownKeepsItsLastReadingMarkedSo) {
  using KestrovaUnit::PropertiesForm;
  Update();
  // Each part is a single digit or small, so the expected "02:51:07" also checks the leading zero.
  sim.system.now = {2, 51, 7};
  ui.SelectNode(*form->TV, ChildFor(WindowsNode, owned));
  form->PropertiesClick(form);
  ASSERT_NE(PropertiesForm, nullptr);
  const PropertyList read = PropertiesForm->Shown();
  ASSERT_GT(read.size(), 20u);
  // The clock moves on before the timer runs. The mark set later must still say 02:51:07, the time
  // of the reading that is shown, and not 14:05:09, when the timer looked and found the window
  // unchanged.
  sim.system.now = {14, 5, 9};
  EXPECT_EQ(ui.RunTimers(), 1);  // the window is there: nothing changes
  EXPECT_EQ(PropertiesForm->Shown(), read);

  sim.desktop.Destroy(owned);
  ui.RunTimers();  // seen without "Refresh"
  // One line goes in front of the old reading, which follows unchanged, so the last known values
  // can still be read and copied.
  PropertyList expected{{"Window", std::to_string(owned) + " (0x" + [&] {
                           char hex[9];
                           std::snprintf(hex, sizeof hex, "%08X", owned);
                           return std::string(hex);
                         }() + ") no longer exists; last read at 02:51:07"}};
  expected.insert(expected.end(), read.begin(), read.end());
  EXPECT_EQ(PropertiesForm->Shown(), expected);
  EXPECT_EQ(PropertiesForm->Memo->Caption(), KestrovaUnit::PropertiesText(expected));
  EXPECT_EQ(ui.TimersRunning(), 0u);  // nothing more to watch
  // "Refresh" keeps it, with the time of the last reading that found the window.
  sim.system.now = {23, 59, 59};
  ui.PressButton(*PropertiesForm->RefreshBtn);
  EXPECT_EQ(PropertiesForm->Shown(), expected);

  // Another target read afresh: a gone window never read shows only that it is gone (the
  // dialog closed, so that it does not read the new selection).
  ui.PressButton(*PropertiesForm->CloseBtn);
  // Destroyed after its node was selected but before the dialog reads it, so there is no earlier
  // reading to keep and no time to name.
  const os::Hwnd brief = sim.desktop.Create(0, "Brief", "BriefClass");
  Update();
  ui.SelectNode(*form->TV, ChildFor(WindowsNode, brief));
  sim.desktop.Destroy(brief);
  form->PropertiesClick(form);
  ASSERT_EQ(PropertiesForm->Shown().size(), 1u);
  EXPECT_EQ(PropertiesForm->Shown()[0].value.find("last read"), std::string::npos);
  // A process that ends keeps its last reading too.
  ui.SelectNode(*form->TV, ProcessesNode->Item(1));
  form->PropertiesClick(form);
  // Removes process 7, the last in the snapshot. Its reading was taken when the dialog opened just
  // before, with the clock still at 23:59:59, hence the time in the mark.
  sim.snapshots.processes.pop_back();
  ui.PressButton(*PropertiesForm->RefreshBtn);
  EXPECT_EQ(PropertiesForm->Shown()[0].value,
            "7 (0x00000007) is no longer running; last read at 23:59:59");
  EXPECT_EQ(Value(PropertiesForm->Shown(), "szExeFile"), "C:\\Apps\\owner.exe");
}

TEST_F(Properties, OfATopLevelWindowTheClassAndHiddenState) {
  const os::Hwnd below = sim.desktop.Create(0, "Below", "BelowClass");
  // The numbers are chosen to be told apart: four different icons for the four icon lines, and a
  // class style of 0x00010000, 0x40 and 0x100000 that adds up to 0x00110040, of which 0x00100000
  // has no name.
  const os::Hwnd frame = sim.desktop.Create(
      0, Params{.title = "Frame", .className = "FrameClass", .id = 0x000A0B0C, .processId = 7,
                .wndProc = 0x00401000, .classWndProc = 0x00401000,
                .classStyle = 0x00010000 | 0x40 | 0x100000, .classIcon = 0x10020,
                .classIconSm = 0x10022, .smallIcon = 0x10030, .bigIcon = 0x10032});
  // Each call puts its window in front of the others, so the last one called ends up first: the
  // dialog, then the frame, then "Below". That order gives the frame a next and a previous window.
  sim.desktop.BringToTop(below);
  sim.desktop.BringToTop(frame);
  sim.desktop.BringToTop(owned);  // so that the frame lies between the dialog and "Below"
  PropertyList list = Read(frame);
  struct Case {
    const char* name;
    std::string value;
  };
  const Case cases[] = {
      // Another process's procedures are not given to us; the bits without a name stay a number.
      {"Window procedure", "(not given to another process)"},
      {"Class window procedure", "(not given to another process)"},
      {"Class style", "0x00110040 CS_CLASSDC | CS_IME | 0x00100000"},
      {"Properties", "(none)"},
      {"Font", "(none: the system font)"},
      {"Menu", "658188 (0x000A0B0C)"},
      {"Small icon", "0x00010030"},
      {"Big icon", "0x00010032"},
      {"Class icon", "0x00010020"},
      {"Class small icon", "0x00010022"},
      {"Next window", NodeText(below)},
      {"Previous window", NodeText(owned)},
  };
  // Process 8 reads a window of process 7. Font and icons are still given, since they are asked
  // for by message; the two procedures are not.
  sim.desktop.currentProcessId = 8;
  list = Read(frame);
  for (const Case& c : cases) EXPECT_EQ(Value(list, c.name), c.value) << c.name;
  // Our own: a Unicode window's procedure itself, not the stand-in of an 8-bit read.
  sim.desktop.currentProcessId = 7;
  list = Read(frame);
  EXPECT_EQ(Value(list, "Window procedure"), "0x00401000");
  EXPECT_EQ(Value(list, "Class window procedure"), "0x00401000");
  // A system that does not pass the messages to another process (Wine): not given, and
  // the window still counts as answering.
  sim.desktop.refuseAcrossProcesses = true;
  sim.desktop.currentProcessId = 8;
  list = Read(frame);
  for (const char* name : {"Font", "Small icon", "Big icon"}) {
    EXPECT_EQ(Value(list, name), "(not given to another process)") << name;
  }
  sim.desktop.refuseAcrossProcesses = false;
  // A font handle that names no font of ours.
  const os::Hwnd foreign = sim.desktop.Create(0, Params{.title = "", .font = 0x0102});
  EXPECT_EQ(Value(Read(foreign), "Font"), "0x00000102 (not a font of this process)");
}

// The unanswered text request already shows that the window hangs. Sending the font and icon
// messages as well would mean waiting out a limit for each, so they are marked without being sent.
TEST_F(Properties, OfAWindowThatDoesNotAnswerSendNothingMore) {
  sim.desktop.SetHung(edit, true);
  const PropertyList list = Read(edit);
  for (const char* name : {"Text", "Font", "Small icon", "Big icon"}) {
    EXPECT_EQ(Value(list, name), "(not responding)") << name;
  }
  EXPECT_TRUE(sim.desktop.messages.empty()) << "sent to a window that did not answer its text";
  // One that stops answering part way: the first unanswered message is the last one sent.
  sim.desktop.SetHung(edit, false);
  // The hook makes the window hang just before the first message sent after the text. The text was
  // read and is kept; the font request goes out unanswered, and the icons are then given up, which
  // leaves one message in the log.
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd) {
    if (std::string_view(call) == "SendMessageWithin") sim.desktop.SetHung(edit, true);
  };
  const PropertyList late = Read(edit);
  EXPECT_EQ(Value(late, "Text"), "first\\r\\nsecond");
  EXPECT_EQ(Value(late, "Font"), "(not responding)");
  EXPECT_EQ(Value(late, "Big icon"), "(not responding)");
  EXPECT_EQ(sim.desktop.messages.size(), 1u);
}

// Three levels of windows, and a second top-level window beside them.
class KeepingPlace : public AppTest {
 protected:
  // Handles of the windows the tests name later. "Kid 2" and "Other grandkid" get none, as they
  // are just there to fill the tree.
  os::Hwnd top = 0, kid = 0, grandkid = 0, leaf = 0, other = 0, otherKid = 0;
  void SetUp() override {
    top = sim.desktop.Create(0, "Top", "TopClass");
    kid = sim.desktop.Create(top, "Kid", "Button");
    sim.desktop.Create(top, "Kid 2", "Button");
    grandkid = sim.desktop.Create(kid, "Grandkid", "Static");
    leaf = sim.desktop.Create(grandkid, "Leaf", "Static");
    other = sim.desktop.Create(0, "Other", "OtherClass");
    otherKid = sim.desktop.Create(other, "Other kid", "Static");
    sim.desktop.Create(otherKid, "Other grandkid", "Static");
    sim.snapshots.processes = {Process(4, 0, "a.exe"), Process(8, 4, "b.exe")};
    sim.snapshots.modules = {Module("a.dll", "C:\\w\\a.dll", 1),
                             Module("b.dll", "C:\\w\\b.dll", 2)};
    Start();
    Update();
  }
  ui::TTreeView& Tree() { return *form->TV; }
  // Opens a node as a user would. A failed assertion leaves this function but not the test that
  // called it, so the test runs on with the failure recorded. The second check catches a node that
  // did not open, for example one without children.
  void Open(ui::TTreeNode* node) {
    ASSERT_NE(node, nullptr);
    ui.ExpandNode(Tree(), node);
    ASSERT_TRUE(node->Expanded());
  }
  void Select(ui::TTreeNode* node) { ui.SelectNode(Tree(), node); }
  void UpdateKeepingPlace() { app->Guard([&] { form->UpdateKeepingPlaceClick(form); }); }
  // The texts of every open node, in the tree's order.
  std::vector<std::string> OpenTexts() {
    std::vector<std::string> out;
    // A parent comes before its children here, so the list also fixes the order of the branches
    // and not just which ones are open.
    for (ui::TTreeNode* n : Items().PreOrder()) {
      if (n->Expanded()) out.emplace_back(n->Text());
    }
    return out;
  }
  // Opens Windows > Top > Kid > Grandkid and Windows > Other, and selects Grandkid.
  void OpenThreeLevels() {
    // Opened from the top down: an open node has the children of its children loaded, so with Top
    // open, Grandkid can be found below Kid.
    Open(WindowsNode);
    ui::TTreeNode* topNode = ChildFor(WindowsNode, top);
    Open(topNode);
    ui::TTreeNode* kidNode = ChildFor(topNode, kid);
    Open(kidNode);
    ui::TTreeNode* grandkidNode = ChildFor(kidNode, grandkid);
    Open(grandkidNode);
    Open(ChildFor(WindowsNode, other));
    Select(grandkidNode);
  }
};

TEST_F(KeepingPlace, OpensAgainWhatWasOpenAndSelectsAgain) {
  OpenThreeLevels();
  // Windows, Top, Kid, Grandkid and Other make the five. They are kept as texts and not as node
  // pointers, since the update builds new nodes.
  const std::vector<std::string> open = OpenTexts();
  ASSERT_EQ(open.size(), 5u);
  UpdateKeepingPlace();
  EXPECT_EQ(OpenTexts(), open);
  ASSERT_NE(Tree().Selected(), nullptr);
  EXPECT_EQ(Tree().Selected()->Text(), NodeText(grandkid));
  EXPECT_EQ(form->CaptionLabel->Caption(), "Caption = Grandkid");
  // Opened as a user opens: the children of an open node have theirs loaded.
  ui::TTreeNode* grandkidNode = Tree().Selected();
  EXPECT_EQ(ChildTexts(grandkidNode), std::vector<std::string>{NodeText(leaf)});
  // The button still folds everything back.
  Update();
  EXPECT_EQ(OpenTexts(), std::vector<std::string>{});
}

TEST_F(KeepingPlace, AWindowGoneMeanwhileLosesOnlyItself) {
  OpenThreeLevels();
  // Grandkid and Leaf go with it, so two open nodes and the selected one vanish at once. Top,
  // above them, and Other, beside them, must still be opened again.
  sim.desktop.Destroy(kid);  // with the selected grandkid beneath it
  UpdateKeepingPlace();
  EXPECT_EQ(OpenTexts(), (std::vector<std::string>{"Windows", NodeText(top), NodeText(other)}));
  ASSERT_NE(Tree().Selected(), nullptr);
  EXPECT_EQ(Tree().Selected()->Text(), NodeText(top));  // the nearest that is still there
}

TEST_F(KeepingPlace, FindsWindowsByHandleWhereverTheyMoved) {
  OpenThreeLevels();
  // Other comes to the top of the Z order and a new window arrives: the nodes move.
  sim.desktop.BringToTop(other);
  sim.desktop.Create(0, "New", "NewClass");
  sim.desktop.SetTitle(kid, "Renamed");
  UpdateKeepingPlace();
  EXPECT_EQ(OpenTexts(), (std::vector<std::string>{"Windows", NodeText(other), NodeText(top),
                                                   NodeText(kid), NodeText(grandkid)}));
  EXPECT_EQ(Tree().Selected()->Text(), NodeText(grandkid));
}

TEST_F(KeepingPlace, FindsProcessesByIdAndModulesByPath) {
  Open(ProcessesNode);
  Open(ProcessesNode->Item(1));  // b.exe, process 8
  Open(ModulesNode);
  Open(ModulesNode->Item(1));  // b.dll
  Select(ProcessesNode->Item(1)->Item(3));
  // A process starts before it, and a module is unloaded before the open one.
  sim.snapshots.processes.insert(sim.snapshots.processes.begin(), Process(2, 0, "new.exe"));
  sim.snapshots.modules.erase(sim.snapshots.modules.begin());
  UpdateKeepingPlace();
  // "Modules" comes first although it was opened last: the list follows the order of the roots in
  // the tree, not the order of opening.
  EXPECT_EQ(OpenTexts(), (std::vector<std::string>{"Modules", "b.dll", "Processes", "b.exe"}));
  ASSERT_NE(Tree().Selected(), nullptr);
  EXPECT_EQ(Tree().Selected(), ProcessesNode->Item(2)->Item(3));  // the same field of b.exe
}

TEST_F(KeepingPlace, AProcessGoneMeanwhileLeavesItsBranchSelected) {
  Open(ProcessesNode);
  Open(ProcessesNode->Item(1));
  Open(ProcessesNode->Item(0));
  Select(ProcessesNode->Item(1)->Item(3));
  sim.snapshots.processes.pop_back();  // process 8 ends
  UpdateKeepingPlace();
  EXPECT_EQ(OpenTexts(), (std::vector<std::string>{"Processes", "a.exe"}));
  // The selection climbs to the parent of what is gone. It does not move to a.exe, the neighbour,
  // even though that is still there and open.
  EXPECT_EQ(Tree().Selected(), ProcessesNode);
}

TEST_F(KeepingPlace, WithNothingOpenItIsAnUpdateThatKeepsTheSelection) {
  // Counts the nodes of the whole tree, so that reading it again neither doubles a branch nor
  // leaves out one.
  const int count = Items().Count();
  // The selected node lies in a root that was never opened. Selecting it again must not open that
  // root, which the empty list of open nodes checks.
  Select(ChildFor(WindowsNode, other));
  UpdateKeepingPlace();
  EXPECT_EQ(OpenTexts(), std::vector<std::string>{});
  EXPECT_EQ(Items().Count(), count);
  EXPECT_EQ(RootTexts(), (std::vector<std::string>{"Modules", "Windows", "Processes"}));
  ASSERT_NE(Tree().Selected(), nullptr);
  EXPECT_EQ(Tree().Selected()->Text(), NodeText(other));
}

}  // namespace
