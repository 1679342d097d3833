#include "app/CommandLine.h"

#include <optional>

#include "app/DesktopData.h"
#include "ui/forms.h"

namespace CommandLine {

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

// "/dump" and the like are "--dump".
std::string Option(const std::string& arg) {
  if (arg == "/?") return "--help";
  if (arg.size() > 1 && arg[0] == '/') return "--" + arg.substr(1);
  return arg;
}

int Fail(const Output& output, const std::string& message) {
  output.err("kestrova.exe: " + message + "\n");
  return kFailed;
}

int Write(const Output& output, const std::vector<std::string>& args, const std::string& bytes) {
  if (args.size() < 2) {
    output.out(bytes);
    return kSame;
  }
  // A refused write leaves the file as it was: none is left half written.
  if (!ui::Application->Os().files->WriteFile(args[1], bytes)) {
    return Fail(output, "cannot write \"" + args[1] + "\"");
  }
  return kSame;
}

std::optional<DesktopData::Desktop> Load(const Output& output, const std::string& path) {
  std::string bytes, error;
  if (ui::Application->Os().files->ReadFile(path, bytes) != os::ReadResult::ok) {
    Fail(output, "cannot read \"" + path + "\"");
    return std::nullopt;
  }
  auto desktop = DesktopData::FromJson(bytes, error);
  if (!desktop) Fail(output, "\"" + path + "\" is no desktop dump: " + error);
  return desktop;
}

}  // namespace

int Run(const std::vector<std::string>& args, const Output& output) {
  if (args.empty()) return Fail(output, "no argument\n" + std::string(kUsage));
  const std::string option = Option(args[0]);
  const std::size_t files = args.size() - 1;
  auto tooMany = [&] { return Fail(output, "too many arguments for " + option); };
  if (option == "--help") {
    if (files) return tooMany();
    output.out(kUsage);
    return kSame;
  }
  if (option == "--dump") {
    if (files > 1) return tooMany();
    return Write(output, args, DesktopData::ToJson(DesktopData::Read()));
  }
  if (option == "--dump-text") {
    if (files > 1) return tooMany();
    return Write(output, args, DesktopData::TreeText(DesktopData::Read({.texts = false})));
  }
  if (option == "--diff") {
    if (files != 2) return Fail(output, "--diff needs two dump files, OLD and NEW");
    const auto older = Load(output, args[1]);
    if (!older) return kFailed;
    const auto newer = Load(output, args[2]);
    if (!newer) return kFailed;
    const DesktopData::Changes changes = DesktopData::Compare(*older, *newer);
    output.out(DesktopData::ChangesText(changes, false));
    return changes.list.empty() ? kSame : kChanged;
  }
  return Fail(output, "unknown argument \"" + args[0] + "\" (--help lists them)");
}

}  // namespace CommandLine
