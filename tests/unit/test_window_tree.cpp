// The "Windows" branch on a simulated desktop: node texts, the way back to a window, loading
// one level ahead, and a desktop that changes under the walk.
#include <gtest/gtest.h>

#include <set>

#include "fixture.h"

namespace {

using KestrovaUnit::WindowsNode;

class WindowTree : public AppTest {};

TEST_F(WindowTree, ListsTopLevelWindowsInZOrderWithNodeTexts) {
  os::sim::WindowParams hidden{.title = "Hidden one", .className = "Cls", .visible = false};
  const os::Hwnd a = sim.desktop.Create(0, "Settings", "Edit");
  const os::Hwnd b = sim.desktop.Create(0, hidden);
  const os::Hwnd c = sim.desktop.Create(0, "", "NoTitleClass");
  Start();  // the form's own window goes below, then comes to the top
  sim.desktop.BringToTop(static_cast<os::Hwnd>(form->Handle()));
  Update();
  const auto top = ChildTexts(WindowsNode);
  ASSERT_EQ(top.size(), sim.desktop.TopLevel().size());
  EXPECT_EQ(top[0], "Kestrova \\ TKestrovaWindow \\ " + std::to_string(form->Handle()));
  EXPECT_EQ(top[1], "Settings \\ Edit \\ " + std::to_string(a));
  EXPECT_EQ(top[2], "Hidden one \\ Cls \\ " + std::to_string(b));
  EXPECT_EQ(top[3], "No Title \\ NoTitleClass \\ " + std::to_string(c));
}

TEST_F(WindowTree, CutsLongTitlesAndClassNames) {
  const os::Hwnd w = sim.desktop.Create(0, std::string(300, 't'), std::string(100, 'c'));
  Start();
  EXPECT_EQ(NodeText(w), std::string(255, 't') + " \\ " + std::string(78, 'c') + " \\ " +
                             std::to_string(w));
}

// The limits count UTF-16 units, as the system's buffers do: a character of the other planes
// takes two, and a surrogate pair that would be cut in two is left out whole.
TEST_F(WindowTree, LimitsCountUtf16UnitsAndNeverCutASurrogatePair) {
  const std::string pair = "😀";  // U+1F600: two units, four bytes
  struct Case {
    std::string title, className, titleShown, classShown;
  } const cases[] = {
      {"Тест 日本語 éè ✓ " + pair, "UniTest_Ж日", "Тест 日本語 éè ✓ " + pair, "UniTest_Ж日"},
      {std::string(253, 't') + pair + "x", std::string(76, 'c') + pair + "x",
       std::string(253, 't') + pair, std::string(76, 'c') + pair},
      {std::string(254, 't') + pair, std::string(77, 'c') + pair, std::string(254, 't'),
       std::string(77, 'c')},
      {[] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "日";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "Ж";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 255; ++i) s += "日";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 78; ++i) s += "Ж";
         return s;
       }()},
      {pair + std::string(1, '\0') + "after", "Cls", pair, "Cls"},
  };
  std::vector<os::Hwnd> windows;
  for (const Case& c : cases) windows.push_back(sim.desktop.Create(0, c.title, c.className));
  Start();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(NodeText(windows[i]), cases[i].titleShown + " \\ " + cases[i].classShown + " \\ " +
                                        std::to_string(windows[i]))
        << "case " << i;
    EXPECT_EQ(form->GetHandle(NodeText(windows[i])), windows[i]);
  }
}

