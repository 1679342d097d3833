#include "os/win32/window_helpers.h"

#include <deque>
#include <map>
#include <memory>

namespace os::win32 {
namespace {

struct Request {
  os::Callback<void()> work;
  std::shared_ptr<void> state;  // what work uses
  bool done = false;
};

// A thread's entry lives as long as its helper: from the first request until its queue is
// empty. The first request of a queue is the one being carried out.
struct Helpers {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE doneChanged = CONDITION_VARIABLE_INIT;
  std::map<DWORD, std::deque<std::shared_ptr<Request>>> queues;
};

// Never destroyed: a helper may still wait on a stopped program when the process ends.
Helpers& TheHelpers() {
  static Helpers* helpers = new Helpers;
  return *helpers;
}

class Locked {
 public:
  explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Locked() { ReleaseSRWLockExclusive(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  SRWLOCK& lock_;
};

DWORD WINAPI Serve(void* parameter) {
  const auto thread = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(parameter));
  Helpers& h = TheHelpers();
  AcquireSRWLockExclusive(&h.lock);
  // Only this helper erases its entry, so the reference stays good.
  auto& queue = h.queues[thread];
  while (!queue.empty()) {
    const std::shared_ptr<Request> request = queue.front();
    ReleaseSRWLockExclusive(&h.lock);
    try {
      request->work();
    } catch (...) {
      // Out of memory: the request is answered as not done, the helper goes on.
    }
    AcquireSRWLockExclusive(&h.lock);
    queue.pop_front();
    request->done = true;
    WakeAllConditionVariable(&h.doneChanged);
  }
  h.queues.erase(thread);
  ReleaseSRWLockExclusive(&h.lock);
  return 0;
}

}  // namespace

bool AskWindow(HWND window, unsigned timeoutMs, WhenBusy whenBusy, os::Callback<void()> work,
               std::shared_ptr<void> state) {
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (!thread) return false;
  // This thread's own window answers at once, and only while this thread does not wait.
  if (thread == GetCurrentThreadId()) {
    work();
    return true;
  }
  Helpers& h = TheHelpers();
  auto request = std::make_shared<Request>();
  request->work = work;
  request->state = std::move(state);
  Locked locked(h.lock);
  auto [queue, fresh] = h.queues.try_emplace(thread);
  if (!fresh && whenBusy == WhenBusy::giveUp) return false;
  queue->second.push_back(request);
  if (fresh) {
    HANDLE helper = CreateThread(nullptr, 0, Serve,
                                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(thread)), 0,
                                 nullptr);
    if (!helper) {
      h.queues.erase(queue);
      return false;
    }
    CloseHandle(helper);
  }
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (ULONGLONG now = GetTickCount64(); !request->done && now < deadline;
       now = GetTickCount64()) {
    SleepConditionVariableSRW(&h.doneChanged, &h.lock, static_cast<DWORD>(deadline - now), 0);
  }
  return request->done;
}

int HelperCount() {
  Helpers& h = TheHelpers();
  Locked locked(h.lock);
  return static_cast<int>(h.queues.size());
}

}  // namespace os::win32
