// End to end, under Wine or on Windows: the real kestrova.exe worked from outside. The main
// form at start, "Update" and its "Windows" branch compared with the driver's own reading of
// the desktop, opening nodes, and the panel of the selected window with "Show" and "Hide fff".
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "scene.h"

namespace {

using e2e::HandleText;
using e2e::NodeText;
using e2e::Program;
using e2e::Tree;
using e2e::TreeNode;
using Texts = std::vector<std::string>;
using e2e::kLabelIds;

Texts NodeTexts(const std::vector<HWND>& windows) {
  Texts out;
  for (HWND w : windows) out.push_back(NodeText(w));
  return out;
}

Texts Reversed(Texts texts) { return Texts(texts.rbegin(), texts.rend()); }

// Every descendant at every depth.
int DescendantCount(HWND window) {
  int count = 0;
  for (HWND child : e2e::ChildWindows(window)) count += 1 + DescendantCount(child);
  return count;
}

// The ten labels in id order.
Texts Labels(const Program& program) {
  Texts out;
  for (int id : kLabelIds) out.push_back(program.Text(id));
  return out;
}

// What the panel shows for a window of these properties, in the labels' id order.
Texts Panel(const RECT& r, bool maximized, bool visible, bool enabled, const std::string& cls,
            int children, const std::string& caption) {
  return {"Left " + std::to_string(r.left),
          maximized ? "Maximized" : "Not Maximized",
          visible ? "Visible" : "Not Visible",
          enabled ? "Enabled" : "Not Enabled",
          "Window Class = " + cls,
          "Child count = " + std::to_string(children),
          "Caption = " + caption,
          "Top " + std::to_string(r.top),
          "Width " + std::to_string(r.right - r.left),
          "Height " + std::to_string(r.bottom - r.top)};
}

const Texts kEmptyPanel(10, "");
constexpr DWORD kShown = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

// ---- A program of its own: the form as it starts, and its end ----

TEST(MainForm, StartsWithThreeEmptyRootsAndAnEmptyPanelUpdatesAndClosesWithExitCodeZero) {
  Program program(e2e::KestrovaPath());
  const HWND main = program.MainWindow();
  EXPECT_EQ(program.Text(main), "Kestrova");
  EXPECT_EQ(GetAncestor(main, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(e2e::WindowClass(program.Control(IDC_PANEL5)), "TPanel");
  EXPECT_EQ(GetParent(program.Control(IDC_PANEL5)), main);
  EXPECT_EQ(e2e::WindowClass(program.Control(IDC_TV)), "SysTreeView32");
  EXPECT_EQ(GetParent(program.Control(IDC_TV)), main);
  for (int id : kLabelIds) {
    EXPECT_EQ(e2e::WindowClass(program.Control(id)), "Static") << "label " << id;
    EXPECT_EQ(GetParent(program.Control(id)), program.Control(IDC_PANEL5)) << "label " << id;
  }

  const Tree start = program.ReadTree();
  EXPECT_EQ(start.RootTexts(), (Texts{"Windows", "Processes", "Modules"}));
  EXPECT_EQ(start.Count(), 3u);
  for (const TreeNode& root : start.roots) {
    EXPECT_EQ(root.image, 1) << root.text;
    EXPECT_FALSE(root.expanded) << root.text;
  }
  EXPECT_EQ(Labels(program), kEmptyPanel);

  const struct {
    int id;
    const char* caption;
    bool enabled;
  } buttons[] = {{IDC_BITBTN1, "Update", true},
                 {IDC_SHOWWINDOWBTN, "Show", false},
                 {IDC_HIDEWINDOWBTN, "Hide fff", false}};
  for (const auto& button : buttons) {
    EXPECT_EQ(program.Text(button.id), button.caption);
    EXPECT_EQ(e2e::WindowClass(program.Control(button.id)), "Button") << button.caption;
    EXPECT_EQ(program.IsEnabled(button.id), button.enabled) << button.caption;
  }

  // Whatever the order before, every "Update" leaves the same top level.
  for (int round = 1; round <= 2; ++round) {
    const auto box = program.Press(IDC_BITBTN1);
    ASSERT_FALSE(box) << "\"Update\" showed: " << box->text;
    EXPECT_EQ(program.ReadTree().RootTexts(), (Texts{"Modules", "Windows", "Processes"}))
        << "after \"Update\" " << round;
  }

  EXPECT_EQ(program.Close(), 0u);
  EXPECT_FALSE(program.Running());
}

// Input queued while "Update" runs: the rebuild handles pending messages halfway, so the second
// click and the close request arrive inside it. The program neither rebuilds over a rebuild nor
// closes in the middle of one; it ends cleanly once the rebuild is done.
TEST(MainForm, ClicksAndACloseQueuedDuringARebuildEndTheProgramCleanly) {
  Program program(e2e::KestrovaPath());
  program.PostClick(IDC_BITBTN1);
  program.PostClick(IDC_BITBTN1);
  const auto box = program.RequestClose();
  ASSERT_FALSE(box) << "the program showed: " << box->text;
  EXPECT_EQ(program.ExitCode(), 0u);
}

// ---- One program for the rest: the desktop it lists and the windows it works on ----

// What the driver saw of the desktop right after "Update".
struct DesktopSeen {
  std::vector<HWND> topLevel;
  Texts texts;
  std::vector<Texts> childTexts;  // of each top-level window, its direct children in Z order
};

struct WindowsScene : e2e::Scene {
  HWND panelSubject = nullptr;  // known rectangle, title and class; 2 children, 1 with 3
  HWND treeSubject = nullptr;   // children "Child A" (with 3 of its own) and "Child B" (none)
  HWND childA = nullptr, childB = nullptr;
  HWND hidden = nullptr;
  HWND untitled = nullptr;  // and above and left of the screen's origin
  HWND disabled = nullptr;
  HWND maximized = nullptr;
  HWND longNamed = nullptr, longChild = nullptr;
  std::string longTitle = std::string(200, 'T') + std::string(100, 'u');  // 300 characters
  std::string longClass = "KestrovaE2E" + std::string(89, 'C');           // 100 characters

  DesktopSeen seen;
  Tree tree;  // read right after "Update"

  // Beside them notepad, a real program's window with real children.
  WindowsScene() : Scene(Notepad::yes) {
    e2e::WindowThread& w = windows;
    auto top = [&](const std::string& title, RECT r, DWORD style = kShown,
                   const std::string& cls = "KestrovaE2EWindow") {
      return w.Create({.className = cls,
                       .title = title,
                       .style = style,
                       .x = r.left,
                       .y = r.top,
                       .width = r.right - r.left,
                       .height = r.bottom - r.top});
    };
    auto kid = [&](HWND parent, const std::string& title, int id) {
      return w.Create({.title = title,
                       .style = WS_CHILD | WS_VISIBLE,
                       .x = 20 * id,
                       .width = 15,
                       .height = 15,
                       .parent = parent,
                       .id = id});
    };
    panelSubject = top("E2E panel subject", {10, 20, 310, 220}, kShown, "KestrovaE2EPanelSubject");
    HWND one = kid(panelSubject, "one", 1);
    kid(panelSubject, "two", 2);
    for (int i = 0; i < 3; ++i) kid(one, "one's " + std::to_string(i), i + 1);

    treeSubject = top("E2E tree subject", {340, 20, 640, 220});
    childA = kid(treeSubject, "Child A", 1);
    childB = kid(treeSubject, "Child B", 2);
    for (int i = 0; i < 3; ++i) kid(childA, "A's " + std::to_string(i), i + 1);

    hidden = top("E2E hidden window", {30, 40, 230, 140}, WS_OVERLAPPEDWINDOW);
    untitled = top("", {-8, -30, 112, 60});
    disabled = top("E2E disabled window", {50, 300, 210, 420}, kShown | WS_DISABLED);
    maximized = top("E2E maximized window", {70, 70, 270, 220}, kShown | WS_MAXIMIZE);
    longNamed = top(longTitle, {400, 400, 650, 550}, kShown, longClass);
    longChild = kid(longNamed, "Child of the long one", 1);

    Start();
    // The program's own activation, which comes late under load, would raise it above notepad
    // after its reading: it is in front before "Update".
    e2e::BringToFront(program().MainWindow());
    const auto box = program().Press(IDC_BITBTN1);
    // Nothing makes or moves a window between the program's reading and this one.
    seen.topLevel = e2e::TopLevelWindows();
    seen.texts = NodeTexts(seen.topLevel);
    for (HWND window : seen.topLevel) seen.childTexts.push_back(NodeTexts(e2e::ChildWindows(window)));
    if (box) {
      ADD_FAILURE() << "\"Update\" showed: " << box->text;
      program().Dismiss(*box);
    }
    tree = program().ReadTree();
  }
};

class AfterUpdate : public e2e::SceneTest<WindowsScene> {
 protected:
  static const TreeNode& WindowsRoot(const Tree& tree) {
    const TreeNode* root = tree.Root("Windows");
    if (!root) throw e2e::DriverError("no \"Windows\" root");
    return *root;
  }
  // The top-level node of a window in a tree read now.
  static const TreeNode* NodeOf(const Tree& tree, HWND window) {
    return WindowsRoot(tree).ChildFor(window);
  }
};

TEST_F(AfterUpdate, TopLevelReadsModulesWindowsProcesses) {
  EXPECT_EQ(scene->tree.RootTexts(), (Texts{"Modules", "Windows", "Processes"}));
  EXPECT_EQ(WindowsRoot(scene->tree).image, 2);
}

TEST_F(AfterUpdate, WindowsBranchListsEveryTopLevelWindowInZOrder) {
  const Texts listed = WindowsRoot(scene->tree).ChildTexts();
  ASSERT_FALSE(scene->seen.texts.empty());
  EXPECT_EQ(listed, scene->seen.texts);
  if (listed != scene->seen.texts) {
    for (std::size_t i = 0; i < std::min(listed.size(), scene->seen.texts.size()); ++i) {
      if (listed[i] != scene->seen.texts[i]) {
        ADD_FAILURE() << "first difference at " << i << ": listed \"" << listed[i]
                      << "\", desktop \"" << scene->seen.texts[i] << "\"";
        break;
      }
    }
  }
}

TEST_F(AfterUpdate, HiddenWindowsAndTheProgramsOwnAreListed) {
  const TreeNode& root = WindowsRoot(scene->tree);
  ASSERT_FALSE(IsWindowVisible(scene->hidden));
  const TreeNode* hidden = root.ChildFor(scene->hidden);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->text, "E2E hidden window \\ KestrovaE2EWindow \\ " + HandleText(scene->hidden));

  const HWND main = program().MainWindow();
  const TreeNode* own = root.ChildFor(main);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->text, "Kestrova \\ TKestrovaWindow \\ " + HandleText(main));
  int ownHidden = 0;
  for (HWND w : e2e::WindowsOfProcess(program().ProcessId())) {
    EXPECT_NE(root.ChildFor(w), nullptr) << NodeText(w);
    ownHidden += !IsWindowVisible(w);
  }
  RecordProperty("program_hidden_top_level_windows", ownHidden);
}

TEST_F(AfterUpdate, TopLevelNodesAreLoadedWithTheirChildrenInReverseOrderAndNotLoadedFurther) {
  const TreeNode& root = WindowsRoot(scene->tree);
  ASSERT_EQ(root.children.size(), scene->seen.childTexts.size());
  int withChildren = 0;
  for (std::size_t i = 0; i < root.children.size(); ++i) {
    const TreeNode& top = root.children[i];
    EXPECT_EQ(top.ChildTexts(), Reversed(scene->seen.childTexts[i])) << top.text;
    EXPECT_EQ(top.image, top.children.empty() ? 1 : 2) << top.text;
    for (const TreeNode& child : top.children) {
      EXPECT_EQ(child.image, 0) << child.text;
      EXPECT_TRUE(child.children.empty()) << child.text;
    }
    withChildren += !top.children.empty();
  }
  EXPECT_GE(withChildren, 4);  // at least the program, notepad and the test's subjects
}

TEST_F(AfterUpdate, NotepadsNodeHoldsItsRealChildrenInReverseOrder) {
  const TreeNode* node = NodeOf(scene->tree, scene->NotepadWindow());
  ASSERT_NE(node, nullptr);
  const std::vector<HWND> kids = e2e::ChildWindows(scene->NotepadWindow());
  ASSERT_FALSE(kids.empty());
  EXPECT_EQ(node->ChildTexts(), Reversed(NodeTexts(kids)));
  EXPECT_EQ(node->image, 2);
}

TEST_F(AfterUpdate, TitlesOver255AndClassNamesOver78AreCut) {
  ASSERT_EQ(GetWindowTextLengthA(scene->longNamed), 300);
  const TreeNode* node = NodeOf(scene->tree, scene->longNamed);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->text, scene->longTitle.substr(0, 255) + " \\ " + scene->longClass.substr(0, 78) +
                            " \\ " + HandleText(scene->longNamed));
  EXPECT_EQ(node->ChildTexts(),
            Texts{"Child of the long one \\ KestrovaE2EWindow \\ " + HandleText(scene->longChild)});
  EXPECT_EQ(node->image, 2);
}

