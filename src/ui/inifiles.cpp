#include "ui/inifiles.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// A settings file's text, as editors write them. A UTF-8 byte-order mark is kept and is no
// part of the first line. A file with a UTF-16 mark is read and written back in UTF-16, as the
// profile functions do: its code units are worked on as UTF-8, one to three bytes each (lone
// surrogates too), so that the lines read as in an 8-bit file and every unit survives a write.
class FileText {
 public:
  explicit FileText(std::string bytes) : bytes_(std::move(bytes)) {
    const std::string_view b(bytes_);
    if (b.starts_with("\xEF\xBB\xBF")) {
      mark_ = 3;
    } else if (b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF")) {
      mark_ = 2;
      bigEndian_ = b[0] == '\xFE';
      wide_ = true;
      for (std::size_t i = 2; i + 1 < b.size(); i += 2) AppendUnit(units_, Unit(b[i], b[i + 1]));
    }
  }
  std::string_view Lines() const {
    return wide_ ? std::string_view(units_) : std::string_view(bytes_).substr(mark_);
  }
  // The file that holds these lines: its mark, the lines, and an odd last byte of a UTF-16 file.
  std::string Bytes(std::string lines) const {
    if (mark_ == 0) return lines;
    std::string out = bytes_.substr(0, mark_);
    if (!wide_) return out.append(lines);
    out.reserve(mark_ + lines.size() * 2 + 1);
    for (std::size_t i = 0; i < lines.size();) {
      const char16_t u = NextUnit(lines, i);
      const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
      out.push_back(bigEndian_ ? high : low);
      out.push_back(bigEndian_ ? low : high);
    }
    if (bytes_.size() % 2) out.push_back(bytes_.back());
    return out;
  }
  // 8-bit text into the lines and back: in a UTF-16 file each character is the unit of its
  // code, and a unit above 0xFF reads as '?'.
  std::string ToLines(std::string_view text) const {
    if (!wide_) return std::string(text);
    std::string out;
    for (char c : text) AppendUnit(out, static_cast<unsigned char>(c));
    return out;
  }
  std::string FromLines(std::string_view text) const {
    if (!wide_) return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
      const char16_t u = NextUnit(text, i);
      out.push_back(u > 0xFF ? '?' : static_cast<char>(u));
    }
    return out;
  }

 private:
  char16_t Unit(char first, char second) const {
    const auto a = static_cast<unsigned char>(bigEndian_ ? second : first);
    const auto b = static_cast<unsigned char>(bigEndian_ ? first : second);
    return static_cast<char16_t>(a | b << 8);
  }
  static void AppendUnit(std::string& out, char16_t u) {
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | u >> 6));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | u >> 12));
      out.push_back(static_cast<char>(0x80 | (u >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  // The unit at i, which AppendUnit wrote; moves i past it.
  static char16_t NextUnit(std::string_view text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    char16_t u = static_cast<char16_t>(n == 1 ? c : n == 2 ? c & 0x1F : c & 0x0F);
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k)
      u = static_cast<char16_t>(u << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F));
    i += n;
    return u;
  }

  std::string bytes_;
  std::size_t mark_ = 0;
  bool wide_ = false, bigEndian_ = false;
  std::string units_;
};

// A value between a pair of double or single quotes reads as the text between them, as the
// profile functions read it; blanks inside the quotes stay.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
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
  const FileText file(std::move(bytes));
  const Place place = Find(file.Lines(), file.ToLines(section), file.ToLines(ident));
  if (!place.key) return defaultValue;
  return file.FromLines(Unquoted(Parse(place.key->text).value));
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
  const FileText file(std::move(bytes));
  const std::string_view all = file.Lines();
  const std::string_view ending = FileEnding(all);
  const std::string name = file.ToLines(section), key = file.ToLines(ident);
  const std::string text = file.ToLines(value);
  const Place place = Find(all, name, key);

  std::string out;
  out.reserve(all.size() + name.size() + key.size() + text.size() + 16);
  if (place.key) {
    // The key keeps its line, its spelling and its ending; only the rest of the line is new.
    const Line& line = *place.key;
    out.append(all.substr(0, line.begin));
    out.append(Parse(line.text).name).append("=").append(text).append(line.ending);
    out.append(all.substr(NextLine(line)));
  } else if (place.header) {
    const Line& line = place.lastEntry;
    const std::size_t after = NextLine(line);
    out.append(all.substr(0, after));
    if (line.ending.empty()) out.append(ending);
    out.append(key).append("=").append(text).append(ending);
    out.append(all.substr(after));
  } else {
    out = all;
    if (!all.empty()) {
      const Line last = LastLine(all);
      if (last.ending.empty()) out.append(ending);
      if (Parse(last.text).kind != Kind::blank) out.append(ending);
    }
    out.append("[").append(name).append("]").append(ending);
    out.append(key).append("=").append(text).append(ending);
  }
  if (!files_.WriteFile(fileName_, file.Bytes(std::move(out)))) throw WriteError(fileName_);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident,
                            std::int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

}  // namespace ui
