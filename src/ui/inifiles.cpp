#include "ui/inifiles.h"

#include <optional>
#include <string_view>

#include "ui/forms.h"

namespace ui {
namespace {

struct Line {
  std::size_t begin;        // offset of the line's first byte in the file
  std::string_view text;    // without its ending
  std::string_view ending;  // "\r\n", "\n", or empty for a last line without one
};

// The file's lines are taken one at a time, never listed all at once: a file of 50 MB of line
// endings holds 50 million lines, and a list of them would take a gigabyte, which a 32-bit
// process cannot find in one piece.
Line LineAt(std::string_view bytes, std::size_t begin) {
  std::size_t lf = bytes.find('\n', begin);
  std::size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
  std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
  if (end > begin && lf != std::string_view::npos && bytes[end - 1] == '\r') --end;
  return {begin, bytes.substr(begin, end - begin), bytes.substr(end, next - end)};
}

// Where the line after it starts; past a line that starts inside the file, always further on.
std::size_t NextLine(const Line& line) { return line.begin + line.text.size() + line.ending.size(); }

// The last line of a file that is not empty.
Line LastLine(std::string_view bytes) {
  // The LF that ends the last line, if it has one, starts no line.
  const std::size_t lf = bytes.size() < 2 ? std::string_view::npos : bytes.rfind('\n', bytes.size() - 2);
  return LineAt(bytes, lf == std::string_view::npos ? 0 : lf + 1);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

enum class Kind { blank, comment, section, key, other };

struct Parsed {
  Kind kind;
  std::string_view name;   // of a section or a key
  std::string_view value;  // of a key
};

Parsed Parse(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.empty()) return {Kind::blank, {}, {}};
  if (t.front() == ';') return {Kind::comment, {}, {}};
  if (t.front() == '[') {
    std::size_t close = t.rfind(']');
    if (close != std::string_view::npos)
      return {Kind::section, Trim(t.substr(1, close - 1)), {}};
  }
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return {Kind::other, {}, {}};
  return {Kind::key, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// Where a key stands in a file, or where it would go.
struct Place {
  std::optional<Line> header;  // the section's first header
  std::optional<Line> key;     // the section's first key of the name
  Line lastEntry{};            // last line of the section neither blank nor a comment
};

Place Find(std::string_view bytes, std::string_view section, std::string_view ident) {
  Place place;
  for (std::size_t begin = 0; begin < bytes.size();) {
    const Line line = LineAt(bytes, begin);
    begin = NextLine(line);
    Parsed p = Parse(line.text);
    if (!place.header) {
      if (p.kind == Kind::section && SameName(p.name, section)) {
        place.header = line;
        place.lastEntry = line;
      }
      continue;
    }
    if (p.kind == Kind::section) break;
    if (p.kind == Kind::blank || p.kind == Kind::comment) continue;
    place.lastEntry = line;
    if (p.kind == Kind::key && SameName(p.name, ident)) {
      place.key = line;
      break;
    }
  }
  return place;
}

EIniFileException WriteError(const std::string& path) {
  return EIniFileException("Unable to write to " + path);
}

std::string_view FileEnding(std::string_view bytes) {
  if (!bytes.empty()) {
    const std::string_view first = LineAt(bytes, 0).ending;
    if (!first.empty()) return first;
  }
  return "\r\n";
}

}  // namespace

TIniFile::TIniFile(std::string fileName)
    : TIniFile(*Application->Os().files, std::move(fileName)) {}

TIniFile::TIniFile(os::Files& files, std::string fileName)
    : files_(files), fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
  std::string bytes;
  if (files_.ReadFile(fileName_, bytes) != os::ReadResult::ok) return defaultValue;
  const Place place = Find(bytes, section, ident);
  if (!place.key) return defaultValue;
  return std::string(Parse(place.key->text).value);
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                   std::int32_t defaultValue) const {
  return TryStrToInt(ReadString(section, ident, "")).value_or(defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident,
                        bool defaultValue) const {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
  std::string bytes;
  switch (files_.ReadFile(fileName_, bytes)) {
    case os::ReadResult::ok: break;
    case os::ReadResult::missing: bytes.clear(); break;
    case os::ReadResult::failed: throw WriteError(fileName_);
  }
  const std::string_view all(bytes);
  const std::string_view ending = FileEnding(all);
  const Place place = Find(all, section, ident);

  std::string out;
  out.reserve(bytes.size() + section.size() + ident.size() + value.size() + 16);
  if (place.key) {
    // The key keeps its line, its spelling and its ending; only the rest of the line is new.
    const Line& line = *place.key;
    out.append(all.substr(0, line.begin));
    out.append(Parse(line.text).name).append("=").append(value).append(line.ending);
    out.append(all.substr(NextLine(line)));
  } else if (place.header) {
    const Line& line = place.lastEntry;
    const std::size_t after = NextLine(line);
    out.append(all.substr(0, after));
    if (line.ending.empty()) out.append(ending);
    out.append(ident).append("=").append(value).append(ending);
    out.append(all.substr(after));
  } else {
    out = bytes;
    if (!all.empty()) {
      const Line last = LastLine(all);
      if (last.ending.empty()) out.append(ending);
      if (Parse(last.text).kind != Kind::blank) out.append(ending);
    }
    out.append("[").append(section).append("]").append(ending);
    out.append(ident).append("=").append(value).append(ending);
  }
  if (!files_.WriteFile(fileName_, out)) throw WriteError(fileName_);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident,
                            std::int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

}  // namespace ui
