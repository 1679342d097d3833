// Asking the window of a thread that does not answer: one helper per window thread at most,
// a read given up at once while it waits, a change carried out once the thread answers again;
// and tasks run together on threads.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/win32/platform.h"
#include "os/win32/window_helpers.h"
#include "os/win32/window_manager.h"

namespace {

using os::win32::AskWindow;
using os::win32::HelperCount;
using os::win32::WhenBusy;

// A window on a thread of its own, which a test can stop (SuspendThread, as a debugger does).
class OtherThread : public ::testing::Test {
 protected:
  HANDLE thread = nullptr;
  HANDLE ready = nullptr;
  HWND window = nullptr;

  static DWORD WINAPI Main(void* self) {
    auto* t = static_cast<OtherThread*>(self);
    t->window = CreateWindowExA(0, "Static", "far", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
    SetEvent(t->ready);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    DestroyWindow(t->window);
    return 0;
  }
  void SetUp() override {
    ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, Main, this, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  }
  void TearDown() override {
    PostThreadMessageA(GetThreadId(thread), WM_QUIT, 0, 0);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(ready);
  }
  // Waits, a bounded time, until the condition holds.
  static bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000 && !condition(); ++i) Sleep(10);
    return condition();
  }
};

TEST_F(OtherThread, AStoppedThreadKeepsOneHelperThatCarriesOutTheQueueOnceItRuns) {
  const int before = HelperCount();
  ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
  auto text = [this] {
    char buffer[16] = {};
    SendMessageA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  };
  EXPECT_FALSE(AskWindow(window, 50, WhenBusy::giveUp, text));
  EXPECT_EQ(HelperCount(), before + 1);
  // While that one waits: a read is given up at once, changes queue behind it.
  std::atomic<int> order{0}, first{0}, second{0};
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(AskWindow(window, 0, WhenBusy::giveUp, text));
  EXPECT_FALSE(AskWindow(window, 50, WhenBusy::queue, [&] {
    SetWindowTextA(window, "one");
    first = ++order;
  }));
  EXPECT_FALSE(AskWindow(window, 50, WhenBusy::queue, [&] {
    SetWindowTextA(window, "two");
    second = ++order;
  }));
  EXPECT_EQ(HelperCount(), before + 1);
  ResumeThread(thread);
  EXPECT_TRUE(Eventually([&] { return second != 0; }));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  char title[16] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "two");
  EXPECT_TRUE(Eventually([&] { return HelperCount() == before; }));
  // Answering again, it is asked and answers within the wait.
  EXPECT_TRUE(AskWindow(window, 5000, WhenBusy::giveUp, text));
}

TEST_F(OtherThread, ChangesOfAStoppedWindowArePendingAndMadeWhenItAnswers) {
  os::win32::RealWindowManager wm;
  const auto h = static_cast<os::Hwnd>(reinterpret_cast<std::uintptr_t>(window));
  using Kind = os::Outcome::Kind;
  EXPECT_EQ(wm.Change(h, {.kind = os::WindowChange::Kind::text, .text = "now"}, 2000).kind,
            Kind::done);
  ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
  EXPECT_EQ(wm.Change(h, {.kind = os::WindowChange::Kind::text, .text = "later"}, 50).kind,
            Kind::pending);
  std::string text;
  EXPECT_FALSE(wm.GetTextTimeout(h, 50, 100, text));  // given up while the change waits
  ResumeThread(thread);
  EXPECT_TRUE(Eventually([&] {
    char title[16] = {};
    GetWindowTextA(window, title, sizeof title);
    return std::string(title) == "later";
  }));
  // A window or process that is no more is gone, not refused.
  EXPECT_EQ(wm.Change(0x7FFFFFF0, {.kind = os::WindowChange::Kind::enable}, 50).kind, Kind::gone);
  EXPECT_EQ(wm.EndProcess(0xFFFFFFF0).kind, Kind::gone);
  EXPECT_FALSE(wm.ErrorMessage(ERROR_ACCESS_DENIED).empty());
}

}  // namespace

// Tasks run together on threads of their own while the caller answers what they send to its
// windows; one that raises does so in the caller, once every other task has ended.
TEST(RunTogether, TasksRunOnThreadsTheCallerAnswersAndARaiseComesAfterAllEnded) {
  HWND own = CreateWindowExA(0, "Static", "own title", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  std::atomic<int> ended{0};
  std::string titles[3];
  DWORD threadIds[3] = {};
  std::vector<std::function<void()>> tasks;
  for (int i = 0; i < 3; ++i) {
    tasks.emplace_back([&, i] {
      threadIds[i] = GetCurrentThreadId();
      char title[32] = {};
      GetWindowTextA(own, title, sizeof title);  // sent to the caller's thread from another
      titles[i] = title;
      Sleep(50);
      ++ended;
    });
  }
  tasks.emplace_back([] { throw std::runtime_error("a task failed"); });
  os::System& system = *os::win32::RealPlatform().system;
  try {
    system.RunTogether(tasks);
    ADD_FAILURE() << "the task's error was not raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "a task failed");
  }
  EXPECT_EQ(ended.load(), 3);
  for (const std::string& title : titles) EXPECT_EQ(title, "own title");
  EXPECT_NE(threadIds[1], GetCurrentThreadId());
  EXPECT_NE(threadIds[2], threadIds[1]);
  DestroyWindow(own);
}
