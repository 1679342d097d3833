// Acting on a window on a simulated desktop: when each command applies and shows a check, what
// each changes, a window gone since it was selected, a change the system refuses, a program
// that does not answer, the style dialog's bits, and the questions before closing and ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/Properties.h"
#include "app/WindowActions.h"
#include "fixture.h"

namespace {

using KestrovaUnit::WindowsNode;
using ui::TShortCut;
using ui::ssCtrl;

constexpr TShortCut kFront{'B', ssCtrl}, kOnTop{'T', ssCtrl}, kEnabled{'E', ssCtrl},
    kSetTitle{ui::vk::F2}, kDelete{ui::vk::Delete};
constexpr std::uint32_t kWsChild = 0x40000000, kWsBorder = 0x00800000,
                        kWsExTopmost = 0x00000008, kWsExClientEdge = 0x00000200;
constexpr int kWaitMs = 200;

// Used only to pick lines out of the popup menu. ActionLines keeps the order of the menu itself,
// so the twelve flags per row in the test of greyed actions depend on the menu's order, not on
// this one.
const char* const kActions[] = {"Bring to Front", "Always on Top", "Enabled", "Minimize",
                                "Maximize", "Restore", "Set Title...", "Move and Size...",
                                "Styles...", "Close Window", "End Its Process", "End Process"};

// The entry is zeroed first and strncpy copies at most one byte less than the array holds, so
// szExeFile stays terminated even for a path that fills it.
os::ProcessEntry32 Process(std::uint32_t id, const char* exe) {
  os::ProcessEntry32 e{};
  e.dwSize = sizeof e;
  e.th32ProcessID = id;
  std::strncpy(e.szExeFile, exe, sizeof e.szExeFile - 1);
  return e;
}

// Drives the form through simulated keys, menus and dialogs (ui) over a simulated desktop (sim). A
// test queues its answers first, then acts, then reads the outcome both from the desktop and from
// the form's tree and labels.
class WindowActionsTest : public AppTest {
 protected:
  // Editor (a program of its own, process 8) holding Field; Zoomed, maximized; Kestrova's own.
  os::Hwnd editor = 0, field = 0, zoomed = 0;

  // The windows and processes have to exist before Update, which builds the nodes that NodeOf and
  // ProcessNode look up. A test that adds a window or process later must call Update again.
  void SetUp() override {
    auto& d = sim.desktop;
    editor = d.Create(0, {.title = "Untitled - Editor", .className = "Editor",
                          .rect = {100, 100, 500, 400}, .style = 0x00CF0000, .processId = 8,
                          .threadId = 9});
    // Rectangles are in screen coordinates: the field is 200 by 20 and lies 10 right of and 30
    // below the editor's corner. The test of moving counts on these numbers.
    field = d.Create(editor, {.title = "text", .className = "Edit", .rect = {110, 130, 310, 150},
                              .style = kWsBorder | 0x00010000 | 0x0004, .processId = 8,
                              .threadId = 9});
    zoomed = d.Create(0, {.title = "Zoomed", .rect = {0, 0, 1280, 1000}, .zoomed = true,
                          .processId = 8, .threadId = 9});
    sim.snapshots.processes = {Process(1, "C:\\Kestrova\\kestrova.exe"),
                               Process(8, "C:\\Apps\\editor.exe")};
    Start();
    Update();
  }

