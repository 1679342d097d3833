#pragma once
// What the end-to-end tests and churn.exe share, in a named file mapping that the test makes:
// the test's command, churn's state and its counters. Every field is read and written with
// the Interlocked functions.
#include <windows.h>

inline constexpr LONG kChurnGo = 0;     // command: churn
inline constexpr LONG kChurnPause = 1;  // command: hold still, keep answering messages
inline constexpr LONG kChurnQuit = 2;   // command: destroy every window and end

inline constexpr LONG kChurnStarting = 0;  // state
inline constexpr LONG kChurnRunning = 1;
inline constexpr LONG kChurnPaused = 2;
inline constexpr LONG kChurnEnded = 3;

struct ChurnControl {
  LONG ownerProcessId;  // churn ends when this process does
  LONG command;
  LONG state;
  LONG operations;
  LONG created;
  LONG destroyed;
  LONG retitled;
  LONG reparented;
};
