/*
 * A watcher thread polls the owner thread's windows for a visible dialog, keeps its text under the
 * mutex and posts a click on OK, so that a modal box cannot block the test. It then waits until
 * that box is gone, since the next round would otherwise record it twice.
 */
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Answers the message boxes that a thread shows (this one unless told), from a thread of its
// own, and keeps their texts.
class MessageBoxes {
 public:
  explicit MessageBoxes(DWORD owner = GetCurrentThreadId())
      : owner_(owner), thread_([this] { Watch(); }) {}
  ~MessageBoxes() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> Texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  void Watch() {
    while (!stop_) {
      HWND box = nullptr;
      EnumThreadWindows(owner_, FindBox, reinterpret_cast<LPARAM>(&box));
      if (box) {
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        {
          std::lock_guard lock(mutex_);
          texts_.push_back(text);
        }
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        while (IsWindow(box) && !stop_) Sleep(5);
      }
      Sleep(5);
    }
  }
  static BOOL CALLBACK FindBox(HWND w, LPARAM found) {
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) != "#32770" || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }
  DWORD owner_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::vector<std::string> texts_;
  // Declared last, so that the flag, the mutex and the texts exist before Watch starts using them.
  std::thread thread_;
};
