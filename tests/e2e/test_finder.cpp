// End to end: the properties dialog's finder dragged onto other programs' windows by the
// display's own pointer (xdotool) and by SendInput: what the dialog shows on the way, what the
// release selects, Esc, and a stopped program's window on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"

namespace {

using e2e::Program;
using e2e::Tree;
using e2e::TreeNode;
using namespace std::chrono_literals;

// The presses and releases of the left button the target button gets, counted in its thread.
std::atomic<int> buttonPresses{0};
WNDPROC buttonProc = nullptr;

LRESULT CALLBACK CountingButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) ++buttonPresses;
  return CallWindowProcA(buttonProc, window, message, wParam, lParam);
}

// The deepest visible window at the point, disabled ones included, walked as a user of the
// system's calls walks it.
HWND WindowAt(POINT screen) {
  HWND window = WindowFromPoint(screen);
  while (window) {
    POINT client = screen;
    if (!ScreenToClient(window, &client)) break;
    HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE);
    if (!child || child == window) break;
    window = child;
  }
  return window;
}

// Runs xdotool with the display's own pointer; its commands run in order.
bool XPointer(const std::string& args) {
  return e2e::StartUnixProgram("/usr/bin/xdotool " + args);
}
std::string At(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

struct Scene {
  e2e::WindowThread windows;
  e2e::WindowThread frozen;  // a program that stops
  HWND top = nullptr, child = nullptr, button = nullptr, stopped = nullptr;
  std::unique_ptr<Program> program;
};

class Finder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto s = std::make_unique<Scene>();
    e2e::WindowThread& w = s->windows;
    // Shown without being activated: a window that took the activation from the program
    // would end its capture of the mouse.
    s->top = w.Create({.className = "KestrovaE2EFinderTop", .title = "E2E finder subject",
                       .style = WS_OVERLAPPEDWINDOW, .x = 700, .y = 450, .width = 400,
                       .height = 300});
    s->child = w.Create({.title = "E2E finder child", .style = WS_CHILD | WS_VISIBLE, .x = 20,
                         .y = 20, .width = 300, .height = 200, .parent = s->top, .id = 1});
    w.Run([&] {
      s->button = CreateWindowExA(0, "Button", "E2E finder button",
                                  WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 40, 40, 160, 60,
                                  s->child, reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr),
                                  nullptr);
      buttonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
          s->button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingButtonProc)));
      ShowWindow(s->top, SW_SHOWNOACTIVATE);
    });
    s->stopped = s->frozen.Create({.className = "KestrovaE2EFinderFrozen",
                                   .title = "E2E finder frozen", .style = WS_OVERLAPPEDWINDOW,
                                   .x = 700, .y = 100, .width = 300, .height = 200});
    s->frozen.Run([&] { ShowWindow(s->stopped, SW_SHOWNOACTIVATE); });
    s->program = std::make_unique<Program>(e2e::KestrovaPath());
    // Room for the nodes to be seen, clear of the test's windows.
    SetWindowPos(s->program->MainWindow(), HWND_TOP, 0, 0, 600, 700, SWP_NOACTIVATE);
    const auto box = s->program->Press(IDC_BITBTN1);
    if (box) ADD_FAILURE() << "\"Update\" showed: " << box->text;
    scene = std::move(s);
  }
  static void TearDownTestSuite() {
    if (scene && scene->program) {
      EXPECT_EQ(scene->program->Close(), 0u);
    }
    scene.reset();
  }
  void SetUp() override {
    if (!scene || !scene->program || !scene->program->Running()) GTEST_SKIP() << "no program";
  }
  Program& program() { return *scene->program; }

  // The properties dialog, opened on the program's own window's node and put clear of the
  // test's windows: its finder's middle.
  POINT OpenDialog() {
    const Tree tree = program().ReadTree();
    const TreeNode* own = tree.Root("Windows")->ChildFor(program().MainWindow());
    EXPECT_NE(own, nullptr);
    if (!own) return {};
    EXPECT_FALSE(program().Select(own->item));
    program().PressKeys({VK_MENU, VK_RETURN});
    EXPECT_TRUE(program().WaitUntil([&] { return (dialog_ = Dialog()) != nullptr; }))
        << "Alt+Enter showed no properties";
    if (!dialog_) return {};
    SetWindowPos(dialog_, nullptr, 200, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    program().WaitIdle();
    HWND finder = e2e::FindControl(e2e::FindControl(dialog_, IDC_FINDERPANEL), IDC_FINDER);
    EXPECT_EQ(program().Text(finder), "Finder Tool");
    return e2e::Middle(e2e::ScreenRect(finder));
  }
  HWND Dialog() {
    for (HWND w : e2e::WindowsOfProcess(program().ProcessId(), "TPropertiesForm")) {
      if (IsWindowVisible(w)) return w;
    }
    return nullptr;
  }
  std::string Title() { return program().Text(dialog_); }
  std::string Memo() { return program().Text(e2e::FindControl(dialog_, IDC_PROPERTIESMEMO)); }
  // The node's text is read first: a window of a stopped thread of the driver's own would
  // hold the driver's read of its title.
  bool DialogShows(const std::string& nodeText) {
    return program().WaitUntil([&] { return Title() == "Properties of " + nodeText; });
  }
  bool DialogShows(HWND window) { return DialogShows(e2e::NodeText(window)); }
  // The pointer moved there mid-drag, until the dialog shows the window under it. Under Wine the
  // X server's echo of an earlier move can be taken in after this one and put the pointer back
  // where it was; the move is made again, as a hand moving on would, once the dialog has not
  // shown it for a moment (the same move again enters no new window, so it reads nothing).
  bool DragTo(POINT p, const std::string& nodeText) {
    const std::string title = "Properties of " + nodeText;
    for (int attempt = 0; attempt < 60; ++attempt) {
      e2e::SendPointerMove(p);
      if (program().WaitUntil([&] { return Title() == title; }, 300ms)) return true;
    }
    return false;
  }
  bool DragTo(POINT p, HWND window) { return DragTo(p, e2e::NodeText(window)); }
  std::vector<HWND> Frames() {
    std::vector<HWND> shown;
    for (HWND w : e2e::WindowsOfProcess(program().ProcessId(), "KestrovaFrame")) {
      if (IsWindowVisible(w)) shown.push_back(w);
    }
    return shown;
  }
  bool PointerAt(POINT p) {
    return program().WaitUntil([&] {
      POINT now{};
      return GetCursorPos(&now) && now.x == p.x && now.y == p.y;
    });
  }
  // The left button pressed on the finder, and the wait for its drag to begin: input sent
  // before the program has taken the press would go to the window under the pointer.
  void Press(POINT finder) {
    e2e::SendButton(finder, true);
    const HWND window = WindowAt(finder);
    EXPECT_TRUE(program().WaitUntil([&] {
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
             info.hwndCapture == window;
    })) << "the finder took no capture";
  }
  static const TreeNode* PathTo(const Tree& tree, const std::vector<HWND>& chain) {
    const TreeNode* node = tree.Root("Windows");
    for (HWND w : chain) node = node ? node->ChildFor(w) : nullptr;
    return node;
  }
  // The release: the button's node selected with its ancestors open, the tree focused, the
  // dialog on the button, and the button given no press.
  void ExpectButtonSelected() {
    EXPECT_TRUE(program().WaitUntil(
        [&] { return program().Text(IDC_CAPTIONLABEL) == "Caption = E2E finder button"; }))
        << program().Text(IDC_CAPTIONLABEL);
    const Tree tree = program().ReadTree();
    const TreeNode* node = PathTo(tree, {scene->top, scene->child, scene->button});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(tree.selected, node->item);
    EXPECT_TRUE(PathTo(tree, {scene->top})->expanded);
    EXPECT_TRUE(PathTo(tree, {scene->top, scene->child})->expanded);
    EXPECT_TRUE(program().WaitUntil([&] { return program().Focus() == program().Control(IDC_TV); }))
        << "the tree has not the focus";
    EXPECT_TRUE(DialogShows(scene->button)) << Title();
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(buttonPresses, 0) << "the button under the pointer got the press or release";
  }

  HWND dialog_ = nullptr;
  static std::unique_ptr<Scene> scene;
};