TEST_F(AfterUpdate, OpeningAWindowNodeLoadsItsChildrenAndOpeningARootAddsNothing) {
  // Opening the "Windows" root loads nothing: its nodes were loaded by "Update".
  const std::size_t before = program().ReadTree().Count();
  auto box = program().Open(WindowsRoot(program().ReadTree()).item);
  ASSERT_FALSE(box) << box->text;
  EXPECT_EQ(program().ReadTree().Count(), before);

  // Notepad, as a user opens it: each child gets its own children and a folder.
  box = program().Open(NodeOf(program().ReadTree(), scene->NotepadWindow())->item);
  ASSERT_FALSE(box) << box->text;
  {
    const Tree tree = program().ReadTree();
    const TreeNode* node = NodeOf(tree, scene->NotepadWindow());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->expanded);
    for (HWND kid : e2e::ChildWindows(scene->NotepadWindow())) {
      const TreeNode* child = node->ChildFor(kid);
      ASSERT_NE(child, nullptr) << NodeText(kid);
      const std::vector<HWND> grandchildren = e2e::ChildWindows(kid);
      EXPECT_EQ(child->ChildTexts(), Reversed(NodeTexts(grandchildren))) << child->text;
      EXPECT_EQ(child->image, grandchildren.empty() ? 1 : 2) << child->text;
      for (const TreeNode& g : child->children) EXPECT_EQ(g.image, 0) << g.text;
    }
  }

  // The test's own subject: "Child A" with three children, "Child B" with none.
  box = program().Open(NodeOf(program().ReadTree(), scene->treeSubject)->item);
  ASSERT_FALSE(box) << box->text;
  std::vector<HTREEITEM> itemsOfA;
  {
    const Tree tree = program().ReadTree();
    const TreeNode* node = NodeOf(tree, scene->treeSubject);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->ChildTexts(), (Texts{NodeText(scene->childB), NodeText(scene->childA)}));
    const TreeNode& a = node->children[1];
    const TreeNode& b = node->children[0];
    EXPECT_EQ(a.image, 2);
    EXPECT_EQ(a.ChildTexts(), Reversed(NodeTexts(e2e::ChildWindows(scene->childA))));
    for (const TreeNode& g : a.children) {
      EXPECT_EQ(g.image, 0) << g.text;
      itemsOfA.push_back(g.item);
    }
    EXPECT_EQ(itemsOfA.size(), 3u);
    EXPECT_EQ(b.image, 1);
    EXPECT_TRUE(b.children.empty());
  }

  // Closed and opened again: only the child that had none is loaded again, and now finds the
  // window made meanwhile; "Child A" keeps the very nodes it had.
  box = program().Collapse(NodeOf(program().ReadTree(), scene->treeSubject)->item);
  ASSERT_FALSE(box) << box->text;
  const HWND late = scene->windows.Create({.title = "B's late child",
                                           .style = WS_CHILD | WS_VISIBLE,
                                           .width = 20,
                                           .height = 20,
                                           .parent = scene->childB,
                                           .id = 20});
  box = program().Open(NodeOf(program().ReadTree(), scene->treeSubject)->item);
  ASSERT_FALSE(box) << box->text;
  {
    const Tree tree = program().ReadTree();
    const TreeNode* node = NodeOf(tree, scene->treeSubject);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->children.size(), 2u);
    const TreeNode& a = node->children[1];
    const TreeNode& b = node->children[0];
    std::vector<HTREEITEM> itemsNow;
    for (const TreeNode& g : a.children) itemsNow.push_back(g.item);
    EXPECT_EQ(itemsNow, itemsOfA);
    EXPECT_EQ(b.ChildTexts(), Texts{NodeText(late)});
    EXPECT_EQ(b.image, 2);
  }
}

