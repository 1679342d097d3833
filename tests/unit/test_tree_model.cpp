// The node collection: order, absolute indexes, deletion while selected.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

class TreeModel : public AppTest {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(TreeModel, PreOrderAndAbsoluteIndexAgree) {
  auto& items = Items();
  ui::TTreeNode* a = items.AddChild(nullptr, "a");
  ui::TTreeNode* a1 = items.AddChild(a, "a1");
  items.AddChild(a1, "a1x");
  items.AddChild(a, "a2");
  items.AddChild(nullptr, "b");
  const auto order = items.PreOrder();
  ASSERT_EQ(static_cast<int>(order.size()), items.Count());
  EXPECT_EQ(Texts(order), (std::vector<std::string>{"Windows", "Processes", "Modules", "a", "a1",
                                                    "a1x", "a2", "b"}));
  for (int i = 0; i < items.Count(); ++i) EXPECT_EQ(items.Item(i), order[i]) << i;
  EXPECT_EQ(items.Item(items.Count()), nullptr);
  EXPECT_EQ(items.Item(-1), nullptr);
}

// A node keeps its text whole, whatever it holds, and its place: its parent and its children
// in order, also past the room a node first has for children.
TEST_F(TreeModel, NodesKeepTextsParentsAndChildren) {
  auto& items = Items();
  const std::string texts[] = {"", "a", std::string(300, 'x'), std::string("a\0b", 3),
                               "No Title \\ Class \\ 12345"};
  ui::TTreeNode* parent = items.AddChild(nullptr, "parent");
  std::vector<ui::TTreeNode*> made;
  for (int round = 0; round < 3; ++round)
    for (const std::string& text : texts) made.push_back(items.AddChild(parent, text));
  ASSERT_EQ(parent->Count(), 15);
  for (int i = 0; i < parent->Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parent->Item(i), made[i]);
    EXPECT_EQ(made[i]->Text(), texts[i % 5]);
    EXPECT_EQ(made[i]->Parent(), parent);
    EXPECT_FALSE(made[i]->HasChildren());
  }
  EXPECT_EQ(parent->Parent(), nullptr);
  EXPECT_EQ(items.Root(items.RootCount() - 1), parent);
  items.Delete(made[7]);
  EXPECT_EQ(parent->Count(), 14);
  EXPECT_EQ(parent->Item(7), made[8]);
  EXPECT_EQ(parent->Item(6), made[6]);
}

TEST_F(TreeModel, DeletingASubtreeUpdatesCountAndOrder) {
  auto& items = Items();
  ui::TTreeNode* a = items.AddChild(nullptr, "a");
  items.AddChild(items.AddChild(a, "a1"), "a1x");
  items.AddChild(nullptr, "b");
  const int before = items.Count();
  items.Delete(a);
  EXPECT_EQ(items.Count(), before - 3);
  EXPECT_EQ(RootTexts(), (std::vector<std::string>{"Windows", "Processes", "Modules", "b"}));
  items.Delete(nullptr);  // nothing to delete
  EXPECT_EQ(items.Count(), before - 3);
}

// The control picks a new selection while the selected node is deleted and reports it at once;
// the handler then finds a tree without the deleted nodes.
TEST_F(TreeModel, DeletingTheSelectionReportsAConsistentTree) {
  auto& items = Items();
  ui::TTreeNode* a = items.AddChild(nullptr, "a");
  ui::TTreeNode* a1 = items.AddChild(a, "a1");
  ui::TTreeNode* b = items.AddChild(nullptr, "b");
  form->TV->SetSelected(a1);
  std::vector<std::string> seen;
  int countSeen = -1;
  form->TV->OnChange = [&](ui::TComponent*, ui::TTreeNode* node) {
    ui::TTreeNode* selected = form->TV->Selected();
    seen.emplace_back(selected ? selected->Text() : "(none)");
    EXPECT_EQ(node, selected);
    countSeen = items.Count();
  };
  items.Delete(a);
  EXPECT_EQ(seen, std::vector<std::string>{"b"});
  EXPECT_EQ(countSeen, items.Count());
  EXPECT_EQ(form->TV->Selected(), b);
}

