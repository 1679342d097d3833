// The main form as the real controls show it: the whole layout at 96 DPI, and buttons that are
// pressed while disabled.
#include <algorithm>

#include "form_fixture.h"
#include "notepad.h"

namespace {

using KestrovaUnit::KestrovaWindow;

// A run keeps nothing beside the test executable: a settings file there would carry one run's
// placement into the next.
class NothingBesideTheExecutable : public ::testing::Environment {
 public:
  void SetUp() override { DeleteFileA(Ini().c_str()); }  // left by runs of older builds
  void TearDown() override {
    EXPECT_EQ(GetFileAttributesA(Ini().c_str()), INVALID_FILE_ATTRIBUTES)
        << Ini() << " was written";
  }

 private:
  static std::string Ini() {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string ini(path, n);
    return ini.substr(0, ini.rfind('.')) + ".ini";
  }
};
const auto* const kNothingBeside =
    ::testing::AddGlobalTestEnvironment(new NothingBesideTheExecutable);

constexpr int kForm = 0, kPanel = IDC_PANEL5;

struct Component {
  const char* name;
  int id;
  int parent;  // kForm or kPanel
  RECT bounds;  // left, top, width, height within the parent's client area
  const char* caption;
  bool enabled;
};

// Labels are empty after the start and size themselves to their text: no width, one line of
// the font high (kLine: 13 in the table, the line height of the font on the screen here).
constexpr LONG kLine = -1;
const Component kLayout[] = {
    {"Panel5", IDC_PANEL5, kForm, {0, 0, 327, 98}, "", true},
    {"LblLeft", IDC_LBLLEFT, kPanel, {5, 5, 0, kLine}, "", true},
    {"MaxLabel", IDC_MAXLABEL, kPanel, {100, 5, 0, kLine}, "", true},
    {"VisibiltyLabel", IDC_VISIBILTYLABEL, kPanel, {100, 20, 0, kLine}, "", true},
    {"EnabledLabel", IDC_ENABLEDLABEL, kPanel, {100, 35, 0, kLine}, "", true},
    {"ClassLabel", IDC_CLASSLABEL, kPanel, {200, 5, 0, kLine}, "", true},
    {"ChildCountLabel", IDC_CHILDCOUNTLABEL, kPanel, {200, 20, 0, kLine}, "", true},
    {"CaptionLabel", IDC_CAPTIONLABEL, kPanel, {200, 35, 0, kLine}, "", true},
    {"LblTop", IDC_LBLTOP, kPanel, {5, 20, 0, kLine}, "", true},
    {"LblWidth", IDC_LBLWIDTH, kPanel, {5, 35, 0, kLine}, "", true},
    {"LblHeight", IDC_LBLHEIGHT, kPanel, {5, 50, 0, kLine}, "", true},
    {"BitBtn1", IDC_BITBTN1, kPanel, {5, 70, 48, 23}, "Update", true},
    {"ShowWindowBtn", IDC_SHOWWINDOWBTN, kPanel, {59, 70, 40, 23}, "Show", false},
    {"HideWindowBtn", IDC_HIDEWINDOWBTN, kPanel, {104, 70, 40, 23}, "Hide fff", false},
    {"TV", IDC_TV, kForm, {0, 98, 327, 71}, "", true},
};

class MainFormLayout : public Win32Form {
 protected:
  HWND Find(int id) { return id == kPanel || id == IDC_TV ? GetDlgItem(form, id) : Control(id); }
  // Bounds of a child window within its parent's client area.
  static RECT BoundsOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  // The height of a line of text in the window's font.
  static LONG LineHeight(HWND window) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
  }
  static LOGFONTA FontOf(HWND window) {
    LOGFONTA font{};
    auto handle = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    EXPECT_NE(handle, nullptr);
    if (handle) GetObjectA(handle, sizeof font, &font);
    return font;
  }
  // The colours a label is painted in, as its parent answers when the label asks.
  struct Colours {
    COLORREF text, background;
    HBRUSH brush;
  };
  static Colours ColoursOf(HWND label) {
    HDC dc = CreateCompatibleDC(nullptr);
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
        reinterpret_cast<LPARAM>(label)));
    Colours colours{GetTextColor(dc), GetBkColor(dc), brush};
    DeleteDC(dc);
    return colours;
  }
  // The ids of a window's children in their order, which is the tab order.
  static std::vector<int> ChildOrder(HWND parent, const std::vector<int>& among) {
    std::vector<int> out;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      const int id = GetDlgCtrlID(w);
      if (std::find(among.begin(), among.end(), id) != among.end()) out.push_back(id);
    }
    return out;
  }
};

