// The C++ runtime's replacements in a program linked as kestrova.exe is: a container misused
// inside an event handler is shown as any other error, with the library's own text, and the
// program goes on; threads share the statics they initialize at once, and each keeps its own
// exceptions.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "message_boxes.h"

namespace {

// A process started here; one still running at the end of the test is ended.
struct Started {
  PROCESS_INFORMATION info{};
  ~Started() {
    if (!info.hProcess) return;
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info.hProcess, 1);
      WaitForSingleObject(info.hProcess, 10000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
};

BOOL CALLBACK FindForm(HWND w, LPARAM found) {
  char name[32] = {};
  GetClassNameA(w, name, sizeof name);
  if (std::string(name) != "TMisuseForm" || !IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(found) = w;
  return FALSE;
}

// The program's form, once it shows.
HWND FormOf(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(thread, FindForm, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Starts a program of the tests by its path, with no arguments.
bool Start(const char* path, Started& started) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string commandLine = "\"" + std::string(path) + "\"";
  return CreateProcessA(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started.info) != 0;
}

// The presses of misuse_program.exe's button, in order, and the message each one shows.
constexpr const char* kShown[] = {
    "vector::_M_range_check: __n (which is 5) >= this->size() (which is 3)",
    "basic_string::substr: __pos (which is 10) > this->size() (which is 3)",
    "vector::reserve",
    "basic_string: construction from null is not valid",
    "std::bad_array_new_length",
    "std::bad_alloc",
};

TEST(LeanRuntime, AContainerMisusedInAHandlerIsShownAndTheProgramGoesOn) {
  Started started;
  ASSERT_TRUE(Start(MISUSE_EXE_PATH, started)) << MISUSE_EXE_PATH;
  const DWORD thread = started.info.dwThreadId;
  HWND form = nullptr;
  for (int i = 0; i < 200 && !(form = FormOf(thread)); ++i) Sleep(50);
  ASSERT_NE(form, nullptr) << "the program showed no window";
  const HWND button = GetDlgItem(form, 100);
  ASSERT_NE(button, nullptr);

  MessageBoxes boxes(thread);
  std::vector<std::string> expected;
  for (const char* shown : kShown) {
    PostMessageA(button, BM_CLICK, 0, 0);
    expected.push_back(shown);
    for (int i = 0; i < 400 && boxes.Texts().size() < expected.size(); ++i) Sleep(25);
    ASSERT_EQ(boxes.Texts(), expected) << "press " << expected.size();
  }
  // Still running, and it ends as it should.
  const HANDLE process = started.info.hProcess;
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  PostMessageA(form, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0) << "it did not end on WM_CLOSE";
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, 0u);
}

// threads_program.exe's exit code names the check that failed (see its main()).
TEST(LeanRuntime, ThreadsShareStaticsAndEachHasItsOwnExceptions) {
  Started started;
  ASSERT_TRUE(Start(THREADS_EXE_PATH, started)) << THREADS_EXE_PATH;
  ASSERT_EQ(WaitForSingleObject(started.info.hProcess, 30000), WAIT_OBJECT_0)
      << "the program did not end: a thread waits for ever";
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(started.info.hProcess, &code));
  EXPECT_EQ(code, 0u) << "check " << code << " of threads_program.cpp failed";
}

}  // namespace
