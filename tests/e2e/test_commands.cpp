// End to end: the commands of the tree's menu through their shortcuts, with real input
// (SendInput) to the real kestrova.exe: F5, Find, Copy, Highlight and picking a window by
// pointing at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"

namespace {

using e2e::NodeText;
using e2e::Program;
using e2e::Tree;
using e2e::TreeNode;
using namespace std::chrono_literals;

constexpr int kFindText = 0x480;  // the Find dialog's edit control (edt1)

// Every node as its depth and text, in the tree's order: two trees alike are equal.
std::vector<std::string> Outline(const std::vector<TreeNode>& nodes, int depth = 0) {
  std::vector<std::string> out;
  for (const TreeNode& n : nodes) {
    out.push_back(std::string(depth, '.') + n.text);
    for (auto& line : Outline(n.children, depth + 1)) out.push_back(std::move(line));
  }
  return out;
}

// The frame windows' rectangles together; frames that go meanwhile count for nothing.
RECT Union(const std::vector<HWND>& windows) {
  RECT all{};
  for (HWND w : windows) {
    RECT r;
    if (GetWindowRect(w, &r)) UnionRect(&all, &all, &r);
  }
  return all;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Moves or clicks the X display's own pointer (xdotool), as a user's mouse does: under Wine that
// input enters through the program whose window is under the pointer, not through SendInput.
bool XPointer(const std::string& args) {
  return e2e::StartUnixProgram("/usr/bin/xdotool " + args);
}

struct Scene {
  e2e::WindowThread windows;
  HWND top = nullptr, child = nullptr, grandchild = nullptr, hidden = nullptr;
  std::unique_ptr<Program> program;
};

class Commands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto s = std::make_unique<Scene>();
    s->top = s->windows.Create({.className = "KestrovaE2EFindTop", .title = "E2E find subject",
                                .x = 700, .y = 40, .width = 400, .height = 300});
    s->child = s->windows.Create({.className = "KestrovaE2EFindChild", .title = "E2E find child",
                                  .style = WS_CHILD | WS_VISIBLE, .x = 10, .y = 10, .width = 300,
                                  .height = 200, .parent = s->top, .id = 1});
    s->grandchild = s->windows.Create({.className = "KestrovaE2EGrandchild",
                                       .title = "E2E find grandchild",
                                       .style = WS_CHILD | WS_VISIBLE, .x = 10, .y = 10,
                                       .width = 100, .height = 100, .parent = s->child, .id = 1});
    s->hidden = s->windows.Create({.title = "E2E hidden subject", .style = WS_OVERLAPPEDWINDOW,
                                   .x = 60, .y = 500, .width = 220, .height = 130});
    s->program = std::make_unique<Program>(e2e::KestrovaPath());
    scene = std::move(s);
  }
  static void TearDownTestSuite() {
    if (!scene) return;
    EXPECT_EQ(scene->program->Close(), 0u);
    scene.reset();
  }
  void SetUp() override { ASSERT_TRUE(scene) << "the scene could not be set up"; }

  Program& program() { return *scene->program; }
  std::string Caption() { return program().Text(IDC_CAPTIONLABEL); }
  bool CaptionIs(const std::string& title) {
    return program().WaitUntil([&] { return Caption() == "Caption = " + title; });
  }
  std::vector<HWND> Frames() { return e2e::WindowsOfProcess(program().ProcessId(), "KestrovaFrame"); }
  // The node of a window reached from the "Windows" root through its ancestors.
  static const TreeNode* PathTo(const Tree& tree, const std::vector<HWND>& chain) {
    const TreeNode* node = tree.Root("Windows");
    for (HWND w : chain) node = node ? node->ChildFor(w) : nullptr;
    return node;
  }
  void Find(HWND dialog, const std::string& text) {
    SendMessageA(GetDlgItem(dialog, kFindText), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(text.c_str()));
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);  // "Find Next"
  }

  static std::unique_ptr<Scene> scene;
};

std::unique_ptr<Scene> Commands::scene;

TEST_F(Commands, F5GivesTheSameTreeAsUpdate) {
  // The rebuild answers messages halfway, so idle is told by its end: the roots in their order
  // after an "Update" (they start "Windows", "Processes", "Modules").
  const std::vector<std::string> updated{"Modules", "Windows", "Processes"};
  program().PressKeys({VK_F5});
  ASSERT_TRUE(program().WaitUntil([&] { return program().ReadTree().RootTexts() == updated; }));
  program().WaitIdle();
  const Tree byKey = program().ReadTree();
  ASSERT_NE(PathTo(byKey, {scene->top}), nullptr);
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  EXPECT_EQ(Outline(byKey.roots), Outline(program().ReadTree().roots));
}

