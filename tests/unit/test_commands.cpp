// The tree's context menu and the form's shortcuts: the menu's items and when they apply,
// picking a window by pointing, finding nodes, highlighting and copying, on a simulated desktop.
#include <gtest/gtest.h>

#include <cstdio>

#include "fixture.h"
#include "ui/dialogs.h"

namespace {

using KestrovaUnit::WindowsNode;
using ui::TShortCut;
using ui::ssCtrl;
using ui::ssShift;

constexpr TShortCut kUpdate{ui::vk::F5}, kPick{'P', ssCtrl}, kFind{'F', ssCtrl},
    kNext{ui::vk::F3}, kPrevious{ui::vk::F3, ssShift}, kHighlight{'H', ssCtrl},
    kCopy{'C', ssCtrl}, kEsc{ui::vk::Escape};

class CommandsTest : public AppTest {
 protected:
  // Top-level windows from the top of the Z order: Alpha, Omega, then the form's own.
  //   Alpha (0,0)-(400,300)
  //     Beta (10,10)-(210,210)
  //       Gamma, disabled (20,20)-(120,120)
  //         Delta (30,30)-(60,60)
  //     Hidden kid, hidden (250,10)-(350,110)
  //   Omega (500,0)-(800,300)
  // Three class names begin with "Match". The form's labels show the selected window's title
  // and class, so a search for "\ match" meets only the nodes of those three windows.
  os::Hwnd alpha = 0, beta = 0, gamma = 0, delta = 0, hiddenKid = 0, omega = 0;

  void SetUp() override {
    auto& d = sim.desktop;
    alpha = d.Create(0, {.title = "Alpha", .className = "TopA", .rect = {0, 0, 400, 300}});
    beta = d.Create(alpha, {.title = "Beta", .className = "MatchMid", .rect = {10, 10, 210, 210}});
    gamma = d.Create(beta, {.title = "Gamma", .className = "MatchDeep", .rect = {20, 20, 120, 120},
                            .enabled = false});
    delta = d.Create(gamma, {.title = "Delta", .className = "Deepest", .rect = {30, 30, 60, 60}});
    hiddenKid = d.Create(alpha, {.title = "Hidden kid", .className = "Mid",
                                 .rect = {250, 10, 350, 110}, .visible = false});
    omega = d.Create(0, {.title = "Omega", .className = "MatchTop", .rect = {500, 0, 800, 300}});
    Start();
  }

  Commands::TCommands& Commands() { return *form->TreeCommands; }
  void Press(TShortCut key) { ui.PressKey(*form, key); }
  ui::TTreeNode* Selected() { return form->TV->Selected(); }
  std::string SelectedText() { return Selected() ? std::string(Selected()->Text()) : "(none)"; }
  // The node of a window anywhere in the branch, or null.
  ui::TTreeNode* NodeOf(os::Hwnd w) {
    for (auto* n : Items().PreOrder()) {
      if (form->GetRootNode(n) == WindowsNode && form->GetHandle(n->Text()) == w) return n;
    }
    return nullptr;
  }
  void Select(os::Hwnd w) {
    ui::TTreeNode* n = NodeOf(w);
    ASSERT_NE(n, nullptr);
    ui.SelectNode(*form->TV, n);
  }
  static ui::Bounds BoundsOf(os::Rect r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }
  ui::Bounds RectOf(os::Hwnd w) {
    os::Rect r;
    sim.desktop.GetWindowRect(w, &r);
    return BoundsOf(r);
  }
  void FindNext(const std::string& text, bool down = true, bool matchCase = false) {
    ASSERT_NE(ui.FindDialog(), nullptr);
    ui.FindNext(text, matchCase, down);
  }
};

// ---- The menu ----

TEST_F(CommandsTest, RightClickSelectsTheNodeAndOpensTheMenuThereWithItsShortcuts) {
  Update();
  ui.RightClickNode(*form->TV, NodeOf(omega), 640, 90);
  EXPECT_EQ(Selected(), NodeOf(omega));
  EXPECT_EQ(form->CaptionLabel->Caption(), "Caption = Omega");  // as a left click
  ASSERT_EQ(ui.menus.size(), 1u);
  EXPECT_EQ(ui.menus[0].x, 640);
  EXPECT_EQ(ui.menus[0].y, 90);
  std::vector<std::pair<std::string, std::string>> lines;
  for (auto& line : ui.menus[0].lines) lines.emplace_back(line.caption, line.shortCut);
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::string>>{
                       {"&Update", "F5"},        {"Update, &Keeping Your Place", "Shift+F5"},
                       {"&Pick a Window", "Ctrl+P"},
                       {"&Find...", "Ctrl+F"},   {"Find &Next", "F3"},
                       {"Find Pre&vious", "Shift+F3"}, {"&Highlight", "Ctrl+H"},
                       {"&Copy", "Ctrl+C"},      {"Copy &Details", "Ctrl+Shift+C"},
                       {"-", ""},
                       {"&Show", ""},            {"H&ide fff", ""},
                       {"&Bring to Front", "Ctrl+B"}, {"&Always on Top", "Ctrl+T"},
                       {"&Enabled", "Ctrl+E"},   {"&Minimize", ""},
                       {"Ma&ximize", ""},        {"Res&tore", ""},
                       {"Set Tit&le...", "F2"},  {"Move and Si&ze...", ""},
                       {"St&yles...", ""},       {"Close &Window", "Del"},
                       {"End Its Pr&ocess", ""}, {"End Pr&ocess", "Del"},
                       {"-", ""},                {"P&roperties", "Alt+Enter"},
                       {"-", ""},                {"Mar&k", "Ctrl+M"},
                       {"Chan&ges Since Mark...", "Ctrl+Shift+M"},
                       {"Sa&ve Desktop As...", "Ctrl+S"}}));
  EXPECT_TRUE(ui.menus[0].lines[9].separator);
  EXPECT_TRUE(ui.menus[0].lines[24].separator);
  EXPECT_TRUE(ui.menus[0].lines[26].separator);
}

