// End to end: a window whose title, class name and text are outside the ANSI code page, in the
// tree, the panel, the properties dialog, Find and on the clipboard, against the driver's own
// reading with the W calls; and what an 8-bit reader gets of the same (the system's "?").
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"
// After windows.h, which it needs.
#include <dlgs.h>

namespace {

using e2e::Program;
using e2e::Tree;
using e2e::TreeNode;

constexpr int kFindText = 0x480;  // the Find dialog's edit control (edt1)
const wchar_t kClass[] = L"UniTest_\u0416\u65E5";                          // UniTest_Ж日
const wchar_t kTitle[] = L"\u0422\u0435\u0441\u0442 \u65E5\u672C\u8A9E \u00E9\u00E8 \u2713";  // Тест 日本語 éè ✓
const wchar_t kEditText[] = L"\u041F\u0440\u0438\u0432\u0435\u0442 \u4E16\u754C";  // Привет 世界
const wchar_t kPairTitle[] = L"G clef \U0001D11E, smile \U0001F600";          // two surrogate pairs

struct Scene {
  e2e::WindowThread windows;
  HWND top = nullptr, edit = nullptr, pair = nullptr;
  std::unique_ptr<Program> program;
};

using e2e::Lines;

class Unicode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto s = std::make_unique<Scene>();
    s->windows.Run([&] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
      wc.lpszClassName = kClass;
      if (!RegisterClassW(&wc)) throw e2e::DriverError("cannot register the Unicode class");
      s->top = CreateWindowExW(0, kClass, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 40, 420,
                               200, nullptr, nullptr, wc.hInstance, nullptr);
      s->edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", kEditText, WS_CHILD | WS_VISIBLE, 10,
                                10, 300, 24, s->top, reinterpret_cast<HMENU>(1), wc.hInstance,
                                nullptr);
      s->pair = CreateWindowExW(0, L"Static", kPairTitle, WS_CHILD | WS_VISIBLE, 10, 50, 300, 24,
                                s->top, reinterpret_cast<HMENU>(2), wc.hInstance, nullptr);
      if (!s->top || !s->edit || !s->pair) throw e2e::DriverError("cannot make the Unicode windows");
    });
    s->program = std::make_unique<Program>(e2e::KestrovaPath());
    SetWindowPos(s->program->MainWindow(), HWND_TOP, 0, 0, 600, 760, SWP_NOACTIVATE);
    const auto box = s->program->Press(IDC_BITBTN1);
    if (box) ADD_FAILURE() << "\"Update\" showed: " << box->text;
    scene = std::move(s);
  }
  static void TearDownTestSuite() {
    if (!scene) return;
    if (scene->program) {
      EXPECT_EQ(scene->program->Close(), 0u);
    }
    scene->windows.Run([] {
      DestroyWindow(scene->top);
      UnregisterClassW(kClass, GetModuleHandleW(nullptr));
    });
    scene.reset();
  }
  void SetUp() override {
    if (!scene || !scene->program || !scene->program->Running()) GTEST_SKIP() << "no program";
  }
  Program& program() { return *scene->program; }
  const TreeNode* NodeOf(const Tree& tree, std::initializer_list<HWND> path) {
    const TreeNode* node = tree.Root("Windows");
    for (HWND w : path) node = node ? node->ChildFor(w) : nullptr;
    return node;
  }
  // The properties dialog of the selected node, once it shows them.
  HWND OpenProperties() {
    program().PressKeys({VK_MENU, VK_RETURN});
    HWND found = nullptr;
    program().WaitUntil([&] {
      for (HWND w : e2e::WindowsOfProcess(program().ProcessId(), "TPropertiesForm")) {
        if (IsWindowVisible(w) && !program().TextW(e2e::FindControl(w, IDC_PROPERTIESMEMO)).empty())
          found = w;
      }
      return found != nullptr;
    });
    return found;
  }
  void CloseDialog(HWND dialog) {
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(program().WaitUntil([&] { return !IsWindowVisible(dialog); }));
  }
  // Puts a stale text on the clipboard, runs what should replace it, and waits for that.
  std::string ClipboardAfter(const std::function<void()>& copy) {
    e2e::SetClipboardText("stale");
    copy();
    // Read while the program holds the clipboard, or between its emptying and its setting,
    // the text is "": the copy is there once it is neither.
    std::string copied;
    program().WaitUntil([&] {
      copied = e2e::ClipboardTextW();
      return copied != "stale" && !copied.empty();
    });
    return copied;
  }

  static std::unique_ptr<Scene> scene;
};
std::unique_ptr<Scene> Unicode::scene;

