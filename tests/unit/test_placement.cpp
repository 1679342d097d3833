// The main form's placement in the settings file: the file's name, the section, saving and
// restoring, the fit to the screen, refused writes and a close inside a save.
#include <gtest/gtest.h>

#include "app/Ini_U.h"
#include "fixture.h"

namespace {

using ui::TWindowState;

// The path under which the tests look for the saved text.
const std::string kIni = "C:\\Program Files\\Kestrova\\kestrova.ini";
// The section name itself contains a backslash, and a file the program creates has CRLF line ends.
const std::string kHeader = "[WindowPos\\KestrovaWindow]\r\n";

// Does not start the program by itself, so a test can first lay out the settings file and the
// screen that the start will read.
class Placement : public AppTest {
 protected:
  // The program ends and starts again on the same simulated system.
  void Restart() {
    // The old program is gone before the new one starts. Only app is reset, so the files in sim
    // survive and the second start reads what the first one saved.
    app.reset();
    Start();
  }
  void Place(ui::Bounds b) {
    form->SetLeft(b.left);
    form->SetTop(b.top);
    form->SetWidth(b.width);
    form->SetHeight(b.height);
  }
  ui::Bounds Bounds() const { return {form->Left(), form->Top(), form->Width(), form->Height()}; }
  // An absent file gives nullopt, which keeps it apart from a file that exists but is empty.
  std::optional<std::string> File() const {
    auto it = sim.files.files.find(kIni);
    if (it == sim.files.files.end()) return std::nullopt;
    return it->second;
  }
  void CloseForm() { ui.CloseForm(*form); }
  // The section as a save that created it writes it.
  static std::string Saved(bool visible, bool max, ui::Bounds b) {
    // The keys stand in the order in which they are written, and Top comes before Left although
    // Bounds lists left first.
    return kHeader + "Visible=" + (visible ? "1" : "0") + "\r\nMax=" + (max ? "1" : "0") +
           "\r\nTop=" + std::to_string(b.top) + "\r\nLeft=" + std::to_string(b.left) +
           "\r\nWidth=" + std::to_string(b.width) + "\r\nHeight=" + std::to_string(b.height) +
           "\r\n";
  }
};

// The results fit one scan from the end that starts only if the last character is 1 to 9: it drops
// such digits, keeps letters and zeros, and stops after dropping one underscore. So Form101 loses
// both ones and keeps the 0, Form1_2 loses "_2" and keeps its 1, and Form10 stays whole.
TEST(BaseFormName, DropsTheTrailingNumber) {
  struct Case {
    const char* name;
    const char* result;
  } cases[] = {
      {"Form1", "Form"},     {"Form12", "Form"},      {"Form10", "Form10"},
      {"Form101", "Form0"},  {"Form1_2", "Form1"},    {"Main_2", "Main"},
      {"Main_10", "Main_10"}, {"My_Form2", "MyForm"}, {"A1B2", "AB"},
      {"9", ""},             {"KestrovaWindow", "KestrovaWindow"},
      {"", ""},              {"_1", ""},              {"a_b_c1", "a_bc"},
      {"x-1", "x-"},         {"1_", "1_"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ini_U::BaseFormName(c.name), c.result) << c.name;
}

// Only a dot in the last part of the path begins an extension. A dot in a folder, a share or
// before the drive's colon is left alone, and .ini is then appended to the whole name.
TEST_F(Placement, FileIsNamedAfterTheRunningExecutable) {
  struct Case {
    const char* exe;
    const char* ini;
  } cases[] = {
      {"C:\\Tools\\Tool.exe", "C:\\Tools\\Tool.ini"},
      {"C:\\Tools\\Tool", "C:\\Tools\\Tool.ini"},
      {"C:\\my.tools\\Tool", "C:\\my.tools\\Tool.ini"},
      {"C:\\Tools\\Tool.old.exe", "C:\\Tools\\Tool.old.ini"},
      {"C:\\Tools\\Tool.", "C:\\Tools\\Tool.ini"},
      {"C:\\Tools\\.exe", "C:\\Tools\\.ini"},
      {"C:Tool", "C:Tool.ini"},
      {"C.d:Tool", "C.d:Tool.ini"},
      {"\\\\server\\share.x\\kestrova.copy", "\\\\server\\share.x\\kestrova.ini"},
  };
  Start();
  for (const auto& c : cases) {
    sim.system.moduleFileName = c.exe;
    // With the store emptied for each case, the count of one below shows that the save wrote to
    // this name and no other.
    sim.files = {};
    std::unique_ptr<ui::TIniFile> ini;
    ASSERT_TRUE(Ini_U::OpenIni(ini)) << c.exe;
    EXPECT_EQ(ini->FileName(), c.ini) << c.exe;
    Ini_U::SaveWindowPos(*form, true);
    ASSERT_EQ(sim.files.files.size(), 1u) << c.exe;
    EXPECT_EQ(sim.files.files.begin()->first, c.ini) << c.exe;
  }
}

TEST_F(Placement, WithoutTheExecutablesNameNothingIsReadOrWritten) {
  sim.system.moduleFileName = "";
  Start();
  auto before = std::make_unique<ui::TIniFile>(sim.files, "other.ini");
  // The raw pointer lets the test see that a failed OpenIni leaves the caller's object where it
  // was.
  auto* kept = before.get();
  EXPECT_FALSE(Ini_U::OpenIni(before));
  EXPECT_EQ(before.get(), kept);
  // A save that goes through would restore and show such a form, so finding it still minimized and
  // hidden shows that the save gave up before touching it.
  form->SetWindowState(TWindowState::wsMinimized);
  form->Window().Hide();
  Ini_U::SaveWindowPos(*form, true);
  EXPECT_TRUE(sim.files.files.empty());
  EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
  EXPECT_FALSE(form->Visible());
}

TEST_F(Placement, FirstRunKeepsTheCreatedPlacementAndWritesOnlyOnClose) {
  Start();
  // 343 by 208 is the size the form is created with; it returns below wherever the file gives no
  // usable size.
  EXPECT_EQ(Bounds(), (ui::Bounds{0, 0, 343, 208}));
  EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
  EXPECT_TRUE(sim.files.writes.empty());
  Place({30, 40, 500, 300});
  CloseForm();
  EXPECT_TRUE(app->Terminated());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(File(), Saved(true, false, {30, 40, 500, 300}));
  Restart();
  EXPECT_EQ(Bounds(), (ui::Bounds{30, 40, 500, 300}));
}

// The size is first cut to the display, then an edge beyond the right or bottom pulls the form
// back, and last a negative position becomes 0. For "one pixel below", 569 + 200 = 769 exceeds
// 768, so the top becomes 768 - 200 = 568.
TEST_F(Placement, RestoreFitsTheFormToThePrimaryDisplay) {
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    // The texts come in the order top, left, width, height, while the result beside them is left,
    // top, width, height.
    const char *top, *left, *width, *height;  // texts of the keys; null: no key
    ui::Bounds result;
  } cases[] = {
      {"fits as it is", 1280, 1024, "50", "100", "400", "300", {100, 50, 400, 300}},
      {"wider than the display", 1280, 1024, "50", "100", "1600", "300", {0, 50, 1280, 300}},
      {"taller than the display", 1280, 768, "50", "100", "400", "900", {100, 0, 400, 768}},
      {"bottom edge on the screen's", 1280, 768, "568", "0", "400", "200", {0, 568, 400, 200}},
      {"one pixel below", 1280, 768, "569", "0", "400", "200", {0, 568, 400, 200}},
      {"right edge on the screen's", 1280, 768, "0", "880", "400", "200", {880, 0, 400, 200}},
      {"one pixel right", 1280, 768, "0", "881", "400", "200", {880, 0, 400, 200}},
      {"above and left of the screen", 1280, 1024, "-20", "-20", "400", "300", {0, 0, 400, 300}},
      {"on a display to the right", 1280, 1024, "100", "1500", "400", "300", {880, 100, 400, 300}},
      {"the smallest top", 1280, 1024, "-2147483648", nullptr, nullptr, nullptr, {0, 0, 343, 208}},
      {"texts that are no integers keep what the form has", 1280, 1024, "12px", "1e3",
       "2147483648", "", {0, 0, 343, 208}},
      {"hexadecimal and signed texts", 1280, 1024, "$78", "0x78", " +400 ", "x12C",
       {120, 120, 400, 300}},
      // No lower bound on sizes, and edges compared without overflow.
      {"extreme sizes and edges", 1280, 1024, "2147483647", "-2147483648", "-2147483648",
       "-2147483648", {0, 2147483647, INT32_MIN, INT32_MIN}},
      {"largest edges and sizes", 1280, 1024, "2147483647", "2147483647", "2147483647",
       "2147483647", {0, 0, 1280, 1024}},
  };
  // In the row of extreme sizes the top stays at 2147483647, because adding the height of
  // -2147483648 gives -1, which is not below the screen; the left edge is negative and becomes 0.
  for (const auto& c : cases) {
    sim.system.screenWidth = c.screenWidth;
    sim.system.screenHeight = c.screenHeight;
    std::string file = kHeader;
    for (auto [key, text] : {std::pair{"Top", c.top}, {"Left", c.left}, {"Width", c.width},
                             {"Height", c.height}}) {
      // A null text leaves the key out, while an empty one still writes a line such as "Height=".
      // Both must keep the value the form already has.
      if (text) file += std::string(key) + "=" + text + "\r\n";
    }
    sim.files.files[kIni] = file;
    Restart();
    EXPECT_EQ(Bounds(), c.result) << c.what;
    EXPECT_EQ(form->WindowState(), TWindowState::wsNormal) << c.what;
  }
}

TEST_F(Placement, RestoreWithoutSizeMovesAFormTallerThanTheScreenToTheTop) {
  Start();
  // The screen shrinks only after the start, so the created size of 343 by 208 is already larger
  // than it in both directions.
  sim.system.screenWidth = 300;
  sim.system.screenHeight = 150;
  // The file offers a size and a maximized state that would both change the form, which shows that
  // passing false ignores them.
  sim.files.files[kIni] = kHeader + "Top=50\r\nLeft=40\r\nWidth=100\r\nHeight=100\r\nMax=1\r\n";
  Ini_U::LoadWindowPos(*form, false);
  // 150 - 208 is below 0, and then 0; the size and the state stay as they were.
  EXPECT_EQ(Bounds(), (ui::Bounds{0, 0, 343, 208}));
  EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
  sim.files.files[kIni] = kHeader + "Top=50\r\nLeft=40\r\nWidth=100\r\nHeight=100\r\n";
  Ini_U::LoadWindowPos(*form, true);
  // With the size read as well, the bottom edge is 50 + 100 = 150, exactly the height of the
  // screen, so nothing moves.
  EXPECT_EQ(Bounds(), (ui::Bounds{40, 50, 100, 100}));
}

TEST_F(Placement, MaximizedFormComesBackMaximizedOverItsNormalBounds) {
  Start();
  Place({100, 50, 400, 300});
  form->SetWindowState(TWindowState::wsMaximized);
  // If both sets of bounds were equal, the check of the saved file could not tell which of them
  // was written.
  ASSERT_NE(Bounds(), (ui::Bounds{100, 50, 400, 300})) << "it reports its maximized bounds";
  CloseForm();
  EXPECT_EQ(File(), Saved(true, true, {100, 50, 400, 300}));
  Restart();
  EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
  // Going back to normal brings out the bounds that the maximized form was hiding.
  form->SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(Bounds(), (ui::Bounds{100, 50, 400, 300}));
}

TEST_F(Placement, MaximizedIsSetBeforeTheFit) {
  sim.system.screenHeight = 768;
  // The bottom edge would be 700 + 200 = 900 on a screen of 768, so the normal top has to become
  // 568 even though the form comes up maximized.
  sim.files.files[kIni] = kHeader + "Max=1\r\nTop=700\r\nLeft=10\r\nWidth=400\r\nHeight=200\r\n";
  Start();
  EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
  form->SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(Bounds(), (ui::Bounds{10, 568, 400, 200}));
}

// Each integer other than 0 tried here maximizes the form, negative and hexadecimal ones included.
// A text that is no integer, even "true", leaves it normal.
TEST_F(Placement, MaxTextsReadAsTheirIntegers) {
  struct Case {
    const char* text;
    bool maximized;
  } cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"0x1", true},
               {"0", false}, {"yes", false}, {"true", false}, {"", false}};
  for (const auto& c : cases) {
    sim.files.files[kIni] = kHeader + "Max=" + c.text + "\r\n";
    Restart();
    EXPECT_EQ(form->WindowState() == TWindowState::wsMaximized, c.maximized) << c.text;
  }
}

