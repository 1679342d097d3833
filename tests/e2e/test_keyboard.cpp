// End to end, with real key input: the main form's keyboard works as any dialog's. Enter
// presses the focused push button, which has the default-button look, and a button that
// disables itself while it has the focus hands the focus on.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "driver.h"

namespace {

using namespace std::chrono_literals;
using e2e::Program;

bool Within(e2e::Millis timeout, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    e2e::PumpFor(2ms);
  }
}

LONG ButtonType(HWND button) { return GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK; }

TEST(Keyboard, EnterPressesTheFocusedButtonAndTheFocusOutlivesAButtonThatDisablesItself) {
  e2e::WindowThread windows;
  const HWND subject = windows.Create({.title = "E2E keyboard subject", .x = 700, .y = 600});
  Program program(e2e::KestrovaPath());
  const HWND update = program.Control(IDC_BITBTN1);
  const HWND hide = program.Control(IDC_HIDEWINDOWBTN);
  const HWND tree = program.Control(IDC_TV);

  auto looks = [&](LONG updateType, LONG hideType) {
    return Within(5s, [&] { return ButtonType(update) == updateType && ButtonType(hide) == hideType; });
  };
  // At start "Update" has the focus and looks the default; Enter presses it.
  ASSERT_EQ(program.Focus(), update);
  EXPECT_TRUE(looks(BS_DEFPUSHBUTTON, BS_PUSHBUTTON));
  program.PressKeys({VK_RETURN});
  const e2e::TreeNode* node = nullptr;
  e2e::Tree read;
  ASSERT_TRUE(Within(10s, [&] {
    read = program.ReadTree();
    const e2e::TreeNode* root = read.Root("Windows");
    node = root ? root->ChildFor(subject) : nullptr;
    return node != nullptr;
  })) << "Enter on \"Update\" did not rebuild the tree";
  auto box = program.Select(node->item);
  ASSERT_FALSE(box) << box->text;
  ASSERT_TRUE(program.IsEnabled(IDC_HIDEWINDOWBTN));
  ASSERT_FALSE(program.IsEnabled(IDC_SHOWWINDOWBTN));

  // Tab, Tab: the tree, then "Hide fff" ("Show" is disabled), which takes the default look.
  program.PressKeys({VK_TAB, VK_TAB});
  ASSERT_TRUE(Within(5s, [&] { return program.Focus() == hide; }));
  EXPECT_TRUE(looks(BS_PUSHBUTTON, BS_DEFPUSHBUTTON));

  // Space hides the window, and the button disables itself: the focus is on "Update" then.
  program.PressKeys({VK_SPACE});
  ASSERT_TRUE(Within(5s, [&] { return !program.IsEnabled(IDC_HIDEWINDOWBTN); }));
  EXPECT_FALSE(IsWindowVisible(subject));
  EXPECT_EQ(program.Focus(), update);
  EXPECT_TRUE(looks(BS_DEFPUSHBUTTON, BS_PUSHBUTTON));
  // The keys go on working.
  program.PressKeys({VK_TAB});
  EXPECT_TRUE(Within(5s, [&] { return program.Focus() == tree; }));
  EXPECT_TRUE(looks(BS_PUSHBUTTON, BS_PUSHBUTTON));

  EXPECT_EQ(program.Close(), 0u);
}

}  // namespace
