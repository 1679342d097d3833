// The style-name tables against the system headers: every name with the headers' value, the
// field a value belongs to, every standard class by the headers' class names.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/ClassStyles.h"

namespace {

// One expected table entry: a style word has the name when its bits under mask equal value and, in
// addition, its bits under whenMask equal whenValue. The struct stays an aggregate, so the macros
// below can fill it in declaration order; moving a member would shift their arguments.
struct Row {
  std::string name;
  // Left at zero, the two condition members ask for nothing, since any style masked with 0 gives
  // 0. BIT and VALUE rely on this and leave them out.
  std::uint32_t mask, value, whenMask = 0, whenValue = 0;
  // Compares member by member with the name first, and brings the matching == with it. Sorting
  // needs the order; the comparison of whole lists needs the equality.
  auto operator<=>(const Row&) const = default;
};
// GoogleTest finds this through the argument's namespace when a comparison fails. Without it a
// Row, which has no stream operator, would be printed as raw bytes.
void PrintTo(const Row& r, std::ostream* out) {
  *out << r.name << " " << std::hex << r.mask << "=" << r.value << " when " << r.whenMask << "="
       << r.whenValue;
}

// A bit is its own field; a value names the field it is a value of, as the headers do.
#define BIT(n) Row{#n, static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n)}
// Needed where several values share a field, and above all where a value is zero.
// VALUE(BS_RADIOBUTTON, BS_TYPEMASK) gives mask 0xF and value 4; BS_PUSHBUTTON is 0, so BIT would
// give it mask 0, which fits any style.
#define VALUE(n, field) Row{#n, static_cast<std::uint32_t>(field), static_cast<std::uint32_t>(n)}
// For a bit that the headers use twice, told apart by another field. TCS_RIGHT and TCS_BOTTOM are
// both 2: the first applies when TCS_VERTICAL (0x80) is set, the second when it is clear. The name
// supplies both mask and value, so it must not be zero.
#define WHEN(n, whenMask, whenValue)                                                         \
  Row{#n, static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n),                      \
      static_cast<std::uint32_t>(whenMask), static_cast<std::uint32_t>(whenValue)}
// The part that the status bar and the toolbar share. CCS_BOTTOM is 3, so it serves as the mask of
// the two position bits; with CCS_VERT it makes 0x83. CCS_LEFT is 0x81 under that mask, while
// CCS_TOP is 1 under mask 3. There is no comma at the end, so the macro goes last in a row list.
#define COMMON_CONTROL_ROWS                                                                  \
  VALUE(CCS_LEFT, CCS_VERT | CCS_BOTTOM), VALUE(CCS_NOMOVEX, CCS_VERT | CCS_BOTTOM),         \
      VALUE(CCS_RIGHT, CCS_VERT | CCS_BOTTOM), VALUE(CCS_TOP, CCS_BOTTOM),                   \
      VALUE(CCS_NOMOVEY, CCS_BOTTOM), VALUE(CCS_BOTTOM, CCS_BOTTOM), BIT(CCS_NORESIZE),      \
      BIT(CCS_NOPARENTALIGN), BIT(CCS_ADJUSTABLE), BIT(CCS_NODIVIDER), BIT(CCS_VERT)

// Built on the first call and kept, so the references the tests take stay valid. The keys are the
// headers' class names, and the order of the rows is free because both sides are sorted before
// comparison. SBS_HORZ is written out by hand: it is 0, so it needs SBS_VERT as its mask, and it
// counts only when neither size box bit (8 or 0x10) is set.
const std::map<std::string, std::vector<Row>>& Expected() {
  static const std::map<std::string, std::vector<Row>> rows{
      {WC_BUTTONA,
       {VALUE(BS_PUSHBUTTON, BS_TYPEMASK), VALUE(BS_DEFPUSHBUTTON, BS_TYPEMASK),
        VALUE(BS_CHECKBOX, BS_TYPEMASK), VALUE(BS_AUTOCHECKBOX, BS_TYPEMASK),
        VALUE(BS_RADIOBUTTON, BS_TYPEMASK), VALUE(BS_3STATE, BS_TYPEMASK),
        VALUE(BS_AUTO3STATE, BS_TYPEMASK), VALUE(BS_GROUPBOX, BS_TYPEMASK),
        VALUE(BS_USERBUTTON, BS_TYPEMASK), VALUE(BS_AUTORADIOBUTTON, BS_TYPEMASK),
        VALUE(BS_PUSHBOX, BS_TYPEMASK), VALUE(BS_OWNERDRAW, BS_TYPEMASK),
        VALUE(BS_SPLITBUTTON, BS_TYPEMASK), VALUE(BS_DEFSPLITBUTTON, BS_TYPEMASK),
        VALUE(BS_COMMANDLINK, BS_TYPEMASK), VALUE(BS_DEFCOMMANDLINK, BS_TYPEMASK),
        BIT(BS_LEFTTEXT), BIT(BS_ICON), BIT(BS_BITMAP), VALUE(BS_CENTER, BS_CENTER),
        VALUE(BS_LEFT, BS_CENTER), VALUE(BS_RIGHT, BS_CENTER), VALUE(BS_VCENTER, BS_VCENTER),
        VALUE(BS_TOP, BS_VCENTER), VALUE(BS_BOTTOM, BS_VCENTER), BIT(BS_PUSHLIKE),
        BIT(BS_MULTILINE), BIT(BS_NOTIFY), BIT(BS_FLAT)}},
      {WC_EDITA,
       {VALUE(ES_CENTER, ES_CENTER | ES_RIGHT), VALUE(ES_RIGHT, ES_CENTER | ES_RIGHT),
        BIT(ES_MULTILINE), BIT(ES_UPPERCASE), BIT(ES_LOWERCASE), BIT(ES_PASSWORD),
        BIT(ES_AUTOVSCROLL), BIT(ES_AUTOHSCROLL), BIT(ES_NOHIDESEL), BIT(ES_OEMCONVERT),
        BIT(ES_READONLY), BIT(ES_WANTRETURN), BIT(ES_NUMBER)}},
      {WC_STATICA,
       {VALUE(SS_LEFT, SS_TYPEMASK), VALUE(SS_CENTER, SS_TYPEMASK), VALUE(SS_RIGHT, SS_TYPEMASK),
        VALUE(SS_ICON, SS_TYPEMASK), VALUE(SS_BLACKRECT, SS_TYPEMASK),
        VALUE(SS_GRAYRECT, SS_TYPEMASK), VALUE(SS_WHITERECT, SS_TYPEMASK),
        VALUE(SS_BLACKFRAME, SS_TYPEMASK), VALUE(SS_GRAYFRAME, SS_TYPEMASK),
        VALUE(SS_WHITEFRAME, SS_TYPEMASK), VALUE(SS_USERITEM, SS_TYPEMASK),
        VALUE(SS_SIMPLE, SS_TYPEMASK), VALUE(SS_LEFTNOWORDWRAP, SS_TYPEMASK),
        VALUE(SS_OWNERDRAW, SS_TYPEMASK), VALUE(SS_BITMAP, SS_TYPEMASK),
        VALUE(SS_ENHMETAFILE, SS_TYPEMASK), VALUE(SS_ETCHEDHORZ, SS_TYPEMASK),
        VALUE(SS_ETCHEDVERT, SS_TYPEMASK), VALUE(SS_ETCHEDFRAME, SS_TYPEMASK),
        BIT(SS_REALSIZECONTROL), BIT(SS_NOPREFIX), BIT(SS_NOTIFY), BIT(SS_CENTERIMAGE),
        BIT(SS_RIGHTJUST), BIT(SS_REALSIZEIMAGE), BIT(SS_SUNKEN), BIT(SS_EDITCONTROL),
        VALUE(SS_WORDELLIPSIS, SS_ELLIPSISMASK), VALUE(SS_ENDELLIPSIS, SS_ELLIPSISMASK),
        VALUE(SS_PATHELLIPSIS, SS_ELLIPSISMASK)}},
      {WC_LISTBOXA,
       {BIT(LBS_NOTIFY), BIT(LBS_SORT), BIT(LBS_NOREDRAW), BIT(LBS_MULTIPLESEL),
        BIT(LBS_OWNERDRAWFIXED), BIT(LBS_OWNERDRAWVARIABLE), BIT(LBS_HASSTRINGS),
        BIT(LBS_USETABSTOPS), BIT(LBS_NOINTEGRALHEIGHT), BIT(LBS_MULTICOLUMN),
        BIT(LBS_WANTKEYBOARDINPUT), BIT(LBS_EXTENDEDSEL), BIT(LBS_DISABLENOSCROLL),
        BIT(LBS_NODATA), BIT(LBS_NOSEL), BIT(LBS_COMBOBOX)}},
      {WC_COMBOBOXA,
       {VALUE(CBS_SIMPLE, CBS_DROPDOWNLIST), VALUE(CBS_DROPDOWN, CBS_DROPDOWNLIST),
        VALUE(CBS_DROPDOWNLIST, CBS_DROPDOWNLIST), BIT(CBS_OWNERDRAWFIXED),
        BIT(CBS_OWNERDRAWVARIABLE), BIT(CBS_AUTOHSCROLL), BIT(CBS_OEMCONVERT), BIT(CBS_SORT),
        BIT(CBS_HASSTRINGS), BIT(CBS_NOINTEGRALHEIGHT), BIT(CBS_DISABLENOSCROLL),
        BIT(CBS_UPPERCASE), BIT(CBS_LOWERCASE)}},
      {WC_SCROLLBARA,
       {BIT(SBS_SIZEBOX), BIT(SBS_SIZEGRIP), WHEN(SBS_SIZEBOXTOPLEFTALIGN, SBS_SIZEBOX, SBS_SIZEBOX),
        WHEN(SBS_SIZEBOXBOTTOMRIGHTALIGN, SBS_SIZEBOX, SBS_SIZEBOX),
        Row{"SBS_HORZ", static_cast<std::uint32_t>(SBS_VERT), static_cast<std::uint32_t>(SBS_HORZ),
            static_cast<std::uint32_t>(SBS_SIZEBOX | SBS_SIZEGRIP), 0},
        VALUE(SBS_VERT, SBS_VERT),
        WHEN(SBS_TOPALIGN, SBS_VERT, SBS_HORZ), WHEN(SBS_BOTTOMALIGN, SBS_VERT, SBS_HORZ),
        WHEN(SBS_LEFTALIGN, SBS_VERT, SBS_VERT), WHEN(SBS_RIGHTALIGN, SBS_VERT, SBS_VERT)}},
      // The dialog class has an atom for its name, which GetClassName writes as "#32770".
      {std::string("#").append(std::to_string(reinterpret_cast<std::uintptr_t>(WC_DIALOG))),
       {BIT(DS_ABSALIGN), BIT(DS_SYSMODAL), BIT(DS_3DLOOK), BIT(DS_FIXEDSYS),
        BIT(DS_NOFAILCREATE), BIT(DS_LOCALEDIT), BIT(DS_SETFONT), BIT(DS_MODALFRAME),
        BIT(DS_NOIDLEMSG), BIT(DS_SETFOREGROUND), BIT(DS_CONTROL), BIT(DS_CENTER),
        BIT(DS_CENTERMOUSE), BIT(DS_CONTEXTHELP)}},
      {WC_TREEVIEWA,
       {BIT(TVS_HASBUTTONS), BIT(TVS_HASLINES), BIT(TVS_LINESATROOT), BIT(TVS_EDITLABELS),
        BIT(TVS_DISABLEDRAGDROP), BIT(TVS_SHOWSELALWAYS), BIT(TVS_RTLREADING),
        BIT(TVS_NOTOOLTIPS), BIT(TVS_CHECKBOXES), BIT(TVS_TRACKSELECT), BIT(TVS_SINGLEEXPAND),
        BIT(TVS_INFOTIP), BIT(TVS_FULLROWSELECT), BIT(TVS_NOSCROLL), BIT(TVS_NONEVENHEIGHT),
        BIT(TVS_NOHSCROLL)}},
      {WC_LISTVIEWA,
       {VALUE(LVS_ICON, LVS_TYPEMASK), VALUE(LVS_REPORT, LVS_TYPEMASK),
        VALUE(LVS_SMALLICON, LVS_TYPEMASK), VALUE(LVS_LIST, LVS_TYPEMASK), BIT(LVS_SINGLESEL),
        BIT(LVS_SHOWSELALWAYS), BIT(LVS_SORTASCENDING), BIT(LVS_SORTDESCENDING),
        BIT(LVS_SHAREIMAGELISTS), BIT(LVS_NOLABELWRAP), BIT(LVS_AUTOARRANGE),
        BIT(LVS_EDITLABELS), BIT(LVS_OWNERDRAWFIXED), BIT(LVS_ALIGNLEFT), BIT(LVS_OWNERDATA),
        BIT(LVS_NOSCROLL), BIT(LVS_NOCOLUMNHEADER), BIT(LVS_NOSORTHEADER)}},
      {STATUSCLASSNAMEA, {BIT(SBARS_SIZEGRIP), BIT(SBARS_TOOLTIPS), COMMON_CONTROL_ROWS}},
      {TOOLBARCLASSNAMEA,
       {BIT(TBSTYLE_TOOLTIPS), BIT(TBSTYLE_WRAPABLE), BIT(TBSTYLE_ALTDRAG), BIT(TBSTYLE_FLAT),
        BIT(TBSTYLE_LIST), BIT(TBSTYLE_CUSTOMERASE), BIT(TBSTYLE_REGISTERDROP),
        BIT(TBSTYLE_TRANSPARENT), COMMON_CONTROL_ROWS}},
      {WC_TABCONTROLA,
       {BIT(TCS_SCROLLOPPOSITE), WHEN(TCS_RIGHT, TCS_VERTICAL, TCS_VERTICAL),
        WHEN(TCS_BOTTOM, TCS_VERTICAL, 0), BIT(TCS_MULTISELECT), BIT(TCS_FLATBUTTONS),
        BIT(TCS_FORCEICONLEFT), BIT(TCS_FORCELABELLEFT), BIT(TCS_HOTTRACK), BIT(TCS_VERTICAL),
        BIT(TCS_BUTTONS), BIT(TCS_MULTILINE), BIT(TCS_FIXEDWIDTH), BIT(TCS_RAGGEDRIGHT),
        BIT(TCS_FOCUSONBUTTONDOWN), BIT(TCS_OWNERDRAWFIXED), BIT(TCS_TOOLTIPS),
        BIT(TCS_FOCUSNEVER)}},
  };
  return rows;
}

// Brings the program's entries into the same form as the expected ones. Nothing is merged, so a
// name listed twice still makes the lists differ.
std::vector<Row> Sorted(std::span<const KestrovaUnit::StyleName> names) {
  std::vector<Row> rows;
  for (const auto& n : names) rows.push_back({n.name, n.mask, n.value, n.whenMask, n.whenValue});
  std::sort(rows.begin(), rows.end());
  return rows;
}
// Takes its list by value: the sort works on a copy, and the shared lists of Expected() stay as
// they are.
std::vector<Row> Sorted(std::vector<Row> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(ClassStyleTables, HoldTheHeadersValuesForEveryStandardClass) {
  const auto& expected = Expected();
  std::vector<std::string> tabled;
  for (const auto& table : KestrovaUnit::StandardClassStyles()) {
    tabled.push_back(table.className);
    auto it = expected.find(table.className);
    if (it == expected.end()) {
      // A failure that does not end the test, so the remaining tables are still checked; the
      // continue keeps the end iterator from being dereferenced.
      ADD_FAILURE() << table.className << " is no class name of the headers";
      continue;
    }
    // Comparing whole lists catches a missing name and an extra one as well as a wrong mask, value
    // or condition.
    EXPECT_EQ(Sorted(table.names), Sorted(it->second)) << table.className;
    // Every name lies in the low word, the class's own.
    for (const auto& n : table.names) EXPECT_EQ(n.mask & 0xFFFF0000, 0u) << n.name;
  }
  // The loop walks the program's tables, so a class they leave out shows up in this count, not in
  // the loop.
  EXPECT_EQ(tabled.size(), expected.size());
}

TEST(ClassStyleTables, AreFoundByTheNamesTheSystemGivesWhateverTheirCase) {
  // The system's own spelling of each class, from a window made with a name in capitals.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
  // Registers the comctl32 classes, such as the tree view and the tab control; without
  // registration no window of them could be made below.
  InitCommonControlsEx(&init);
  for (const auto& [className, rows] : Expected()) {
    // The dialog's key is "#32770", which has no letters whose case could change.
    if (className[0] == '#') continue;
    std::string upper = className;
    // toupper is undefined for a negative char, hence the step through unsigned char.
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Window classes are found whatever the case of the name, so "SYSTREEVIEW32" makes a
    // "SysTreeView32". A popup needs no parent, and without WS_VISIBLE it is not shown.
    HWND w = CreateWindowExA(0, upper.c_str(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr) << upper;
    char given[80] = {};
    GetClassNameA(w, given, 80);
    DestroyWindow(w);
    // Looked up twice, by the system's spelling and by the capitals, and both must give the full
    // list.
    EXPECT_EQ(Sorted(KestrovaUnit::ClassStyleNames(given)), Sorted(rows)) << given;
    EXPECT_EQ(Sorted(KestrovaUnit::ClassStyleNames(upper)), Sorted(rows)) << upper;
  }
  // A name that only begins with a known class name gives an empty list: the whole name has to
  // match.
  EXPECT_TRUE(KestrovaUnit::ClassStyleNames("Buttonx").empty());
}

// These are the styles of a window class, not of a window. Each is a bit of its own, so mask and
// value are equal. The low word rule of the other tables does not hold here: CS_IME is 0x10000 and
// CS_DROPSHADOW 0x20000.
TEST(ClassStyleTables, ClassStylesHoldTheHeadersValues) {
  const std::vector<Row> expected{
      BIT(CS_VREDRAW),  BIT(CS_HREDRAW),         BIT(CS_DBLCLKS),          BIT(CS_OWNDC),
      BIT(CS_CLASSDC),  BIT(CS_PARENTDC),        BIT(CS_NOCLOSE),          BIT(CS_SAVEBITS),
      BIT(CS_BYTEALIGNCLIENT), BIT(CS_BYTEALIGNWINDOW), BIT(CS_GLOBALCLASS), BIT(CS_IME),
      BIT(CS_DROPSHADOW)};
  EXPECT_EQ(Sorted(KestrovaUnit::ClassStyleBits()), Sorted(expected));
}

}  // namespace
