#include "ui/inifiles.h"

#include <optional>
#include <string_view>
#include <vector>

#include "ui/forms.h"

namespace ui {
namespace {

struct Line {
  std::size_t begin;        // offset of the line's first byte in the file
  std::string_view text;    // without its ending
  std::string_view ending;  // "\r\n", "\n", or empty for a last line without one
};

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    std::size_t lf = bytes.find('\n', begin);
    std::size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
    std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    if (end > begin && lf != std::string_view::npos && bytes[end - 1] == '\r') --end;
    lines.push_back({begin, bytes.substr(begin, end - begin), bytes.substr(end, next - end)});
    begin = next;
  }
  return lines;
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
  std::optional<std::size_t> header;  // line of the section's first header
  std::optional<std::size_t> key;     // line of the section's first key of the name
  std::size_t lastEntry = 0;          // last line of the section neither blank nor a comment
};

Place Find(const std::vector<Line>& lines, std::string_view section, std::string_view ident) {
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Parsed p = Parse(lines[i].text);
    if (!place.header) {
      if (p.kind == Kind::section && SameName(p.name, section)) {
        place.header = i;
        place.lastEntry = i;
      }
      continue;
    }
    if (p.kind == Kind::section) break;
    if (p.kind == Kind::blank || p.kind == Kind::comment) continue;
    place.lastEntry = i;
    if (p.kind == Kind::key && SameName(p.name, ident)) {
      place.key = i;
      break;
    }
  }
  return place;
}

EIniFileException WriteError(const std::string& path) {
  return EIniFileException("Unable to write to " + path);
}

std::string_view FileEnding(const std::vector<Line>& lines) {
  if (!lines.empty() && !lines.front().ending.empty()) return lines.front().ending;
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
  const std::vector<Line> lines = SplitLines(bytes);
  const Place place = Find(lines, section, ident);
  if (!place.key) return defaultValue;
  return std::string(Parse(lines[*place.key].text).value);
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
  const std::vector<Line> lines = SplitLines(bytes);
  const std::string_view ending = FileEnding(lines);
  const Place place = Find(lines, section, ident);

  std::string out;
  out.reserve(bytes.size() + section.size() + ident.size() + value.size() + 16);
  const std::string_view all(bytes);
  if (place.key) {
    // The key keeps its line, its spelling and its ending; only the rest of the line is new.
    const Line& line = lines[*place.key];
    out.append(all.substr(0, line.begin));
    out.append(Parse(line.text).name).append("=").append(value).append(line.ending);
    out.append(all.substr(line.begin + line.text.size() + line.ending.size()));
  } else if (place.header) {
    const Line& line = lines[place.lastEntry];
    const std::size_t after = line.begin + line.text.size() + line.ending.size();
    out.append(all.substr(0, after));
    if (line.ending.empty()) out.append(ending);
    out.append(ident).append("=").append(value).append(ending);
    out.append(all.substr(after));
  } else {
    out = bytes;
    if (!lines.empty()) {
      if (lines.back().ending.empty()) out.append(ending);
      if (Parse(lines.back().text).kind != Kind::blank) out.append(ending);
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