TEST_F(WindowTree, HandleWithTopBitSetIsWrittenNegativeAndReadBack) {
  os::sim::WindowParams params{.title = "High", .className = "Cls", .handle = 0x80000010u};
  const os::Hwnd w = sim.desktop.Create(0, params);
  const os::Hwnd kid = sim.desktop.Create(w, "Kid", "Button");
  // A child's handle goes through the list of descendants, written and read back the same way.
  const os::Hwnd highKid =
      sim.desktop.Create(w, {.title = "High kid", .className = "Edit", .handle = 0x80000020u});
  Start();
  EXPECT_EQ(NodeText(w), "High \\ Cls \\ -2147483632");
  EXPECT_EQ(form->GetHandle(NodeText(w)), w);
  Update();
  ui::TTreeNode* node = ChildFor(WindowsNode, w);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(ChildTexts(node), (std::vector<std::string>{NodeText(highKid), NodeText(kid)}));
  EXPECT_EQ(NodeText(highKid), "High kid \\ Edit \\ -2147483616");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WindowTree, GetHandleReadsOnlyWhatFollowsTheLastBlank) {
  Start();
  struct Case {
    const char* text;
    os::Hwnd handle;
  } cases[] = {
      {"a \\ b \\ 590", 590},
      {"a \\ b c \\ d \\ 590", 590},
      {"x \\ y \\ -1", 0xFFFFFFFFu},
      {"590", 590},
      {"tab\t \\ x \\ 12", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(form->GetHandle(c.text), c.handle) << c.text;
  try {
    form->GetHandle("ends in a blank ");
    FAIL();
  } catch (const ui::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid integer value");
  }
  EXPECT_THROW(form->GetHandle("a \\ b \\ 12px"), ui::EConvertError);
}

TEST_F(WindowTree, GetRootNodeGivesTheBranchOfANode) {
  Start();
  auto& items = Items();
  ui::TTreeNode* deep = items.AddChild(items.AddChild(WindowsNode, "x"), "y");
  ui::TTreeNode* process = items.AddChild(KestrovaUnit::ProcessesNode, "p");
  EXPECT_EQ(form->GetRootNode(nullptr), nullptr);
  EXPECT_EQ(form->GetRootNode(WindowsNode), nullptr);
  EXPECT_EQ(form->GetRootNode(KestrovaUnit::ModulesNode), nullptr);
  EXPECT_EQ(form->GetRootNode(deep), WindowsNode);
  EXPECT_EQ(form->GetRootNode(deep->Parent()), WindowsNode);
  EXPECT_EQ(form->GetRootNode(process), KestrovaUnit::ProcessesNode);
}

// A window with two children, the first with a child of its own; and a window without any.
class LoadedTree : public WindowTree {
 protected:
  os::Hwnd top = 0, kid1 = 0, kid2 = 0, grandkid = 0, great = 0, empty = 0;
  void SetUp() override {
    top = sim.desktop.Create(0, "Top", "Frame");
    kid1 = sim.desktop.Create(top, "Kid1", "Button");
    kid2 = sim.desktop.Create(top, "Kid2", "Edit");
    grandkid = sim.desktop.Create(kid1, "Grand", "Static");
    great = sim.desktop.Create(grandkid, "Great", "Static");
    empty = sim.desktop.Create(0, "Empty", "Frame");
  }
};

TEST_F(LoadedTree, LoadsOneLevelAheadWithFolderImages) {
  Start();
  Update();
  ui::TTreeNode* topNode = ChildFor(WindowsNode, top);
  ui::TTreeNode* emptyNode = ChildFor(WindowsNode, empty);
  ASSERT_TRUE(topNode && emptyNode);
  EXPECT_EQ(WindowsNode->ImageIndex(), 2);
  EXPECT_EQ(topNode->ImageIndex(), 2);
  EXPECT_EQ(emptyNode->ImageIndex(), 1);
  // Children in the reverse of the enumeration's order, not yet loaded.
  EXPECT_EQ(ChildTexts(topNode), (std::vector<std::string>{NodeText(kid2), NodeText(kid1)}));
  for (int i = 0; i < topNode->Count(); ++i) {
    EXPECT_EQ(topNode->Item(i)->ImageIndex(), 0);
    EXPECT_FALSE(topNode->Item(i)->HasChildren());
  }
  // The selection is absolute index 0 of that moment, which the process rebuild then deleted.
  EXPECT_NE(form->TV->Selected(), nullptr);
}

// The control is given each picture with the node or on a change, never left behind the model.
TEST_F(LoadedTree, TheControlShowsEveryNodesPicture) {
  Start();
  for (int i = 0; i < Items().RootCount(); ++i)
    EXPECT_EQ(ui.ShownImage(*form->TV, Items().Root(i)), 1);
  Update();
  ui.ExpandNode(*form->TV, ChildFor(WindowsNode, top));
  std::set<int> pictures;
  for (const ui::TTreeNode* node : Items().PreOrder()) {
    EXPECT_EQ(ui.ShownImage(*form->TV, node), node->ImageIndex()) << node->Text();
    pictures.insert(node->ImageIndex());
  }
  EXPECT_EQ(pictures, (std::set<int>{0, 1, 2}));
}

TEST_F(LoadedTree, RebuildEndsSelectingTheFirstNodeOfTheWholeTree) {
  Start();
  // The rebuilt root goes last: "Processes" is then the first node, not "Windows".
  form->Windows1Click(form);
  ASSERT_EQ(RootTexts(), (std::vector<std::string>{"Processes", "Modules", "Windows"}));
  EXPECT_EQ(form->TV->Selected(), KestrovaUnit::ProcessesNode);
  Update();
  form->Windows1Click(form);
  ASSERT_EQ(RootTexts(), (std::vector<std::string>{"Modules", "Processes", "Windows"}));
  EXPECT_EQ(form->TV->Selected(), KestrovaUnit::ModulesNode);
}

TEST_F(LoadedTree, OpeningANodeLoadsItsChildrenOnce) {
  Start();
  Update();
  ui::TTreeNode* topNode = ChildFor(WindowsNode, top);
  ui.ExpandNode(*form->TV, topNode);
  ui::TTreeNode* kid1Node = ChildFor(topNode, kid1);
  ui::TTreeNode* kid2Node = ChildFor(topNode, kid2);
  EXPECT_EQ(ChildTexts(kid1Node), std::vector<std::string>{NodeText(grandkid)});
  EXPECT_EQ(kid1Node->ImageIndex(), 2);
  EXPECT_EQ(kid2Node->ImageIndex(), 1);
  EXPECT_EQ(kid1Node->Item(0)->ImageIndex(), 0);
  // A new child of kid2 appears on the next opening; kid1 keeps what it has.
  const os::Hwnd late = sim.desktop.Create(kid2, "Late", "Static");
  sim.desktop.Create(kid1, "Late too", "Static");
  ui.ExpandNode(*form->TV, topNode);
  EXPECT_EQ(ChildTexts(kid2Node), std::vector<std::string>{NodeText(late)});
  EXPECT_EQ(kid1Node->Count(), 1);
}

TEST_F(LoadedTree, OpeningRootsOrOtherBranchesLoadsNothing) {
  Start();
  Update();
  // A window without children gains one: only opening a window node would load it.
  sim.desktop.Create(empty, "First", "Button");
  const int count = Items().Count();
  ui.ExpandNode(*form->TV, WindowsNode);
  ui.ExpandNode(*form->TV, KestrovaUnit::ProcessesNode);
  ui.ExpandNode(*form->TV, Items().AddChild(KestrovaUnit::ModulesNode, "m \\ x \\ 12"));
  EXPECT_EQ(Items().Count(), count + 1);
}

TEST_F(LoadedTree, ReverseEnumerationGivesTheOtherOrder) {
  sim.desktop.reverseChildEnumeration = true;
  Start();
  Update();
  EXPECT_EQ(ChildTexts(ChildFor(WindowsNode, top)),
            (std::vector<std::string>{NodeText(kid1), NodeText(kid2)}));
}

TEST_F(LoadedTree, FailedEnumerationGivesNoChildrenAndTheClosedFolder) {
  sim.desktop.failChildEnumeration = true;
  Start();
  Update();
  ui::TTreeNode* topNode = ChildFor(WindowsNode, top);
  EXPECT_FALSE(topNode->HasChildren());
  EXPECT_EQ(topNode->ImageIndex(), 1);
}

TEST_F(LoadedTree, RebuildSuspendsRedrawAndShowsTheHourglass) {
  Start();
  ui.cursors.clear();
  Update();
  EXPECT_EQ(ui.redrawOffCount, 1);
  EXPECT_EQ(ui.treesNotRedrawing, 0);
  ASSERT_GE(ui.cursors.size(), 2u);
  EXPECT_EQ(ui.cursors.front(), ui::crHourGlass);
  EXPECT_EQ(ui.cursors.back(), ui::crDefault);
  EXPECT_EQ(app->Screen().Cursor(), ui::crDefault);
}

TEST_F(LoadedTree, RebuildThatRaisesRedrawsAgainAndTheNextOneToo) {
  Start();
  // An allocation that fails while the children are loaded, with redraw off.
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd) {
    if (std::string(call) == "GetParent") throw std::bad_alloc();
  };
  Update();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.redrawOffCount, 1);
  EXPECT_EQ(ui.treesNotRedrawing, 0);
  EXPECT_EQ(app->Screen().Cursor(), ui::crDefault);
  sim.desktop.beforeCall = nullptr;
  Update();
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.redrawOffCount, 2);
  EXPECT_EQ(ui.treesNotRedrawing, 0);
}

