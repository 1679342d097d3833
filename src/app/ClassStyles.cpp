// The standard classes' own style bits by name. The numbers are those of winuser.h and
// commctrl.h, which a test compares them with; this code is portable and includes neither.
#include "app/ClassStyles.h"

#include <algorithm>

#include "app/PropertyReaders.h"

namespace KestrovaUnit {
namespace {

// One flag as a table entry: mask and value are the same bit, so the name holds just when that bit
// is set. The condition keeps its default of 0 under 0, which any style meets.
constexpr StyleName Bit(std::uint32_t bit, const char* name) { return {bit, bit, name}; }

// All sixteen values of the type field have a name, 0 among them, so a button is given a type
// whatever its style: 0x2001 reads "BS_DEFPUSHBUTTON | BS_MULTILINE". An alignment of 0 is left
// unnamed, and so is bit 0x10, which stays among the caller's unnamed bits when set.
constexpr StyleName kButton[] = {
    // The type is a value of the low four bits (BS_TYPEMASK).
    {0xF, 0x0, "BS_PUSHBUTTON"},      {0xF, 0x1, "BS_DEFPUSHBUTTON"},
    {0xF, 0x2, "BS_CHECKBOX"},        {0xF, 0x3, "BS_AUTOCHECKBOX"},
    {0xF, 0x4, "BS_RADIOBUTTON"},     {0xF, 0x5, "BS_3STATE"},
    {0xF, 0x6, "BS_AUTO3STATE"},      {0xF, 0x7, "BS_GROUPBOX"},
    {0xF, 0x8, "BS_USERBUTTON"},      {0xF, 0x9, "BS_AUTORADIOBUTTON"},
    {0xF, 0xA, "BS_PUSHBOX"},         {0xF, 0xB, "BS_OWNERDRAW"},
    {0xF, 0xC, "BS_SPLITBUTTON"},     {0xF, 0xD, "BS_DEFSPLITBUTTON"},
    {0xF, 0xE, "BS_COMMANDLINK"},     {0xF, 0xF, "BS_DEFCOMMANDLINK"},
    Bit(0x20, "BS_LEFTTEXT"),         Bit(0x40, "BS_ICON"),
    Bit(0x80, "BS_BITMAP"),
    // Both alignments are values of two bits each.
    {0x300, 0x300, "BS_CENTER"},      {0x300, 0x100, "BS_LEFT"},
    {0x300, 0x200, "BS_RIGHT"},       {0xC00, 0xC00, "BS_VCENTER"},
    {0xC00, 0x400, "BS_TOP"},         {0xC00, 0x800, "BS_BOTTOM"},
    Bit(0x1000, "BS_PUSHLIKE"),       Bit(0x2000, "BS_MULTILINE"),
    Bit(0x4000, "BS_NOTIFY"),         Bit(0x8000, "BS_FLAT"),
};

// Alignment is a value of the low two bits. Left, which is 0, gets no name; a field of 3 has no
// entry, so both its bits stay unnamed. 0x84 reads "ES_MULTILINE | ES_AUTOHSCROLL".
constexpr StyleName kEdit[] = {
    {0x3, 0x1, "ES_CENTER"},          {0x3, 0x2, "ES_RIGHT"},
    Bit(0x4, "ES_MULTILINE"),         Bit(0x8, "ES_UPPERCASE"),
    Bit(0x10, "ES_LOWERCASE"),        Bit(0x20, "ES_PASSWORD"),
    Bit(0x40, "ES_AUTOVSCROLL"),      Bit(0x80, "ES_AUTOHSCROLL"),
    Bit(0x100, "ES_NOHIDESEL"),       Bit(0x400, "ES_OEMCONVERT"),
    Bit(0x800, "ES_READONLY"),        Bit(0x1000, "ES_WANTRETURN"),
    Bit(0x2000, "ES_NUMBER"),
};

// Types 0x13 to 0x1F have no entry and stay in the caller's bits. The ellipsis is a value of the
// top two bits, so 0xC000 is one name, not the other two together. 0x20E reads "SS_BITMAP |
// SS_CENTERIMAGE".
constexpr StyleName kStatic[] = {
    // The type is a value of the low five bits (SS_TYPEMASK).
    {0x1F, 0x00, "SS_LEFT"},          {0x1F, 0x01, "SS_CENTER"},
    {0x1F, 0x02, "SS_RIGHT"},         {0x1F, 0x03, "SS_ICON"},
    {0x1F, 0x04, "SS_BLACKRECT"},     {0x1F, 0x05, "SS_GRAYRECT"},
    {0x1F, 0x06, "SS_WHITERECT"},     {0x1F, 0x07, "SS_BLACKFRAME"},
    {0x1F, 0x08, "SS_GRAYFRAME"},     {0x1F, 0x09, "SS_WHITEFRAME"},
    {0x1F, 0x0A, "SS_USERITEM"},      {0x1F, 0x0B, "SS_SIMPLE"},
    {0x1F, 0x0C, "SS_LEFTNOWORDWRAP"}, {0x1F, 0x0D, "SS_OWNERDRAW"},
    {0x1F, 0x0E, "SS_BITMAP"},        {0x1F, 0x0F, "SS_ENHMETAFILE"},
    {0x1F, 0x10, "SS_ETCHEDHORZ"},    {0x1F, 0x11, "SS_ETCHEDVERT"},
    {0x1F, 0x12, "SS_ETCHEDFRAME"},
    Bit(0x40, "SS_REALSIZECONTROL"),  Bit(0x80, "SS_NOPREFIX"),
    Bit(0x100, "SS_NOTIFY"),          Bit(0x200, "SS_CENTERIMAGE"),
    Bit(0x400, "SS_RIGHTJUST"),       Bit(0x800, "SS_REALSIZEIMAGE"),
    Bit(0x1000, "SS_SUNKEN"),         Bit(0x2000, "SS_EDITCONTROL"),
    {0xC000, 0xC000, "SS_WORDELLIPSIS"}, {0xC000, 0x4000, "SS_ENDELLIPSIS"},
    {0xC000, 0x8000, "SS_PATHELLIPSIS"},
};

// Each of the sixteen low bits is a flag of its own, so nothing of the low word is left unnamed,
// and a style of 0 there gives no name at all.
constexpr StyleName kListBox[] = {
    Bit(0x1, "LBS_NOTIFY"),            Bit(0x2, "LBS_SORT"),
    Bit(0x4, "LBS_NOREDRAW"),          Bit(0x8, "LBS_MULTIPLESEL"),
    Bit(0x10, "LBS_OWNERDRAWFIXED"),   Bit(0x20, "LBS_OWNERDRAWVARIABLE"),
    Bit(0x40, "LBS_HASSTRINGS"),       Bit(0x80, "LBS_USETABSTOPS"),
    Bit(0x100, "LBS_NOINTEGRALHEIGHT"), Bit(0x200, "LBS_MULTICOLUMN"),
    Bit(0x400, "LBS_WANTKEYBOARDINPUT"), Bit(0x800, "LBS_EXTENDEDSEL"),
    Bit(0x1000, "LBS_DISABLENOSCROLL"), Bit(0x2000, "LBS_NODATA"),
    Bit(0x4000, "LBS_NOSEL"),          Bit(0x8000, "LBS_COMBOBOX"),
};

// The kind is a value of the low two bits, so 3 is a drop-down list and not a simple box that also
// drops down: 0x103 reads "CBS_DROPDOWNLIST | CBS_SORT".
constexpr StyleName kComboBox[] = {
    {0x3, 0x1, "CBS_SIMPLE"},          {0x3, 0x2, "CBS_DROPDOWN"},
    {0x3, 0x3, "CBS_DROPDOWNLIST"},
    Bit(0x10, "CBS_OWNERDRAWFIXED"),   Bit(0x20, "CBS_OWNERDRAWVARIABLE"),
    Bit(0x40, "CBS_AUTOHSCROLL"),      Bit(0x80, "CBS_OEMCONVERT"),
    Bit(0x100, "CBS_SORT"),            Bit(0x200, "CBS_HASSTRINGS"),
    Bit(0x400, "CBS_NOINTEGRALHEIGHT"), Bit(0x800, "CBS_DISABLENOSCROLL"),
    Bit(0x2000, "CBS_UPPERCASE"),      Bit(0x4000, "CBS_LOWERCASE"),
};

// A size box's two alignment bits mean its corner; otherwise they follow the bar's direction.
constexpr StyleName kScrollBar[] = {
    Bit(0x8, "SBS_SIZEBOX"),           Bit(0x10, "SBS_SIZEGRIP"),
    {0x2, 0x2, "SBS_SIZEBOXTOPLEFTALIGN", 0x8, 0x8},
    {0x4, 0x4, "SBS_SIZEBOXBOTTOMRIGHTALIGN", 0x8, 0x8},
    {0x1, 0x0, "SBS_HORZ", 0x18, 0x0}, {0x1, 0x1, "SBS_VERT"},
    {0x2, 0x2, "SBS_TOPALIGN", 0x1, 0x0}, {0x4, 0x4, "SBS_BOTTOMALIGN", 0x1, 0x0},
    {0x2, 0x2, "SBS_LEFTALIGN", 0x1, 0x1}, {0x4, 0x4, "SBS_RIGHTALIGN", 0x1, 0x1},
};

// Plain flags, with no name for 0x4000 and 0x8000. A combination that winuser.h also names, such
// as DS_SHELLFONT (0x48), comes out as its parts, "DS_FIXEDSYS | DS_SETFONT".
constexpr StyleName kDialog[] = {
    Bit(0x1, "DS_ABSALIGN"),           Bit(0x2, "DS_SYSMODAL"),
    Bit(0x4, "DS_3DLOOK"),             Bit(0x8, "DS_FIXEDSYS"),
    Bit(0x10, "DS_NOFAILCREATE"),      Bit(0x20, "DS_LOCALEDIT"),
    Bit(0x40, "DS_SETFONT"),           Bit(0x80, "DS_MODALFRAME"),
    Bit(0x100, "DS_NOIDLEMSG"),        Bit(0x200, "DS_SETFOREGROUND"),
    Bit(0x400, "DS_CONTROL"),          Bit(0x800, "DS_CENTER"),
    Bit(0x1000, "DS_CENTERMOUSE"),     Bit(0x2000, "DS_CONTEXTHELP"),
};

// Sixteen independent flags that cover the whole low word, so their order here decides only the
// order of the names in the text.
constexpr StyleName kTreeView[] = {
    Bit(0x1, "TVS_HASBUTTONS"),        Bit(0x2, "TVS_HASLINES"),
    Bit(0x4, "TVS_LINESATROOT"),       Bit(0x8, "TVS_EDITLABELS"),
    Bit(0x10, "TVS_DISABLEDRAGDROP"),  Bit(0x20, "TVS_SHOWSELALWAYS"),
    Bit(0x40, "TVS_RTLREADING"),       Bit(0x80, "TVS_NOTOOLTIPS"),
    Bit(0x100, "TVS_CHECKBOXES"),      Bit(0x200, "TVS_TRACKSELECT"),
    Bit(0x400, "TVS_SINGLEEXPAND"),    Bit(0x800, "TVS_INFOTIP"),
    Bit(0x1000, "TVS_FULLROWSELECT"),  Bit(0x2000, "TVS_NOSCROLL"),
    Bit(0x4000, "TVS_NONEVENHEIGHT"),  Bit(0x8000, "TVS_NOHSCROLL"),
};

// The four views fill their field, so a list view is named with a view even when those bits are 0.
// 0xD reads "LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS".
constexpr StyleName kListView[] = {
    // The view is a value of the low two bits (LVS_TYPEMASK).
    {0x3, 0x0, "LVS_ICON"},            {0x3, 0x1, "LVS_REPORT"},
    {0x3, 0x2, "LVS_SMALLICON"},       {0x3, 0x3, "LVS_LIST"},
    Bit(0x4, "LVS_SINGLESEL"),         Bit(0x8, "LVS_SHOWSELALWAYS"),
    Bit(0x10, "LVS_SORTASCENDING"),    Bit(0x20, "LVS_SORTDESCENDING"),
    Bit(0x40, "LVS_SHAREIMAGELISTS"),  Bit(0x80, "LVS_NOLABELWRAP"),
    Bit(0x100, "LVS_AUTOARRANGE"),     Bit(0x200, "LVS_EDITLABELS"),
    Bit(0x400, "LVS_OWNERDRAWFIXED"),  Bit(0x800, "LVS_ALIGNLEFT"),
    Bit(0x1000, "LVS_OWNERDATA"),      Bit(0x2000, "LVS_NOSCROLL"),
    Bit(0x4000, "LVS_NOCOLUMNHEADER"), Bit(0x8000, "LVS_NOSORTHEADER"),
};

// The common controls' placement bits, of a status bar and a toolbar: a vertical one's two
// placement values have names of their own.
#define KESTROVA_COMMON_CONTROL_STYLES                                                         \
  {0x83, 0x81, "CCS_LEFT"}, {0x83, 0x82, "CCS_NOMOVEX"}, {0x83, 0x83, "CCS_RIGHT"},          \
      {0x3, 0x1, "CCS_TOP"}, {0x3, 0x2, "CCS_NOMOVEY"}, {0x3, 0x3, "CCS_BOTTOM"},            \
      Bit(0x4, "CCS_NORESIZE"), Bit(0x8, "CCS_NOPARENTALIGN"), Bit(0x20, "CCS_ADJUSTABLE"),  \
      Bit(0x40, "CCS_NODIVIDER"), Bit(0x80, "CCS_VERT")

// The order inside the shared placement entries matters. For 0x83, CCS_RIGHT comes first and
// claims both the placement and the vertical bit, so CCS_BOTTOM and CCS_VERT are passed over; with
// the horizontal names first it would read "CCS_BOTTOM | CCS_VERT". CCS_VERT is named on its own
// only when the placement bits are 0.
constexpr StyleName kStatusBar[] = {
    Bit(0x100, "SBARS_SIZEGRIP"), Bit(0x800, "SBARS_TOOLTIPS"), KESTROVA_COMMON_CONTROL_STYLES,
};

// The toolbar's own flags start at 0x100 and the shared ones end at 0x80, so the two sets cannot
// claim each other's bits. 0x940 reads "TBSTYLE_TOOLTIPS | TBSTYLE_FLAT | CCS_NODIVIDER".
constexpr StyleName kToolbar[] = {
    Bit(0x100, "TBSTYLE_TOOLTIPS"),    Bit(0x200, "TBSTYLE_WRAPABLE"),
    Bit(0x400, "TBSTYLE_ALTDRAG"),     Bit(0x800, "TBSTYLE_FLAT"),
    Bit(0x1000, "TBSTYLE_LIST"),       Bit(0x2000, "TBSTYLE_CUSTOMERASE"),
    Bit(0x4000, "TBSTYLE_REGISTERDROP"), Bit(0x8000, "TBSTYLE_TRANSPARENT"),
    KESTROVA_COMMON_CONTROL_STYLES,
};
#undef KESTROVA_COMMON_CONTROL_STYLES

// A vertical tab control's tabs are on the right where another's are at the bottom.
constexpr StyleName kTabControl[] = {
    Bit(0x1, "TCS_SCROLLOPPOSITE"),    {0x2, 0x2, "TCS_RIGHT", 0x80, 0x80},
    {0x2, 0x2, "TCS_BOTTOM", 0x80, 0x0}, Bit(0x4, "TCS_MULTISELECT"),
    Bit(0x8, "TCS_FLATBUTTONS"),       Bit(0x10, "TCS_FORCEICONLEFT"),
    Bit(0x20, "TCS_FORCELABELLEFT"),   Bit(0x40, "TCS_HOTTRACK"),
    Bit(0x80, "TCS_VERTICAL"),         Bit(0x100, "TCS_BUTTONS"),
    Bit(0x200, "TCS_MULTILINE"),       Bit(0x400, "TCS_FIXEDWIDTH"),
    Bit(0x800, "TCS_RAGGEDRIGHT"),     Bit(0x1000, "TCS_FOCUSONBUTTONDOWN"),
    Bit(0x2000, "TCS_OWNERDRAWFIXED"), Bit(0x4000, "TCS_TOOLTIPS"),
    Bit(0x8000, "TCS_FOCUSNEVER"),
};

// Each entry only views its array above; the arrays are constants of static lifetime, so spans
// handed out from here stay valid for the whole run. A new class needs its array and a line here.
constexpr ClassStyleTable kClasses[] = {
    {"Button", kButton},
    {"Edit", kEdit},
    {"Static", kStatic},
    {"ListBox", kListBox},
    {"ComboBox", kComboBox},
    {"ScrollBar", kScrollBar},
    {"#32770", kDialog},
    {"SysTreeView32", kTreeView},
    {"SysListView32", kListView},
    {"msctls_statusbar32", kStatusBar},
    {"ToolbarWindow32", kToolbar},
    {"SysTabControl32", kTabControl},
};

// These are bits of the class, not of a window. The last two lie above the low word, so this table
// has to be matched against the full 32-bit value.
constexpr StyleName kClassStyles[] = {
    Bit(0x1, "CS_VREDRAW"),            Bit(0x2, "CS_HREDRAW"),
    Bit(0x8, "CS_DBLCLKS"),            Bit(0x20, "CS_OWNDC"),
    Bit(0x40, "CS_CLASSDC"),           Bit(0x80, "CS_PARENTDC"),
    Bit(0x200, "CS_NOCLOSE"),          Bit(0x800, "CS_SAVEBITS"),
    Bit(0x1000, "CS_BYTEALIGNCLIENT"), Bit(0x2000, "CS_BYTEALIGNWINDOW"),
    Bit(0x4000, "CS_GLOBALCLASS"),     Bit(0x10000, "CS_IME"),
    Bit(0x20000, "CS_DROPSHADOW"),
};

// The system matches class names without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
  // Folds A to Z alone, without the locale; other bytes are compared as they are.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes must be compared first: std::equal reads as many characters of b as a has, and would
  // run past the end of a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Matches against style, which stays whole, and removes what it names from bits, so a condition
// can still see a bit that was named earlier. With the tab control's table, 0x82 gives "TCS_RIGHT
// | TCS_VERTICAL": 0x80 serves as the condition of the first and is then named itself, as only
// masks are claimed.
void Name(std::span<const StyleName> table, std::uint32_t style, std::uint32_t& bits,
          std::string& out) {
  std::uint32_t claimed = 0;  // a field is named once, by its first name that holds
  for (const StyleName& n : table) {
    // A scroll bar style of 0xA shows why claims are needed: SBS_SIZEBOXTOPLEFTALIGN takes bit
    // 0x2, and SBS_TOPALIGN, whose value and condition hold as well, is then skipped.
    if ((claimed & n.mask) || (style & n.mask) != n.value ||
        (style & n.whenMask) != n.whenValue)
      continue;
    claimed |= n.mask;
    bits &= ~n.mask;
    // out may arrive with names from the caller, so the first name added here can need a separator
    // too.
    if (!out.empty()) out += " | ";
    out += n.name;
  }
}

}  // namespace

std::span<const ClassStyleTable> StandardClassStyles() { return kClasses; }

std::span<const StyleName> ClassStyleNames(std::string_view className) {
  for (const ClassStyleTable& c : kClasses) {
    if (SameName(c.className, className)) return c.names;
  }
  // An empty table names nothing, so for such a class the caller's bits and text stay as they
  // were.
  return {};
}

void NameClassStyles(std::string_view className, std::uint32_t style, std::uint32_t& bits,
                     std::string& out) {
  // The class owns only the low word. No mask in the class tables reaches above it, so the high
  // word of bits is left to the caller.
  Name(ClassStyleNames(className), style & 0xFFFF, bits, out);
}

std::span<const StyleName> ClassStyleBits() { return kClassStyles; }

std::string ClassStyleText(std::uint32_t classStyle) {
  std::string out;
  // Starts as the full value; what Name leaves in it has no entry in the table.
  std::uint32_t bits = classStyle;
  Name(kClassStyles, classStyle, bits, out);
  // Both arms are out itself, the second after a separator, so the number stands alone when no bit
  // had a name. A class style of 0 gives an empty string.
  if (bits) AppendHex(out.empty() ? out : out += " | ", bits);
  return out;
}

}  // namespace KestrovaUnit
