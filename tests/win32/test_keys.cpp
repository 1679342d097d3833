// Real keys (SendInput) to the main form and its dialogs, through the backend's one key path:
// the form's shortcuts, then the dialog manager, and never a menu mode left behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Properties.h"
#include "form_fixture.h"
#include "ui/clipbrd.h"

namespace {

using KestrovaUnit::KestrovaWindow;
using KestrovaUnit::PropertiesForm;

// What the thread's menu loops showed while a key test ran: each visible popup menu's first
// line, and "(invisible)" for a menu mode with no menu on the screen. Each is ended at once.
std::vector<std::string> g_menus;
RECT g_menuRect{};

BOOL CALLBACK VisibleMenu(HWND w, LPARAM p) {
  char name[16] = {};
  GetClassNameA(w, name, sizeof name);
  if (std::string(name) != "#32768" || !IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(p) = w;
  return FALSE;
}

void CALLBACK WatchMenus(HWND, UINT, UINT_PTR, DWORD) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetCurrentThreadId(), &info) ||
      !(info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE))) {
    return;
  }
  HWND menu = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), VisibleMenu, reinterpret_cast<LPARAM>(&menu));
  if (menu) {
    GetWindowRect(menu, &g_menuRect);
    char text[128] = {};
    GetMenuStringA(reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0)), 0, text,
                   sizeof text, MF_BYPOSITION);
    g_menus.emplace_back(text);
  } else {
    g_menus.emplace_back("(invisible)");
  }
  EndMenu();
}

std::string WindowName(HWND w) {
  if (!w) return "(none)";
  char title[128] = {}, name[64] = {};
  GetWindowTextA(w, title, sizeof title);
  GetClassNameA(w, name, sizeof name);
  return std::string("\"") + title + "\" of class " + name;
}

class Keys : public Win32Form {
 protected:
  UINT_PTR watch_ = 0;
  void SetUp() override {
    Win32Form::SetUp();
    g_menus.clear();
    watch_ = SetTimer(nullptr, 0, 30, WatchMenus);
    Click(IDC_BITBTN1);  // "Update"
  }
  void TearDown() override {
    KillTimer(nullptr, watch_);
    Win32Form::TearDown();
  }
  // Runs the message loop until the condition holds or 10 s have passed.
  bool WaitUntil(const std::function<bool()>& condition) {
    const DWORD start = GetTickCount();
    while (!condition()) {
      if (GetTickCount() - start > 10000) return false;
      backend->ProcessMessages();
      Sleep(5);
    }
    return true;
  }
  // The keys as a user presses and lets go of them ({VK_MENU, true}: Alt goes down), sent to
  // the window in front, which must be ours; returns once every key has been taken in.
  void Strokes(HWND window, const std::vector<std::pair<WORD, bool>>& strokes) {
    SetForegroundWindow(window);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }))
        << "the keys would go to " << WindowName(GetForegroundWindow()) << ", not to "
        << WindowName(window);
    // The thread's key state follows the keys as it takes them from its queue: each press
    // flips a key's toggle bit.
    std::vector<std::pair<WORD, bool>> expected;
    for (const auto& stroke : strokes) {
      if (!stroke.second) continue;
      const WORD key = stroke.first;
      auto it = std::find_if(expected.begin(), expected.end(), [&](auto& e) { return e.first == key; });
      if (it == expected.end()) it = expected.insert(expected.end(), {key, (GetKeyState(key) & 1) != 0});
      it->second = !it->second;
    }
    std::vector<INPUT> inputs;
    for (auto [key, down] : strokes) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = key;
      input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
      inputs.push_back(input);
    }
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
              inputs.size());
    ASSERT_TRUE(WaitUntil([&] {
      for (auto [key, toggled] : expected) {
        if (GetKeyState(key) < 0 || ((GetKeyState(key) & 1) != 0) != toggled) return false;
      }
      return true;
    })) << "the keys were not all taken in";
  }
  void Press(HWND window, std::initializer_list<WORD> chord) {
    std::vector<std::pair<WORD, bool>> strokes;
    for (WORD key : chord) strokes.emplace_back(key, true);
    for (auto it = std::rbegin(chord); it != std::rend(chord); ++it) strokes.emplace_back(*it, false);
    Strokes(window, strokes);
  }
  HWND Button(int id) { return Control(id); }
  // Selects the first module's node, which has properties.
  void SelectModule() {
    ui::TTreeNode* module = KestrovaWindow->TV->Items().Root(2)->Item(0);
    KestrovaWindow->TV->SetSelected(module);
  }
};