  void Press(TShortCut key) { ui.PressKey(*form, key); }
  ui::TTreeNode* Selected() { return form->TV->Selected(); }
  // Finds a window's node by the handle at the end of the node's text. Only the Windows branch is
  // searched, since the texts of other branches hold no window handles. It asks the tree and not
  // the desktop, so a destroyed window is still found until the next Update.
  ui::TTreeNode* NodeOf(os::Hwnd w) {
    for (auto* n : Items().PreOrder()) {
      if (form->GetRootNode(n) == WindowsNode && form->GetHandle(n->Text()) == w) return n;
    }
    return nullptr;
  }
  void Select(os::Hwnd w) {
    // The editor's node is opened before the lookup, so that the field's node is in the tree by
    // then.
    if (w == field) form->TV->Expand(NodeOf(editor));
    // Keeps a null node from SelectNode. A failed ASSERT returns from this helper only, and the
    // calling test goes on.
    ASSERT_NE(NodeOf(w), nullptr);
    ui.SelectNode(*form->TV, NodeOf(w));
  }
  ui::TTreeNode* ProcessNode(std::uint32_t id) {
    for (int i = 0; i < KestrovaUnit::ProcessesNode->Count(); ++i) {
      ui::TTreeNode* n = KestrovaUnit::ProcessesNode->Item(i);
      if (KestrovaUnit::TargetOf(n).processId == id) return n;
    }
    return nullptr;
  }
  // The menu opened on the node: each action's line, enabled and checked.
  std::vector<ui::MenuLine> ActionLines(ui::TTreeNode* node) {
    // Older menus are dropped so that at(0) is the one this click opens; if none opens, at()
    // throws instead of reading a stale menu.
    ui.menus.clear();
    ui.RightClickNode(*form->TV, node, 1, 1);
    std::vector<ui::MenuLine> out;
    for (const auto& line : ui.menus.at(0).lines) {
      for (const char* action : kActions) {
        if (ui::StripHotKey(line.caption) == action) out.push_back(line);
      }
    }
    return out;
  }
  void Choose(os::Hwnd w, const char* caption) {
    // Set before the click, because the menu opens and is answered while the click is handled.
    // When Choose returns, the command has already run.
    ui.menuChoice = caption;
    ui.RightClickNode(*form->TV, NodeOf(w), 1, 1);
  }
  std::uint32_t Style(os::Hwnd w) { return sim.desktop.GetWindowLongA(w, os::kGwlStyle); }
  std::uint32_t ExStyle(os::Hwnd w) { return sim.desktop.GetWindowLongA(w, os::kGwlExStyle); }
};

TEST_F(WindowActionsTest, EachActionIsGreyedWhereItCannotApply) {
  const os::Hwnd minimized =
      sim.desktop.Create(0, os::sim::WindowParams{.title = "Iconic", .iconic = true});
  Update();
  // Front, On Top, Enabled, Minimize, Maximize, Restore, Set Title, Move and Size, Styles,
  // Close Window, End Its Process, End Process.
  struct Case {
    const char* what;
    // A function and not a node, so that its side effects wait until its row is reached: one row
    // expands the editor, and the last one destroys the minimized window that an earlier row still
    // needs.
    std::function<ui::TTreeNode*()> node;
    std::vector<bool> enabled;
  };
  const Case cases[] = {
      {"a top-level window", [&] { return NodeOf(editor); },
       {true, true, true, true, true, false, true, true, true, true, true, false}},
      {"a maximized one", [&] { return NodeOf(zoomed); },
       {true, true, true, true, false, true, true, true, true, true, true, false}},
      {"a minimized one", [&] { return NodeOf(minimized); },
       {true, true, true, false, true, true, true, true, true, true, true, false}},
      {"a child window: no minimize, maximize, restore",
       [&] {
         form->TV->Expand(NodeOf(editor));
         return NodeOf(field);
       },
       {true, true, true, false, false, false, true, true, true, true, true, false}},
      {"a process", [&] { return ProcessNode(8); },
       {false, false, false, false, false, false, false, false, false, false, false, true}},
      {"a process's field", [&] { return ProcessNode(8)->Item(3); },
       {false, false, false, false, false, false, false, false, false, false, false, true}},
      {"a root", [&] { return WindowsNode; },
       {false, false, false, false, false, false, false, false, false, false, false, false}},
      {"a module", [&] { return KestrovaUnit::ModulesNode->HasChildren()
                                    ? KestrovaUnit::ModulesNode->Item(0)
                                    : KestrovaUnit::ModulesNode; },
       {false, false, false, false, false, false, false, false, false, false, false, false}},
      {"a window gone since the Update",
       [&] {
         // There is no Update after this, so the node remains although its window is gone. The
         // menu therefore has to ask the desktop when it opens, and cannot go by the tree.
         sim.desktop.Destroy(minimized);
         return NodeOf(minimized);
       },
       {false, false, false, false, false, false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    std::vector<bool> enabled;
    // Comparing whole vectors also catches an action that is absent or listed twice, because the
    // lengths then differ from twelve.
    for (const auto& line : ActionLines(c.node())) enabled.push_back(line.enabled);
    EXPECT_EQ(enabled, c.enabled) << c.what;
  }
}

TEST_F(WindowActionsTest, AlwaysOnTopAndEnabledAreCheckedWhileSetAndSwitchTheWindow) {
  Select(field);
  // Opens the menu afresh on each call, so the answer is the state at that moment.
  auto checked = [&](const char* caption) {
    for (const auto& line : ActionLines(NodeOf(field))) {
      if (ui::StripHotKey(line.caption) == caption) return line.checked;
    }
    // ADD_FAILURE and not FAIL, which returns without a value and so cannot stand in a lambda that
    // returns bool.
    ADD_FAILURE() << caption;
    return false;
  };
  EXPECT_FALSE(checked("Always on Top"));
  EXPECT_TRUE(checked("Enabled"));
  // The child's top-level window goes on top; the child itself is disabled.
  Press(kOnTop);
  EXPECT_EQ(ExStyle(editor) & kWsExTopmost, kWsExTopmost);
  // The menu is opened on the field, yet the bit just tested is the editor's: both the check and
  // the switch go by the child's top-level window.
  EXPECT_TRUE(checked("Always on Top"));
  Press(kEnabled);
  EXPECT_FALSE(sim.desktop.IsWindowEnabled(field));
  EXPECT_FALSE(checked("Enabled"));
  EXPECT_EQ(form->EnabledLabel->Caption(), "Not Enabled");  // the panel as it is now
  Press(kEnabled);
  Press(kOnTop);
  EXPECT_TRUE(sim.desktop.IsWindowEnabled(field));
  EXPECT_EQ(ExStyle(editor) & kWsExTopmost, 0u);
  EXPECT_EQ(Selected(), NodeOf(field));
  // Each waited a fifth of a second at most.
  EXPECT_EQ(sim.desktop.changeTimeouts, std::vector<unsigned>(4, kWaitMs));
}

TEST_F(WindowActionsTest, BringToFrontMinimizeMaximizeAndRestoreDoWhatTheSystemMenuDoes) {
  Select(field);
  Press(kFront);  // the child's top-level window
  EXPECT_EQ(sim.desktop.TopLevel().front(), editor);
  EXPECT_EQ(sim.desktop.foreground, editor);
  Select(zoomed);
  Press(kFront);
  EXPECT_EQ(sim.desktop.TopLevel().front(), zoomed);
  Choose(zoomed, "Restore");
  EXPECT_FALSE(sim.desktop.IsZoomed(zoomed));
  // The label is read with no new selection in between, so the command itself must refresh the
  // panel.
  EXPECT_EQ(form->MaxLabel->Caption(), "Not Maximized");
  Choose(zoomed, "Minimize");
  EXPECT_TRUE(sim.desktop.IsIconic(zoomed));
  // Goes from minimized straight to maximized, with no Restore between. Both flags are tested
  // afterwards because setting the one has to clear the other.
  Choose(zoomed, "Maximize");
  EXPECT_TRUE(sim.desktop.IsZoomed(zoomed));
  EXPECT_FALSE(sim.desktop.IsIconic(zoomed));
  EXPECT_EQ(form->MaxLabel->Caption(), "Maximized");
}

TEST_F(WindowActionsTest, SetTitleRenamesTheWindowAndItsNodeWhichStaysSelected) {
  Select(editor);
  form->TV->Expand(NodeOf(editor));
  Select(editor);
  // Runs while the dialog is open and plays the user: it edits the fields in place and returns
  // true for OK.
  ui.dialogAnswer = [](std::vector<ui::DialogField>& fields) {
    fields.at(0).text = "Renamed";
    return true;
  };
  Press(kSetTitle);
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_EQ(ui.dialogs[0].title, "Set Title");
  // The recorded dialog keeps the fields as they were offered, before the answer changed them, so
  // this is the old title.
  EXPECT_EQ(ui.dialogs[0].fields.at(0).text, "Untitled - Editor");
  EXPECT_EQ(sim.desktop.WindowText(editor, 256), "Renamed");
  ASSERT_NE(Selected(), nullptr);
  EXPECT_EQ(Selected()->Text(), NodeText(editor));
  // Spells out what NodeText gives: title, class and handle. The handle must survive the renaming,
  // since NodeOf finds the node by it.
  EXPECT_EQ(Selected()->Text(), "Renamed \\ Editor \\ " + std::to_string(editor));
  EXPECT_EQ(form->CaptionLabel->Caption(), "Caption = Renamed");
  // Its children came along, open as they were.
  EXPECT_TRUE(Selected()->Expanded());
  EXPECT_EQ(NodeOf(field)->Parent(), Selected());
  // Esc leaves it.
  Press(kSetTitle);
  EXPECT_EQ(sim.desktop.WindowText(editor, 256), "Renamed");
}

TEST_F(WindowActionsTest, MoveAndSizeTakesAChildsPlaceInItsParentsClientCoordinates) {
  Select(field);
  ui.dialogAnswer = [](std::vector<ui::DialogField>& fields) {
    // These checks run inside Choose. Should the dialog not open they would be skipped, but then
    // the rectangle tested below would not have changed either.
    EXPECT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].text, "10");  // (110, 130) on the screen, in a parent at (100, 100)
    EXPECT_EQ(fields[1].text, "30");
    EXPECT_EQ(fields[2].text, "200");
    EXPECT_EQ(fields[3].text, "20");
    fields[0].text = "20";
    fields[3].text = "25";
    return true;
  };
  Choose(field, "Move and Size...");
  os::Rect r;
  sim.desktop.GetWindowRect(field, &r);
  // Left is the parent's 100 plus the new 20. The width stays 200, so right is 120 + 200 = 320;
  // the new height 25 puts bottom at 130 + 25 = 155.
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 155);
  EXPECT_EQ(form->LblHeight->Caption(), "Height 25");
  // A number that is none changes nothing and says so.
  ui.dialogAnswer = [](std::vector<ui::DialogField>& fields) {
    // The third field is the width. One bad number stops the whole change, so right is still 320
    // afterwards.
    fields[2].text = "wide";
    return true;
  };
  Choose(field, "Move and Size...");
  EXPECT_EQ(ui.messages, std::vector<std::string>{"'wide' is not a valid integer value"});
  sim.desktop.GetWindowRect(field, &r);
  EXPECT_EQ(r.right, 320);
}

