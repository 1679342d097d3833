// The replaced global allocation functions, kept in a file of their own: inlined next to their
// callers, GCC takes the free() in the replaced delete for a mismatch.
#include "allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_allocations{0};
thread_local int g_outside = 0;  // >0 while uncounted
}  // namespace

namespace bench {
long long Allocations() { return g_allocations; }
Outside::Outside() { ++g_outside; }
Outside::~Outside() { --g_outside; }
Inside::Inside() { --g_outside; }
Inside::~Inside() { ++g_outside; }
}  // namespace bench

void* operator new(std::size_t size) {
  if (g_outside == 0) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
