// The settings-file object on simulated files: what a write leaves of the rest of a file, what
// a read finds, the integer and boolean texts, and the refused writes.
#include <gtest/gtest.h>

#include <optional>

#include "os/sim/files.h"
#include "ui/inifiles.h"

namespace {

// The tests use this path as the key into the simulated file map, and the refused-write tests
// spell it out again inside the expected error text, so a change here has to be made there too.
const std::string kPath = "C:\\Tools\\tool.ini";
const std::string kSection = "WindowPos\\KestrovaWindow";

// A file as an editor saves it "as Unicode": the UTF-16 mark, then the text's code units.
std::string Utf16(std::u16string_view text, bool bigEndian = false) {
  // Neither mark contains a zero byte, so building the string from a plain literal keeps both
  // bytes. The text that follows is full of zero bytes and has to be appended byte by byte.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    // Each code unit is split without looking at its meaning, which is how an unpaired surrogate
    // gets through. '[' is 0x005B and becomes 5B 00 after the little-endian mark, or 00 5B after
    // the big-endian one.
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

// Characters no 8-bit code page has, and a lone surrogate, which must survive a write too.
const std::u16string kWide = u"; \u00E9 \u2713 " + std::u16string(1, char16_t{0xD800}) + u"\r\n";

// The order of the members matters: ini is constructed with files, so files must be declared
// first. Tests change files after that, even assigning a whole new value to it, and ini sees the
// change because the object stays the same one.
struct IniFile : ::testing::Test {
  os::sim::SimFiles files;
  ui::TIniFile ini{files, kPath};
  // Puts the bytes straight into the map, past the settings object, as another program or an
  // editor would. It adds nothing to files.writes, so tests can still count the object's own
  // writes there.
  void Put(const std::string& bytes) { files.files[kPath] = bytes; }
  // Keeps a missing file (nothing) apart from an empty one (an empty string). It looks at the map
  // directly, so it also shows a file that the simulation has marked unreadable.
  std::optional<std::string> Get() const {
    auto it = files.files.find(kPath);
    if (it == files.files.end()) return std::nullopt;
    return it->second;
  }
};

// A new key goes below the last line of its section that is neither blank nor a comment, or
// directly below the header if there is none. So "[S], x=1, blank, ; of B" gets k=v after x=1,
// while "[S], ;k=1" gets it above the comment. A line without '=' counts as content here.
TEST_F(IniFile, WriteChangesOneLineAndKeepsEveryOtherByte) {
  // A missing section is added at the end with one blank line before it, unless the file is empty,
  // holds just a mark, or already ends in a blank line. Replacing a key rewrites its line without
  // the blanks around name and value but with the name's spelling kept: "  K = old \t" becomes
  // "K=v".
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nothing: no file
    const char* section;
    const char* key;
    // The whole file expected, line endings included. Added lines take the ending of the file's
    // first line, or CR LF if it has none. An unfinished last line is ended before anything is
    // added below it, so "[S]\nx=1" becomes "[S]\nx=1\nk=v\n", but it stays unfinished when just
    // its value is replaced.
    std::string after;
  } cases[] = {
      {"no file", std::nullopt, "S", "k", "[S]\r\nk=v\r\n"},
      {"empty file", "", "S", "k", "[S]\r\nk=v\r\n"},
      {"section missing, others before", "[A]\r\na = 1\r\n", "S", "k",
       "[A]\r\na = 1\r\n\r\n[S]\r\nk=v\r\n"},
      {"section missing, file ends in a blank line", "[A]\r\na=1\r\n\r\n", "S", "k",
       "[A]\r\na=1\r\n\r\n[S]\r\nk=v\r\n"},
      {"key missing, section before another", "[S]\r\nx=1\r\n\r\n[B]\r\nb = 2\r\n", "S", "k",
       "[S]\r\nx=1\r\nk=v\r\n\r\n[B]\r\nb = 2\r\n"},
      {"key missing, section between others", "[A]\r\n\r\n[S]\r\nx=1\r\n[B]\r\n", "S", "k",
       "[A]\r\n\r\n[S]\r\nx=1\r\nk=v\r\n[B]\r\n"},
      {"key missing in an empty section", "[S]\r\n[B]\r\nk=1\r\n", "S", "k",
       "[S]\r\nk=v\r\n[B]\r\nk=1\r\n"},
      {"key present", "[S]\r\nx=1\r\nk=old\r\ny=2\r\n", "S", "k", "[S]\r\nx=1\r\nk=v\r\ny=2\r\n"},
      {"key present with blanks, keeps its spelling", "[S]\r\n  K = old \t\r\nx=1\r\n", "S", "k",
       "[S]\r\nK=v\r\nx=1\r\n"},
      {"key present twice: the first counts", "[S]\r\nk=1\r\nk=2\r\n", "S", "k",
       "[S]\r\nk=v\r\nk=2\r\n"},
      {"section present twice: the first counts", "[S]\r\nx=1\r\n[s]\r\nk=2\r\n", "S", "k",
       "[S]\r\nx=1\r\nk=v\r\n[s]\r\nk=2\r\n"},
      {"section and key in another letter case", "[window pos]\r\nTOP=1\r\n", "Window Pos",
       "Top", "[window pos]\r\nTOP=v\r\n"},
      {"header with blanks", "  [ S ] \r\nk=1\r\n", "S", "k", "  [ S ] \r\nk=v\r\n"},
      {"names that only begin alike", "[S2]\r\nk=1\r\n[S]\r\nkk=1\r\n", "S", "k",
       "[S2]\r\nk=1\r\n[S]\r\nkk=1\r\nk=v\r\n"},
      {"key before the first section is none of it", "k=1\r\n[S]\r\n", "S", "k",
       "k=1\r\n[S]\r\nk=v\r\n"},
      {"LF endings", "[A]\na = 1\n\n[S]\nx=1\n", "S", "k", "[A]\na = 1\n\n[S]\nx=1\nk=v\n"},
      {"LF endings, section missing", "[A]\na=1\n", "S", "k", "[A]\na=1\n\n[S]\nk=v\n"},
      {"mixed endings: new lines end as the first", "[S]\nx=1\r\n", "S", "k", "[S]\nx=1\r\nk=v\n"},
      {"last line without ending, key present", "[S]\r\nk=old", "S", "k", "[S]\r\nk=v"},
      {"last line without ending, key missing", "[S]\nx=1", "S", "k", "[S]\nx=1\nk=v\n"},
      {"last line without ending, section missing", "[A]\r\na=1", "S", "k",
       "[A]\r\na=1\r\n\r\n[S]\r\nk=v\r\n"},
      {"one line without ending", "; note", "S", "k", "; note\r\n\r\n[S]\r\nk=v\r\n"},
      {"comments and blank lines stay where they are",
       "; settings\r\n\r\n[S]\r\n; the x\r\nx=1\r\n\r\n; of B\r\n[B]\r\n", "S", "k",
       "; settings\r\n\r\n[S]\r\n; the x\r\nx=1\r\nk=v\r\n\r\n; of B\r\n[B]\r\n"},
      {"a commented-out key is no key", "[S]\r\n;k=1\r\n", "S", "k", "[S]\r\nk=v\r\n;k=1\r\n"},
      {"a line without '=' is kept, and the key follows it", "[S]\r\nnote\r\n\r\n", "S", "k",
       "[S]\r\nnote\r\nk=v\r\n\r\n"},
      {"UTF-8 mark, key present", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "k",
       "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
      {"UTF-8 mark, section missing", "\xEF\xBB\xBF; c\r\n", "S", "k",
       "\xEF\xBB\xBF; c\r\n\r\n[S]\r\nk=v\r\n"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", "S", "k", "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
      {"UTF-16, key present", Utf16(u"[S]\r\n" + kWide + u"k=1\r\n"), "S", "k",
       Utf16(u"[S]\r\n" + kWide + u"k=v\r\n")},
      {"UTF-16, section missing", Utf16(kWide), "S", "k", Utf16(kWide + u"\r\n[S]\r\nk=v\r\n")},
      {"UTF-16 big-endian, key missing", Utf16(u"[S]\r\n" + kWide, true), "S", "k",
       Utf16(u"[S]\r\nk=v\r\n" + kWide, true)},
      {"UTF-16 with an odd last byte", Utf16(u"[S]\r\n") + "\x01", "S", "k",
       Utf16(u"[S]\r\nk=v\r\n") + "\x01"},
      {"UTF-16 mark alone", "\xFF\xFE", "S", "k", Utf16(u"[S]\r\nk=v\r\n")},
      {"backslash in a section name is an ordinary character",
       "[WindowPos]\r\nk=1\r\n[WindowPos\\KestrovaWindow]\r\n", "WindowPos\\KestrovaWindow", "k",
       "[WindowPos]\r\nk=1\r\n[WindowPos\\KestrovaWindow]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    // The cases share one fixture, so the last case's file must go first: a case without a file
    // puts nothing and would otherwise start from what was left behind.
    files.files.clear();
    // An empty string still creates a file of no bytes, which is a different case from no file at
    // all.
    if (c.before) Put(*c.before);
    ini.WriteString(c.section, c.key, "v");
    EXPECT_EQ(Get(), c.after) << c.what;
    // Reading back through the same object checks that reading and writing agree on which section
    // and key count, for instance when either stands there twice.
    EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), "v") << c.what;
  }
}

// The search ends with the first section of that name: a key that stands just in a second [S]
// gives the default. This matches the write table, where the key is then added to the first [S].
TEST_F(IniFile, ReadFindsTheFirstKeyOfTheFirstSection) {
  struct Case {
    const char* what;
    std::string file;
    // "default" is also the fallback the loop passes, so here it means that no key was found. A
    // key with nothing after '=' is found and gives an empty string. Blanks are trimmed before one
    // matching outer pair of quotes is removed, so the blanks inside the quotes survive.
    const char* result;
  } cases[] = {
      {"plain", "[S]\r\nk=v\r\n", "v"},
      {"LF ending", "[S]\nk=v\n", "v"},
      {"last line without ending", "[S]\r\nk=v", "v"},
      {"blanks around name and value", "[S]\r\n \tk \t= v 1 \t\r\n", "v 1"},
      {"'=' in the value", "[S]\r\nk=a=b\r\n", "a=b"},
      {"empty value", "[S]\r\nk=\r\n", ""},
      {"letter case", "[s]\r\nK=v\r\n", "v"},
      {"key twice", "[S]\r\nk=v\r\nk=w\r\n", "v"},
      {"section twice, key only in the second", "[S]\r\nx=1\r\n[S]\r\nk=v\r\n", "default"},
      {"key in another section", "[A]\r\nk=v\r\n[S]\r\nx=1\r\n", "default"},
      {"key before the first section", "k=v\r\n[S]\r\n", "default"},
      {"commented out", "[S]\r\n;k=v\r\n", "default"},
      {"no '='", "[S]\r\nk\r\n", "default"},
      {"no section", "", "default"},
      {"text after the header", "[S] ; the section\r\nk=v\r\n", "v"},
      {"UTF-8 mark", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "v"},
      {"UTF-16", Utf16(u"[S]\r\nk=v\r\n"), "v"},
      {"UTF-16 big-endian", Utf16(u"[S]\r\nk=v\r\n", true), "v"},
      {"UTF-16 beyond 8 bits", Utf16(u"[S]\r\nk=\u00E9\u2713\r\n"), "\xE9?"},
      {"UTF-16 without its mark is no UTF-16", Utf16(u"[S]\r\nk=v\r\n").substr(2), "default"},
      {"double quotes", "[S]\r\nk=\"v 1\"\r\n", "v 1"},
      {"single quotes", "[S]\r\nk='v'\r\n", "v"},
      {"blanks inside quotes stay", "[S]\r\nk= \" v \" \r\n", " v "},
      {"empty quotes", "[S]\r\nk=\"\"\r\n", ""},
      {"only the outer pair goes", "[S]\r\nk=\"a\"b\"\r\n", "a\"b"},
      {"quotes that do not match", "[S]\r\nk=\"v'\r\n", "\"v'"},
      {"one quote", "[S]\r\nk=\"\r\n", "\""},
      {"text after the closing quote", "[S]\r\nk=\"v\" x\r\n", "\"v\" x"},
      {"quotes in UTF-16", Utf16(u"[S]\r\nk=\"v\"\r\n"), "v"},
  };
  for (const auto& c : cases) {
    Put(c.file);
    EXPECT_EQ(ini.ReadString("S", "k", "default"), c.result) << c.what;
  }
  // The loop always left a file behind, so the missing file needs its own check after it.
  files.files.clear();
  EXPECT_EQ(ini.ReadString("S", "k", "default"), "default") << "no file";
}

// Hexadecimal may use all 32 bits, so $FFFFFFFF reads as -1, but decimal 2147483648 is one above
// the largest value and gives the default. The text must be a number to its end: "12px" and "1e3"
// are refused whole, not read up to the first bad character.
TEST_F(IniFile, ReadsIntegerAndBooleanTextsByTheirRules) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> integer;  // nothing: the default
  } cases[] = {
      {"120", 120},        {" 120 ", 120},    {"+120", 120},     {"$78", 120},
      {"0x78", 120},       {"0X78", 120},     {"x78", 120},      {"X78", 120},
      {"-2147483648", INT32_MIN},             {"2147483647", INT32_MAX},
      {"$FFFFFFFF", -1},   {"2", 2},          {"-1", -1},        {"0x1", 1},
      {"0", 0},            {"12px", {}},      {"1e3", {}},       {"2147483648", {}},
      {"", {}},            {"yes", {}},       {"true", {}},      {"- 1", {}},
      {"\"120\"", 120},    {"'$78'", 120},    {"\"12px\"", {}},
  };
  for (const auto& c : cases) {
    Put("[S]\r\nk=" + std::string(c.text) + "\r\n");
    // The fallback 7 is not the value of any text in the table, so a refused text cannot be
    // mistaken for one that was read.
    EXPECT_EQ(ini.ReadInteger("S", "k", 7), c.integer.value_or(7)) << '"' << c.text << '"';
    // Booleans go by the integer rules: any number but 0 is true, so "2" and "-1" are true, while
    // "yes" and "true" are no numbers and give the default. Asking with both defaults tells a
    // value that was read from a fallback that happens to be equal.
    EXPECT_EQ(ini.ReadBool("S", "k", false), c.integer.value_or(0) != 0) << '"' << c.text << '"';
    EXPECT_EQ(ini.ReadBool("S", "k", true), c.integer.value_or(1) != 0) << '"' << c.text << '"';
  }
  files.files.clear();
  EXPECT_EQ(ini.ReadInteger("S", "k", -3), -3);
  EXPECT_TRUE(ini.ReadBool("S", "k", true));
}

