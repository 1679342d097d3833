#pragma once
// The settings-file object: reads and writes keys of an INI file, each at once.
//
// The file is read whole for every read and rewritten whole for every write; the object keeps
// only the path. A write changes one line, or adds one, and leaves every other byte as it was:
// comments, blank lines, blanks around "=" in other lines, line endings, a last line without one.
// The rules where INI files differ from one reader to the next:
// - A line ends at LF; a CR before it belongs to the ending. A line whose first non-blank
//   character is ';' is a comment. Blanks are spaces, tabs and a stray CR.
// - "[name]" starts a section (blanks around the line and around the name do not count, the
//   name ends at the line's last ']'); lines before the first section belong to none.
// - In a section, a line with "=" is a key: the name before the first "=", the value after it,
//   both without blanks around them. Other lines there are kept but hold no key.
// - Section and key names match regardless of the letter case of A to Z, as the Windows
//   profile functions match them.
// - Only the first section of a name counts, and in it only the first key of a name; later
//   duplicates are never read nor written.
// - A key written again keeps its place and its spelling and becomes "name=value". A missing
//   key goes right after the last line of its section that is neither blank nor a comment, so
//   that blank lines and comments ahead of the next section stay where they are; a missing
//   section goes at the end of the file, after a blank line when the file has text. New lines
//   end as the file's first line does (CRLF in a file that has none).
// - Section names, key names and values are single lines; a key name holds no "=".
// - A value between a pair of double or single quotes reads as the text between them.
// - A UTF-8 byte-order mark at the start is kept and is no part of the first line; a file that
//   starts with a UTF-16 mark (little- or big-endian) is read and written in UTF-16, its
//   characters up to 0xFF taken as the 8-bit text of that code and others read as '?'.
#include <cstdint>
#include <string>

#include "os/files.h"
#include "ui/sysutils.h"

namespace ui {

// A write the file system refused, or a write to a file that is there but cannot be read
// (replacing it would lose what it holds).
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

class TIniFile {
 public:
  // Creating the object does not touch the file.
  explicit TIniFile(std::string fileName);  // on the application's file system
  TIniFile(os::Files& files, std::string fileName);
  const std::string& FileName() const { return fileName_; }

  // A missing file, section or key, and a file that cannot be read, give the default.
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) const;
  // The value by the integer rule of TryStrToInt; the default for any other text.
  std::int32_t ReadInteger(const std::string& section, const std::string& ident,
                           std::int32_t defaultValue) const;
  // An integer read with the default 1 or 0; true when it is not 0.
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;

  // Each write is in the file when it returns; a refused one raises EIniFileException
  // "Unable to write to <full path>" and leaves the file as it was.
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);

 private:
  os::Files& files_;
  std::string fileName_;
};

}  // namespace ui