std::unique_ptr<Scene> Finder::scene;

TEST_F(Finder, DragWithTheDisplaysPointerShowsTheWindowUnderItAndTheReleaseSelectsIt) {
  if (GetFileAttributesA("/usr/bin/xdotool") == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no xdotool: not under Wine, or scripts/setup.sh not run";
  const POINT finder = OpenDialog();
  ASSERT_NE(dialog_, nullptr);
  buttonPresses = 0;
  const POINT target = e2e::Middle(e2e::ScreenRect(scene->button));
  ASSERT_TRUE(XPointer("mousemove " + At(finder) + " sleep 0.3 mousedown 1 sleep 0.3 mousemove " +
                       At({(finder.x + target.x) / 2, (finder.y + target.y) / 2}) +
                       " sleep 0.1 mousemove " + At(target)));
  ASSERT_TRUE(PointerAt(target));
  // Mid-drag: the dialog names the window the driver finds under the pointer, framed.
  ASSERT_EQ(WindowAt(target), scene->button);
  ASSERT_TRUE(DialogShows(scene->button)) << Title();
  EXPECT_NE(Memo().find("Class: Button"), std::string::npos) << Memo();
  EXPECT_TRUE(program().WaitUntil([&] {
    const std::vector<HWND> frames = Frames();
    return frames.size() == 1 &&
           e2e::ScreenRect(frames[0]).left == e2e::ScreenRect(scene->button).left;
  })) << "the button is not framed";
  ASSERT_TRUE(XPointer("mouseup 1"));
  ExpectButtonSelected();
}

TEST_F(Finder, DragWithSendInputPassesAStoppedProgramsWindowAndSelectsTheButton) {
  const POINT finder = OpenDialog();
  ASSERT_NE(dialog_, nullptr);
  buttonPresses = 0;
  const POINT frozen = e2e::Middle(e2e::ScreenRect(scene->stopped));
  const POINT target = e2e::Middle(e2e::ScreenRect(scene->button));
  const std::string frozenNode = e2e::NodeText(scene->stopped);
  Press(finder);
  {
    e2e::StoppedThread stopped(scene->stopped);
    ASSERT_TRUE(DragTo(frozen, frozenNode)) << Title();
    EXPECT_NE(Memo().find("Text: (not responding)"), std::string::npos) << Memo();
    // The drag goes on at once: the stopped program is not waited on again.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(DragTo(target, scene->button)) << Title();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s) << "the drag waited on the program";
  }
  e2e::SendButton(target, false);
  ExpectButtonSelected();
}

TEST_F(Finder, EscMidDragShowsWhatTheDialogShowedAndLeavesTheTreeAsItWas) {
  const POINT finder = OpenDialog();
  ASSERT_NE(dialog_, nullptr);
  const Tree before = program().ReadTree();
  const std::string title = Title(), memo = Memo();
  Press(finder);
  // Beside the finder, over the dialog's own panel: the hint has gone from under the pointer,
  // and the dialog shows its panel.
  const POINT beside{finder.x + 60, finder.y};
  ASSERT_EQ(WindowAt(beside), e2e::FindControl(dialog_, IDC_FINDERPANEL));
  ASSERT_TRUE(DragTo(beside, WindowAt(beside))) << Title();
  ASSERT_TRUE(DragTo(e2e::Middle(e2e::ScreenRect(scene->child)), scene->child)) << Title();
  ASSERT_EQ(GetForegroundWindow(), dialog_) << "the dialog is not in front to take Esc";
  e2e::SendKeys(dialog_, {VK_ESCAPE});
  EXPECT_TRUE(program().WaitUntil([&] { return Title() == title; })) << Title();
  EXPECT_EQ(Memo(), memo);
  EXPECT_TRUE(IsWindowVisible(dialog_)) << "Esc closed the dialog, not the drag";
  EXPECT_TRUE(program().WaitUntil([&] { return Frames().empty(); }));
  // Let go afterwards over the button: nothing is selected, and the button gets the release.
  e2e::SendButton(e2e::Middle(e2e::ScreenRect(scene->button)), false);
  program().WaitIdle();
  const Tree after = program().ReadTree();
  EXPECT_EQ(after.selected, before.selected);
  EXPECT_EQ(Title(), title);
}

// The node found stays in sight while the Find dialog has the focus: drawn as a selection is
// in a tree without the focus, on the system's button-face colour.
TEST_F(Finder, WhileTheFindDialogHasTheFocusTheNodeFoundIsDrawnAsAnInactiveSelection) {
  program().PressKeys({VK_CONTROL, 'F'});
  ASSERT_TRUE(program().WaitUntil([&] { return program().FindDialog() != nullptr; }));
  const HWND find = program().FindDialog();
  // Clear of the tree, and in front: the tree has not the focus.
  SetWindowPos(find, nullptr, 650, 850, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(GetDlgItem(find, 0x480), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>("E2E finder subject"));
  PostMessageA(GetDlgItem(find, IDOK), BM_CLICK, 0, 0);  // "Find Next"
  ASSERT_TRUE(program().WaitUntil(
      [&] { return program().Text(IDC_CAPTIONLABEL) == "Caption = E2E finder subject"; }))
      << program().Text(IDC_CAPTIONLABEL);
  ASSERT_TRUE(program().WaitUntil([&] { return GetForegroundWindow() == find; }))
      << "in front: " << e2e::NodeText(GetForegroundWindow());
  const Tree tree = program().ReadTree();
  const TreeNode* node = PathTo(tree, {scene->top});
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(tree.selected, node->item);
  const RECT r = program().ItemScreenRect(node->item);
  RedrawWindow(program().Control(IDC_TV), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  program().WaitIdle();
  const COLORREF face = GetSysColor(COLOR_BTNFACE), window = GetSysColor(COLOR_WINDOW);
  int faces = 0, windows = 0;
  HDC screen = GetDC(nullptr);
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(screen, x, y);
      faces += c == face;
      windows += c == window;
    }
  }
  ReleaseDC(nullptr, screen);
  const int area = (r.right - r.left) * (r.bottom - r.top);
  EXPECT_GT(faces, area / 2) << "the node found is not drawn as an inactive selection";
  EXPECT_LT(windows, area / 10) << "the node found is drawn on the window's colour";
  PostMessageA(find, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program().WaitUntil([&] { return program().FindDialog() == nullptr; }));
}

}  // namespace