TEST_F(WindowActionsTest, TheStyleDialogNamesBitsAsThePropertiesDoAndKeepsTheOthers) {
  // 0x0004 is a bit of the Edit class that no box names.
  Select(field);
  // A styles change carries both words, so the current style is passed along to keep it. The
  // extended word gets one bit that has a box and one, 0x00800000, that has none.
  sim.desktop.Change(field, {.kind = os::WindowChange::Kind::styles,
                             .style = Style(field), .exStyle = kWsExClientEdge | 0x00800000},
                     kWaitMs);
  std::vector<ui::DialogField> shown;
  ui.dialogAnswer = [&](std::vector<ui::DialogField>& fields) {
    // Copied before the edits below, so shown holds the checks as the dialog offered them.
    shown = fields;
    for (auto& f : fields) {
      if (f.label == "WS_BORDER" || f.label == "WS_EX_CLIENTEDGE") f.checked = false;
      if (f.label == "WS_EX_TOPMOST") f.checked = true;
    }
    return true;
  };
  Choose(field, "Styles...");
  // Every box is a name of the properties, in their order, checked where they name it.
  std::string named, exNamed;
  for (const auto& f : shown) {
    EXPECT_TRUE(f.isCheck) << f.label;
    if (!f.checked) continue;
    // rfind with position 0 matches only at the start, so this is a prefix test that sorts the
    // labels into extended and plain styles.
    std::string& to = f.label.rfind("WS_EX_", 0) == 0 ? exNamed : named;
    to += (to.empty() ? "" : " | ") + f.label;
  }
  const std::uint32_t style = kWsChild | 0x10000000 | kWsBorder | 0x00010000 | 0x0004;
  // StyleNames puts bits without a name at the end in hex. The checked labels joined in order,
  // plus that remainder, must give the same string, which tests the names, their order and their
  // checks at once.
  EXPECT_EQ(named + " | 0x00000004", KestrovaUnit::StyleNames(style));
  EXPECT_EQ(exNamed + " | 0x00800000", KestrovaUnit::ExStyleNames(kWsExClientEdge | 0x00800000));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](auto& f) { return f.newColumn; }), 1);
  // Only the border bit goes: 0x50810004 becomes 0x50010004, and 0x0004, which no box shows, is
  // carried over.
  EXPECT_EQ(Style(field), style & ~kWsBorder);
  // From 0x00800200 the unchecked box takes away 0x200 and the checked one adds 0x8, giving
  // 0x00800008. Building the word from the boxes alone would lose 0x00800000.
  EXPECT_EQ(ExStyle(field), kWsExTopmost | 0x00800000);
  // Cancelled, nothing changes.
  Choose(field, "Styles...");
  EXPECT_EQ(Style(field), style & ~kWsBorder);
}