TEST_F(Keys, AltLetGoBeforeEnterOpensThePropertiesAndLeavesNoMenuMode) {
  SelectModule();
  SetFocus(tree);
  Strokes(form, {{VK_MENU, true}, {VK_RETURN, true}, {VK_MENU, false}, {VK_RETURN, false}});
  ASSERT_NE(PropertiesForm, nullptr);
  ASSERT_TRUE(WaitUntil([] { return PropertiesForm->Visible(); }));
  backend->ProcessMessages();
  EXPECT_EQ(g_menus, std::vector<std::string>{});
  // Esc reaches the dialog, which it closes.
  Press(reinterpret_cast<HWND>(PropertiesForm->Handle()), {VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([] { return !PropertiesForm->Visible(); }))
      << "Esc did not close the properties";
}

TEST_F(Keys, ContextMenuKeysOpenTheTreesMenuBelowTheSelectionWhicheverControlHasTheFocus) {
  SelectModule();
  const RECT item = [&] {
    RECT r{};
    const auto handle = reinterpret_cast<HTREEITEM>(KestrovaWindow->TV->Selected()->ItemId());
    std::memcpy(&r, &handle, sizeof handle);
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }();
  struct Case {
    const char* what;
    int focus;  // control id of the panel's button, 0 for the tree
    std::initializer_list<WORD> chord;
  };
  const Case cases[] = {
      {"menu key on Update", IDC_BITBTN1, {VK_APPS}},
      {"Shift+F10 on Update", IDC_BITBTN1, {VK_SHIFT, VK_F10}},
      {"menu key on the tree", 0, {VK_APPS}},
      {"Shift+F10 on the tree", 0, {VK_SHIFT, VK_F10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_menus.clear();
    SetForegroundWindow(form);
    const HWND focus = c.focus ? Button(c.focus) : tree;
    SetFocus(focus);
    Press(form, c.chord);
    ASSERT_TRUE(WaitUntil([] { return !g_menus.empty(); })) << "no menu";
    backend->ProcessMessages();
    EXPECT_EQ(g_menus, std::vector<std::string>{"&Update\tF5"});
    EXPECT_EQ((std::vector<LONG>{g_menuRect.left, g_menuRect.top}),
              (std::vector<LONG>{item.left, item.bottom}));
    // No menu mode is left: Tab moves the focus on.
    Press(form, {VK_TAB});
    EXPECT_TRUE(WaitUntil([&] { return GetFocus() != focus; })) << "Tab did nothing";
    EXPECT_EQ(g_menus, std::vector<std::string>{"&Update\tF5"});
  }
}

}  // namespace

namespace {

std::string WholeText(HWND w) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(w)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(w, text.data(), static_cast<int>(text.size()))));
  return text;
}

RECT ClientOnScreen(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(Keys, ThePropertiesAreADialogOfTheFormThatFollowsTheSelection) {
  ui::TTreeNode* modules = KestrovaWindow->TV->Items().Root(2);
  ASSERT_GE(modules->Count(), 2);
  KestrovaWindow->TV->SetSelected(modules->Item(0));
  SetFocus(tree);
  Press(form, {VK_MENU, VK_RETURN});
  ASSERT_NE(PropertiesForm, nullptr);
  ASSERT_TRUE(WaitUntil([] { return PropertiesForm->Visible(); }));
  const HWND dialog = reinterpret_cast<HWND>(PropertiesForm->Handle());
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), form);
  EXPECT_EQ(Text(dialog), "Properties of " + std::string(modules->Item(0)->Text()));

  // Another node selected while it is open: the dialog shows that one, and reads it again.
  KestrovaWindow->TV->SetSelected(modules->Item(1));
  EXPECT_EQ(Text(dialog), "Properties of " + std::string(modules->Item(1)->Text()));
  const std::string second =
      KestrovaUnit::PropertiesText(KestrovaUnit::ReadProperties(KestrovaUnit::TargetOf(modules->Item(1))));
  ASSERT_NE(second, KestrovaUnit::PropertiesText(
                        KestrovaUnit::ReadProperties(KestrovaUnit::TargetOf(modules->Item(0)))));
  EXPECT_EQ(WholeText(GetDlgItem(dialog, IDC_PROPERTIESMEMO)), second);

  // Tab goes from the text to the buttons, which have access keys.
  const HWND panel = GetDlgItem(dialog, IDC_PROPERTIESPANEL);
  std::vector<std::string> captions;
  for (int id : {IDC_REFRESHBTN, IDC_COPYBTN, IDC_CLOSEBTN}) captions.push_back(Text(GetDlgItem(panel, id)));
  EXPECT_EQ(captions, (std::vector<std::string>{"&Refresh", "&Copy", "C&lose"}));
  SetFocus(GetDlgItem(dialog, IDC_PROPERTIESMEMO));
  Press(dialog, {VK_TAB});
  EXPECT_TRUE(WaitUntil([&] { return GetFocus() == GetDlgItem(panel, IDC_REFRESHBTN); }))
      << "Tab left the focus on " << WindowName(GetFocus());
  Press(dialog, {VK_MENU, 'C'});  // Alt+C: "Copy"
  EXPECT_TRUE(WaitUntil([&] { return ui::Clipboard().AsText() == second; }));

  // Resized, it keeps "Close" at its right edge and the buttons at its bottom.
  RECT before{};
  GetWindowRect(dialog, &before);
  SetWindowPos(dialog, nullptr, 0, 0, before.right - before.left + 150,
               before.bottom - before.top + 60, SWP_NOMOVE | SWP_NOZORDER);
  backend->ProcessMessages();
  const RECT client = ClientOnScreen(dialog);
  const RECT close = ClientOnScreen(GetDlgItem(panel, IDC_CLOSEBTN));
  const RECT refresh = ClientOnScreen(GetDlgItem(panel, IDC_REFRESHBTN));
  const int margin = MulDiv(8, backend->Dpi(), 96);
  EXPECT_EQ(client.right - close.right, margin);
  EXPECT_EQ(client.bottom - close.bottom, client.bottom - refresh.bottom);
  EXPECT_EQ(refresh.left - client.left, margin);
  EXPECT_LT(client.bottom - close.bottom, MulDiv(16, backend->Dpi(), 96));

  // Esc closes it, and the form it belongs to is active again.
  Press(dialog, {VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([] { return !PropertiesForm->Visible(); }));
  EXPECT_TRUE(WaitUntil([&] { return GetActiveWindow() == form; }))
      << "active: " << WindowName(GetActiveWindow());
}

}  // namespace
