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
    seen.push_back(selected ? selected->Text() : "(none)");
    EXPECT_EQ(node, selected);
    countSeen = items.Count();
  };
  items.Delete(a);
  EXPECT_EQ(seen, std::vector<std::string>{"b"});
  EXPECT_EQ(countSeen, items.Count());
  EXPECT_EQ(form->TV->Selected(), b);
}

TEST_F(TreeModel, DeletingTheLastRootWhileSelectedMovesToThePreviousRoot) {
  auto& items = Items();
  ui::TTreeNode* last = items.AddChild(nullptr, "last");
  form->TV->SetSelected(last);
  items.Delete(last);
  EXPECT_EQ(form->TV->Selected(), KestrovaUnit::ModulesNode);
}

}  // namespace