TEST_F(WindowActionsTest, AWindowGoneSinceItWasSelectedIsLeftAloneAndSaysSo) {
  Select(field);
  // Destroying the editor takes the field with it. Without an Update the field's node stays
  // selected, so the keys act on a handle that is no longer valid.
  sim.desktop.Destroy(editor);
  for (TShortCut key : {kFront, kOnTop, kEnabled, kSetTitle, kDelete}) {
    ui.notices.clear();
    Press(key);
    EXPECT_EQ(ui.notices, std::vector<std::string>{"The window no longer exists."})
        << ui::ShortCutToText(key);
  }
  // The window must be looked for before anything is asked or attempted: no dialog, no question
  // and no change may have come up for any of the five keys.
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_TRUE(sim.desktop.changeTimeouts.empty());
  // Gone while its dialog was open.
  Update();
  Select(zoomed);
  const std::string before(Selected()->Text());
  ui.notices.clear();
  // The window exists when the dialog opens and is gone when it is answered, so one test at the
  // start of the command is not enough; it has to be repeated after OK.
  ui.dialogAnswer = [&](std::vector<ui::DialogField>& fields) {
    sim.desktop.Destroy(zoomed);
    fields[0].text = "late";
    return true;
  };
  Press(kSetTitle);
  EXPECT_EQ(ui.notices, std::vector<std::string>{"The window no longer exists."});
  EXPECT_EQ(Selected()->Text(), before);  // the node as it was
}

