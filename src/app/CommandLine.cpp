/*
 * Carries out one command line and returns the exit code: it dumps the desktop as JSON or as a
 * text tree, compares two dumps, or prints the usage. Run checks the option and its number of
 * files before any work is done, then hands over to Write or Load. Results go through output.out
 * and complaints through output.err, and every complaint comes with kFailed.
 */
#include "app/CommandLine.h"

#include <initializer_list>
#include <optional>
#include <string_view>

#include "app/DesktopData.h"
#include "ui/forms.h"

namespace CommandLine {

// Nothing ties this text to kOptions, so a new option has to be added in both.
const char* const kUsage =
    "Usage: kestrova.exe [--dump [FILE] | --dump-text [FILE] | --diff OLD NEW | --help]\n"
    "\n"
    "  (nothing)           open the window\n"
    "  --dump [FILE]       write the desktop as JSON to FILE, or to the standard output\n"
    "  --dump-text [FILE]  write the tree, every level loaded, as text\n"
    "  --diff OLD NEW      print what changed from one dump to another\n"
    "  --help, /?          print this text\n"
    "\n"
    "Exit codes: 0 done (--diff: nothing changed), 1 something changed (--diff),\n"
    "2 a bad command line, or a file that cannot be written or read.\n"
    "A console waits for the program with \"start /wait kestrova.exe --dump\", PowerShell\n"
    "with \"Start-Process -Wait\".\n";

namespace {

// The options, each with the most files it takes; "/dump" and the like are "--dump", "/?" is
// "--help".
constexpr struct {
  // Must begin with two dashes: Find drops two characters to get the slash form.
  const char* name;
  std::size_t files;
} kOptions[] = {{"--help", 0}, {"--dump", 1}, {"--dump-text", 1}, {"--diff", 2}};
// In the order of kOptions, since Find returns an index into it. unknown equals the table's
// length, which is what Find's count reaches when no name matches.
enum { help, dump, dumpText, diff, unknown };

int Find(std::string_view arg) {
  if (arg == "/?") return help;
  int i = 0;
  for (const auto& option : kOptions) {
    const std::string_view name = option.name;
    // The whole argument must match, case included, so "--dump" is never taken for "--dump-text".
    // "/dump-text" matches at index 2.
    if (arg == name || (arg.size() > 1 && arg[0] == '/' && arg.substr(1) == name.substr(2))) break;
    ++i;
  }
  return i;
}

// The message is its parts one after another.
int Fail(const Output& output, std::initializer_list<std::string_view> parts) {
  std::string message = "kestrova.exe: ";
  for (std::string_view part : parts) message += part;
  output.err(message += '\n');
  return kFailed;
}

// args[0] is the option itself; a file name, if given, is args[1].
int Write(const Output& output, const std::vector<std::string>& args, const std::string& bytes) {
  if (args.size() < 2) {
    output.out(bytes);
    return kSame;
  }
  // A refused write leaves the file as it was: none is left half written.
  if (!ui::Application->Os().files->WriteFile(args[1], bytes)) {
    return Fail(output, {"cannot write \"", args[1], "\""});
  }
  return kSame;
}

// Reports its own failure, so a caller that gets nothing back only has to return kFailed.
std::optional<DesktopData::Desktop> Load(const Output& output, const std::string& path) {
  std::string bytes, error;
  if (ui::Application->Os().files->ReadFile(path, bytes) != os::ReadResult::ok) {
    Fail(output, {"cannot read \"", path, "\""});
    return std::nullopt;
  }
  auto desktop = DesktopData::FromJson(bytes, error);
  if (!desktop) Fail(output, {"\"", path, "\" is no desktop dump: ", error});
  return desktop;
}

}  // namespace

int Run(const std::vector<std::string>& args, const Output& output) {
  if (args.empty()) return Fail(output, {"no argument\n", kUsage});
  const int option = Find(args[0]);
  if (option == unknown)
    return Fail(output, {"unknown argument \"", args[0], "\" (--help lists them)"});
  // Cannot wrap below 0, as an empty args has already returned.
  const std::size_t files = args.size() - 1;
  // The table holds only an upper limit, which would let --diff through with one file or none.
  if (option == diff && files != 2)
    return Fail(output, {"--diff needs two dump files, OLD and NEW"});
  if (files > kOptions[option].files)
    return Fail(output, {"too many arguments for ", kOptions[option].name});
  switch (option) {
    case help:
      output.out(kUsage);
      return kSame;
    case dump: return Write(output, args, DesktopData::ToJson(DesktopData::Read()));
    case dumpText:
      return Write(output, args, DesktopData::TreeText(DesktopData::Read({.texts = false})));
  }
  // Only --diff gets here, the other options having returned. The first file that fails ends the
  // run, so two bad files give one message.
  const auto older = Load(output, args[1]);
  if (!older) return kFailed;
  const auto newer = Load(output, args[2]);
  if (!newer) return kFailed;
  const DesktopData::Changes changes = DesktopData::Compare(*older, *newer);
  output.out(DesktopData::ChangesText(changes, false));
  return changes.list.empty() ? kSame : kChanged;
}

}  // namespace CommandLine
