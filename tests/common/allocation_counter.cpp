/*
 * Routes the global new and delete operators through malloc and free, and tallies calls to new
 * while a flag is up. An AllocationCounter zeroes the tally and raises the flag when made, and
 * lowers the flag when destroyed. Both are plain globals, so counters must not overlap, and
 * counted code should not allocate from several threads.
 */
#include "tests/common/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
bool g_counting = false;
size_t g_allocations = 0;

// malloc(0) may return null, which the callers would take for a lack of memory, so a size of 0
// becomes 1.
void* Allocate(std::size_t size) {
  if (g_counting) ++g_allocations;
  return std::malloc(size ? size : 1);
}
}  // namespace

namespace vrltest {

AllocationCounter::AllocationCounter() {
  g_allocations = 0;
  g_counting = true;
}
AllocationCounter::~AllocationCounter() { g_counting = false; }
size_t AllocationCounter::Count() const { return g_allocations; }

}  // namespace vrltest

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
// The nothrow forms hand a null result to the caller instead of throwing.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// Every form that frees what the forms above allocate.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