// ---- The panel ----

TEST_F(AfterUpdate, ClickingAWindowNodeFillsThePanel) {
  // Away from it first, so that the click also moves the selection: the control reports
  // both a click and a selection change, and the panel ends as after one fill.
  auto box = program().Select(WindowsRoot(program().ReadTree()).item);
  ASSERT_FALSE(box) << box->text;
  box = program().Click(NodeOf(program().ReadTree(), scene->panelSubject)->item);
  ASSERT_FALSE(box) << box->text;
  EXPECT_EQ(program().ReadTree().selected, NodeOf(program().ReadTree(), scene->panelSubject)->item);
  EXPECT_EQ(Labels(program()),
            (Texts{"Left 10", "Not Maximized", "Visible", "Enabled",
                   "Window Class = KestrovaE2EPanelSubject", "Child count = 5",
                   "Caption = E2E panel subject", "Top 20", "Width 300", "Height 200"}));
  EXPECT_FALSE(program().IsEnabled(IDC_SHOWWINDOWBTN));
  EXPECT_TRUE(program().IsEnabled(IDC_HIDEWINDOWBTN));

  // The panel is a snapshot: moved meanwhile, the window shows where it is now only when its
  // node is clicked again, which the control reports as a click alone.
  const HWND subject = scene->panelSubject;
  scene->windows.Run([&] { MoveWindow(subject, 15, 25, 300, 200, TRUE); });
  EXPECT_EQ(program().Text(IDC_LBLLEFT), "Left 10");
  box = program().Click(NodeOf(program().ReadTree(), subject)->item);
  scene->windows.Run([&] { MoveWindow(subject, 10, 20, 300, 200, TRUE); });
  ASSERT_FALSE(box) << box->text;
  EXPECT_EQ(program().Text(IDC_LBLLEFT), "Left 15");
  EXPECT_EQ(program().Text(IDC_LBLTOP), "Top 25");
}

