// The settings-file object, TIniFile, over simulated files: a file of arbitrary bytes, then a
// write of one key. Every line of the file other than that key's line is still there afterwards,
// byte for byte and in order (a last line without an ending may gain one), in UTF-16 for a
// UTF-16 file; what was added is the key's line, and for a new section its header and a blank
// line before it; reading the key back gives the value written (without a pair of quotes around
// it), and another key reads as it did. A file that cannot be read or
// written raises "Unable to write to <path>" and stays as it was.
//
// An input is six lines, then the file's bytes: the section, the key, the value, a second
// section and key that are only read, and a digit for the state of the file (0: there, 1:
// missing, 2: a folder, 3: locked, 4: read-only, 5: a full disk). The names are made into names
// the format can hold: blanks around them and "=" in a key do not survive a write and read of
// any INI file, and a key starting with ";" or "[" would read back as a comment or a section.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "os/sim/files.h"
#include "ui/inifiles.h"

namespace {

const std::string kPath = "C:\\Kestrova\\kestrova.ini";
const std::string kDefault = "\x01(default)";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct Line {
  std::string text;    // without its ending
  std::string ending;  // "\r\n", "\n" or "" (a last line without one)
  std::string Bytes() const { return text + ending; }
};

std::vector<Line> Lines(std::string_view bytes) {
  std::vector<Line> lines;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf == std::string_view::npos ? bytes.size() : lf + 1);
    bytes.remove_prefix(line.size());
    Line l;
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") l.ending = "\r\n";
    else if (!line.empty() && line.back() == '\n') l.ending = "\n";
    l.text = std::string(line.substr(0, line.size() - l.ending.size()));
    lines.push_back(l);
  }
  return lines;
}

// A file that starts with a byte-order mark keeps it, and one with a UTF-16 mark is written in
// UTF-16: its lines are checked in its code units, each written here as UTF-8 (one to three
// bytes, a lone surrogate too), and an odd last byte stays last.
struct Text {
  std::string mark;
  bool wide = false, bigEndian = false;
  std::string lines;
  std::string odd;

  static void Append(std::string& out, unsigned u) {
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | u >> 6);
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | u >> 12);
      out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  static Text Of(const std::string& bytes) {
    Text t;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
      t.mark = bytes.substr(0, 3);
      t.lines = bytes.substr(3);
    } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
      t.mark = bytes.substr(0, 2);
      t.wide = true;
      t.bigEndian = bytes[0] == '\xFE';
      std::size_t i = 2;
      for (; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        Append(t.lines, t.bigEndian ? (a << 8 | b) : (b << 8 | a));
      }
      t.odd = bytes.substr(i);
    } else {
      t.lines = bytes;
    }
    return t;
  }
  // 8-bit text as it stands in the lines: each character the unit of its code in UTF-16.
  std::string Widen(std::string_view s) const {
    if (!wide) return std::string(s);
    std::string out;
    for (char c : s) Append(out, static_cast<unsigned char>(c));
    return out;
  }
};

// A value between a pair of double or single quotes reads as the text between them.
std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

bool IsEnding(std::string_view s) { return s.empty() || s == "\n" || s == "\r\n"; }

// The line holds exactly these bytes and then a line ending, or none.
bool Holds(const Line& line, const std::string& bytes) {
  const std::string all = line.Bytes();
  return all.compare(0, bytes.size(), bytes) == 0 && all.size() >= bytes.size() &&
         IsEnding(std::string_view(all).substr(bytes.size()));
}

// The name of a key line, or nothing for any other line.
bool KeyName(const std::string& text, std::string& name) {
  const std::string t = Trim(text);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  const std::size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  name = Trim(std::string_view(t).substr(0, eq));
  return true;
}

struct Input {
  std::string section, ident, value, otherSection, otherIdent;
  char state = '0';
  std::string file;

  static Input Read(std::string_view data) {
    auto line = [&data] {
      const std::size_t lf = data.find('\n');
      const std::string_view l = data.substr(0, lf);
      data.remove_prefix(lf == std::string_view::npos ? data.size() : lf + 1);
      return std::string(l);
    };
    Input in;
    in.section = Trim(line());
    in.ident = line();
    std::erase(in.ident, '=');
    in.ident = Trim(in.ident);
    if (!in.ident.empty() && (in.ident.front() == ';' || in.ident.front() == '['))
      in.ident.insert(0, "k");
    in.value = line();
    in.otherSection = line();
    in.otherIdent = line();
    const std::string state = line();
    if (!state.empty()) in.state = state.front();
    in.file = std::string(data);
    return in;
  }
};

std::string Describe(const Input& in) {
  return "[" + fuzz::Shown(in.section) + "] " + fuzz::Shown(in.ident) + "=" +
         fuzz::Shown(in.value) + " in '" + fuzz::Shown(in.file) + "'";
}