TEST_F(IniFile, WritesDecimalIntegersAndOneOrZero) {
  ini.WriteInteger("S", "a", -5);
  ini.WriteInteger("S", "b", INT32_MIN);
  ini.WriteInteger("S", "c", 0);
  ini.WriteBool("S", "d", true);
  ini.WriteBool("S", "e", false);
  EXPECT_EQ(Get(), "[S]\r\na=-5\r\nb=-2147483648\r\nc=0\r\nd=1\r\ne=0\r\n");
  // Every write is a write of its own, in the file when it returns.
  ASSERT_EQ(files.writes.size(), 5u);
  // The recorded text is the whole file as that write left it, so the first record holds key a
  // alone. The size check above must stop the test on failure, or this index could reach past the
  // end.
  EXPECT_EQ(files.writes[0].second, "[S]\r\na=-5\r\n");
}

TEST_F(IniFile, HoldsNothingButThePath) {
  EXPECT_EQ(ini.FileName(), kPath);
  {
    // The inner scope destroys this second object before the checks below, so a file made by its
    // destructor would be noticed.
    ui::TIniFile other(files, kPath);
    EXPECT_EQ(other.ReadInteger("S", "k", 4), 4);
  }
  EXPECT_FALSE(Get()) << "neither creating, reading nor releasing the object makes a file";
  EXPECT_TRUE(files.writes.empty());
  // Each read goes to the file: a change made by another program is seen at once.
  Put("[S]\r\nk=1\r\n");
  EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
  Put("[S]\r\nk=2\r\n");
  EXPECT_EQ(ini.ReadInteger("S", "k", 0), 2);
  // And each write: one from elsewhere between two of ours is kept.
  ini.WriteInteger("S", "a", 1);
  // Stands in for another program that appends a line between two writes. Key c then lands below
  // b, which shows that the second write started from the file's current text and not from a
  // remembered one.
  Put(*Get() + "b=2\r\n");
  ini.WriteInteger("S", "c", 3);
  EXPECT_EQ(Get(), "[S]\r\nk=2\r\na=1\r\nb=2\r\nc=3\r\n");
}