TEST_F(CommandsTest, ItemsThatCannotApplyAreGreyed) {
  Update();
  os::sim::WindowParams hiddenTop{.title = "Hidden top", .visible = false};
  const os::Hwnd hidden = sim.desktop.Create(0, hiddenTop);
  Update();
  // Enabled: Update, Update keeping the place, Pick, Find, Next, Previous, Highlight, Copy,
  // Copy Details, (line), Show, Hide fff, Bring to Front, Always on Top, Enabled, Minimize,
  // Maximize, Restore, Set Title, Move and Size, Styles, Close Window, End Its Process, End
  // Process, (line), Properties, (line), Mark, Changes Since Mark (greyed without a mark), Save
  // Desktop As.
  struct Case {
    const char* what;
    std::function<ui::TTreeNode*()> node;
    std::vector<bool> enabled;
  };
  const os::Hwnd gone = sim.desktop.Create(0, os::sim::WindowParams{.title = "Gone"});
  Update();
  ui::TTreeNode* goneNode = NodeOf(gone);
  sim.desktop.Destroy(gone);
  const Case cases[] = {
      {"a visible window", [&] { return NodeOf(omega); },
       {true, true, true, true, true, true, true, true, true, true, false, true,
        true, true, true, true, true, false, true, true, true, true, true, false, true, true,
        true, true, false, true}},
      {"a hidden window", [&] { return NodeOf(hidden); },
       {true, true, true, true, true, true, true, true, true, true, true, false,
        true, true, true, true, true, false, true, true, true, true, true, false, true, true,
        true, true, false, true}},
      // The buttons keep the state of the last fill, but their items, Highlight, Copy Details
      // and the window's commands apply to a window node only; a root has no properties.
      {"the Processes root", [&] { return KestrovaUnit::ProcessesNode; },
       {true, true, true, true, true, true, false, true, false, true, false, false,
        false, false, false, false, false, false, false, false, false, false, false, false, true,
        false, true, true, false, true}},
      // Its node says "Caption Not Available": that is what Copy Details copies.
      {"a window that is gone", [&] { return goneNode; },
       {true, true, true, true, true, true, true, true, true, true, false, false,
        false, false, false, false, false, false, false, false, false, false, false, false, true,
        true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    ui.menus.clear();
    ui.RightClickNode(*form->TV, c.node(), 1, 1);
    ASSERT_EQ(ui.menus.size(), 1u) << c.what;
    std::vector<bool> enabled;
    for (auto& line : ui.menus[0].lines) enabled.push_back(line.enabled);
    EXPECT_EQ(enabled, c.enabled) << c.what;
    // As the hidden window's fill left them.
    if (c.node() != NodeOf(omega)) {
      EXPECT_TRUE(form->ShowWindowBtn->Enabled()) << c.what;
      EXPECT_FALSE(form->HideWindowBtn->Enabled()) << c.what;
    }
  }
}

TEST_F(CommandsTest, ContextKeyOpensTheMenuBelowTheSelectedNode) {
  Update();
  Select(omega);
  ui.PressContextKey(*form->TV);
  const ui::Bounds at = form->TV->Tree().ItemScreenRect(NodeOf(omega)->ItemId());
  ASSERT_EQ(ui.menus.size(), 1u);
  EXPECT_EQ(ui.menus[0].x, at.left);
  EXPECT_EQ(ui.menus[0].y, at.top + at.height);
}

TEST_F(CommandsTest, ChosenItemsDoWhatTheirCommandsDoAndGreyedOnesNothing) {
  Update();
  Select(omega);
  ui.menuChoice = "Hide fff";  // as the button: hides and refills the panel
  ui.RightClickNode(*form->TV, NodeOf(omega), 1, 1);
  EXPECT_FALSE(sim.desktop.IsWindowVisible(omega));
  EXPECT_EQ(form->VisibiltyLabel->Caption(), "Not Visible");
  ui.menuChoice = "Hide fff";  // greyed now
  ui.RightClickNode(*form->TV, NodeOf(omega), 1, 1);
  ui.menuChoice = "Show";
  ui.RightClickNode(*form->TV, NodeOf(omega), 1, 1);
  EXPECT_TRUE(sim.desktop.IsWindowVisible(omega));
  ui.menuChoice = "Copy";
  ui.RightClickNode(*form->TV, NodeOf(beta), 1, 1);
  EXPECT_EQ(ui.clipboard, NodeText(beta));
}

TEST_F(CommandsTest, ShortcutsRunTheirCommandsAndGreyedOnesDoNothing) {
  // No selection yet: Copy and Highlight cannot apply.
  ui.clipboard = "before";
  Press(kCopy);
  Press(kHighlight);
  EXPECT_EQ(ui.clipboard, "before");
  EXPECT_TRUE(ui.framesShown.empty());
  Press(kUpdate);  // F5 is "Update"
  EXPECT_EQ(RootTexts(), (std::vector<std::string>{"Modules", "Windows", "Processes"}));
  EXPECT_EQ(ChildTexts(WindowsNode).size(), sim.desktop.TopLevel().size());
  Select(omega);
  Press(kCopy);
  EXPECT_EQ(ui.clipboard, "Omega \\ MatchTop \\ " + std::to_string(omega));
  Press(kFind);
  EXPECT_NE(ui.FindDialog(), nullptr);
  Press(kFind);  // open already: brought to the front
  EXPECT_EQ(ui.findDialogsShown, 1);
  EXPECT_EQ(ui.findDialogActivations, 1);
  Press(kPick);
  EXPECT_TRUE(ui.Captured());
  Press({'Q', ssCtrl});  // no item has it
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CommandsTest, OtherUnitsAddItemsWithShortcutsToTheMenu) {
  bool applies = false;
  int runs = 0;
  ui::TPopupMenu& menu = *Commands().Menu;
  menu.Insert(menu.IndexOf("Copy") + 1, "Copy More", {'M', ssCtrl | ssShift},
              [&](ui::TComponent*) { ++runs; }, [&] { return applies; });
  Press({'M', ssCtrl | ssShift});
  EXPECT_EQ(runs, 0);
  applies = true;
  Press({'M', ssCtrl | ssShift});
  EXPECT_EQ(runs, 1);
  ui.RightClickNode(*form->TV, nullptr, 1, 1);
  const int copy = menu.IndexOf("Copy");
  EXPECT_EQ(ui.menus.back().lines[copy + 1].caption, "Copy More");
  EXPECT_EQ(ui.menus.back().lines[copy + 1].shortCut, "Ctrl+Shift+M");
}

TEST(ShortCutText, NamesModifiersThenTheKey) {
  const std::pair<TShortCut, const char*> cases[] = {
      {{ui::vk::F5}, "F5"},
      {{ui::vk::F1}, "F1"},
      {{static_cast<std::uint16_t>(ui::vk::F1 + 23)}, "F24"},
      {{ui::vk::F3, ssShift}, "Shift+F3"},
      {{'P', ssCtrl}, "Ctrl+P"},
      {{'C', ssCtrl | ssShift}, "Ctrl+Shift+C"},
      {{ui::vk::Return, ui::ssAlt}, "Alt+Enter"},
      {{ui::vk::Delete}, "Del"},
      {{}, ""},
  };
  for (auto& [key, text] : cases) EXPECT_EQ(ui::ShortCutToText(key), text);
}

// ---- Copy and highlight ----

TEST_F(CommandsTest, CopyPutsTheNodeTextOnTheClipboardAndReportsAClosedClipboard) {
  Update();
  ui.SelectNode(*form->TV, KestrovaUnit::ProcessesNode);
  Press(kCopy);
  EXPECT_EQ(ui.clipboard, "Processes");
  ui.clipboardFails = true;
  Press(kCopy);
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Cannot open clipboard"}));
}

// From the press: whether a frame shows then and after each tick, until the timer stops.
std::vector<bool> Flashes(ui::headless::HeadlessBackend& ui) {
  std::vector<bool> showing{!ui.FramesShowing().empty()};
  while (ui.RunTimers() > 0) showing.push_back(!ui.FramesShowing().empty());
  return showing;
}

TEST_F(CommandsTest, HighlightAgainFlashesThreeTimesAgain) {
  Update();
  Select(omega);
  const std::vector<bool> thrice{true, false, true, false, true, false};
  Press(kHighlight);
  EXPECT_EQ(Flashes(ui), thrice) << "the first";
  Press(kHighlight);
  EXPECT_EQ(Flashes(ui), thrice) << "again, after the frames have gone";
  Press(kHighlight);
  ui.RunTimers();
  ui.RunTimers();
  Press(kHighlight);
  EXPECT_EQ(Flashes(ui), thrice) << "again, while they flash";
  EXPECT_EQ(ui.framesShown.size(), 3u + 3u + 2u + 3u);
  EXPECT_EQ(ui.TimersRunning(), 0u);
}

// The screen is 1280 x 1024: a frame off it would not be seen.
TEST_F(CommandsTest, FramesAreDrawnOnThePartOfTheRectangleOnTheScreen) {
  struct Case {
    const char* what;
    os::Rect rect;
    std::vector<ui::Bounds> frames;
  };
  const Case cases[] = {
      {"maximized, its edges off every side", {-8, -8, 1288, 1032}, {{0, 0, 1280, 1024}}},
      {"over the top left corner", {-50, -20, 100, 100}, {{0, 0, 100, 100}}},
      {"over the bottom right corner", {1200, 1000, 1400, 1100}, {{1200, 1000, 80, 24}}},
      {"on the screen", {500, 0, 800, 300}, {{500, 0, 300, 300}}},
      {"touching the screen's edge from outside", {1280, 0, 1400, 100}, {}},
      {"wholly off the screen", {-400, -300, -100, -10}, {}},
  };
  Update();
  Select(omega);
  for (const Case& c : cases) {
    sim.desktop.SetRect(omega, c.rect);
    Press(kHighlight);
    EXPECT_EQ(ui.FramesShowing(), c.frames) << c.what;
    Flashes(ui);
  }
  // Pointed at while picking, too.
  sim.desktop.SetRect(omega, {-8, -8, 1288, 1032});
  sim.desktop.SetZoomed(omega, true);
  Press(kPick);
  ui.MoveMouse(900, 500);
  EXPECT_EQ(ui.FramesShowing(), (std::vector<ui::Bounds>{{0, 0, 1280, 1024}}));
  Press(kEsc);
}

TEST_F(CommandsTest, HighlightFlashesAFrameThreeTimesThenLeavesNothing) {
  Update();
  ui.ExpandNode(*form->TV, NodeOf(alpha));
  Select(hiddenKid);  // hidden: its rectangle is framed all the same
  Press(kHighlight);
  const ui::Bounds rect{250, 10, 100, 100};
  EXPECT_EQ(ui.FramesShowing(), (std::vector<ui::Bounds>{rect}));
  std::vector<bool> showing;
  while (ui.RunTimers() > 0) showing.push_back(!ui.FramesShowing().empty());
  EXPECT_EQ(showing, (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(ui.framesShown, (std::vector<ui::Bounds>{rect, rect, rect}));
  EXPECT_TRUE(ui.FramesShowing().empty());
  EXPECT_EQ(ui.TimersRunning(), 0u);
}

// ---- Picking a window by pointing ----

TEST_F(CommandsTest, ThePointedWindowIsTheDeepestVisibleOneDisabledIncluded) {
  const std::pair<os::Point, os::Hwnd*> cases[] = {
      {{40, 40}, &delta},     // inside a disabled window
      {{100, 100}, &gamma},   // the disabled window itself
      {{200, 200}, &beta},
      {{300, 50}, &alpha},    // over a hidden child
      {{600, 100}, &omega},
  };
  for (auto& [point, window] : cases) {
    EXPECT_EQ(Commands().WindowAt(point), *window) << point.x << "," << point.y;
  }
  EXPECT_EQ(Commands().WindowAt({900, 900}), 0u);
}

TEST_F(CommandsTest, PickFramesThePointedWindowAndSelectsItWithItsAncestorsOpened) {
  Press(kPick);  // before any "Update": the branch is empty, so "Update" runs first
  ASSERT_TRUE(ui.Captured());
  ui.MoveMouse(40, 40);
  EXPECT_EQ(ui.FramesShowing(), (std::vector<ui::Bounds>{RectOf(delta)}));
  ui.MoveMouse(600, 10);
  EXPECT_EQ(ui.FramesShowing(), (std::vector<ui::Bounds>{RectOf(omega)}));
  ui.ClickMouse(45, 45);
  EXPECT_FALSE(ui.Captured());
  EXPECT_TRUE(ui.FramesShowing().empty());
  EXPECT_EQ(RootTexts(), (std::vector<std::string>{"Modules", "Windows", "Processes"}));
  EXPECT_EQ(SelectedText(), NodeText(delta));
  for (os::Hwnd w : {alpha, beta, gamma}) EXPECT_TRUE(NodeOf(w)->Expanded()) << w;
  // Each level was loaded as opening loads it: the children of every opened node are loaded.
  for (os::Hwnd w : {alpha, beta, gamma}) {
    ui::TTreeNode* n = NodeOf(w);
    for (int i = 0; i < n->Count(); ++i) EXPECT_NE(n->Item(i)->ImageIndex(), 0) << n->Item(i)->Text();
  }
  EXPECT_EQ(form->CaptionLabel->Caption(), "Caption = Delta");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CommandsTest, PickingTheProgramsOwnTreeSelectsItsNode) {
  const auto own = static_cast<os::Hwnd>(form->Handle());
  const auto tree = static_cast<os::Hwnd>(form->TV->Window().Handle());
  sim.desktop.BringToTop(own);
  sim.desktop.ShowWindow(own, os::kSwShowNormal);  // the headless form leaves it hidden there
  sim.desktop.SetRect(own, {900, 500, 1200, 800});
  sim.desktop.SetRect(tree, {900, 600, 1200, 800});
  Press(kPick);
  ui.ClickMouse(1000, 700);
  EXPECT_EQ(SelectedText(), NodeText(tree));
  EXPECT_TRUE(NodeOf(own)->Expanded());
}

TEST_F(CommandsTest, PickUpdatesOnlyWhenTheTopLevelWindowHasNoNode) {
  Update();
  const std::size_t cursors = ui.cursors.size();  // every rebuild shows the hourglass
  Press(kPick);
  ui.ClickMouse(600, 100);
  EXPECT_EQ(ui.cursors.size(), cursors);  // no "Update": Omega had its node
  EXPECT_EQ(SelectedText(), NodeText(omega));
  const os::Hwnd late = sim.desktop.Create(0, {.title = "Late", .rect = {900, 0, 950, 50}});
  sim.desktop.BringToTop(late);
  Press(kPick);
  ui.ClickMouse(910, 10);
  EXPECT_GT(ui.cursors.size(), cursors);
  EXPECT_EQ(SelectedText(), NodeText(late));
}

TEST_F(CommandsTest, EscRightClickOrLostCaptureCancelAndLeaveTheTreeAsItWas) {
  Update();
  Select(omega);
  const std::pair<const char*, std::function<void()>> cancels[] = {
      {"Esc", [&] { Press(kEsc); }},
      {"right click", [&] { ui.RightClickMouse(); }},
      {"capture lost", [&] { ui.LoseCapture(); }},
  };
  for (auto& [what, cancel] : cancels) {
    const int count = Items().Count();
    Press(kPick);
    ui.MoveMouse(40, 40);
    cancel();
    EXPECT_FALSE(ui.Captured()) << what;
    EXPECT_TRUE(ui.FramesShowing().empty()) << what;
    EXPECT_EQ(Items().Count(), count) << what;
    EXPECT_EQ(SelectedText(), NodeText(omega)) << what;
    ui.ClickMouse(40, 40);  // after the cancel, a click picks nothing
    EXPECT_EQ(SelectedText(), NodeText(omega)) << what;
  }
}

TEST_F(CommandsTest, APickWhoseCaptureIsRefusedCanStartAgain) {
  Update();
  ui.captureFails = true;
  Press(kPick);
  EXPECT_FALSE(ui.Captured());
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Unable to capture the mouse"}));
  ui.RightClickNode(*form->TV, NodeOf(omega), 1, 1);
  ASSERT_EQ(ui.menus.size(), 1u);
  EXPECT_TRUE(ui.menus[0].lines[Commands().Menu->IndexOf("Pick a Window")].enabled);
  ui.captureFails = false;
  Press(kPick);
  ASSERT_TRUE(ui.Captured());
  ui.ClickMouse(40, 40);
  EXPECT_EQ(SelectedText(), NodeText(delta));
}

// ---- Find ----

TEST_F(CommandsTest, FindGoesInTreeOrderFromTheSelectionAndWraps) {
  Update();
  struct Case {
    os::Hwnd* from;  // null: no selection
    bool down;
    const char* text;
    os::Hwnd* found;
  };
  const Case cases[] = {
      {&alpha, true, "\\ match", &beta},   {&beta, true, "\\ match", &gamma},
      {&gamma, true, "\\ match", &omega},  {&omega, true, "\\ match", &beta},  // wraps at the end
      {&omega, false, "\\ match", &gamma}, {&beta, false, "\\ match", &omega},  // at the start
      {&gamma, true, "\\ matchdeep", &gamma},  // only the selection matches: found again
      {nullptr, true, "\\ MATCH", &beta},  {nullptr, false, "\\ match", &omega},
  };
  Press(kFind);
  for (const Case& c : cases) {
    // A fresh tree each time: the loading depends on where a search has been before.
    Update();
    form->TV->SetSelected(nullptr);
    if (c.from) {
      ui.ExpandNode(*form->TV, NodeOf(alpha));
      ui.ExpandNode(*form->TV, NodeOf(beta));
      Select(*c.from);
    }
    FindNext(c.text, c.down);
    EXPECT_EQ(SelectedText(), NodeText(*c.found))
        << (c.from ? NodeText(*c.from) : "none") << (c.down ? " down " : " up ") << c.text;
  }
  EXPECT_TRUE(ui.notices.empty());
}

TEST_F(CommandsTest, FindReachesLevelsNotLoadedYetAndOpensTheWayThere) {
  Update();
  ASSERT_EQ(NodeOf(gamma), nullptr);  // two levels below anything loaded
  Press(kFind);
  FindNext("deepest");  // Delta's class name
  EXPECT_EQ(SelectedText(), NodeText(delta));
  for (os::Hwnd w : {alpha, beta, gamma}) EXPECT_TRUE(NodeOf(w)->Expanded()) << w;
  EXPECT_EQ(NodeOf(gamma)->ImageIndex(), 2);
  EXPECT_EQ(NodeOf(delta)->ImageIndex(), 1);  // loaded: it has no children
  EXPECT_EQ(form->CaptionLabel->Caption(), "Caption = Delta");
}

// A search loads what it passes as opening loads it: the same children in the same order,
// with the same folder images, as every node of the branch opened by hand.
TEST_F(CommandsTest, ASearchLoadsTheBranchAsOpeningEveryNodeDoes) {
  sim.desktop.Create(beta, "Beta's second", "Second");  // siblings at every level
  sim.desktop.Create(gamma, "Gamma's second", "Second");
  auto outline = [&] {
    std::vector<std::string> out;
    for (auto* n : Items().PreOrder()) {
      if (form->GetRootNode(n) == WindowsNode)
        out.push_back(std::string(n->Text()) + " #" + std::to_string(n->ImageIndex()));
    }
    return out;
  };
  Update();
  for (int opened = -1; opened != Items().Count();) {
    opened = Items().Count();
    for (auto* n : Items().PreOrder()) {
      if (form->GetRootNode(n) == WindowsNode) ui.ExpandNode(*form->TV, n);
    }
  }
  const std::vector<std::string> byHand = outline();
  ASSERT_NE(NodeOf(delta), nullptr);
  Update();
  Press(kFind);
  FindNext("no node holds this");
  EXPECT_EQ(outline(), byHand);
}

TEST_F(CommandsTest, MatchCaseAndNothingFoundInNotepadsWords) {
  Update();
  Press(kFind);
  ui::TTreeNode* before = Selected();
  FindNext("\\ MATCH", true, true);
  EXPECT_EQ(Selected(), before);
  EXPECT_EQ(ui.notices, (std::vector<std::string>{"'\\ MATCH' could not be found."}));
  FindNext("\\ Match", true, true);
  EXPECT_EQ(SelectedText(), NodeText(beta));
  // The whole desktop was reached on the way.
  for (os::Hwnd w : {alpha, beta, gamma, delta, hiddenKid, omega}) EXPECT_NE(NodeOf(w), nullptr) << w;
}

// Case is folded as the system folds it, beyond ASCII too; with "Match case" it is not.
TEST_F(CommandsTest, FindFoldsCaseBeyondAsciiAsTheSystemDoes) {
  const os::Hwnd uni = sim.desktop.Create(0, os::sim::WindowParams{.title = "Тест 日本語 éè ✓ 😀", .className = "UniTest_Ж日"});
  const os::Hwnd latin = sim.desktop.Create(0, os::sim::WindowParams{.title = "ÉCOLE", .className = "Cls"});
  Update();
  Press(kFind);
  struct Case {
    std::string text;
    bool matchCase;
    os::Hwnd found;  // 0: not found
  } const cases[] = {
      {"тест", false, uni},      {"ТЕСТ 日本語", false, uni}, {"unitest_ж日", false, uni},
      {"😀", false, uni},        {"école", false, latin},    {"ÉCOLE", true, latin},
      {"тест", true, 0},         {"école", true, 0},         {"日本人", false, 0},
  };
  for (const Case& c : cases) {
    ui.notices.clear();
    ui.SelectNode(*form->TV, WindowsNode);
    FindNext(c.text, true, c.matchCase);
    if (c.found) {
      EXPECT_EQ(SelectedText(), NodeText(c.found)) << c.text;
      EXPECT_TRUE(ui.notices.empty()) << c.text;
    } else {
      EXPECT_EQ(ui.notices, (std::vector<std::string>{"'" + c.text + "' could not be found."}))
          << c.text;
    }
  }
}

TEST_F(CommandsTest, AHandleInHexOrDecimalFindsItsWindow) {
  os::sim::WindowParams high{.title = "High", .className = "Cls", .handle = 0x80000010u};
  const os::Hwnd highTop = sim.desktop.Create(0, high);
  Update();
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(delta));
  const std::pair<std::string, os::Hwnd> cases[] = {
      {hex, delta},
      {std::to_string(gamma), gamma},
      {"0x80000010", highTop},
      {"-2147483632", highTop},
  };
  Press(kFind);
  for (auto& [text, window] : cases) {
    FindNext(text);
    EXPECT_EQ(SelectedText(), NodeText(window)) << text;
  }
  // A number that names no window is looked for as text.
  FindNext("123456789");
  EXPECT_EQ(ui.notices, (std::vector<std::string>{"'123456789' could not be found."}));
}

// "Update" runs for a number only when it names a window whose top-level window the branch
// lists and whose node is missing; any other number is text, and the tree stays as it was.
TEST_F(CommandsTest, ANumberThatCanHaveNoNodeIsSearchedAsTextWithoutAnUpdate) {
  const os::Hwnd messageOnly = sim.desktop.Create(os::sim::Desktop::kMessageParent, "Sink", "Msg");
  const os::Hwnd messageKid = sim.desktop.Create(messageOnly, "Sink kid", "MsgKid");
  // Two levels below Omega: no node holds its number.
  const os::Hwnd doomed = sim.desktop.Create(sim.desktop.Create(omega, "Omega kid"), "Doomed");
  struct Case {
    const char* what;
    os::Hwnd window;
    bool destroyAtFirstAncestor;  // gone once IsWindow has answered
  };
  const Case cases[] = {
      {"a message-only window", messageOnly, false},
      {"a child of a message-only window", messageKid, false},
      {"the desktop's own window", os::sim::Desktop::kDesktopWindow, false},
      {"a window destroyed while its ancestors are asked for", doomed, true},
  };
  for (const Case& c : cases) {
    Update();
    Press(kFind);
    ui.ExpandNode(*form->TV, NodeOf(alpha));
    ui.ExpandNode(*form->TV, NodeOf(beta));
    Select(gamma);
    const std::size_t snapshotCalls = sim.snapshots.calls.size();  // "Update" takes two
    bool destroyed = false;
    sim.desktop.beforeCall = [&](const char* call, os::Hwnd) {
      if (c.destroyAtFirstAncestor && !destroyed && std::string_view(call) == "GetAncestor") {
        destroyed = true;
        sim.desktop.Destroy(c.window);
      }
    };
    ui.notices.clear();
    const std::string text = std::to_string(c.window);
    for (int press = 0; press < 2; ++press) {  // "Find Next", then F3
      if (press == 0) {
        FindNext(text);
      } else {
        Press(kNext);
      }
      EXPECT_EQ(sim.snapshots.calls.size(), snapshotCalls) << c.what << ": \"Update\" ran";
      EXPECT_TRUE(NodeOf(alpha)->Expanded() && NodeOf(beta)->Expanded()) << c.what;
      EXPECT_EQ(SelectedText(), NodeText(gamma)) << c.what;
    }
    EXPECT_EQ(ui.notices, std::vector<std::string>(2, "'" + text + "' could not be found."))
        << c.what;
    sim.desktop.beforeCall = nullptr;
    ui.CloseFindDialog();
  }
  // A top-level window made after the last "Update" has no node yet: that one is updated for.
  Update();
  const os::Hwnd late = sim.desktop.Create(0, "Late", "LateTop");
  const std::size_t snapshotCalls = sim.snapshots.calls.size();
  Press(kFind);
  FindNext(std::to_string(late));
  EXPECT_GT(sim.snapshots.calls.size(), snapshotCalls);
  EXPECT_EQ(SelectedText(), NodeText(late));
}

// Going up from the first node wraps to the last node of the last branch, and climbs through
// that branch before the one above it.
TEST_F(CommandsTest, FindPreviousFromTheFirstNodeSearchesTheLastBranchFirst) {
  auto process = [](const char* exe, std::uint32_t id) {
    os::ProcessEntry32 e{};
    std::snprintf(e.szExeFile, sizeof e.szExeFile, "%s", exe);
    e.th32ProcessID = id;
    return e;
  };
  // Both the "Omega" window and a field of the first process hold "omega"; every process
  // field named th32ProcessID holds "processid", and so does no window.
  sim.snapshots.processes = {process("C:\\omega\\first.exe", 11), process("C:\\b\\second.exe", 22)};
  Update();
  ASSERT_EQ(RootTexts(), (std::vector<std::string>{"Modules", "Windows", "Processes"}));
  ui::TTreeNode* const second = KestrovaUnit::ProcessesNode->Item(1);
  const struct {
    const char* text;
    std::string found, under;
  } cases[] = {
      {"omega", "C:\\omega\\first.exe", "first.exe"},
      {"th32processid = ", "th32ProcessID = 22", "second.exe"},
      {"second", "C:\\b\\second.exe", "second.exe"},  // the very last node
  };
  Press(kFind);
  for (const auto& c : cases) {
    ui.SelectNode(*form->TV, Items().Root(0));
    FindNext(c.text, false);
    ASSERT_NE(Selected(), nullptr) << c.text;
    EXPECT_EQ(SelectedText(), c.found) << c.text;
    EXPECT_EQ(Selected()->Parent() ? std::string(Selected()->Parent()->Text()) : "", c.under)
        << c.text;
  }
  // And Shift+F3 repeats it: from the first node, the last process's field before any other.
  ui.CloseFindDialog();
  ui.SelectNode(*form->TV, Items().Root(0));
  Press(kPrevious);
  EXPECT_EQ(Selected()->Parent(), second);
  EXPECT_TRUE(ui.notices.empty());
}

TEST_F(CommandsTest, F3AndShiftF3RepeatTheLastSearchWithoutTheDialog) {
  Update();
  Press(kNext);  // nothing searched yet: the dialog opens
  ASSERT_NE(ui.FindDialog(), nullptr);
  FindNext("\\ match");
  EXPECT_EQ(SelectedText(), NodeText(beta));
  ui.CloseFindDialog();
  EXPECT_EQ(ui.FindDialog(), nullptr);
  Press(kNext);
  EXPECT_EQ(SelectedText(), NodeText(gamma));
  Press(kNext);
  EXPECT_EQ(SelectedText(), NodeText(omega));
  Press(kPrevious);
  EXPECT_EQ(SelectedText(), NodeText(gamma));
  EXPECT_EQ(ui.findDialogsShown, 1);
  Press(kFind);  // opens with the last text
  EXPECT_EQ(ui.FindDialog()->FindText, "\\ match");
}

}  // namespace
