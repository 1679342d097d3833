#pragma once
// Counts the process's allocations (operator new), except those made while an Outside object
// lives on the thread: the micro-benchmark leaves out the simulator's and the in-memory
// control's own, so that what it counts is the system's and its class library's.
namespace bench {

long long Allocations();

class Outside {
 public:
  Outside();
  ~Outside();
  Outside(const Outside&) = delete;
  Outside& operator=(const Outside&) = delete;
};

// Counting again for a while inside an Outside: a callback of the system's.
class Inside {
 public:
  Inside();
  ~Inside();
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;
};

}  // namespace bench