void CheckRefused(os::sim::SimFiles& files, const Input& in) {
  const auto before = files.files;
  ui::TIniFile ini(files, kPath);
  try {
    ini.WriteString(in.section, in.ident, in.value);
    FUZZ_CHECK(false, "a refused write went through: " + Describe(in));
  } catch (const ui::EIniFileException& error) {
    FUZZ_CHECK(error.Message() == "Unable to write to " + kPath, error.Message());
  }
  FUZZ_CHECK(files.files == before && files.writes.empty(), "changed by a refused write");
}

// The file after the write is the file before it with the key's line replaced, or with lines
// added; nothing else differs.
void CheckLinesKept(const Input& in, const std::string& afterBytes) {
  const Text before = Text::Of(in.file), after = Text::Of(afterBytes);
  const std::string detail = Describe(in) + " became '" + fuzz::Shown(afterBytes) + "'";
  FUZZ_CHECK(after.mark == before.mark && after.odd == before.odd, "mark or odd byte: " + detail);
  const std::vector<Line> old = Lines(before.lines), now = Lines(after.lines);
  const std::string section = before.Widen(in.section), ident = before.Widen(in.ident),
                    value = before.Widen(in.value);
  if (now.size() == old.size()) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
      if (old[i].Bytes() == now[i].Bytes()) continue;
      ++changed;
      std::string name;
      FUZZ_CHECK(KeyName(old[i].text, name) && SameName(name, ident), detail);
      FUZZ_CHECK(now[i].Bytes() == name + "=" + value + old[i].ending, detail);
    }
    FUZZ_CHECK(changed <= 1, detail);
    return;
  }
  FUZZ_CHECK(now.size() > old.size() && now.size() <= old.size() + 3, detail);
  auto added = [&](const Line& line) {
    return Holds(line, ident + "=" + value) || Holds(line, "[" + section + "]") ||
           line.text.empty();
  };
  std::size_t j = 0;
  for (std::size_t i = 0; i < old.size(); ++i, ++j) {
    const bool last = i + 1 == old.size();
    for (;; ++j) {
      FUZZ_CHECK(j < now.size(), "line " + std::to_string(i) + " is gone: " + detail);
      if (now[j].Bytes() == old[i].Bytes()) break;
      if (last && old[i].ending.empty() && Holds(now[j], old[i].text)) break;  // given an ending
      FUZZ_CHECK(added(now[j]), "line " + std::to_string(j) + " is new: " + detail);
    }
  }
  for (; j < now.size(); ++j)
    FUZZ_CHECK(added(now[j]), "line " + std::to_string(j) + " is new: " + detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = Input::Read(std::string_view(reinterpret_cast<const char*>(data), size));
  os::sim::SimFiles files;
  if (in.state != '1') files.files[kPath] = in.file;
  switch (in.state) {
    case '2': files.folders.insert(kPath); return CheckRefused(files, in), 0;
    case '3': files.unreadable.insert(kPath); return CheckRefused(files, in), 0;
    case '4': files.readOnly.insert(kPath); return CheckRefused(files, in), 0;
    case '5': files.refuseAllWrites = true; return CheckRefused(files, in), 0;
    default: break;
  }

  ui::TIniFile ini(files, kPath);
  const std::string otherBefore = ini.ReadString(in.otherSection, in.otherIdent, kDefault);
  ini.WriteString(in.section, in.ident, in.value);
  FUZZ_CHECK(files.writes.size() == 1, "writes: " + std::to_string(files.writes.size()));
  const std::string& after = files.files[kPath];

  if (in.state == '1') {
    const std::string fresh = "[" + in.section + "]\r\n" + in.ident + "=" + in.value + "\r\n";
    FUZZ_CHECK(after == fresh, "a new file holds '" + fuzz::Shown(after) + "'");
  } else {
    CheckLinesKept(in, after);
  }

  const std::string read = ini.ReadString(in.section, in.ident, kDefault);
  FUZZ_CHECK(read == Unquoted(Trim(in.value)), Describe(in) + " read back as '" + fuzz::Shown(read) +
                                         "' from '" + fuzz::Shown(after) + "'");
  if (!(SameName(in.otherSection, in.section) && SameName(in.otherIdent, in.ident))) {
    const std::string otherAfter = ini.ReadString(in.otherSection, in.otherIdent, kDefault);
    FUZZ_CHECK(otherAfter == otherBefore,
               "[" + fuzz::Shown(in.otherSection) + "] " + fuzz::Shown(in.otherIdent) + " was '" +
                   fuzz::Shown(otherBefore) + "', is '" + fuzz::Shown(otherAfter) + "' after " +
                   Describe(in) + " became '" + fuzz::Shown(after) + "'");
  }
  return 0;
}
