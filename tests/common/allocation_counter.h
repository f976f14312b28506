// Counts the global allocations a piece of code makes: the test program
// that links allocation_counter.cpp replaces the global allocation
// functions, and they count while a counter is alive. One definition per
// program, so every test file of a folder shares it.
#pragma once
#include <cstddef>

namespace vrltest {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  // Allocations since the counter was made.
  size_t Count() const;
};

}  // namespace vrltest
