// The win32 backend's popup menu, shortcut keys, Find dialog, clipboard and frame windows, on
// the real user32, comctl32 and comdlg32.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "form_fixture.h"
#include "ui/clipbrd.h"
#include "ui/dialogs.h"

namespace {

using KestrovaUnit::KestrovaWindow;

struct Search {
  const char* className;
  int control;
  HWND found = nullptr;
};

BOOL CALLBACK Match(HWND w, LPARAM p) {
  auto& s = *reinterpret_cast<Search*>(p);
  char name[64] = {};
  GetClassNameA(w, name, sizeof name);
  if (std::string(name) != s.className || !IsWindowVisible(w)) return TRUE;
  if (s.control && !GetDlgItem(w, s.control)) return TRUE;
  s.found = w;
  return FALSE;
}

// A visible window of this thread with the class (and, for a dialog, the control), or null.
HWND ThreadWindow(const char* className, int control = 0) {
  Search search{className, control};
  EnumThreadWindows(GetCurrentThreadId(), Match, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What the open popup menu shows and where, read from inside its own loop, which the read then
// ends.
std::vector<std::string> g_menuLines;
RECT g_menuRect{};
void CALLBACK ReadMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND window = ThreadWindow("#32768");
  if (!window) return;
  KillTimer(nullptr, id);
  GetWindowRect(window, &g_menuRect);
  auto menu = reinterpret_cast<HMENU>(SendMessageA(window, MN_GETHMENU, 0, 0));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    g_menuLines.push_back(state & MF_SEPARATOR ? "-"
                                               : std::string(state & MF_GRAYED ? "grey " : "") + text);
  }
  EndMenu();
}

TEST_F(Win32Form, PopupMenuShowsShortcutsBesideCaptionsAndGreysWhatCannotApply) {
  g_menuLines.clear();
  SetTimer(nullptr, 0, 50, ReadMenu);
  const int chosen = backend->TrackPopupMenu(
      {{"Update", "F5"}, {"Copy", "Ctrl+C", false}, {"-", "", true, true}, {"Show", ""}}, 100, 100);
  EXPECT_EQ(chosen, -1);  // closed without a choice
  EXPECT_EQ(g_menuLines, (std::vector<std::string>{"Update\tF5", "grey Copy\tCtrl+C", "-", "Show"}));
}

// The tree's item of a node, and its text's rectangle in the tree's client area.
RECT ItemRect(HWND tree, ui::TTreeNode* node) {
  RECT r{};
  const auto item = reinterpret_cast<HTREEITEM>(node->ItemId());
  std::memcpy(&r, &item, sizeof item);
  SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  return r;
}

TEST_F(Win32Form, RightButtonSelectsTheNodeAndTheMenuKeyOpensTheMenuBelowTheSelection) {
  auto& items = KestrovaWindow->TV->Items();
  ui::TTreeNode* modules = items.Root(2);
  const RECT r = ItemRect(tree, modules);
  g_menuLines.clear();
  SetTimer(nullptr, 0, 50, ReadMenu);
  PostMessageA(tree, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
  PostMessageA(tree, WM_RBUTTONUP, 0, MAKELPARAM(r.left + 2, r.top + 2));
  backend->ProcessMessages();
  EXPECT_EQ(KestrovaWindow->TV->Selected(), modules);
  ASSERT_FALSE(g_menuLines.empty());
  EXPECT_EQ(g_menuLines[0], "&Update\tF5");

  g_menuLines.clear();
  SetTimer(nullptr, 0, 50, ReadMenu);
  PostMessageA(tree, WM_KEYDOWN, VK_APPS, 1);
  backend->ProcessMessages();
  ASSERT_FALSE(g_menuLines.empty());
  POINT below{r.left, r.bottom};
  ClientToScreen(tree, &below);
  EXPECT_EQ((std::vector<LONG>{g_menuRect.left, g_menuRect.top}),
            (std::vector<LONG>{below.x, below.y}));
}

TEST_F(Win32Form, ShortcutsWorkWhicheverControlHasTheKey) {
  // F5 to the "Show" button, which is disabled: the key is the form's, not the button's.
  PostMessageA(GetDlgItem(GetDlgItem(form, IDC_PANEL5), IDC_SHOWWINDOWBTN), WM_KEYDOWN, VK_F5, 1);
  backend->ProcessMessages();
  std::vector<std::string> roots;
  for (int i = 0; i < KestrovaWindow->TV->Items().RootCount(); ++i)
    roots.emplace_back(KestrovaWindow->TV->Items().Root(i)->Text());
  EXPECT_EQ(roots, (std::vector<std::string>{"Modules", "Windows", "Processes"}));
}

TEST_F(Win32Form, FindDialogOpensWithTheTextAndReportsFindNext) {
  ui::TFindDialog& dialog = *KestrovaWindow->TreeCommands->FindDialog;
  std::vector<std::string> found;
  dialog.OnFind = [&](ui::TComponent*) {
    found.push_back(dialog.FindText + (dialog.MatchCase ? " case" : "") + (dialog.Down ? " down" : " up"));
  };
  dialog.FindText = "first";
  dialog.Execute(*KestrovaWindow);
  Pump();
  HWND window = ThreadWindow("#32770", 0x480);  // edt1: the text to find
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindow(window, GW_OWNER), form);
  char text[64] = {};
  GetDlgItemTextA(window, 0x480, text, sizeof text);
  EXPECT_STREQ(text, "first");
  SetDlgItemTextA(window, 0x480, "second");
  SendMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);  // "Find Next"
  EXPECT_EQ(found, (std::vector<std::string>{"second down"}));
  SendMessageA(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(dialog.Showing());
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Win32Form, ClipboardHoldsTheTextAsText) {
  const std::string text = "Title \\ Class \\ -12";
  ui::Clipboard().SetAsText(text);
  EXPECT_EQ(ui::Clipboard().AsText(), text);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  CloseClipboard();
}

TEST_F(Win32Form, FrameWindowsStandAroundTheRectangleTakeNoInputAndGoWithThePeer) {
  const ui::Bounds b{200, 150, 120, 80};
  auto frame = backend->ShowFrame(b);
  HWND window = ThreadWindow("KestrovaFrame");
  ASSERT_NE(window, nullptr);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
            (std::vector<LONG>{200, 150, 320, 230}));
  EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(IsWindowEnabled(window));
  EXPECT_NE(GetForegroundWindow(), window);
  EXPECT_NE(WindowFromPoint(POINT{201, 151}), window);  // on its edge: the pointer passes through
  frame.reset();
  EXPECT_FALSE(IsWindow(window));
}

