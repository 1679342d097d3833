#pragma once
// The program's command line: a dump of the desktop as JSON or as the tree's text, the changes
// between two dumps, and the usage. No argument: the windowed program.
#include <optional>
#include <string>
#include <vector>

#include "os/callback.h"

namespace CommandLine {

struct Output {
  os::Callback<void(const std::string&)> out, err;  // UTF-8
};

// The exit codes, as diff has them.
constexpr int kSame = 0;     // done; for --diff: nothing changed
constexpr int kChanged = 1;  // --diff: something changed
constexpr int kFailed = 2;   // a bad command line, or a file that cannot be written or read

// Runs what the arguments (after the program's name) ask for, on the application's system, and
// gives the exit code. Nothing is shown and the settings file is not touched.
int Run(const std::vector<std::string>& args, const Output& output);

extern const char* const kUsage;

}  // namespace CommandLine
