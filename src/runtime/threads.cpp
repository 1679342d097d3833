// The POSIX thread calls that GNU's C++ runtime and its unwinder make in kestrova.exe, on the
// system's own primitives. MinGW's compilers for POSIX threads link those calls to their
// winpthread library, whose thread machinery comes along whole: a tenth of the program, where
// the runtime needs only one-time initialization (of its unwinder and its statics), a mutex and
// a condition (thread-safe statics) and a thread-local slot with a destructor (its per-thread
// exception state). Built by KESTROVA_LEAN_RUNTIME only, as replacements.cpp is, and for the same
// reason. The programs create their threads with CreateThread, never with pthread_create.
//
// A link error "multiple definition of `pthread_...'" means that code linked into the program
// now calls a winpthread function not defined here, which brings its object, and with it a
// second definition of some below: define that one here too, or configure with
// -DKESTROVA_LEAN_RUNTIME=OFF.

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <new>

namespace {

// winpthread's types and static initializers (pthread.h), which the runtime was compiled with:
// a mutex and a condition are one pointer-sized word holding -1, -2 or -3 until first used.
using Mutex = std::intptr_t;
using Condition = std::intptr_t;
using Once = long;
using Key = unsigned;
constexpr std::intptr_t kUnused = -1;

bool Unused(std::intptr_t word) { return word == 0 || (word >= -3 && word <= -1); }

// The object a word stands for, made on first use. Two threads may both make one; the one
// whose exchange comes first wins, the other's is dropped.
template <class T, void (*Make)(T*), void (*Drop)(T*)>
T* ObjectOf(std::intptr_t* word) {
  const std::intptr_t seen = *static_cast<volatile std::intptr_t*>(word);
  if (!Unused(seen)) return reinterpret_cast<T*>(seen);
  T* made = new (std::nothrow) T;
  if (!made) return nullptr;
  Make(made);
  void* before = InterlockedCompareExchangePointer(reinterpret_cast<void**>(word), made,
                                                   reinterpret_cast<void*>(seen));
  if (before == reinterpret_cast<void*>(seen)) return made;
  Drop(made);
  delete made;
  return static_cast<T*>(before);
}

void MakeSection(CRITICAL_SECTION* section) { InitializeCriticalSection(section); }
void DropSection(CRITICAL_SECTION* section) { DeleteCriticalSection(section); }
void MakeCondition(CONDITION_VARIABLE* condition) { InitializeConditionVariable(condition); }
void DropCondition(CONDITION_VARIABLE*) {}

// Every mutex is a critical section, which is recursive: a superset of what a normal or
// error-checking one does for a correct caller, and what the runtime's recursive one needs.
CRITICAL_SECTION* SectionOf(Mutex* mutex) {
  return ObjectOf<CRITICAL_SECTION, MakeSection, DropSection>(mutex);
}
CONDITION_VARIABLE* ConditionOf(Condition* condition) {
  return ObjectOf<CONDITION_VARIABLE, MakeCondition, DropCondition>(condition);
}

BOOL CALLBACK RunOnce(INIT_ONCE*, void* function, void**) {
  (*static_cast<void (**)()>(function))();
  return TRUE;
}

// A key's destructor runs when a thread ends with a value in its slot, as a fiber-local slot's
// callback does; the callback is told the value only, so each key has a callback of its own.
constexpr unsigned kKeys = 8;
void (*destructors[kKeys])(void*);

template <unsigned I>
void WINAPI Destroy(void* value) {
  if (value && destructors[I]) destructors[I](value);
}

constexpr PFLS_CALLBACK_FUNCTION kCallbacks[kKeys] = {Destroy<0>, Destroy<1>, Destroy<2>,
                                                      Destroy<3>, Destroy<4>, Destroy<5>,
                                                      Destroy<6>, Destroy<7>};
long keysUsed = 0;

}  // namespace

extern "C" {

int pthread_once(Once* once, void (*function)()) {
  // INIT_ONCE is one pointer-sized word that starts at 0, as PTHREAD_ONCE_INIT does.
  static_assert(sizeof(Once) == sizeof(INIT_ONCE));
  return InitOnceExecuteOnce(reinterpret_cast<INIT_ONCE*>(once), RunOnce, &function, nullptr)
             ? 0
             : EINVAL;
}

int pthread_mutex_init(Mutex* mutex, const unsigned*) {
  *mutex = kUnused;
  return 0;
}

int pthread_mutex_destroy(Mutex* mutex) {
  if (!Unused(*mutex)) {
    auto* section = reinterpret_cast<CRITICAL_SECTION*>(*mutex);
    DeleteCriticalSection(section);
    delete section;
  }
  *mutex = kUnused;
  return 0;
}

int pthread_mutex_lock(Mutex* mutex) {
  CRITICAL_SECTION* section = SectionOf(mutex);
  if (!section) return ENOMEM;
  EnterCriticalSection(section);
  return 0;
}

int pthread_mutex_unlock(Mutex* mutex) {
  if (Unused(*mutex)) return EPERM;
  LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(*mutex));
  return 0;
}

int pthread_cond_wait(Condition* condition, Mutex* mutex) {
  CONDITION_VARIABLE* variable = ConditionOf(condition);
  if (!variable || Unused(*mutex)) return EINVAL;
  return SleepConditionVariableCS(variable, reinterpret_cast<CRITICAL_SECTION*>(*mutex),
                                  INFINITE)
             ? 0
             : EINVAL;
}

int pthread_cond_broadcast(Condition* condition) {
  CONDITION_VARIABLE* variable = ConditionOf(condition);
  if (!variable) return ENOMEM;
  WakeAllConditionVariable(variable);
  return 0;
}

int pthread_key_create(Key* key, void (*destructor)(void*)) {
  const long i = InterlockedIncrement(&keysUsed) - 1;
  if (i >= static_cast<long>(kKeys)) return EAGAIN;
  destructors[i] = destructor;
  const DWORD slot = FlsAlloc(kCallbacks[i]);
  if (slot == FLS_OUT_OF_INDEXES) return EAGAIN;
  *key = slot;
  return 0;
}

// Both keep the thread's last error, which the code that threw may not have read yet.
void* pthread_getspecific(Key key) {
  const DWORD error = GetLastError();
  void* value = FlsGetValue(key);
  SetLastError(error);
  return value;
}

int pthread_setspecific(Key key, const void* value) {
  const DWORD error = GetLastError();
  const BOOL set = FlsSetValue(key, const_cast<void*>(value));
  SetLastError(error);
  return set ? 0 : ENOMEM;
}

}  // extern "C"