TEST_F(AfterUpdate, SelectingWindowNodesShowsTheirProperties) {
  auto rect = [](HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  };
  const HWND main = program().MainWindow();
  const struct Case {
    const char* name;
    HWND window;
    Texts panel;
  } cases[] = {
      {"hidden", scene->hidden,
       Panel({30, 40, 230, 140}, false, false, true, "KestrovaE2EWindow", 0, "E2E hidden window")},
      {"untitled, left of and above the origin", scene->untitled,
       Panel({-8, -30, 112, 60}, false, true, true, "KestrovaE2EWindow", 0, "No Title")},
      {"disabled", scene->disabled,
       Panel({50, 300, 210, 420}, false, true, false, "KestrovaE2EWindow", 0,
             "E2E disabled window")},
      {"maximized", scene->maximized,
       Panel(rect(scene->maximized), true, true, true, "KestrovaE2EWindow", 0,
             "E2E maximized window")},
      {"long title and class name", scene->longNamed,
       Panel({400, 400, 650, 550}, false, true, true, scene->longClass.substr(0, 78), 1,
             scene->longTitle.substr(0, 255))},
      {"the program's own form", main,
       Panel(rect(main), IsZoomed(main) != 0, true, true, "TKestrovaWindow", DescendantCount(main),
             "Kestrova")},
  };
  ASSERT_TRUE(IsZoomed(scene->maximized));
  for (const Case& c : cases) {
    const TreeNode* node = NodeOf(program().ReadTree(), c.window);
    ASSERT_NE(node, nullptr) << c.name;
    const auto box = program().Select(node->item);
    ASSERT_FALSE(box) << c.name << ": " << box->text;
    EXPECT_EQ(Labels(program()), c.panel) << c.name;
    const bool visible = IsWindowVisible(c.window) != 0;
    EXPECT_EQ(program().IsEnabled(IDC_SHOWWINDOWBTN), !visible) << c.name;
    EXPECT_EQ(program().IsEnabled(IDC_HIDEWINDOWBTN), visible) << c.name;
  }
}