// A delete that leaves no selection at all, which the control reports with no notice, is
// reported as a change to none.
TEST_F(TreeModel, DeletingTheSelectionReportsEveryChangeUpToNone) {
  auto& items = Items();
  std::vector<std::string> seen;
  form->TV->OnChange = [&](ui::TComponent*, ui::TTreeNode* node) {
    seen.push_back(node ? std::string(node->Text()) : "none");
  };
  form->TV->SetSelected(items.Root(0));
  seen.clear();
  while (items.RootCount() > 0) items.Delete(items.Root(0));
  EXPECT_EQ(seen, (std::vector<std::string>{"Processes", "Modules", "none"}));
  EXPECT_EQ(form->TV->Selected(), nullptr);
}

TEST_F(TreeModel, DeletingTheLastRootWhileSelectedMovesToThePreviousRoot) {
  auto& items = Items();
  ui::TTreeNode* last = items.AddChild(nullptr, "last");
  form->TV->SetSelected(last);
  items.Delete(last);
  EXPECT_EQ(form->TV->Selected(), KestrovaUnit::ModulesNode);
}

// Every node of the model has its item in the control.
void ExpectEveryNodeHasItsItem(ui::TTreeNodes& items) {
  for (ui::TTreeNode* node : items.PreOrder()) EXPECT_NE(node->ItemId(), 0u) << node->Text();
}

// An insertion the control refuses raises, and the model stays as the control is: no node
// without an item, under which later nodes would land among the control's roots.
TEST_F(TreeModel, ARefusedInsertionLeavesNoNodeBehind) {
  auto& items = Items();
  ui::TTreeNode* a = items.AddChild(nullptr, "a");
  const int before = items.Count();
  ui.refuseInsert = [](const std::string& text) { return text == "refused"; };
  EXPECT_THROW(items.AddChild(a, "refused"), ui::Exception);
  EXPECT_THROW(items.AddChild(nullptr, "refused"), ui::Exception);
  EXPECT_EQ(items.Count(), before);
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(RootTexts(), (std::vector<std::string>{"Windows", "Processes", "Modules", "a"}));
  ExpectEveryNodeHasItsItem(items);
}

// "Update" whose new root of a branch the control refuses: the message is shown, the branch's
// variable holds no freed node, and the next "Update" builds all three branches again (the
// sanitizer build sees any use of the freed root).
TEST_F(TreeModel, ARefusedNewRootLeavesItsVariableEmptyAndTheNextUpdateWorks) {
  struct Case {
    const char* root;
    ui::TTreeNode** variable;
  } cases[] = {{"Windows", &KestrovaUnit::WindowsNode},
               {"Processes", &KestrovaUnit::ProcessesNode},
               {"Modules", &KestrovaUnit::ModulesNode}};
  for (const Case& c : cases) {
    Update();
    ui.messages.clear();
    ui.refuseInsert = [&](const std::string& text) { return text == c.root; };
    Update();
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to insert a node into the tree"})
        << c.root;
    EXPECT_EQ(*c.variable, nullptr) << c.root;
    ExpectEveryNodeHasItsItem(Items());
    // The roots left are no window nodes, also while no "Windows" root exists.
    for (int i = 0; i < Items().RootCount(); ++i) ui.SelectNode(*form->TV, Items().Root(i));
    EXPECT_EQ(ui.messages.size(), 1u) << c.root;
    ui.refuseInsert = nullptr;
    Update();
    EXPECT_EQ(RootTexts(), (std::vector<std::string>{"Modules", "Windows", "Processes"})) << c.root;
    EXPECT_EQ((*c.variable)->Text(), c.root);
    EXPECT_EQ(ui.messages.size(), 1u) << c.root;
  }
}

}  // namespace
