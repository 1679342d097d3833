// The properties dialog's finder dragged over a simulated desktop: what the dialog shows on
// the way, what the release selects, the ways a drag is cancelled; and what a pick and the
// Find dialog leave the tree showing.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/Commands.h"
#include "app/Properties.h"
#include "fixture.h"

namespace {

using KestrovaUnit::PropertiesForm;
using KestrovaUnit::WindowsNode;

class Finder : public AppTest {
 protected:
  //   Alpha (0,0)-(400,300)
  //     Beta (10,10)-(210,210)
  //       Gamma, disabled (20,20)-(120,120)
  //         Delta (30,30)-(60,60)
  //   Omega (500,0)-(800,300)
  //   Frozen (0,400)-(300,600), which answers no message
  os::Hwnd alpha = 0, beta = 0, gamma = 0, delta = 0, omega = 0, frozen = 0;

  void SetUp() override {
    auto& d = sim.desktop;
    alpha = d.Create(0, {.title = "Alpha", .rect = {0, 0, 400, 300}});
    beta = d.Create(alpha, {.title = "Beta", .rect = {10, 10, 210, 210}});
    gamma = d.Create(beta, {.title = "Gamma", .rect = {20, 20, 120, 120}, .enabled = false});
    delta = d.Create(gamma, {.title = "Delta", .rect = {30, 30, 60, 60}});
    omega = d.Create(0, {.title = "Omega", .rect = {500, 0, 800, 300}});
    frozen = d.Create(0, {.title = "Frozen", .rect = {0, 400, 300, 600}, .hung = true});
    Start();
    Update();
  }

