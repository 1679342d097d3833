// The panel of the selected window: its labels, the two commands and when the buttons change.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using KestrovaUnit::WindowsNode;

// SetUp leaves a target window that already has a node in the tree. A test then selects a node,
// clicks or presses a button, and compares the whole panel through Read(), so a label that changes
// by mistake fails the test just as one that fails to change.
class Details : public AppTest {
 public:
  // Filled by position in Read(), Empty() and kTargetVisible. Ten members are strings, so a
  // swapped pair still compiles: a new or moved member has to be followed in all three places.
  struct Panel {
    std::string left, top, width, height, max, visible, enabled, cls, count, caption;
    bool showEnabled, hideEnabled;
    bool operator==(const Panel&) const = default;
  };

 protected:
  os::Hwnd target = 0, kidA = 0, kidB = 0;
  ui::TTreeNode* targetNode = nullptr;

  // A window with two children, the first with three of its own: five descendants.
  void SetUp() override {
    // The rectangle holds edges, not sizes: the width is 292 - (-8) = 300 and the height 180 -
    // (-20) = 200. The negative corner checks that the labels keep the sign.
    os::sim::WindowParams params{.title = "Target", .className = "TargetClass",
                             .rect = {-8, -20, 292, 180}};
    target = sim.desktop.Create(0, params);
    kidA = sim.desktop.Create(target, "A", "Button");
    kidB = sim.desktop.Create(target, "B", "Edit");
    for (int i = 0; i < 3; ++i) sim.desktop.Create(kidA, "a", "Static");
    Start();
    Update();
    // Looked up after the update, because each update makes new nodes. A test that updates again
    // must look its node up again before using it.
    targetNode = ChildFor(WindowsNode, target);
    ASSERT_NE(targetNode, nullptr);
  }
  Panel Read() {
    return {form->LblLeft->Caption(),        form->LblTop->Caption(),
            form->LblWidth->Caption(),       form->LblHeight->Caption(),
            form->MaxLabel->Caption(),       form->VisibiltyLabel->Caption(),
            form->EnabledLabel->Caption(),   form->ClassLabel->Caption(),
            form->ChildCountLabel->Caption(), form->CaptionLabel->Caption(),
            form->ShowWindowBtn->Enabled(),  form->HideWindowBtn->Enabled()};
  }
  // The buttons are parameters because emptying the labels leaves them as the last shown window
  // set them.
  static Panel Empty(bool show, bool hide) { return {"", "", "", "", "", "", "", "", "", "", show, hide}; }
  void Select(ui::TTreeNode* node) { ui.SelectNode(*form->TV, node); }
  // Raises a click alone, with the selection as it stands, so the panel is filled again for the
  // same node or for none.
  void Click() { app->Guard([&] { form->TV->DoClick(); }); }
};

// The panel for the window of SetUp. The count of 5 is kidA and kidB plus the three windows inside
// kidA. As the window is visible, only the hide button is enabled.
const Details::Panel kTargetVisible{"Left -8", "Top -20", "Width 300", "Height 200",
                                    "Not Maximized", "Visible", "Enabled",
                                    "Window Class = TargetClass", "Child count = 5",
                                    "Caption = Target", false, true};

TEST_F(Details, SelectingAWindowNodeFillsThePanel) {
  Select(targetNode);
  EXPECT_EQ(Read(), kTargetVisible);
  EXPECT_EQ(form->KidCount, 5);
}

TEST_F(Details, TitleAndClassOutsideTheCodePageAreShownAsTheyAre) {
  const os::Hwnd w = sim.desktop.Create(0, os::sim::WindowParams{.title = "Тест 日本語 éè ✓ 😀",
                                            .className = "UniTest_Ж日"});
  Update();
  targetNode = ChildFor(WindowsNode, target);  // the update made new nodes
  Select(ChildFor(WindowsNode, w));
  EXPECT_EQ(form->CaptionLabel->Caption(), "Caption = Тест 日本語 éè ✓ 😀");
  EXPECT_EQ(form->ClassLabel->Caption(), "Window Class = UniTest_Ж日");
  std::string longTitle;
  // 127 pairs take 254 units. Under the limit of 255 one unit is left, too few for the 128th pair,
  // so the label ends after 127 characters.
  for (int i = 0; i < 127; ++i) longTitle += "😀";
  sim.desktop.SetTitle(w, longTitle + "😀");  // 256 units: the last pair does not fit
  // Moves the selection away first, so that selecting w again is a change and reads the new title.
  Select(targetNode);
  Select(ChildFor(WindowsNode, w));
  EXPECT_EQ(form->CaptionLabel->Caption(), "Caption = " + longTitle);
}