TEST_F(WindowActionsTest, ARefusedChangeShowsTheSystemsMessageAndChangesNothing) {
  Select(field);
  // The number is the system error the desktop gives back for this window, and the message
  // expected is that error's text. Refusals arrive in ui.messages, a vanished window in
  // ui.notices.
  sim.desktop.refusals[field] = 5;
  Press(kEnabled);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Access is denied."});
  EXPECT_TRUE(sim.desktop.IsWindowEnabled(field));
  EXPECT_EQ(form->EnabledLabel->Caption(), "Enabled");
  sim.snapshots.processes.push_back(Process(12, "C:\\Apps\\guarded.exe"));
  Update();
  sim.desktop.endRefusal = 5;
  ui.SelectNode(*form->TV, ProcessNode(12));
  // A yes for the coming question; without it the command would stop there and never reach the
  // refusal. The second message is then the one for ending the process, after the one for
  // disabling the field.
  ui.answers = {true};
  Press(kDelete);
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages.back(), "Access is denied.");
  EXPECT_TRUE(sim.desktop.ended.empty());
}

TEST_F(WindowActionsTest, AProgramThatDoesNotAnswerGetsTheChangesWhenItAnswersAgain) {
  Select(field);
  // From here a change is handed over but not carried out. The command must come back without a
  // message or notice, and the panel must show the state the window really has.
  sim.desktop.SetHung(field, true);
  Press(kEnabled);
  ui.dialogAnswer = [](std::vector<ui::DialogField>& fields) {
    fields[0].text = "later";
    return true;
  };
  Press(kSetTitle);
  EXPECT_TRUE(sim.desktop.IsWindowEnabled(field));  // not yet
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.notices.empty());
  EXPECT_EQ(form->EnabledLabel->Caption(), "Enabled");  // as it is
  // Answering again carries out both waiting changes, the disabling and the new title, with no
  // further command.
  sim.desktop.SetHung(field, false);
  EXPECT_FALSE(sim.desktop.IsWindowEnabled(field));
  EXPECT_EQ(sim.desktop.WindowText(field, 256), "later");
}