TEST_F(IniFile, RefusedWriteRaisesWithThePathAndLosesNothing) {
  const std::string before = "; mine\r\n[S]\r\nk=1\r\n";
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; kPath is at
    // namespace scope and can be used without a capture.
    void (*fault)(os::sim::SimFiles&);
    bool hasFile;
  } cases[] = {
      {"read-only file", [](os::sim::SimFiles& f) { f.readOnly.insert(kPath); }, true},
      {"folder not writable", [](os::sim::SimFiles& f) { f.refuseAllWrites = true; }, true},
      {"no file, folder not writable", [](os::sim::SimFiles& f) { f.refuseAllWrites = true; },
       false},
      {"file there but unreadable", [](os::sim::SimFiles& f) { f.unreadable.insert(kPath); }, true},
      {"a folder where the file should be",
       [](os::sim::SimFiles& f) { f.folders.insert(kPath); }, false},
  };
  for (const auto& c : cases) {
    // Assigning a new value also resets the fault settings, which clearing the file map would not
    // do. Without it, a read-only mark or a refusal would carry over into the next case.
    files = {};
    if (c.hasFile) Put(before);
    c.fault(files);
    try {
      ini.WriteInteger("S", "k", 2);
      // Reached when the write returns without raising. The catch names one exception type, so an
      // error of another type also fails the test.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ui::EIniFileException& e) {
      EXPECT_STREQ(e.what(), "Unable to write to C:\\Tools\\tool.ini") << c.what;
    }
    EXPECT_EQ(Get(), c.hasFile ? std::optional(before) : std::nullopt) << c.what;
    // The value read is still 1 where the file can be read, which shows that the refused 2 was not
    // kept in memory either.
    EXPECT_TRUE(files.writes.empty()) << c.what;
    // A file that cannot be read gives the default, as a missing one does.
    EXPECT_EQ(ini.ReadInteger("S", "k", 9), c.hasFile && !files.unreadable.count(kPath) ? 1 : 9)
        << c.what;
  }
}