  ui::TTreeNode* NodeOf(os::Hwnd w) {
    for (auto* n : Items().PreOrder()) {
      if (form->GetRootNode(n) == WindowsNode && form->GetHandle(n->Text()) == w) return n;
    }
    return nullptr;
  }
  std::string SelectedText() {
    return form->TV->Selected() ? std::string(form->TV->Selected()->Text()) : "(none)";
  }
  static std::string Reading(os::Hwnd w) {
    KestrovaUnit::PropertiesTarget target{.kind = KestrovaUnit::PropertiesTarget::Kind::window};
    target.window = w;
    return KestrovaUnit::PropertiesText(KestrovaUnit::ReadProperties(target));
  }
  ui::Bounds RectOf(os::Hwnd w) {
    os::Rect r;
    sim.desktop.GetWindowRect(w, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  // The dialog opened for Omega's node, and on the screen above every window, its finder at
  // (900, 0)-(932, 32).
  void OpenDialogOnOmega() {
    ui.SelectNode(*form->TV, NodeOf(omega));
    form->PropertiesClick(form);
    ASSERT_NE(PropertiesForm, nullptr);
    const auto dialog = static_cast<os::Hwnd>(PropertiesForm->Handle());
    sim.desktop.ShowWindow(dialog, os::kSwShowNormal);  // the headless form leaves it hidden
    sim.desktop.BringToTop(dialog);
    sim.desktop.SetRect(dialog, {880, 0, 1200, 400});
    sim.desktop.SetRect(static_cast<os::Hwnd>(PropertiesForm->FinderPanel->Window().Handle()),
                        {880, 0, 1200, 40});
    sim.desktop.SetRect(FinderWindow(), {900, 0, 932, 32});
  }
  os::Hwnd FinderWindow() {
    return static_cast<os::Hwnd>(PropertiesForm->Finder->Window().Handle());
  }
};

TEST_F(Finder, IsAPictureNamedFinderToolWithAHintDrawnAtTheScreensSize) {
  OpenDialogOnOmega();
  EXPECT_EQ(sim.desktop.WindowText(FinderWindow(), 64), "Finder Tool");
  const ui::FinderLayout& pictures = PropertiesForm->Finder->Pictures();
  EXPECT_EQ(pictures.pictureSize, 32);  // 96 DPI
  EXPECT_NE(pictures.picture, pictures.takenPicture);
  EXPECT_NE(std::string(pictures.hint), "");
}

TEST_F(Finder, DragShowsEachWindowEnteredAndTheReleaseSelectsItsNodeWithItsAncestorsOpen) {
  OpenDialogOnOmega();
  const std::string omegaReading = PropertiesForm->Memo->Caption();
  ui.PressFinder(*PropertiesForm->Finder);
  ASSERT_TRUE(ui.Captured());
  EXPECT_TRUE(PropertiesForm->Finder->Dragging());  // drawn as taken away

  ui.MoveMouse(40, 40);  // inside a disabled window: its child
  EXPECT_EQ(ui.FramesShowing(), (std::vector<ui::Bounds>{RectOf(delta)}));
  EXPECT_EQ(PropertiesForm->Caption(), "Properties of " + NodeText(delta));
  EXPECT_EQ(PropertiesForm->Memo->Caption(), Reading(delta));
  // Within the same window nothing is read again.
  sim.desktop.SetTitle(delta, "Delta renamed");
  ui.MoveMouse(45, 45);
  EXPECT_NE(PropertiesForm->Memo->Caption(), Reading(delta));
  EXPECT_EQ(ui.framesShown.size(), 1u);

  ui.MoveMouse(10, 500);  // a frozen program's window: read within the bounded wait
  EXPECT_EQ(PropertiesForm->Memo->Caption(), Reading(frozen));
  EXPECT_NE(PropertiesForm->Memo->Caption().find("Text: (not responding)"), std::string::npos);
  ui.MoveMouse(2000, 2000);  // over no window: what the dialog showed before, nothing framed
  EXPECT_TRUE(ui.FramesShowing().empty());
  EXPECT_EQ(PropertiesForm->Memo->Caption(), omegaReading);
  // The tree is not touched while the finder moves.
  EXPECT_EQ(SelectedText(), NodeText(omega));
  EXPECT_FALSE(NodeOf(alpha)->Expanded());

  ui.MoveMouse(40, 40);
  ui.ClickMouse(41, 41);  // the release
  EXPECT_FALSE(ui.Captured());
  EXPECT_FALSE(PropertiesForm->Finder->Dragging());
  EXPECT_TRUE(ui.FramesShowing().empty());
  EXPECT_EQ(SelectedText(), NodeText(delta));
  for (os::Hwnd w : {alpha, beta, gamma}) EXPECT_TRUE(NodeOf(w)->Expanded()) << w;
  EXPECT_EQ(ui.focused, form->TV);
  // The dialog stays on it, read afresh.
  EXPECT_EQ(PropertiesForm->Caption(), "Properties of " + NodeText(delta));
  EXPECT_EQ(PropertiesForm->Memo->Caption(), Reading(delta));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Finder, AReleaseOverTheWindowAlreadySelectedShowsItAfresh) {
  OpenDialogOnOmega();
  ui.PressFinder(*PropertiesForm->Finder);
  ui.MoveMouse(600, 100);
  sim.desktop.SetTitle(omega, "Omega renamed");
  ui.ClickMouse(600, 100);
  EXPECT_EQ(form->TV->Selected(), NodeOf(omega));
  EXPECT_EQ(PropertiesForm->Memo->Caption(), Reading(omega));
}

// The release reads the window once, whatever the selection was: a root selected under the
// dialog on Omega made the selection's change read it and the release read it again.
TEST_F(Finder, AReleaseReadsTheWindowOnce) {
  OpenDialogOnOmega();
  sim.desktop.messages.clear();
  Reading(omega);
  const std::size_t oneReading = sim.desktop.messages.size();
  ASSERT_GT(oneReading, 0u);
  ui.SelectNode(*form->TV, WindowsNode);  // a root: the dialog stays on Omega
  ASSERT_EQ(PropertiesForm->Caption(), "Properties of " + NodeText(omega));
  ui.PressFinder(*PropertiesForm->Finder);
  ui.MoveMouse(600, 100);
  sim.desktop.messages.clear();
  ui.ClickMouse(600, 100);
  EXPECT_EQ(form->TV->Selected(), NodeOf(omega));
  EXPECT_EQ(PropertiesForm->Memo->Caption(), Reading(omega));
  EXPECT_EQ(sim.desktop.messages.size() - oneReading, oneReading);  // less Reading's own
}

TEST_F(Finder, EscTheLostCaptureOrAReleaseOverTheFinderCancelAndShowWhatWasShown) {
  OpenDialogOnOmega();
  const std::pair<const char*, std::function<void()>> cancels[] = {
      {"Esc", [&] { ui.PressKey(*PropertiesForm, {ui::vk::Escape}); }},
      {"capture lost", [&] { ui.LoseCapture(); }},
      {"release over the finder", [&] {
         ui.MoveMouse(910, 10);
         EXPECT_TRUE(ui.FramesShowing().empty());  // the finder itself is not framed
         ui.ClickMouse(910, 10);
       }},
  };
  const std::string caption = PropertiesForm->Caption(), memo = PropertiesForm->Memo->Caption();
  for (auto& [what, cancel] : cancels) {
    const int count = Items().Count();
    ui.PressFinder(*PropertiesForm->Finder);
    ui.MoveMouse(40, 40);
    ASSERT_EQ(PropertiesForm->Memo->Caption(), Reading(delta)) << what;
    cancel();
    EXPECT_FALSE(ui.Captured()) << what;
    EXPECT_FALSE(PropertiesForm->Finder->Dragging()) << what;
    EXPECT_TRUE(ui.FramesShowing().empty()) << what;
    EXPECT_EQ(PropertiesForm->Caption(), caption) << what;
    EXPECT_EQ(PropertiesForm->Memo->Caption(), memo) << what;
    EXPECT_TRUE(PropertiesForm->Visible()) << what;  // Esc ended the drag, not the dialog
    EXPECT_EQ(Items().Count(), count) << what;
    EXPECT_EQ(SelectedText(), NodeText(omega)) << what;
    EXPECT_FALSE(NodeOf(alpha)->Expanded()) << what;
    ui.ClickMouse(40, 40);  // after the cancel, a release selects nothing
    EXPECT_EQ(SelectedText(), NodeText(omega)) << what;
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Finder, ADragWhoseCaptureIsRefusedCanStartAgain) {
  OpenDialogOnOmega();
  ui.captureFails = true;
  ui.PressFinder(*PropertiesForm->Finder);
  EXPECT_FALSE(ui.Captured());
  EXPECT_FALSE(PropertiesForm->Finder->Dragging());
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Unable to capture the mouse"}));
  ui.captureFails = false;
  ui.PressFinder(*PropertiesForm->Finder);
  ASSERT_TRUE(ui.Captured());
  ui.ClickMouse(600, 100);
  EXPECT_EQ(SelectedText(), NodeText(omega));
}

// The frame's window is made once, then moved and hidden, across drags and picks.
TEST_F(Finder, TheFrameIsMadeOnceForEveryDragAndPick) {
  OpenDialogOnOmega();
  for (int i = 0; i < 3; ++i) {
    ui.PressFinder(*PropertiesForm->Finder);
    ui.MoveMouse(40, 40);
    ui.MoveMouse(600, 40);
    ui.ClickMouse(600, 40);
    ui.PressKey(*form, {'P', ui::ssCtrl});
    ui.MoveMouse(40, 40);
    ui.ClickMouse(40, 40);
  }
  EXPECT_EQ(ui.framesShown.size(), 12u);
  EXPECT_EQ(ui.framesMade, 1);
  EXPECT_TRUE(ui.FramesShowing().empty());
}

// ---- What a pick and the Find dialog leave the tree showing ----

TEST_F(Finder, APickGivesTheTreeTheFocusSoItsSelectionIsHighlighted) {
  ui.focused = form->BitBtn1;
  ui.PressKey(*form, {'P', ui::ssCtrl});
  ui.ClickMouse(600, 100);
  EXPECT_EQ(SelectedText(), NodeText(omega));
  EXPECT_EQ(ui.focused, form->TV);
  // A pick of nothing leaves the focus where it was.
  ui.focused = form->BitBtn1;
  ui.PressKey(*form, {'P', ui::ssCtrl});
  ui.ClickMouse(2000, 2000);
  EXPECT_EQ(ui.focused, form->BitBtn1);
}

TEST_F(Finder, WhileTheFindDialogIsOpenTheNodeFoundIsDrawnAsAnInactiveSelection) {
  auto look = [&](os::Hwnd w) { return form->TV->DoCustomDrawItem(NodeOf(w)).inactiveSelection; };
  ui.SelectNode(*form->TV, NodeOf(alpha));
  EXPECT_FALSE(look(alpha));  // no Find dialog: the tree's own look
  ui.PressKey(*form, {'F', ui::ssCtrl});
  ASSERT_NE(ui.FindDialog(), nullptr);
  ui.FindNext("Omega", false, true);
  EXPECT_EQ(SelectedText(), NodeText(omega));
  EXPECT_TRUE(look(omega));
  EXPECT_FALSE(look(alpha));
  // A root node found is seen too.
  ui.FindNext("Processes", false, true);
  EXPECT_TRUE(form->TV->DoCustomDrawItem(form->TV->Selected()).inactiveSelection);
  ui.CloseFindDialog();
  EXPECT_FALSE(form->TV->DoCustomDrawItem(form->TV->Selected()).inactiveSelection);
}

}  // namespace
