// A program linked with the C++ runtime's replacements as kestrova.exe is, whose threads (made by
// CreateThread, as the program's helpers are) use what the runtime asks of the thread calls
// replaced in src/runtime/threads.cpp: statics initialized by many threads at once, one of them
// failing the first time; exceptions thrown and caught on every thread at once; a thread-local
// slot's destructor at a thread's end. Exits 0 when all held, else the number of the check that
// failed (test_runtime.cpp runs it).
#include <windows.h>

#include <exception>

extern "C" int pthread_key_create(unsigned* key, void (*destructor)(void*));
extern "C" int pthread_setspecific(unsigned key, const void* value);

namespace {

// Not Failure, whose library code brings its own copy of the replaced reports.
struct Failure : std::exception {
  explicit Failure(const char* text) : text_(text) {}
  const char* what() const noexcept override { return text_; }
  const char* text_;
};

constexpr int kThreads = 16;
HANDLE go = nullptr;
volatile long made = 0, failedOnce = 0, unwoundWell = 0, kept = 0, destroyed = 0;

struct Slow {
  Slow() {
    Sleep(100);  // every other thread arrives while this one initializes
    InterlockedIncrement(&made);
    value = 42;
  }
  int value = 0;
};

int SlowValue() {
  static Slow slow;
  return slow.value;
}

struct Failing {
  Failing() {
    Sleep(50);
    if (InterlockedIncrement(&failedOnce) == 1) throw Failure("first try");
  }
  int value = 7;
};

int FailingValue() {
  static Failing failing;
  return failing.value;
}

// Seen during unwinding, on this thread only.
struct Unwinding {
  ~Unwinding() {
    if (std::uncaught_exceptions() == 1) InterlockedIncrement(&unwoundWell);
  }
};

DWORD WINAPI Work(void* parameter) {
  const int n = static_cast<int>(reinterpret_cast<INT_PTR>(parameter));
  WaitForSingleObject(go, INFINITE);
  int seen = SlowValue() == 42 ? 1 : 0;
  for (;;) {
    try {
      seen += FailingValue() == 7 ? 1 : 0;
      break;
    } catch (const Failure&) {
      // The one thread whose initialization failed tries again.
    }
  }
  for (int i = 0; i < 200; ++i) {
    try {
      try {
        Unwinding unwinding;
        SetLastError(1000 + n);
        throw Failure("inner");
      } catch (const Failure&) {
        if (GetLastError() != static_cast<DWORD>(1000 + n)) return 10;
        if (std::uncaught_exceptions() != 0) return 11;
        throw;
      }
    } catch (const std::exception& e) {
      if (e.what()[0] != 'i') return 12;
    }
  }
  return seen == 2 ? 0 : 13;
}

unsigned key = 0;
void Destroyed(void* value) {
  if (value == &key) InterlockedIncrement(&destroyed);
}

DWORD WINAPI KeepInSlot(void*) {
  if (pthread_setspecific(key, &key) == 0) InterlockedIncrement(&kept);
  return 0;
}

}  // namespace

int main() {
  go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!go) return 1;
  HANDLE threads[kThreads] = {};
  for (int i = 0; i < kThreads; ++i) {
    threads[i] = CreateThread(nullptr, 0, Work, reinterpret_cast<void*>(static_cast<INT_PTR>(i)),
                              0, nullptr);
    if (!threads[i]) return 2;
  }
  SetEvent(go);
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  int result = 0;
  for (HANDLE thread : threads) {
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    if (code && !result) result = static_cast<int>(code);
    CloseHandle(thread);
  }
  CloseHandle(go);
  if (result) return result;
  if (made != 1) return 3;           // one construction, seen by all
  if (failedOnce != 2) return 4;     // the failed one, then one more
  if (unwoundWell != kThreads * 200) return 5;

  if (pthread_key_create(&key, Destroyed) != 0) return 6;
  HANDLE keeper = CreateThread(nullptr, 0, KeepInSlot, nullptr, 0, nullptr);
  if (!keeper) return 7;
  WaitForSingleObject(keeper, INFINITE);
  CloseHandle(keeper);
  if (kept != 1) return 8;
  if (destroyed != 1) return 9;  // the slot's destructor ran as the thread ended
  return 0;
}