TEST_F(Placement, MinimizedOrHiddenFormIsRestoredAndShownBeforeItsBoundsAreWritten) {
  Start();
  Place({60, 70, 400, 300});
  form->SetWindowState(TWindowState::wsMinimized);
  form->Window().Hide();
  Ini_U::SaveWindowPos(*form, true);
  EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
  EXPECT_TRUE(form->Visible());
  // Visible is 0 although the form is shown by now: the value was written before the save brought
  // the form back.
  EXPECT_EQ(File(), Saved(false, false, {60, 70, 400, 300}));
  // Visible is never read: the form starts visible and normal.
  Restart();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(Bounds(), (ui::Bounds{60, 70, 400, 300}));
}

TEST_F(Placement, FormMinimizedAfterMaximizedSavesItsNormalBounds) {
  Start();
  Place({150, 120, 450, 350});
  // The order matters: a form minimized from the maximized state returns to maximized first, so a
  // single restore does not yet bring out its normal bounds.
  form->SetWindowState(TWindowState::wsMaximized);
  form->SetWindowState(TWindowState::wsMinimized);
  CloseForm();
  // Restored, it comes back maximized: the bounds written are still the normal ones.
  EXPECT_EQ(File(), Saved(true, false, {150, 120, 450, 350}));
  Restart();
  EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(Bounds(), (ui::Bounds{150, 120, 450, 350}));
}