TEST_F(AfterUpdate, HideAndShowActOnTheRealWindowAndRefillThePanel) {
  const HWND subject = scene->panelSubject;
  auto box = program().Select(NodeOf(program().ReadTree(), subject)->item);
  ASSERT_FALSE(box) << box->text;
  ASSERT_TRUE(IsWindowVisible(subject));
  const Texts shown = Labels(program());

  box = program().Press(IDC_HIDEWINDOWBTN);
  ASSERT_FALSE(box) << box->text;
  EXPECT_FALSE(IsWindowVisible(subject));
  Texts hidden = shown;
  hidden[2] = "Not Visible";
  EXPECT_EQ(Labels(program()), hidden);
  EXPECT_TRUE(program().IsEnabled(IDC_SHOWWINDOWBTN));
  EXPECT_FALSE(program().IsEnabled(IDC_HIDEWINDOWBTN));

  box = program().Press(IDC_SHOWWINDOWBTN);
  ASSERT_FALSE(box) << box->text;
  EXPECT_TRUE(IsWindowVisible(subject));
  EXPECT_EQ(Labels(program()), shown);
  EXPECT_FALSE(program().IsEnabled(IDC_SHOWWINDOWBTN));
  EXPECT_TRUE(program().IsEnabled(IDC_HIDEWINDOWBTN));
}

