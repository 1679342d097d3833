#pragma once
// Asking another program's window something without waiting on that program for longer than
// the caller allows. A thread that does not answer (hung, or stopped by a debugger or
// kill -STOP) holds whoever sends to it, and under Wine SendMessageTimeout too waits for a
// stopped thread for as long as it stays stopped. So a helper thread asks and the caller waits
// for it a bounded time. Each window thread has at most one helper: requests for a thread whose
// helper is still waiting on it go behind the one it waits on, or are given up at once.
#include <windows.h>

#include <memory>

#include "os/callback.h"

namespace os::win32 {

// What a request does when the window's thread already has a helper waiting on it.
enum class WhenBusy {
  queue,   // goes behind: it is carried out when the thread answers again
  giveUp,  // gives false at once: a read that would only tell what the first one will
};

// Runs work on the helper of the window's thread (its own thread when the window is the
// caller's) and gives whether it has run within timeoutMs. Work not run by then still runs
// later, unless it was given up; what it works on must outlive it: state is kept until it has
// run, and work captures a pointer to it. False for a window that is gone.
bool AskWindow(HWND window, unsigned timeoutMs, WhenBusy whenBusy, os::Callback<void()> work,
               std::shared_ptr<void> state = nullptr);

// How many helper threads are running now.
int HelperCount();

}  // namespace os::win32