TEST_F(Placement, SaveWithoutSizeWritesOnlyThePosition) {
  Start();
  Place({60, 70, 400, 300});
  form->SetWindowState(TWindowState::wsMaximized);
  Ini_U::SaveWindowPos(*form, false);
  // Max=1 records the state before the save, and the form is normal afterwards because its
  // position had to be read from its normal bounds.
  EXPECT_EQ(File(), kHeader + "Visible=1\r\nMax=1\r\nTop=70\r\nLeft=60\r\n");
  EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
}

TEST_F(Placement, SaveKeepsTheRestOfTheFile) {
  // The file sets several traps: bare LF line ends, the section and one key in lower case, a
  // commented-out Top, a section with a similar name, and no line end at the very end.
  const std::string before =
      "; settings of the tools\n[Other]\nTop = 5\n\n[windowpos\\kestrovawindow]\nleft=1\n"
      "Extra=keep me\n;Top=3\n\n[WindowPos\\Kestrova]\nTop=9";
  // The existing key gets its new value in place and keeps its spelling. The five missing keys
  // follow the section's last key, ahead of the comment, and use the LF of the file.
  const std::string after =
      "; settings of the tools\n[Other]\nTop = 5\n\n[windowpos\\kestrovawindow]\nleft=30\n"
      "Extra=keep me\nVisible=1\nMax=0\nTop=40\nWidth=343\nHeight=208\n;Top=3\n\n"
      "[WindowPos\\Kestrova]\nTop=9";
  sim.files.files[kIni] = before;
  Start();
  // Only left=1 counts. A top other than 0 would mean that a comment or another section had been
  // read.
  EXPECT_EQ(Bounds(), (ui::Bounds{1, 0, 343, 208}));
  Place({30, 40, 343, 208});
  CloseForm();
  EXPECT_EQ(File(), after);
}