// A pick asked for while a popup menu is tracked, from inside the menu's loop: the system then
// refuses the capture to any window but the menu's.
bool g_refused = false;
void CALLBACK PickInMenu(HWND, UINT, UINT_PTR id, DWORD) {
  if (!ThreadWindow("#32768")) return;
  KillTimer(nullptr, id);
  try {  // nothing may unwind through the menu's loop
    KestrovaWindow->TreeCommands->PickClick();
  } catch (const std::exception&) {
    g_refused = true;
  }
  EndMenu();
}

TEST_F(Win32Form, APickTheSystemRefusesTheCaptureCanStartAgain) {
  g_refused = false;
  SetTimer(nullptr, 0, 50, PickInMenu);
  backend->TrackPopupMenu({{"Update", "F5"}}, 100, 100);
  EXPECT_TRUE(g_refused) << "the capture was refused, and the pick said nothing";
  EXPECT_EQ(ThreadWindow("KestrovaFrame"), nullptr);
  KestrovaWindow->TreeCommands->PickClick();
  HWND capture = GetCapture();
  char name[64] = {};
  GetClassNameA(capture, name, sizeof name);
  EXPECT_STREQ(name, "KestrovaCapture") << "the second pick did not start";
  PostMessageA(form, WM_KEYDOWN, VK_ESCAPE, 1);
  backend->ProcessMessages();
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