// The desktop changes under the walk.
TEST_F(LoadedTree, WindowDestroyedBetweenBeingFoundAndCheckedGetsNoNode) {
  Start();
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd w) {
    if (std::string(call) == "IsWindow" && w == top) sim.desktop.Destroy(top);
  };
  Update();
  // GetWindow of a destroyed window gives 0: the list ends there.
  EXPECT_EQ(ChildFor(WindowsNode, top), nullptr);
  EXPECT_EQ(ChildFor(WindowsNode, empty), nullptr);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LoadedTree, WindowDestroyedBetweenBeingCheckedAndNamedStillGetsANode) {
  Start();
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd w) {
    if (std::string(call) == "WindowText" && w == empty) sim.desktop.Destroy(empty);
  };
  Update();
  ASSERT_NE(ChildFor(WindowsNode, empty), nullptr);
  EXPECT_EQ(ChildFor(WindowsNode, empty)->Text(), "No Title \\  \\ " + std::to_string(empty));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LoadedTree, NodeOfADestroyedWindowLoadsNothingWhenOpened) {
  Start();
  Update();
  sim.desktop.Destroy(kid1);
  ui::TTreeNode* topNode = ChildFor(WindowsNode, top);
  ui.ExpandNode(*form->TV, topNode);
  ui::TTreeNode* kid1Node = ChildFor(topNode, kid1);
  EXPECT_FALSE(kid1Node->HasChildren());
  EXPECT_EQ(kid1Node->ImageIndex(), 1);
}

}  // namespace