TEST_F(AfterUpdate, OtherNodesEmptyThePanelAndLeaveTheButtonsAndTheWindowAlone) {
  const HWND subject = scene->panelSubject;
  auto box = program().Select(NodeOf(program().ReadTree(), subject)->item);
  ASSERT_FALSE(box) << box->text;
  ASSERT_TRUE(program().IsEnabled(IDC_HIDEWINDOWBTN));

  const Tree tree = program().ReadTree();
  const struct {
    const char* name;
    HTREEITEM item;
  } others[] = {{"the \"Windows\" root", WindowsRoot(tree).item},
                {"the \"Processes\" root", tree.Root("Processes")->item},
                {"the \"Modules\" root", tree.Root("Modules")->item}};
  for (const auto& other : others) {
    box = program().Select(other.item);
    ASSERT_FALSE(box) << other.name << ": " << box->text;
    EXPECT_EQ(Labels(program()), kEmptyPanel) << other.name;
    EXPECT_FALSE(program().IsEnabled(IDC_SHOWWINDOWBTN)) << other.name;
    EXPECT_TRUE(program().IsEnabled(IDC_HIDEWINDOWBTN)) << other.name;
  }
  // "Hide fff" is enabled but has no window node to act on.
  box = program().Press(IDC_HIDEWINDOWBTN);
  ASSERT_FALSE(box) << box->text;
  EXPECT_TRUE(IsWindowVisible(subject));
  EXPECT_EQ(Labels(program()), kEmptyPanel);
}