TEST_F(WindowActionsTest, CloseWindowAsksFirstNoTheDefaultThenPostsTheClose) {
  Select(editor);
  Press(kDelete);  // no answer: No
  EXPECT_EQ(ui.questions, std::vector<std::string>{"Close 'Untitled - Editor'?"});
  EXPECT_TRUE(sim.desktop.closeRequests.empty());
  // The first Delete met no answer and counted as No; this yes is used up by the next question.
  ui.answers = {true};
  Press(kDelete);
  EXPECT_EQ(sim.desktop.closeRequests, std::vector<os::Hwnd>{editor});
  EXPECT_TRUE(sim.desktop.ended.empty());  // Delete on a window node closes, ends nothing
}

TEST_F(WindowActionsTest, EndProcessAsksNamingTheExecutableAndSaysSoForOurOwn) {
  // The selection is a line below the process's node, and the command still has to find the
  // process it belongs to.
  ui.SelectNode(*form->TV, ProcessNode(8)->Item(2));  // a field of it
  Press(kDelete);
  EXPECT_EQ(ui.questions, std::vector<std::string>{"End the process editor.exe (8)?"});
  EXPECT_TRUE(sim.desktop.ended.empty());
  ui.answers = {true};
  Press(kDelete);
  EXPECT_EQ(sim.desktop.ended, std::vector<std::uint32_t>{8});
  // The editor was created with process id 8, so it disappears with its process.
  EXPECT_FALSE(sim.desktop.IsWindow(editor));
  // A window's "End Its Process", on the program's own window.
  Update();
  ui.menuChoice = "End Its Process";
  ui.RightClickNode(*form->TV, NodeOf(static_cast<os::Hwnd>(form->Handle())), 1, 1);
  EXPECT_EQ(ui.questions.back(),
            "End the process kestrova.exe (1)? It is Kestrova's own process: Kestrova ends "
            "with it.");
  // No answer was left for this question, so it counts as No and ended still holds process 8
  // alone.
  EXPECT_EQ(sim.desktop.ended.size(), 1u);
}

TEST_F(WindowActionsTest, ThePropertiesDialogHasTheActionsForTheWindowItShows) {
  Select(field);
  ui.PressKey(*form, {ui::vk::Return, ui::ssAlt});
  ASSERT_NE(KestrovaUnit::PropertiesForm, nullptr);
  auto& dialog = *KestrovaUnit::PropertiesForm;
  // The key goes to the dialog and not to the main form. It must act on the window shown there and
  // rewrite the memo at once.
  ui.PressKey(dialog, kEnabled);
  EXPECT_FALSE(sim.desktop.IsWindowEnabled(field));
  EXPECT_NE(dialog.Memo->Caption().find("Enabled: No\r\n"), std::string::npos);
  // Cleared so that the count below covers only the menu the button opens. The choice is set
  // before the press for the same reason as in Choose.
  ui.menus.clear();
  ui.menuChoice = "Enabled";
  ui::TBitBtn* button = nullptr;
  for (int i = 0; i < dialog.ComponentCount(); ++i) {
    // The dialog's "WindowBtn" is a bitmap button (the class library has no run-time types).
    if (dialog.Components(i)->Name() == "WindowBtn")
      button = static_cast<ui::TBitBtn*>(dialog.Components(i));
  }
  ASSERT_NE(button, nullptr);
  // The window was disabled by the key above, so choosing Enabled here switches it back on.
  ui.PressButton(*button);
  ASSERT_EQ(ui.menus.size(), 1u);
  EXPECT_TRUE(sim.desktop.IsWindowEnabled(field));
  EXPECT_NE(dialog.Memo->Caption().find("Enabled: Yes\r\n"), std::string::npos);
}

}  // namespace