// Where no new file can be made beside the file, it is written over itself: what it holds
// afterwards is exactly what a write through a new file leaves, whether the text grows or
// shrinks (the tail of a longer old text is cut off), with room on the disk to spare or just
// enough.
TEST_F(IniFile, AWriteInPlaceLeavesExactlyTheNewText) {
  // Text after the changed value has to move when the value's length changes. With 300 digits
  // replaced by one, this line must end up 299 bytes nearer the start, with no old bytes left
  // after it.
  const std::string tail = "; a last line\r\n";
  const struct {
    const char* what;
    std::string before;
    std::string value;
    // Growth is what needs room here: replacing "1" with "12345" adds 4 bytes, so 4 free bytes are
    // just enough, and a text that shrinks or keeps its length manages with 0.
    long long freeBytes;
  } cases[] = {
      {"shorter", "[S]\r\nk=" + std::string(300, '1') + "\r\n" + tail, "2", -1},
      {"much shorter, no room", "[S]\r\nk=" + std::string(8192, '1') + "\r\n", "2", 0},
      {"as long", "[S]\r\nk=1\r\n" + tail, "2", 0},
      {"longer", "[S]\r\nk=1\r\n" + tail, "12345", -1},
      {"longer, room for just that", "[S]\r\nk=1\r\n" + tail, "12345", 4},
      {"a new key", tail, "7", -1},
  };
  for (const auto& c : cases) {
    // The expected text comes from the same write on a second simulated disk without limits, so
    // this test compares the two ways of writing and leaves the layout rules to the table above.
    os::sim::SimFiles reference;
    reference.files[kPath] = c.before;
    ui::TIniFile(reference, kPath).WriteString("S", "k", c.value);
    files = {};
    Put(c.before);
    // The limits must be set after the reset above, which would wipe them.
    files.noNewFiles = true;
    files.freeBytes = c.freeBytes;
    ini.WriteString("S", "k", c.value);
    EXPECT_EQ(Get(), reference.files[kPath]) << c.what;
    EXPECT_EQ(files.writes.size(), 1u) << c.what;
  }
}