TEST_F(Placement, RefusedSaveShowsTheMessageAndTheProgramStillEnds) {
  const std::string before = kHeader + "Top=5\r\n";
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing and kIni is a constant
    // of this file.
    void (*fault)(os::sim::SimFiles&);
  } cases[] = {
      {"read-only file", [](os::sim::SimFiles& f) { f.readOnly.insert(kIni); }},
      {"folder not writable", [](os::sim::SimFiles& f) { f.refuseAllWrites = true; }},
      {"file locked", [](os::sim::SimFiles& f) { f.unreadable.insert(kIni); }},
  };
  for (const auto& c : cases) {
    sim.files = {};
    sim.files.files[kIni] = before;
    Restart();
    // The fault is set only after the start, so the program has read its file normally and just
    // the save runs into it.
    c.fault(sim.files);
    ui.messages.clear();
    CloseForm();
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to write to " + kIni}) << c.what;
    EXPECT_TRUE(app->Terminated()) << c.what;
    EXPECT_EQ(File(), before) << c.what;
  }
  // A folder in the file's place: the program neither reads nor replaces it.
  sim.files = {};
  // This time the obstacle is there before the start, so reading meets it as well as writing.
  sim.files.folders.insert(kIni);
  Restart();
  ui.messages.clear();
  EXPECT_EQ(Bounds(), (ui::Bounds{0, 0, 343, 208}));
  CloseForm();
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to write to " + kIni});
  EXPECT_TRUE(app->Terminated());
  EXPECT_TRUE(sim.files.files.empty());
}

