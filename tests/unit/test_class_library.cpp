// The class library's own rules: who owns a component, where an error in a handler stops, and
// what a program whose start fails does.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixture.h"

namespace {

using KestrovaUnit::KestrovaWindow;

// A component that fails in its constructor after it has joined its owner.
class Failing : public ui::TComponent {
 public:
  explicit Failing(ui::TComponent* owner) : TComponent(owner, "Failing") {
    throw std::runtime_error("refused");
  }
};

TEST(Components, OneThatFailsToBeMadeLeavesItsOwner) {
  ui::TComponent owner(nullptr, "Owner");
  auto* first = new ui::TComponent(&owner, "First");
  EXPECT_THROW(new Failing(&owner), std::runtime_error);
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), first);
  delete first;  // one deleted early leaves too
  EXPECT_EQ(owner.ComponentCount(), 0);
}  // the owner's end deletes nothing twice (the sanitizer build checks)

class ClassLibrary : public AppTest {};

// Every window the form is built of, refused in turn: the start shows why and gives exit code
// 1, and what was made of the form goes without a trace.
TEST_F(ClassLibrary, AStartThatFailsIsShownAndEndsWithExitCodeOne) {
  for (const std::string name : {"KestrovaWindow", "Panel5", "LblLeft", "TV", "CaptionLabel",
                                 "HideWindowBtn", "BitBtn1"}) {
    ui.messages.clear();
    ui.refuseWindow = [&](const ui::TControl& control) { return control.Name() == name; };
    app = std::make_unique<ui::TApplication>(ui, sim.platform());
    EXPECT_EQ(app->Execute(KestrovaWindow), 1) << name;
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to create the window of " + name});
    EXPECT_EQ(KestrovaWindow, nullptr) << name;
    EXPECT_EQ(app->MainForm(), nullptr) << name;
    app.reset();
  }
  ui.refuseWindow = nullptr;
  ui.messages.clear();
  app = std::make_unique<ui::TApplication>(ui, sim.platform());
  EXPECT_EQ(app->Execute(KestrovaWindow), 0);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ClassLibrary, TheMainFormsEndClearsWhatPointsIntoIt) {
  Start();
  Update();
  ASSERT_TRUE(KestrovaWindow && KestrovaUnit::WindowsNode && KestrovaUnit::ProcessesNode &&
              KestrovaUnit::ModulesNode);
  app.reset();
  EXPECT_EQ(KestrovaWindow, nullptr);
  EXPECT_EQ(KestrovaUnit::WindowsNode, nullptr);
  EXPECT_EQ(KestrovaUnit::ProcessesNode, nullptr);
  EXPECT_EQ(KestrovaUnit::ModulesNode, nullptr);
}

// A change handler that raises while the control moves the selection off a node being deleted:
// the error stops that handler, and the delete and the step after it both run, as on the real
// window system (the same case runs there in the win32 tests).
TEST_F(ClassLibrary, AnErrorInAChangeHandlerStopsThatHandlerOnly) {
  Start();
  auto& items = Items();
  ui::TTreeNode* a = items.AddChild(nullptr, "a");
  ui::TTreeNode* b = items.AddChild(nullptr, "b");
  form->TV->SetSelected(a);
  std::vector<std::string> steps;
  form->TV->OnChange = [&](ui::TComponent*, ui::TTreeNode* node) {
    steps.push_back("change to " + (node ? std::string(node->Text()) : std::string("none")));
    throw ui::Exception("change refused");
  };
  form->BitBtn1->OnClick = [&](ui::TComponent*) {
    items.Delete(a);
    steps.push_back("after the delete");
  };
  ui.PressButton(*form->BitBtn1);
  EXPECT_EQ(steps, (std::vector<std::string>{"change to b", "after the delete"}));
  EXPECT_EQ(ui.messages, std::vector<std::string>{"change refused"});
  EXPECT_EQ(form->TV->Selected(), b);
  EXPECT_EQ(RootTexts(), (std::vector<std::string>{"Windows", "Processes", "Modules", "b"}));
}

}  // namespace
