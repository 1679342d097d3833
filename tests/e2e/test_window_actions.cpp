// End to end: acting on windows of the driver's own and on notepad through the real
// kestrova.exe, by shortcut and by the menu, against the driver's own reading of each window;
// the same on a program that has stopped, and on a window destroyed after it was selected.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver.h"

namespace {

using e2e::NodeText;
using e2e::Program;
using e2e::Tree;
using e2e::TreeNode;

constexpr int kFirstField = 100;  // the dialogs' fields, in their order

struct Scene {
  e2e::WindowThread windows;
  HWND top = nullptr, child = nullptr;
  e2e::Process notepad{"notepad.exe"};
  HWND notepadWindow = nullptr;
  std::unique_ptr<Program> program;
  POINT pointer{};  // where the display's pointer was: the menu tests move it
};

bool Topmost(HWND window) { return GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST; }

// Whether a comes before b in the Z order of the top-level windows.
std::string ZOrder() {
  std::string out;
  int n = 0;
  for (HWND w = GetTopWindow(nullptr); w && n < 8; w = GetWindow(w, GW_HWNDNEXT), ++n) {
    out += NodeText(w) + (IsWindowVisible(w) ? "" : " (hidden)") + "; ";
  }
  return out;
}

bool Above(HWND a, HWND b) {
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == a) return true;
    if (w == b) return false;
  }
  return false;
}