TEST_F(Unicode, TheDriversOwnReadingIsTheTextAsMade) {
  // What the tests below compare with: the W reading gives the text exactly, the 8-bit one "?".
  EXPECT_EQ(e2e::WindowTitleW(scene->top), "Тест 日本語 éè ✓");
  EXPECT_EQ(e2e::WindowClassW(scene->top), "UniTest_Ж日");
  EXPECT_EQ(e2e::WindowTitleW(scene->pair), "G clef 𝄞, smile 😀");
  EXPECT_EQ(e2e::WindowTitle(scene->top), "???? ??? \xE9\xE8 ?");
}

TEST_F(Unicode, NodeTextsAreTheTitlesAndClassNamesAsTheyAre) {
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  Tree tree = program().ReadTree(true);
  const TreeNode* top = NodeOf(tree, {scene->top});
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text, e2e::NodeTextW(scene->top));
  EXPECT_EQ(top->text, "Тест 日本語 éè ✓ \\ UniTest_Ж日 \\ " + e2e::HandleText(scene->top));
  // Another process's reading of an Edit's title: the Edit keeps its text apart.
  wchar_t editTitle[256] = {};
  InternalGetWindowText(scene->edit, editTitle, 256);
  ASSERT_NE(top->ChildFor(scene->edit), nullptr);
  EXPECT_EQ(top->ChildFor(scene->edit)->text,
            (editTitle[0] ? e2e::Utf8(editTitle) : "No Title") + " \\ Edit \\ " +
                e2e::HandleText(scene->edit));
  ASSERT_NE(top->ChildFor(scene->pair), nullptr);
  EXPECT_EQ(top->ChildFor(scene->pair)->text, e2e::NodeTextW(scene->pair));
  EXPECT_EQ(top->ChildFor(scene->pair)->text,
            "G clef 𝄞, smile 😀 \\ Static \\ " + e2e::HandleText(scene->pair));
  // An 8-bit reader of the tree gets what the system makes of the same: the 8-bit reading.
  tree = program().ReadTree();
  ASSERT_NE(NodeOf(tree, {scene->top}), nullptr);
  EXPECT_EQ(NodeOf(tree, {scene->top})->text, e2e::NodeText(scene->top));
}

TEST_F(Unicode, ThePanelCopyAndCopyDetailsShowTheTitleAndClassAsTheyAre) {
  const Tree tree = program().ReadTree(true);
  const TreeNode* top = NodeOf(tree, {scene->top});
  ASSERT_NE(top, nullptr);
  ASSERT_FALSE(program().Select(top->item));
  EXPECT_EQ(program().TextW(IDC_CAPTIONLABEL), "Caption = " + e2e::WindowTitleW(scene->top));
  EXPECT_EQ(program().TextW(IDC_CLASSLABEL), "Window Class = " + e2e::WindowClassW(scene->top));
  EXPECT_EQ(program().Text(IDC_CAPTIONLABEL), "Caption = " + e2e::WindowTitle(scene->top));

  EXPECT_EQ(ClipboardAfter([&] { program().PressKeys({VK_CONTROL, 'C'}); }), top->text);
  // The system gives 8-bit readers the clipboard's text in the code page.
  EXPECT_EQ(e2e::ClipboardText(), e2e::Ansi(e2e::Utf16(top->text)));

  const std::string details = ClipboardAfter([&] { program().PressKeys({VK_CONTROL, VK_SHIFT, 'C'}); });
  EXPECT_NE(details.find("Window Class = UniTest_Ж日\r\n"), std::string::npos) << details;
  EXPECT_NE(details.find("Caption = Тест 日本語 éè ✓\r\n"), std::string::npos) << details;
}

