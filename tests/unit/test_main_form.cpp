// The main form on a simulated desktop: what it shows at start, its layout and node pictures at
// the screen's DPI, "Update", input that arrives while a rebuild dispatches messages, and errors
// in handlers.
#include <gtest/gtest.h>

#include "fixture.h"
#include "resource.h"

namespace {

using KestrovaUnit::WindowsNode;
using Roots = std::vector<std::string>;

class MainForm : public AppTest {
 protected:
  // A window with a child, so that a rebuild has nodes to load a level ahead.
  void SetUp() override {
    const os::Hwnd top = sim.desktop.Create(0, "Top", "Frame");
    sim.desktop.Create(top, "Kid", "Button");
  }
};

TEST_F(MainForm, StartsWithThreeEmptyRootsEmptyLabelsAndDisabledCommands) {
  Start();
  EXPECT_EQ(RootTexts(), (Roots{"Windows", "Processes", "Modules"}));
  EXPECT_EQ(Items().Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Items().Root(i)->ImageIndex(), 1);
  for (int i = 0; i < form->ComponentCount(); ++i) {
    if (auto* label = form->Components(i)->AsLabel()) {
      EXPECT_EQ(label->Caption(), "") << label->Name();
    }
  }
  EXPECT_FALSE(form->ShowWindowBtn->Enabled());
  EXPECT_FALSE(form->HideWindowBtn->Enabled());
  EXPECT_TRUE(form->BitBtn1->Enabled());
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Caption(), "Kestrova");
}

TEST_F(MainForm, LaysOutTheFormAtTheScreensDpi) {
  ui = ui::headless::HeadlessBackend(&sim.desktop, 144);
  Start();
  const ui::Bounds client = form->ClientPixels();
  EXPECT_EQ(client.width, 491);   // 327 at 1.5 times, rounded
  EXPECT_EQ(client.height, 254);  // 169 at 1.5 times, rounded
  EXPECT_EQ(form->Panel5->PixelBounds(), (ui::Bounds{0, 0, 491, 147}));
  EXPECT_EQ(form->TV->PixelBounds(), (ui::Bounds{0, 147, 491, 107}));
  EXPECT_EQ(form->BitBtn1->PixelBounds(), (ui::Bounds{8, 105, 72, 35}));
}

TEST_F(MainForm, NodePicturesAreTheDrawnSizeNearestToTheScreensDpi) {
  const std::vector<int> at16{IDB_ARROW, IDB_FOLDER_CLOSED, IDB_FOLDER_OPEN},
      at20{IDB_ARROW_20, IDB_FOLDER_CLOSED_20, IDB_FOLDER_OPEN_20},
      at24{IDB_ARROW_24, IDB_FOLDER_CLOSED_24, IDB_FOLDER_OPEN_24},
      at32{IDB_ARROW_32, IDB_FOLDER_CLOSED_32, IDB_FOLDER_OPEN_32};
  const struct Case {
    int dpi;
    int size;
    const std::vector<int>& ids;
  } cases[] = {
      {96, 16, at16},  {72, 16, at16},  // 12 pixels: below the smallest drawn
      {120, 20, at20}, {144, 24, at24},
      {168, 32, at32},  // 28 pixels, as near to 24 as to 32: the larger
      {192, 32, at32}, {288, 32, at32},
  };
  for (const Case& c : cases) {
    app.reset();
    KestrovaUnit::KestrovaWindow = nullptr;
    ui = ui::headless::HeadlessBackend(&sim.desktop, c.dpi);
    Start();
    EXPECT_EQ(form->SmallImages->Size(), c.size) << c.dpi << " DPI";
    ASSERT_EQ(ui.imageLists.size(), 1u) << c.dpi << " DPI";
    EXPECT_EQ(ui.imageLists[0].size, c.size) << c.dpi << " DPI";
    EXPECT_EQ(ui.imageLists[0].bitmapIds, c.ids) << c.dpi << " DPI";
  }
}

TEST_F(MainForm, EveryUpdateLeavesModulesWindowsProcesses) {
  Start();
  Update();
  EXPECT_EQ(RootTexts(), (Roots{"Modules", "Windows", "Processes"}));
  Update();
  EXPECT_EQ(RootTexts(), (Roots{"Modules", "Windows", "Processes"}));
  EXPECT_TRUE(ui.messages.empty());
}

// Input that arrives while the rebuild dispatches its messages.
TEST_F(MainForm, UpdatePressedDuringARebuildDoesNotNest) {
  Start();
  int rebuilds = 0;
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd) {
    if (std::string(call) == "GetWindow" && ui.Pending() == 0 && rebuilds++ == 0) {
      ui.Post([&] { Update(); });
      ui.Post([&] { ui.SelectNode(*form->TV, WindowsNode->HasChildren() ? WindowsNode->Item(0)
                                                                         : WindowsNode); });
    }
  };
  Update();
  sim.desktop.beforeCall = nullptr;
  EXPECT_EQ(RootTexts(), (Roots{"Modules", "Windows", "Processes"}));
  EXPECT_EQ(WindowsNode->Count(), static_cast<int>(sim.desktop.TopLevel().size()));
  EXPECT_EQ(ui.redrawOffCount, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MainForm, CloseRequestDuringARebuildClosesAfterIt) {
  Start();
  bool posted = false;
  sim.desktop.beforeCall = [&](const char* call, os::Hwnd) {
    if (std::string(call) == "GetWindow" && !posted) {
      posted = true;
      ui.Post([&] { ui.CloseForm(*form); });
    }
  };
  Update();
  EXPECT_FALSE(app->Terminated());  // not while the rebuild ran
  EXPECT_EQ(WindowsNode->Count(), static_cast<int>(sim.desktop.TopLevel().size()));
  app->ProcessMessages();  // the close request comes back through the message loop
  EXPECT_TRUE(app->Terminated());
  EXPECT_FALSE(form->Visible());
}

TEST_F(MainForm, ErrorInsideAHandlerIsShownAndTheProgramGoesOn) {
  Start();
  Update();
  // A node whose text holds no handle raises when it is loaded.
  ui::TTreeNode* parent = Items().AddChild(WindowsNode, "p \\ c \\ 1");
  Items().AddChild(parent, "bad \\ text \\ 12px");
  ui.ExpandNode(*form->TV, parent);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "'12px' is not a valid integer value");
  Update();
  EXPECT_EQ(RootTexts(), (Roots{"Modules", "Windows", "Processes"}));
}

}  // namespace
