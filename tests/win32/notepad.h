#pragma once
// Notepad, started for a test and ended with it, and its thread held for a while.
#include <windows.h>

// Notepad, started for a test and ended with it.
class Notepad {
 public:
  Notepad() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    char command[] = "notepad.exe";
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_))
      return;
    for (int i = 0; i < 500 && !window_; ++i) {
      for (HWND w = FindWindowExA(nullptr, nullptr, "Notepad", nullptr); w;
           w = FindWindowExA(nullptr, w, "Notepad", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == process_.dwProcessId) window_ = w;
      }
      if (!window_) Sleep(20);
    }
  }
  ~Notepad() {
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  Notepad(const Notepad&) = delete;
  Notepad& operator=(const Notepad&) = delete;
  HWND Window() const { return window_; }

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

// Holds a thread still (suspended) from now until ms later, as a busy program's thread that
// takes that long to get to its messages.
class HeldThread {
 public:
  HeldThread(HWND window, DWORD ms)
      : thread_(OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(window, nullptr))),
        ms_(ms) {
    if (!thread_ || SuspendThread(thread_) == static_cast<DWORD>(-1)) return;
    resumer_ = CreateThread(nullptr, 0, Resume, this, 0, nullptr);
    if (!resumer_) ResumeThread(thread_);
  }
  ~HeldThread() {
    if (resumer_) {
      WaitForSingleObject(resumer_, INFINITE);
      CloseHandle(resumer_);
    }
    if (thread_) CloseHandle(thread_);
  }
  HeldThread(const HeldThread&) = delete;
  HeldThread& operator=(const HeldThread&) = delete;
  bool Held() const { return resumer_ != nullptr; }

 private:
  static DWORD WINAPI Resume(void* parameter) {
    auto& held = *static_cast<HeldThread*>(parameter);
    Sleep(held.ms_);
    ResumeThread(held.thread_);
    return 0;
  }
  HANDLE thread_;
  DWORD ms_;
  HANDLE resumer_ = nullptr;
};