// Before the properties dialog is made: its title would hold the title searched for.
TEST_F(Unicode, FindFindsAUnicodeTitleWhateverItsCase) {
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  struct Case {
    const wchar_t* text;
    bool matchCase;
    HWND* window;  // null: not found
  } const cases[] = {
      {L"\u0442\u0415\u0441\u0422 \u65E5\u672C", false, &scene->top},  // "тЕсТ 日本": folded
      {L"unitest_\u0436\u65E5", false, &scene->top},                    // "unitest_ж日"
      {L"\U0001F600", false, &scene->pair},                                 // a surrogate pair
      {L"\u0442\u0435\u0441\u0442", true, nullptr},                         // "тест", case kept
  };
  for (const Case& c : cases) {
    const std::string text = e2e::Utf8(c.text);
    const Tree before = program().ReadTree(true);
    ASSERT_FALSE(program().Select(before.Root("Windows")->item));
    program().PressKeys({VK_CONTROL, 'F'});
    ASSERT_TRUE(program().WaitUntil([&] { return program().FindDialog() != nullptr; }));
    const HWND dialog = program().FindDialog();
    SendMessageW(GetDlgItem(dialog, kFindText), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text));
    CheckDlgButton(dialog, chx2, c.matchCase ? BST_CHECKED : BST_UNCHECKED);  // "Match case"
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);                 // "Find Next"
    if (c.window) {
      const std::string caption = "Caption = " + e2e::WindowTitleW(*c.window);
      EXPECT_TRUE(program().WaitUntil([&] { return program().TextW(IDC_CAPTIONLABEL) == caption; }))
          << text << ": " << program().TextW(IDC_CAPTIONLABEL);
      const Tree after = program().ReadTree(true);
      const TreeNode* selected = after.Find(after.selected);
      ASSERT_NE(selected, nullptr) << text;
      EXPECT_EQ(selected->text, e2e::NodeTextW(*c.window)) << text;
    } else {
      const e2e::MessageBoxInfo box = program().WaitForMessageBox();
      const std::string said = program().TextW(GetDlgItem(box.window, 0xFFFF));
      EXPECT_EQ(said, "'" + text + "' could not be found.");
      program().Dismiss(box);
    }
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(program().WaitUntil([&] { return program().FindDialog() == nullptr; }));
  }
}