TEST_F(Commands, FindReachesAGrandchildByItsClassBeforeAnyNodeAboveItWasOpened) {
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  const Tree before = program().ReadTree();
  ASSERT_NE(PathTo(before, {scene->top, scene->child}), nullptr);
  EXPECT_EQ(PathTo(before, {scene->top, scene->child, scene->grandchild}), nullptr);

  program().PressKeys({VK_CONTROL, 'F'});
  ASSERT_TRUE(program().WaitUntil([&] { return program().FindDialog() != nullptr; }));
  HWND dialog = program().FindDialog();
  Find(dialog, "kestrovae2egrandchild");  // "Match case" is off
  ASSERT_TRUE(CaptionIs("E2E find grandchild"));
  const Tree found = program().ReadTree();
  const TreeNode* node = PathTo(found, {scene->top, scene->child, scene->grandchild});
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(found.selected, node->item);
  EXPECT_TRUE(PathTo(found, {scene->top})->expanded);
  EXPECT_TRUE(PathTo(found, {scene->top, scene->child})->expanded);

  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(scene->child)));
  Find(dialog, hex);
  ASSERT_TRUE(CaptionIs("E2E find child"));
  EXPECT_EQ(program().ReadTree().selected, PathTo(found, {scene->top, scene->child})->item);

  Find(dialog, "no window is called this");
  const auto box = program().WaitForMessageBox();
  EXPECT_EQ(box.text, "'no window is called this' could not be found.");
  // Owned by the dialog, as Notepad's is: once it is dismissed the dialog is in front, ready
  // for another try, not left behind the form.
  EXPECT_EQ(box.owner, dialog);
  program().Dismiss(box);
  EXPECT_TRUE(program().WaitUntil([&] { return GetForegroundWindow() == dialog; }));
  const auto order = e2e::TopLevelWindows();
  EXPECT_LT(std::find(order.begin(), order.end(), dialog) - order.begin(),
            std::find(order.begin(), order.end(), program().MainWindow()) - order.begin());
  PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_TRUE(program().WaitUntil([&] { return program().FindDialog() == nullptr; }));
}

TEST_F(Commands, CopyPutsTheSelectedNodesTextOnTheClipboard) {
  const Tree tree = program().ReadTree();
  const TreeNode* node = PathTo(tree, {scene->top});
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(program().Select(node->item));
  program().PressKeys({VK_CONTROL, 'C'});
  EXPECT_TRUE(program().WaitUntil([&] { return e2e::ClipboardText() == node->text; }))
      << e2e::ClipboardText();
  EXPECT_EQ(node->text, NodeText(scene->top));
}