// A disk too full for the new text: the write is refused and the file is as it was, whether
// it was to be replaced by a new file or written over itself, with no room at all or room
// for part of the new text.
TEST_F(IniFile, AWriteTheDiskCannotHoldIsRefusedAndLeavesTheFileAsItWas) {
  // 8,192 bytes, and a value made 5 bytes longer.
  const std::string before = "[S]\r\nk=12345\r\n; " + std::string(8192 - 18, 'x') + "\r\n";
  // The 18 taken off the filler is the rest of the text: 5 bytes for the header line, 9 for the
  // key line, 2 for "; " and 2 for the last line ending. Changing one of those lines means
  // changing that number.
  ASSERT_EQ(before.size(), 8192u);
  const struct {
    const char* what;
    bool noNewFiles;
    // Writing in place needs room for the 5 added bytes alone, so 4 is one too few. A new file
    // must hold all 8,197 bytes while the old one still exists, so there even 5 free bytes are not
    // enough.
    long long freeBytes;
  } cases[] = {
      {"in place, no room", true, 0},
      {"in place, room for 4 of the 5 bytes", true, 4},
      {"a new file, room for the growth only", false, 5},
      {"a new file, no room", false, 0},
  };
  for (const auto& c : cases) {
    files = {};
    Put(before);
    files.noNewFiles = c.noNewFiles;
    files.freeBytes = c.freeBytes;
    try {
      ini.WriteString("S", "k", "1234567890");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ui::EIniFileException& e) {
      EXPECT_STREQ(e.what(), "Unable to write to C:\\Tools\\tool.ini") << c.what;
    }
    EXPECT_EQ(Get(), before) << c.what;
    // Room taken by a partly written text must be free again after the refusal, so a leftover new
    // file or a lengthened old one would show up here.
    EXPECT_EQ(files.freeBytes, c.freeBytes) << c.what << ": the room taken was not given back";
    EXPECT_TRUE(files.writes.empty()) << c.what;
  }
}

}  // namespace