TEST_F(Details, EveryDepthOfDescendantsCounts) {
  ui.ExpandNode(*form->TV, targetNode);
  // kidA's own three children are counted but not kidA itself, while the target's count of 5
  // includes them as well.
  Select(ChildFor(targetNode, kidA));
  EXPECT_EQ(form->ChildCountLabel->Caption(), "Child count = 3");
  Select(ChildFor(targetNode, kidB));
  EXPECT_EQ(form->ChildCountLabel->Caption(), "Child count = 0");
}

// Closing a node over the selected child moves the selection to the node, as Wine's control
// does it, without a notice: the panel then describes that node, the one "Hide fff" acts on.
TEST_F(Details, ClosingANodeOverTheSelectionDescribesTheNode) {
  ui.ExpandNode(*form->TV, targetNode);
  Select(ChildFor(targetNode, kidA));
  ASSERT_EQ(form->CaptionLabel->Caption(), "Caption = A");
  ui.CollapseNode(*form->TV, targetNode);
  EXPECT_EQ(form->TV->Selected(), targetNode);
  EXPECT_EQ(Read(), kTargetVisible);
  // Pressing the button shows that the command follows the moved selection too: the target is
  // hidden, not kidA.
  ui.PressButton(*form->HideWindowBtn);
  EXPECT_FALSE(sim.desktop.IsWindowVisible(target));
}

// The states are set before the selection, since the panel reads them when it is filled. Hiding
// the window also swaps which button is enabled.
TEST_F(Details, StateLabelsFollowTheWindow) {
  sim.desktop.SetZoomed(target, true);
  sim.desktop.SetEnabled(target, false);
  sim.desktop.ShowWindow(target, os::kSwHide);
  Select(targetNode);
  Panel expected = kTargetVisible;
  expected.max = "Maximized";
  expected.visible = "Not Visible";
  expected.enabled = "Not Enabled";
  expected.showEnabled = true;
  expected.hideEnabled = false;
  EXPECT_EQ(Read(), expected);
}

TEST_F(Details, RootsAndOtherBranchesEmptyTheLabelsAndKeepTheButtons) {
  // Selecting a visible window first gives the buttons a known state, show off and hide on, which
  // each later selection must keep. The added process node has a text shaped like a window node's,
  // with a number at the end, so it must be told apart by its branch and not by its text.
  Select(targetNode);
  for (ui::TTreeNode* node : {WindowsNode, KestrovaUnit::ProcessesNode, KestrovaUnit::ModulesNode,
                              Items().AddChild(KestrovaUnit::ProcessesNode, "p \\ q \\ 1")}) {
    Select(node);
    EXPECT_EQ(Read(), Empty(false, true)) << node->Text();
    // An enabled button then does nothing.
    ui.PressButton(*form->HideWindowBtn);
    EXPECT_TRUE(sim.desktop.IsWindowVisible(target));
    EXPECT_EQ(Read(), Empty(false, true));
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Details, ClickWithoutSelectionOnlyEmptiesTheLabels) {
  Select(targetNode);
  form->TV->SetSelected(nullptr);
  Click();
  EXPECT_EQ(Read(), Empty(false, true));
  ui.PressButton(*form->ShowWindowBtn);  // disabled: nothing
  EXPECT_TRUE(ui.messages.empty());
}

// A click empties the labels before it finds the window gone, so only the caption is written
// again. The buttons and KidCount keep their values from the earlier selection.
TEST_F(Details, ClosedWindowShowsCaptionNotAvailable) {
  Select(targetNode);
  sim.desktop.Destroy(target);
  Click();
  Panel expected = Empty(false, true);
  expected.caption = "Caption Not Available";
  EXPECT_EQ(Read(), expected);
  EXPECT_EQ(form->KidCount, 5);  // not counted again
}

// Unlike a click, a command does not empty the labels first, so everything but the caption still
// describes the window as it last was.
TEST_F(Details, HideOnAClosedWindowChangesOnlyTheCaption) {
  Select(targetNode);
  sim.desktop.Destroy(target);
  ui.PressButton(*form->HideWindowBtn);
  Panel expected = kTargetVisible;
  expected.caption = "Caption Not Available";
  EXPECT_EQ(Read(), expected);
}

TEST_F(Details, HideAndShowActOnTheWindowAndRefillWithoutEmptying) {
  Select(targetNode);
  ui.PressButton(*form->HideWindowBtn);
  EXPECT_FALSE(sim.desktop.IsWindowVisible(target));
  Panel hidden = kTargetVisible;
  hidden.visible = "Not Visible";
  hidden.showEnabled = true;
  hidden.hideEnabled = false;
  EXPECT_EQ(Read(), hidden);
  // Maximized while hidden, so the last comparison can tell that showing restored the normal size.
  // Otherwise "Not Maximized" would hold without any change.
  sim.desktop.SetZoomed(target, true);
  ui.PressButton(*form->ShowWindowBtn);  // shows it normal: no longer maximized
  EXPECT_TRUE(sim.desktop.IsWindowVisible(target));
  EXPECT_EQ(Read(), kTargetVisible);
}

TEST_F(Details, CommandsOnAHungWindowRefillWithWhatIsTrueAndTakeEffectLater) {
  const os::Hwnd other = sim.desktop.Create(0, "Other");
  Update();
  Select(ChildFor(WindowsNode, other));
  sim.desktop.SetHung(other, true);
  ui.PressButton(*form->HideWindowBtn);
  // Its thread has not acted yet: the panel says so.
  EXPECT_EQ(form->VisibiltyLabel->Caption(), "Visible");
  EXPECT_TRUE(form->HideWindowBtn->Enabled());
  EXPECT_TRUE(sim.desktop.IsWindowVisible(other));
  sim.desktop.SetHung(other, false);
  EXPECT_FALSE(sim.desktop.IsWindowVisible(other));
  // The window hides once its thread answers again, but nothing refills the panel at that moment.
  // The click does, and the label catches up.
  Click();
  EXPECT_EQ(form->VisibiltyLabel->Caption(), "Not Visible");

  // Commands that pile up are carried out in order.
  sim.desktop.SetHung(other, true);
  ui.PressButton(*form->ShowWindowBtn);
  ui.PressButton(*form->HideWindowBtn);
  ui.PressButton(*form->ShowWindowBtn);
  EXPECT_FALSE(sim.desktop.IsWindowVisible(other));
  sim.desktop.SetHung(other, false);
  EXPECT_TRUE(sim.desktop.IsWindowVisible(other));
}

// Its thread gets to the command while the panel is being filled: the label and the buttons
// still tell one visibility.
TEST_F(Details, AWindowThatChangesDuringTheRefillIsShownAsOneState) {
  const os::Hwnd other = sim.desktop.Create(0, "Other");
  Update();
  Select(ChildFor(WindowsNode, other));
  sim.desktop.SetHung(other, true);
  int reads = 0;
  // Releases the window just before the second visibility read since the press, so that the
  // waiting hide takes effect between two reads. A refill that read once for the label and again
  // for the buttons would show two different states.
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd) {
    if (std::string_view(call) == "IsWindowVisible" && ++reads == 2) sim.desktop.SetHung(other, false);
  };
  ui.PressButton(*form->HideWindowBtn);
  // The hook refers to the local counter, so it must be gone before the test returns.
  sim.desktop.beforeCall = nullptr;
  // Either visibility is accepted, as it depends on how often the refill reads it. What must hold
  // is that exactly one button is enabled and that it fits the label.
  const bool visible = form->VisibiltyLabel->Caption() == "Visible";
  EXPECT_EQ(form->ShowWindowBtn->Enabled(), !visible);
  EXPECT_EQ(form->HideWindowBtn->Enabled(), visible);
}