// The user's steps with real keys: Ctrl+F, the text typed (each character a key of its own, as
// an input method gives it), Enter for "Find Next", Esc, and Alt+Enter for the node found, with
// the focus back on "Update" where Find found it. Before the properties dialog is made, as above.
TEST_F(Unicode, AltEnterAfterAUnicodeFindTypedAndClosedByKeysShowsTheNodeFound) {
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  ASSERT_FALSE(program().Select(program().ReadTree(true).Root("Windows")->item));
  const HWND update = program().Control(IDC_BITBTN1);
  e2e::BringToFront(program().MainWindow());
  ASSERT_TRUE(program().WaitUntil([&] { return program().Focus() == update; }))
      << "the focus is not on \"Update\" to begin with";
  program().PressKeys({VK_CONTROL, 'F'});
  ASSERT_TRUE(program().WaitUntil([&] { return program().FindDialog() != nullptr; }));
  const HWND dialog = program().FindDialog();
  const HWND box = GetDlgItem(dialog, kFindText);
  SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));  // the last search's text
  CheckDlgButton(dialog, chx2, BST_UNCHECKED);                       // "Match case"
  e2e::BringToFront(dialog);
  ASSERT_TRUE(program().WaitUntil([&] { return program().Focus() == box; }));
  const std::wstring typed = L"unitest_\u0416\u65E5";  // "unitest_Ж日": the class, folded
  std::vector<INPUT> keys;
  for (wchar_t unit : typed) {
    for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT key{};
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = unit;
      key.ki.dwFlags = KEYEVENTF_UNICODE | up;
      keys.push_back(key);
    }
  }
  ASSERT_EQ(SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)), keys.size());
  ASSERT_TRUE(program().WaitUntil([&] { return program().TextW(box) == e2e::Utf8(typed.c_str()); }))
      << program().TextW(box);
  e2e::SendKeys(dialog, {VK_RETURN});
  const std::string caption = "Caption = " + e2e::WindowTitleW(scene->top);
  ASSERT_TRUE(program().WaitUntil([&] { return program().TextW(IDC_CAPTIONLABEL) == caption; }))
      << program().TextW(IDC_CAPTIONLABEL);
  e2e::SendKeys(dialog, {VK_ESCAPE});
  ASSERT_TRUE(program().WaitUntil([&] { return program().FindDialog() == nullptr; }));
  e2e::BringToFront(program().MainWindow());  // under Wine the desktop may have been given it
  ASSERT_TRUE(program().WaitUntil([&] { return program().Focus() == update; }))
      << "the focus did not go back to \"Update\"";

  const HWND properties = OpenProperties();
  ASSERT_NE(properties, nullptr) << "Alt+Enter showed no properties";
  EXPECT_EQ(Lines(program().TextW(e2e::FindControl(properties, IDC_PROPERTIESMEMO)))["Title"],
            e2e::WindowTitleW(scene->top));
  CloseDialog(properties);
}

TEST_F(Unicode, PropertiesAndTheirCopyShowTitleClassAndTextAsTheyAre) {
  Tree tree = program().ReadTree(true);
  ASSERT_NE(NodeOf(tree, {scene->top}), nullptr);
  const HTREEITEM top = NodeOf(tree, {scene->top})->item;
  ASSERT_FALSE(program().Open(top));
  tree = program().ReadTree(true);
  const TreeNode* edit = NodeOf(tree, {scene->top, scene->edit});
  ASSERT_NE(edit, nullptr);
  // Selected as Find leaves it, the focus where it was: Alt+Enter works whatever has it.
  ASSERT_FALSE(program().Select(edit->item));
  HWND dialog = OpenProperties();
  ASSERT_NE(dialog, nullptr) << "Alt+Enter showed no properties";
  const HWND memo = e2e::FindControl(dialog, IDC_PROPERTIESMEMO);
  std::map<std::string, std::string> shown = Lines(program().TextW(memo));
  // The Edit's text as it answers WM_GETTEXT, read by the driver with the W message.
  EXPECT_EQ(shown["Text"], program().TextW(scene->edit));
  EXPECT_EQ(shown["Text"], "Привет 世界");
  EXPECT_EQ(shown["Class"], "Edit");
  EXPECT_EQ(shown["Parent"], e2e::NodeTextW(scene->top));
  const std::string copied = ClipboardAfter([&] {
    SendMessageW(e2e::FindControl(dialog, IDC_COPYBTN), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(copied, program().TextW(memo));
  CloseDialog(dialog);

  ASSERT_FALSE(program().Select(top));
  dialog = OpenProperties();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(program().WaitUntil([&] {
    return Lines(program().TextW(e2e::FindControl(dialog, IDC_PROPERTIESMEMO)))["Title"] ==
           e2e::WindowTitleW(scene->top);
  })) << program().TextW(e2e::FindControl(dialog, IDC_PROPERTIESMEMO));
  shown = Lines(program().TextW(e2e::FindControl(dialog, IDC_PROPERTIESMEMO)));
  EXPECT_EQ(shown["Class"], e2e::WindowClassW(scene->top));
  EXPECT_EQ(shown["Text"], "Тест 日本語 éè ✓");
  CloseDialog(dialog);
}

}  // namespace