TEST_F(Placement, FailingWriteEndsTheSaveThere) {
  Start();
  Place({60, 70, 400, 300});
  form->SetWindowState(TWindowState::wsMinimized);
  form->Window().Hide();
  // The first write fails: the form is neither restored nor shown.
  sim.files.refuseAllWrites = true;
  // Called directly, the save lets the exception through to its caller; closing the form turns it
  // into the message tested above.
  EXPECT_THROW(Ini_U::SaveWindowPos(*form, true), ui::EIniFileException);
  EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(File());
  // The third write fails: the two before it stay, the form was restored and shown.
  sim.files.refuseAllWrites = false;
  // Two more writes are allowed, which lets Visible and Max through and makes Top the one that
  // throws. By then the form has been restored, since the position is read after that step.
  sim.files.writesLeft = 2;
  EXPECT_THROW(Ini_U::SaveWindowPos(*form, true), ui::EIniFileException);
  EXPECT_EQ(File(), kHeader + "Visible=0\r\nMax=0\r\n");
  EXPECT_EQ(form->WindowState(), TWindowState::wsNormal);
  EXPECT_TRUE(form->Visible());
}

TEST_F(Placement, SaveWritesTheBoundsAfterThePendingMessages) {
  Start();
  Place({60, 70, 400, 300});
  // The move waits in the queue until the save dispatches it. That happens before the bounds are
  // read, so the file gets the new place and not {60, 70, 400, 300}.
  ui.Post([this] { Place({5, 6, 500, 600}); });
  Ini_U::SaveWindowPos(*form, true);
  EXPECT_EQ(File(), Saved(true, false, {5, 6, 500, 600}));
  // Restoring dispatches nothing.
  ui.Post([this] { Place({1, 1, 1, 1}); });
  Ini_U::LoadWindowPos(*form, true);
  // The posted move is still waiting, so loading did not run the queue.
  EXPECT_EQ(ui.Pending(), 1u);
}

TEST_F(Placement, SecondCloseDuringASaveRunsItsOwnSaveInsideAndTheProgramEndsOnce) {
  Start();
  Place({60, 70, 400, 300});
  form->SetWindowState(TWindowState::wsMaximized);
  // The first close starts a save, and that save dispatches the second close when it handles
  // pending messages, between writing Max and writing Top.
  ui.PostClose(*form);
  ui.PostClose(*form);
  app->Run();
  EXPECT_TRUE(app->Terminated());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(form->Visible());
  // The outer save writes Visible and Max, the inner one all six, the outer one the bounds.
  ASSERT_EQ(sim.files.writes.size(), 12u);
  // Each entry holds the whole text of the file after that write, and the total is 2 + 6 + 4 = 12.
  // Entry 3 is the inner save's Max, which is already 0 because the outer save had set the form
  // back to normal.
  EXPECT_EQ(sim.files.writes[1].second, kHeader + "Visible=1\r\nMax=1\r\n");
  EXPECT_EQ(sim.files.writes[3].second, kHeader + "Visible=1\r\nMax=0\r\n");
  EXPECT_EQ(sim.files.writes[7].second,
            Saved(true, false, {60, 70, 400, 300}));
  // The outer save ends by writing the same four bounds again, so its last writes change nothing.
  EXPECT_EQ(File(), sim.files.writes[7].second);
}

}  // namespace