// ---- A program that does not answer ----

bool Within(e2e::Millis timeout, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    e2e::PumpFor(std::chrono::milliseconds(2));
  }
}

// Whether the program works through the input posted to it so far within the time: a colour
// posted behind it reaches the tree. An answer to a sent message proves nothing, since a thread
// that waits inside SendMessage still answers those.
bool HandlesPostedInputWithin(const Program& program, e2e::Millis timeout) {
  constexpr COLORREF kMarker = RGB(1, 2, 3);
  const HWND tree = program.Control(IDC_TV);
  PostMessageA(tree, TVM_SETBKCOLOR, 0, kMarker);
  const bool handled = Within(timeout, [&] {
    DWORD_PTR colour = 0;
    return SendMessageTimeoutA(tree, TVM_GETBKCOLOR, 0, 0, SMTO_NORMAL, 1000, &colour) &&
           colour == kMarker;
  });
  PostMessageA(tree, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(-1));
  return handled;
}

TEST_F(AfterUpdate, ShowAndHideOnTheWindowOfAStoppedProgramLeaveTheProgramAnswering) {
  using namespace std::chrono_literals;
  const HWND window = scene->NotepadWindow();
  const HTREEITEM item = NodeOf(program().ReadTree(), window)->item;
  auto box = program().Select(item);
  ASSERT_FALSE(box) << box->text;
  ASSERT_TRUE(IsWindowVisible(window));
  const struct {
    const char* name;
    int button;
    bool visible;  // asked for
  } presses[] = {{"Hide fff", IDC_HIDEWINDOWBTN, false}, {"Show", IDC_SHOWWINDOWBTN, true}};
  for (const auto& press : presses) {
    {
      e2e::StoppedThread stopped(window);
      program().PostClick(press.button);
      ASSERT_TRUE(HandlesPostedInputWithin(program(), 2s)) << "\"" << press.name << "\" held the program";
      // Refilled with what is true: the stopped program has not acted yet.
      EXPECT_EQ(program().Text(IDC_VISIBILTYLABEL), press.visible ? "Not Visible" : "Visible");
    }
    EXPECT_TRUE(Within(10s, [&] { return (IsWindowVisible(window) != 0) == press.visible; }))
        << "\"" << press.name << "\" had no effect once notepad went on";
    box = program().Click(item);
    ASSERT_FALSE(box) << box->text;
    EXPECT_EQ(program().Text(IDC_VISIBILTYLABEL), press.visible ? "Visible" : "Not Visible");
  }
}

// Closing a node with its [-] button while one of its children is selected: the control moves
// the selection to the node (under Wine without a notice), and the panel describes that node,
// the one "Show" and "Hide fff" act on.
TEST_F(AfterUpdate, ClosingANodeOverTheSelectionDescribesTheNode) {
  const HTREEITEM subject = NodeOf(program().ReadTree(), scene->treeSubject)->item;
  auto box = program().Open(subject);
  ASSERT_FALSE(box) << box->text;
  const TreeNode* childA = NodeOf(program().ReadTree(), scene->treeSubject)->ChildFor(scene->childA);
  ASSERT_NE(childA, nullptr);
  box = program().Select(childA->item);
  ASSERT_FALSE(box) << box->text;
  ASSERT_EQ(program().Text(IDC_CAPTIONLABEL), "Caption = Child A");
  box = program().ClickButton(subject);
  ASSERT_FALSE(box) << box->text;
  const Tree tree = program().ReadTree();
  EXPECT_FALSE(NodeOf(tree, scene->treeSubject)->expanded);
  EXPECT_EQ(tree.selected, subject);
  EXPECT_EQ(program().Text(IDC_CAPTIONLABEL), "Caption = E2E tree subject");
  EXPECT_EQ(program().Text(IDC_CHILDCOUNTLABEL),
            "Child count = " + std::to_string(DescendantCount(scene->treeSubject)));
}

}  // namespace