TEST_F(Commands, HighlightFramesAHiddenWindowsRectangleAndTheFramesGoAfterwards) {
  const Tree tree = program().ReadTree();
  const TreeNode* node = PathTo(tree, {scene->hidden});
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(program().Select(node->item));
  program().PressKeys({VK_CONTROL, 'H'});
  ASSERT_TRUE(program().WaitUntil([&] { return !Frames().empty(); }));
  EXPECT_EQ(Text(Union(Frames())), Text(e2e::ScreenRect(scene->hidden)));
  for (HWND frame : Frames()) {
    EXPECT_TRUE(GetWindowLongA(frame, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_NE(GetForegroundWindow(), frame);
  }
  // It flashes three times, then its windows are gone for good.
  int shows = 1;
  bool showing = true;
  auto flashes = [&] {
    const bool now = !Frames().empty();
    if (now && !showing) ++shows;
    showing = now;
    return shows == 3 && !now;
  };
  EXPECT_TRUE(program().WaitUntil(flashes)) << shows << " flashes";
  e2e::PumpFor(500ms);
  EXPECT_TRUE(Frames().empty());
  EXPECT_FALSE(IsWindowVisible(scene->hidden));
}

TEST_F(Commands, PickSelectsAGrandchildByPointingWithItsAncestorsOpen) {
  // Made after the last "Update": the pick runs one first.
  e2e::WindowThread& w = scene->windows;
  // Shown without being activated: a window that took the activation from the program would
  // end its capture of the mouse.
  HWND top = w.Create({.className = "KestrovaE2EPickTop", .title = "E2E pick subject",
                       .style = WS_OVERLAPPEDWINDOW, .x = 700, .y = 500, .width = 400,
                       .height = 300});
  HWND child = w.Create({.title = "E2E pick child", .style = WS_CHILD | WS_VISIBLE, .x = 20,
                         .y = 20, .width = 300, .height = 200, .parent = top, .id = 1});
  HWND grandchild = w.Create({.title = "E2E pick grandchild", .style = WS_CHILD | WS_VISIBLE,
                              .x = 30, .y = 30, .width = 100, .height = 100, .parent = child,
                              .id = 1});
  w.Run([&] { ShowWindow(top, SW_SHOWNOACTIVATE); });
  program().PressKeys({VK_CONTROL, 'P'});
  program().MovePointer(e2e::Middle(e2e::ScreenRect(grandchild)));
  ASSERT_TRUE(program().WaitUntil([&] { return Text(Union(Frames())) == Text(e2e::ScreenRect(grandchild)); }))
      << Text(Union(Frames())) << " framed, not " << Text(e2e::ScreenRect(grandchild)) << " at "
      << Text(e2e::ScreenRect(program().MainWindow())) << " main";
  program().ClickPointer(e2e::Middle(e2e::ScreenRect(grandchild)));
  ASSERT_TRUE(CaptionIs("E2E pick grandchild"));
  const Tree tree = program().ReadTree();
  const TreeNode* node = PathTo(tree, {top, child, grandchild});
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(tree.selected, node->item);
  EXPECT_TRUE(PathTo(tree, {top})->expanded);
  EXPECT_TRUE(PathTo(tree, {top, child})->expanded);
  EXPECT_EQ(program().Text(IDC_CLASSLABEL), "Window Class = " + e2e::WindowClass(grandchild));
  EXPECT_TRUE(Frames().empty());
}

TEST_F(Commands, EscCancelsAPickAndLeavesTheTreeAsItWas) {
  const Tree before = program().ReadTree();
  const std::string caption = Caption();
  program().PressKeys({VK_CONTROL, 'P'});
  program().MovePointer(e2e::Middle(e2e::ScreenRect(scene->child)));
  ASSERT_TRUE(program().WaitUntil([&] { return !Frames().empty(); }));
  program().PressKeys({VK_ESCAPE});
  EXPECT_TRUE(program().WaitUntil([&] { return Frames().empty(); }));
  program().MovePointer(e2e::Middle(e2e::ScreenRect(scene->grandchild)));  // no longer pointing
  EXPECT_TRUE(Frames().empty());
  const Tree after = program().ReadTree();
  EXPECT_EQ(Outline(after.roots), Outline(before.roots));
  EXPECT_EQ(after.selected, before.selected);
  EXPECT_EQ(Caption(), caption);
}

TEST_F(Commands, PickFollowsTheDisplaysOwnPointerOverAnotherProgramsWindow) {
  if (GetFileAttributesA("/usr/bin/xdotool") == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no xdotool: not under Wine, or scripts/setup.sh not run";
  e2e::WindowThread& w = scene->windows;
  HWND top = w.Create({.className = "KestrovaE2EPointerTop", .title = "E2E pointer subject",
                       .style = WS_OVERLAPPEDWINDOW, .x = 300, .y = 560, .width = 300,
                       .height = 200});
  HWND child = w.Create({.title = "E2E pointer child", .style = WS_CHILD | WS_VISIBLE, .x = 20,
                         .y = 20, .width = 200, .height = 120, .parent = top, .id = 1});
  w.Run([&] { ShowWindow(top, SW_SHOWNOACTIVATE); });
  program().PressKeys({VK_CONTROL, 'P'});
  program().WaitIdle();
  const POINT at = e2e::Middle(e2e::ScreenRect(child));
  ASSERT_TRUE(XPointer("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y)));
  ASSERT_TRUE(program().WaitUntil([&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
  }));
  ASSERT_TRUE(program().WaitUntil([&] { return Text(Union(Frames())) == Text(e2e::ScreenRect(child)); }))
      << Text(Union(Frames())) << " framed, not " << Text(e2e::ScreenRect(child));
  ASSERT_TRUE(XPointer("click 1"));
  ASSERT_TRUE(CaptionIs("E2E pointer child"));
  EXPECT_TRUE(Frames().empty());
  EXPECT_NE(GetForegroundWindow(), top);  // the click was the pick's, not the window's
}

}  // namespace

// A number that can have no node is looked for as text: a message-only window's handle and
// the desktop window's leave the tree as it was, no "Update" closing the nodes that are open.
TEST_F(Commands, ANumberThatCanHaveNoNodeLeavesTheOpenNodesAndTheSelection) {
  HWND sink = scene->windows.Create({.className = "KestrovaE2ESink", .title = "E2E sink",
                                     .style = 0, .parent = HWND_MESSAGE});
  ASSERT_FALSE(program().Press(IDC_BITBTN1));
  const TreeNode* top = PathTo(program().ReadTree(), {scene->top});
  ASSERT_NE(top, nullptr);
  ASSERT_FALSE(program().Open(top->item));
  ASSERT_FALSE(program().Select(PathTo(program().ReadTree(), {scene->top, scene->child})->item));
  const Tree before = program().ReadTree();

  program().PressKeys({VK_CONTROL, 'F'});
  ASSERT_TRUE(program().WaitUntil([&] { return program().FindDialog() != nullptr; }));
  HWND dialog = program().FindDialog();
  for (HWND w : {sink, GetDesktopWindow()}) {
    const std::string text = std::to_string(static_cast<long>(reinterpret_cast<INT_PTR>(w)));
    Find(dialog, text);
    const auto box = program().WaitForMessageBox();
    EXPECT_EQ(box.text, "'" + text + "' could not be found.");
    program().Dismiss(box);
    const Tree after = program().ReadTree();
    // Items of a rebuilt tree are new ones.
    EXPECT_EQ(PathTo(after, {scene->top})->item, PathTo(before, {scene->top})->item) << text;
    EXPECT_TRUE(PathTo(after, {scene->top})->expanded) << text;
    EXPECT_EQ(after.selected, before.selected) << text;
  }
  PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_TRUE(program().WaitUntil([&] { return program().FindDialog() == nullptr; }));
}
