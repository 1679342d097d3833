#pragma once
// How a floor tells the runner where its start went without changing what it shows: marks
// left as properties of its main window, which the runner reads from outside. Each is a
// number of microseconds modulo 2^32: the first the performance counter at the program's entry
// (the runner subtracts its own reading at the start; a difference of a second survives the
// wrap), the others the lengths of the parts that followed.
#include <windows.h>

#include <cstdint>

namespace bench {

inline constexpr const char* kStartMarks[] = {
    "Kestrova.Bench.Entry",    "Kestrova.Bench.Classes",  "Kestrova.Bench.Controls",
    "Kestrova.Bench.Pictures", "Kestrova.Bench.Settings", "Kestrova.Bench.Paint"};
inline constexpr int kStartMarkCount = sizeof kStartMarks / sizeof kStartMarks[0];

// The performance counter in microseconds, as the marks hold it.
inline std::uint32_t CounterMicros() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<std::uint32_t>(count.QuadPart * 1000000 / frequency.QuadPart);
}

inline void SetMark(HWND window, int index, std::uint32_t value) {
  SetPropA(window, kStartMarks[index], reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value)));
}

inline void RemoveMarks(HWND window) {
  for (const char* name : kStartMarks) RemovePropA(window, name);
}

}  // namespace bench