TEST_F(Details, CommandsActOnTheProgramsOwnWindow) {
  Select(ChildFor(WindowsNode, static_cast<os::Hwnd>(form->Handle())));
  EXPECT_EQ(form->CaptionLabel->Caption(), "Caption = Kestrova");
  ui.PressButton(*form->HideWindowBtn);
  EXPECT_FALSE(sim.desktop.IsWindowVisible(static_cast<os::Hwnd>(form->Handle())));
  EXPECT_EQ(form->VisibiltyLabel->Caption(), "Not Visible");
}

// Titles stop at 255 units and class names at 78. An empty title gets the text "No Title", but an
// empty class name stays empty. The last title contains the separator of the node texts and must
// come out whole.
TEST_F(Details, TitlesAndClassNamesAtTheirLimits) {
  struct Case {
    std::string title, cls, caption, classLabel;
  } cases[] = {
      {"", "C", "Caption = No Title", "Window Class = C"},
      {std::string(300, 't'), std::string(100, 'c'), "Caption = " + std::string(255, 't'),
       "Window Class = " + std::string(78, 'c')},
      {"a \\ b", "", "Caption = a \\ b", "Window Class = "},
  };
  for (const auto& c : cases) {
    const os::Hwnd w = sim.desktop.Create(0, c.title, c.cls);
    // Called directly with the handle, so these windows need no update and no node.
    form->SetCaptions(w);
    EXPECT_EQ(form->CaptionLabel->Caption(), c.caption);
    EXPECT_EQ(form->ClassLabel->Caption(), c.classLabel);
  }
}

TEST_F(Details, ClickAndSelectionChangeTogetherEndAsOneFill) {
  // A click on a node raises the click before the selection moves, then the change.
  form->TV->SetSelected(WindowsNode);
  ui.SelectNode(*form->TV, targetNode);
  EXPECT_EQ(Read(), kTargetVisible);
  Click();
  EXPECT_EQ(Read(), kTargetVisible);
}

}  // namespace