class WindowActions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto s = std::make_unique<Scene>();
    s->top = s->windows.Create({.className = "KestrovaE2EActTop", .title = "E2E act subject",
                                .x = 700, .y = 40, .width = 400, .height = 300});
    s->child = s->windows.Create({.className = "KestrovaE2EActChild", .title = "E2E act child",
                                  .style = WS_CHILD | WS_VISIBLE | WS_BORDER, .x = 10, .y = 10,
                                  .width = 300, .height = 200, .parent = s->top, .id = 1});
    s->notepadWindow = s->notepad.WaitForWindow("Notepad");
    s->program = std::make_unique<Program>(e2e::KestrovaPath());
    // Made in its window's creation, before it shows: a check that it is there.
    if (!s->program->WaitUntil(
            [&] { return FindWindowExA(s->notepadWindow, nullptr, "Edit", nullptr) != nullptr; }))
      throw e2e::DriverError("notepad's window has no text area");
    GetCursorPos(&s->pointer);
    scene = std::move(s);
  }
  static void TearDownTestSuite() {
    if (!scene) return;
    // The display's own pointer back where it was (xdotool: input moves only Wine's idea of
    // it), since later tests' pointer input starts from there.
    const POINT p = scene->pointer;
    if (e2e::StartUnixProgram("/usr/bin/xdotool mousemove " + std::to_string(p.x) + " " +
                              std::to_string(p.y))) {
      scene->program->WaitUntil([&] {
        POINT now;
        return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
      });
    }
    EXPECT_EQ(scene->program->Close(), 0u);
    scene.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(scene) << "the scene could not be set up";
    ASSERT_FALSE(program().Press(IDC_BITBTN1));
  }

  Program& program() { return *scene->program; }
  // Selects a window's node, opening its ancestors' nodes on the way.
  void Select(const std::vector<HWND>& chain) {
    const TreeNode* node = nullptr;
    for (HWND w : chain) {
      const Tree tree = program().ReadTree();
      node = tree.Root("Windows");
      for (HWND step : chain) {
        node = node ? node->ChildFor(step) : nullptr;
        if (step == w) break;
      }
      ASSERT_NE(node, nullptr) << NodeText(w);
      if (w != chain.back()) ASSERT_FALSE(program().Open(node->item));
      else ASSERT_FALSE(program().Select(node->item));
    }
  }
  // The menu item at this place among the menu's items (separators not counted), chosen with
  // the keyboard from the menu opened for the selected node.
  void ChooseFromMenu(int place) {
    // The tree takes the focus from a click on the selected node, as a user gives it, in a
    // form the user sees: the window acted on may have come in front of it.
    e2e::BringToFront(program().MainWindow());
    const Tree tree = program().ReadTree();
    const RECT r = program().ItemScreenRect(tree.selected);
    program().ClickPointer({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ASSERT_TRUE(program().WaitUntil([&] { return program().Focus() == program().Control(IDC_TV); }))
        << "the focus is on " << NodeText(program().Focus());
    // The pointer away from where the menu opens, so that it highlights no item of it.
    RECT panel;
    GetWindowRect(program().Control(IDC_BITBTN1), &panel);
    program().MovePointer({panel.left + 2, panel.top - 20});
    program().PressKeys({VK_SHIFT, VK_F10});
    ASSERT_TRUE(program().WaitUntil([&] {
      return !e2e::WindowsOfProcess(program().ProcessId(), "#32768").empty();
    }));
    std::vector<WORD> keys(place, VK_DOWN);
    keys.push_back(VK_RETURN);
    program().PressKeys(keys);
  }
  // Fills a dialog of ours that the program opened: the fields by their order, then OK.
  void FillDialog(const std::string& title, const std::vector<std::string>& texts) {
    const e2e::MessageBoxInfo box = program().WaitForMessageBox();
    ASSERT_EQ(box.caption, title);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SendMessageA(GetDlgItem(box.window, kFirstField + static_cast<int>(i)), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(texts[i].c_str()));
    }
    PostMessageA(GetDlgItem(box.window, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(program().WaitUntil([&] { return !IsWindow(box.window); }));
  }
  // Answers the program's question with Yes; gives its text.
  std::string AnswerYes() {
    const e2e::MessageBoxInfo box = program().WaitForMessageBox();
    PostMessageA(GetDlgItem(box.window, IDYES), BM_CLICK, 0, 0);
    program().WaitUntil([&] { return !IsWindow(box.window); });
    return box.text;
  }

  static std::unique_ptr<Scene> scene;
};

std::unique_ptr<Scene> WindowActions::scene;

// Places in the menu, separators not counted: Update, ..., Copy Details (9), Show, Hide fff,
// Bring to Front, Always on Top, Enabled, Minimize (16th), Maximize, Restore, Set Title, Move
// and Size, Styles.
constexpr int kMaximize = 16, kRestore = 17, kMoveAndSize = 19, kStyles = 20;

TEST_F(WindowActions, ShortcutsChangeTheWindowAsTheDriverReadsIt) {
  HWND top = scene->top, child = scene->child;
  Select({top, child});
  program().PressKeys({VK_CONTROL, 'E'});
  EXPECT_TRUE(program().WaitUntil([&] { return !IsWindowEnabled(child); }));
  EXPECT_TRUE(
      program().WaitUntil([&] { return program().Text(IDC_ENABLEDLABEL) == "Not Enabled"; }));
  program().PressKeys({VK_CONTROL, 'E'});
  EXPECT_TRUE(program().WaitUntil([&] { return IsWindowEnabled(child) != 0; }));

  // On top, and back, for the child's top-level window.
  program().PressKeys({VK_CONTROL, 'T'});
  EXPECT_TRUE(program().WaitUntil([&] { return Topmost(top); }));
  EXPECT_TRUE(Above(top, program().MainWindow()));
  program().PressKeys({VK_CONTROL, 'T'});
  EXPECT_TRUE(program().WaitUntil([&] { return !Topmost(top); }));

  // To the front: above notepad, which is brought above it first.
  // Not activated: notepad's thread would do that when it gets to it, maybe after Ctrl+B.
  SetWindowPos(scene->notepadWindow, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(program().WaitUntil([&] { return Above(scene->notepadWindow, top); })) << ZOrder();
  program().PressKeys({VK_CONTROL, 'B'});
  EXPECT_TRUE(program().WaitUntil([&] { return Above(top, scene->notepadWindow); })) << ZOrder();

  // A new title: the window's, and its node's, which stays selected.
  Select({top});
  program().PressKeys({VK_F2});
  FillDialog("Set Title", {"E2E renamed"});
  EXPECT_TRUE(program().WaitUntil([&] { return e2e::WindowTitle(top) == "E2E renamed"; }));
  EXPECT_TRUE(program().WaitUntil([&] {
    const Tree tree = program().ReadTree();
    const TreeNode* node = tree.Root("Windows")->ChildFor(top);
    return node && node->text == NodeText(top) && tree.selected == node->item;
  }));
  EXPECT_EQ(program().Text(IDC_CAPTIONLABEL), "Caption = E2E renamed");
  SetWindowTextA(top, "E2E act subject");
}

TEST_F(WindowActions, TheMenuMaximizesRestoresMovesAndRestylesAsTheDriverReadsIt) {
  HWND top = scene->top, child = scene->child;
  Select({top});
  ChooseFromMenu(kMaximize);
  EXPECT_TRUE(program().WaitUntil([&] { return IsZoomed(top) != 0; }));
  EXPECT_TRUE(program().WaitUntil([&] { return program().Text(IDC_MAXLABEL) == "Maximized"; }));
  ChooseFromMenu(kRestore);
  EXPECT_TRUE(program().WaitUntil([&] { return !IsZoomed(top); }));

  // A child's place is in its parent's client coordinates.
  Select({top, child});
  ChooseFromMenu(kMoveAndSize);
  FillDialog("Move and Size", {"20", "30", "250", "120"});
  RECT r;
  EXPECT_TRUE(program().WaitUntil([&] {
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
    return r.left == 20 && r.top == 30 && r.right == 270 && r.bottom == 150;
  })) << r.left << "," << r.top << "-" << r.right << "," << r.bottom;

  // WS_BORDER off, every other bit as it was; WS_EX_CLIENTEDGE on.
  const DWORD style = GetWindowLongA(child, GWL_STYLE);
  const DWORD exStyle = GetWindowLongA(child, GWL_EXSTYLE);
  ChooseFromMenu(kStyles);
  const e2e::MessageBoxInfo box = program().WaitForMessageBox();
  ASSERT_EQ(box.caption, "Styles");
  int boxes = 0;
  for (HWND w = GetWindow(box.window, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    const std::string name = program().Text(w);
    if (name.rfind("WS_", 0) == 0) ++boxes;
    if (name == "WS_BORDER") {
      EXPECT_EQ(SendMessageA(w, BM_GETCHECK, 0, 0), BST_CHECKED);
      SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    if (name == "WS_EX_CLIENTEDGE") SendMessageA(w, BM_SETCHECK, BST_CHECKED, 0);
  }
  EXPECT_GT(boxes, 30);
  PostMessageA(GetDlgItem(box.window, IDOK), BM_CLICK, 0, 0);
  // The two are set one after the other: both are waited for.
  EXPECT_TRUE(program().WaitUntil([&] {
    return static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)) == (style & ~WS_BORDER) &&
           static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE)) == (exStyle | WS_EX_CLIENTEDGE);
  })) << std::hex << GetWindowLongA(child, GWL_STYLE) << " from " << style << ", "
      << GetWindowLongA(child, GWL_EXSTYLE) << " from " << exStyle;
}

TEST_F(WindowActions, CloseWindowAndEndProcessAskFirstThenDoIt) {
  HWND closable = scene->windows.Create({.className = "KestrovaE2EClosable",
                                         .title = "E2E closable", .x = 40, .y = 600,
                                         .width = 200, .height = 100});
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  Select({closable});
  program().PressKeys({VK_DELETE});
  EXPECT_EQ(AnswerYes(), "Close 'E2E closable'?");
  EXPECT_TRUE(program().WaitUntil([&] { return !IsWindow(closable); }));

  e2e::Process victim("notepad.exe");
  victim.WaitForWindow("Notepad");
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  const Tree tree = program().ReadTree();
  const TreeNode* node = nullptr;
  std::string id = " ";
  id += std::to_string(victim.Id());
  for (const TreeNode& p : tree.Root("Processes")->children) {
    if (p.children.size() > 5 && p.children[5].text.size() > id.size() &&
        p.children[5].text.compare(p.children[5].text.size() - id.size(), id.size(), id) == 0)
      node = &p;
  }
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(program().Select(node->children[2].item));  // a field of it
  program().PressKeys({VK_DELETE});
  std::string question = "End the process notepad.exe (";
  question += std::to_string(victim.Id());
  question += ")?";
  EXPECT_EQ(AnswerYes(), question);
  EXPECT_TRUE(victim.WaitForExit(std::chrono::seconds(20)).has_value());
}

TEST_F(WindowActions, OnAStoppedProgramEveryCommandReturnsAndOneThreadWaitsTillItAnswers) {
  HWND pad = scene->notepadWindow;
  Select({pad});
  SetForegroundWindow(program().MainWindow());
  program().WaitIdle();
  const int before = e2e::ThreadCount(program().ProcessId());
  {
    e2e::StoppedThread stopped(pad);
    program().PressKeys({VK_CONTROL, 'T'});
    program().PressKeys({VK_CONTROL, 'E'});
    program().PressKeys({VK_CONTROL, 'E'});
    program().PressKeys({VK_CONTROL, 'E'});
    // Input is taken in order: once the highlight shows, the four before it have run.
    program().PressKeys({VK_CONTROL, 'H'});
    EXPECT_TRUE(program().WaitUntil([&] {
      return !e2e::WindowsOfProcess(program().ProcessId(), "KestrovaFrame").empty();
    }));
    EXPECT_LE(e2e::ThreadCount(program().ProcessId()), before + 1)
        << "threads of the program after four commands on a stopped program";
    // And the program answers: a posted "Update" runs whole while notepad is stopped.
    ASSERT_FALSE(program().Press(IDC_BITBTN1));
    if (auto box = program().FindMessageBox()) ADD_FAILURE() << box->caption << ": " << box->text;
    EXPECT_TRUE(IsWindowEnabled(pad));  // not yet
    EXPECT_FALSE(Topmost(pad));
  }
  // Carried out in order once it answers: on top, then disabled three times (each press read
  // the state that the stopped program had not changed yet).
  EXPECT_TRUE(program().WaitUntil([&] { return Topmost(pad) && !IsWindowEnabled(pad); }))
      << "on top " << Topmost(pad) << ", enabled " << IsWindowEnabled(pad) << ", "
      << e2e::ThreadCount(program().ProcessId()) << " threads";
  EXPECT_TRUE(program().WaitUntil([&] { return e2e::ThreadCount(program().ProcessId()) <= before; }));
  EnableWindow(pad, TRUE);
  SetWindowPos(pad, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TEST_F(WindowActions, AWindowDestroyedAfterItWasSelectedIsLeftAloneAndSaysSo) {
  HWND doomed = scene->windows.Create({.className = "KestrovaE2EDoomed", .title = "E2E doomed",
                                       .x = 300, .y = 600, .width = 200, .height = 100});
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  Select({doomed});
  scene->windows.Run([&] { DestroyWindow(doomed); });
  program().PressKeys({VK_CONTROL, 'E'});
  const e2e::MessageBoxInfo box = program().WaitForMessageBox();
  EXPECT_EQ(box.text, "The window no longer exists.");
  program().Dismiss(box);
}

}  // namespace