// The caption colour, made unlike the window text colour while the test runs (both are black
// in some colour schemes, Wine's among them), and put back after.
class DistinctCaptionColour {
 public:
  DistinctCaptionColour() : old_(GetSysColor(COLOR_CAPTIONTEXT)) { Set(RGB(0x12, 0x34, 0x56)); }
  ~DistinctCaptionColour() { Set(old_); }
  DistinctCaptionColour(const DistinctCaptionColour&) = delete;
  DistinctCaptionColour& operator=(const DistinctCaptionColour&) = delete;

 private:
  static void Set(COLORREF colour) {
    const INT element = COLOR_CAPTIONTEXT;
    SetSysColors(1, &element, &colour);
  }
  COLORREF old_;
};

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
         "x" + std::to_string(r.bottom);
}

TEST_F(MainFormLayout, EveryComponentAsTheTableGivesIt) {
  if (backend->Dpi() != 96) GTEST_SKIP() << "the table is at 96 DPI; the screen has " << backend->Dpi();
  // The form: caption, client area, a sizeable frame with the title-bar buttons, no scroll bars.
  EXPECT_EQ(Text(form), "Kestrova");
  RECT client{};
  GetClientRect(form, &client);
  EXPECT_EQ(Show(client), Show({0, 0, 327, 169}));
  const auto style = static_cast<DWORD>(GetWindowLongA(form, GWL_STYLE));
  for (DWORD bit : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX})
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0u);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrA(form, GCLP_HBRBACKGROUND)),
            GetSysColorBrush(COLOR_BTNFACE));

  const DistinctCaptionColour colour;
  ASSERT_NE(GetSysColor(COLOR_CAPTIONTEXT), GetSysColor(COLOR_WINDOWTEXT));
  for (const Component& c : kLayout) {
    SCOPED_TRACE(c.name);
    HWND w = Find(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetParent(w), c.parent == kForm ? form : GetDlgItem(form, kPanel));
    RECT expected = c.bounds;
    if (expected.bottom == kLine) expected.bottom = LineHeight(w);
    EXPECT_EQ(Show(BoundsOf(w)), Show(expected));
    EXPECT_EQ(Text(w), c.caption);
    EXPECT_EQ(IsWindowEnabled(w) != 0, c.enabled);
    EXPECT_TRUE(IsWindowVisible(w));
    if (c.id == kPanel) continue;  // no font of its own, no text to paint
    const LOGFONTA font = FontOf(w);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
    EXPECT_EQ(font.lfWeight, c.id == IDC_TV ? FW_BOLD : FW_NORMAL);
    if (c.id >= IDC_LBLLEFT && c.id <= IDC_LBLHEIGHT) {
      const Colours colours = ColoursOf(w);
      EXPECT_EQ(colours.text, GetSysColor(c.id == IDC_CAPTIONLABEL ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
      EXPECT_EQ(colours.background, GetSysColor(COLOR_BTNFACE));
      EXPECT_EQ(colours.brush, GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  // The panel: no bevel.
  HWND panel = GetDlgItem(form, kPanel);
  EXPECT_EQ(GetWindowLongA(panel, GWL_STYLE) & (WS_BORDER | WS_DLGFRAME), 0);
  EXPECT_EQ(GetWindowLongA(panel, GWL_EXSTYLE) &
                (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME),
            0);

  // Tab order: the panel, then the tree; on the panel "Show", "Hide fff", "Update".
  EXPECT_EQ(ChildOrder(form, {IDC_PANEL5, IDC_TV}), (std::vector<int>{IDC_PANEL5, IDC_TV}));
  EXPECT_EQ(ChildOrder(panel, {IDC_BITBTN1, IDC_SHOWWINDOWBTN, IDC_HIDEWINDOWBTN}),
            (std::vector<int>{IDC_SHOWWINDOWBTN, IDC_HIDEWINDOWBTN, IDC_BITBTN1}));
  EnableWindow(Control(IDC_SHOWWINDOWBTN), TRUE);
  EnableWindow(Control(IDC_HIDEWINDOWBTN), TRUE);
  std::vector<int> tabs;
  HWND stop = nullptr;
  for (int i = 0; i < 5; ++i) {
    stop = GetNextDlgTabItem(form, stop, FALSE);
    tabs.push_back(GetDlgCtrlID(stop));
  }
  EXPECT_EQ(tabs, (std::vector<int>{IDC_SHOWWINDOWBTN, IDC_HIDEWINDOWBTN, IDC_BITBTN1, IDC_TV,
                               IDC_SHOWWINDOWBTN}));
  EnableWindow(Control(IDC_SHOWWINDOWBTN), FALSE);
  EnableWindow(Control(IDC_HIDEWINDOWBTN), FALSE);
}

TEST_F(MainFormLayout, TreeShowsTheNodePicturesAndIndent) {
  if (backend->Dpi() != 96) GTEST_SKIP() << "the table is at 96 DPI; the screen has " << backend->Dpi();
  EXPECT_EQ(SendMessageA(tree, TVM_GETINDENT, 0, 0), 19);
  auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0)),
            images);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
}

// A window of the test's own, visible, whose node is selected after "Update".
class DisabledButtons : public Win32Form {
 protected:
  HWND own = nullptr;
  void SetUp() override {
    Win32Form::SetUp();
    own = CreateWindowExA(0, "Static", "Subject of the test", WS_OVERLAPPED | WS_VISIBLE, 10, 10,
                          120, 80, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(own, nullptr);
    Click(IDC_BITBTN1);
    ui::TTreeNode* node = nullptr;
    for (int i = 0; i < KestrovaUnit::WindowsNode->Count(); ++i) {
      ui::TTreeNode* n = KestrovaUnit::WindowsNode->Item(i);
      if (KestrovaWindow->GetHandle(n->Text()) ==
          static_cast<os::Hwnd>(reinterpret_cast<std::uintptr_t>(own)))
        node = n;
    }
    ASSERT_NE(node, nullptr);
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(node->ItemId()));
    Pump();
  }
  void TearDown() override {
    DestroyWindow(own);
    Win32Form::TearDown();
  }
};

// BM_CLICK on a disabled push button still sends BN_CLICKED to its parent under Wine: the
// button must then do nothing.
TEST_F(DisabledButtons, ARawClickOnADisabledButtonDoesNothing) {
  ASSERT_EQ(Text(Control(IDC_VISIBILTYLABEL)), "Visible");
  ASSERT_FALSE(IsWindowEnabled(Control(IDC_SHOWWINDOWBTN)));
  ASSERT_TRUE(IsWindowEnabled(Control(IDC_HIDEWINDOWBTN)));
  // Hidden behind the program's back: "Show" stays disabled until the panel is filled again.
  ShowWindow(own, SW_HIDE);
  Click(IDC_SHOWWINDOWBTN);
  EXPECT_FALSE(IsWindowVisible(own));
  EXPECT_EQ(Text(Control(IDC_VISIBILTYLABEL)), "Visible");
  // The enabled one acts and fills the panel; then "Hide fff" is the disabled one.
  Click(IDC_HIDEWINDOWBTN);
  EXPECT_EQ(Text(Control(IDC_VISIBILTYLABEL)), "Not Visible");
  ASSERT_TRUE(IsWindowEnabled(Control(IDC_SHOWWINDOWBTN)));
  ASSERT_FALSE(IsWindowEnabled(Control(IDC_HIDEWINDOWBTN)));
  ShowWindow(own, SW_SHOWNA);
  Click(IDC_HIDEWINDOWBTN);
  EXPECT_TRUE(IsWindowVisible(own));
  EXPECT_EQ(Text(Control(IDC_VISIBILTYLABEL)), "Not Visible");
}

// Another program's window whose thread takes a while to get to its messages, as a busy
// program's does: "Hide fff" and "Show" refill the panel with what the window has become.
TEST_F(Win32Form, HideAndShowRefillWithWhatABusyProgramsWindowHasBecome) {
  Notepad notepad;
  ASSERT_NE(notepad.Window(), nullptr) << "notepad showed no window";
  Click(IDC_BITBTN1);
  ui::TTreeNode* node = nullptr;
  for (int i = 0; i < KestrovaUnit::WindowsNode->Count(); ++i) {
    ui::TTreeNode* n = KestrovaUnit::WindowsNode->Item(i);
    if (KestrovaWindow->GetHandle(n->Text()) ==
        static_cast<os::Hwnd>(reinterpret_cast<std::uintptr_t>(notepad.Window())))
      node = n;
  }
  ASSERT_NE(node, nullptr);
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(node->ItemId()));
  Pump();
  ASSERT_EQ(Text(Control(IDC_VISIBILTYLABEL)), "Visible");
  struct Step {
    int button;
    const char* visibility;
    bool showEnabled;
  };
  for (const Step& step : {Step{IDC_HIDEWINDOWBTN, "Not Visible", true},
                           Step{IDC_SHOWWINDOWBTN, "Visible", false}}) {
    HeldThread held(notepad.Window(), 60);
    ASSERT_TRUE(held.Held());
    Click(step.button);
    EXPECT_EQ(Text(Control(IDC_VISIBILTYLABEL)), step.visibility);
    EXPECT_EQ(IsWindowEnabled(Control(IDC_SHOWWINDOWBTN)) != 0, step.showEnabled) << step.visibility;
    EXPECT_EQ(IsWindowEnabled(Control(IDC_HIDEWINDOWBTN)) != 0, !step.showEnabled) << step.visibility;
  }
}

}  // namespace
