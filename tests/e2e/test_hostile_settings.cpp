// End to end: the real program over settings files that are empty, binary, huge, damaged,
// doubled, as editors save them (a byte-order mark, UTF-16, quoted values), a folder, immutable
// or locked by another program. Each time it starts with its form
// on the screen and closes normally, saving its placement or saying that it cannot, and every
// line of the file besides the keys that a save writes stays as it was, byte for byte.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"

namespace {

using e2e::DriverError;
using e2e::Program;

const std::string kSection = "WindowPos\\KestrovaWindow";
const char* const kSavedKeys[] = {"Visible", "Max", "Top", "Left", "Width", "Height"};

// In one read: the files here are up to 50 MB.
std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

// ---- The file as the profile format reads it ----

// A file's lines one at a time, each with the LF that ends it (the last may have none), and
// where each starts. One at a time: a file of 50 MB can hold 50 million lines.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : bytes_(bytes) {}
  bool Next(std::string_view& line, std::size_t& offset) {
    if (at_ >= bytes_.size()) return false;
    const std::size_t lf = bytes_.find('\n', at_);
    const std::size_t end = lf == std::string_view::npos ? bytes_.size() : lf + 1;
    offset = at_;
    line = bytes_.substr(at_, end - at_);
    at_ = end;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::optional<std::string_view> SectionOf(std::string_view line) {
  const std::string_view t = Trim(line);
  const std::size_t close = t.rfind(']');
  if (t.empty() || t.front() != '[' || close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

std::optional<std::string_view> KeyOf(std::string_view line) {
  const std::string_view t = Trim(line);
  const std::size_t eq = t.find('=');
  if (t.empty() || t.front() == ';' || eq == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(0, eq));
}

// The line that starts at `offset`, with its LF.
std::string_view LineAt(std::string_view bytes, std::size_t offset) {
  const std::size_t lf = bytes.find('\n', offset);
  return bytes.substr(offset, lf == std::string_view::npos ? std::string_view::npos : lf + 1 - offset);
}

// Where the first section of the placement starts, if there is one. A header begins with
// "[": only the lines holding one are looked at, so that 50 million empty lines go by fast.
std::optional<std::size_t> PlacementHeader(std::string_view bytes) {
  for (std::size_t at = bytes.find('['); at != std::string_view::npos; at = bytes.find('[', at + 1)) {
    const std::size_t lf = at == 0 ? std::string_view::npos : bytes.rfind('\n', at - 1);
    const std::size_t start = lf == std::string_view::npos ? 0 : lf + 1;
    const std::string_view line = LineAt(bytes, start);
    if (Trim(line).data() != bytes.data() + at) continue;  // not the line's first sign
    if (auto name = SectionOf(line); name && SameName(*name, kSection)) return start;
  }
  return std::nullopt;
}

// Where the lines that a save writes start: in the first section of the placement, the first
// line of each of its keys.
std::vector<std::size_t> SavedKeyLines(std::string_view bytes) {
  std::vector<std::size_t> saved;
  const auto header = PlacementHeader(bytes);
  if (!header) return saved;
  std::vector<bool> seen(std::size(kSavedKeys), false);
  LineReader reader(bytes.substr(*header));
  std::string_view line;
  std::size_t offset = 0;
  reader.Next(line, offset);  // the header itself
  while (reader.Next(line, offset) && !SectionOf(line)) {
    const auto key = KeyOf(line);
    if (!key) continue;
    for (std::size_t k = 0; k < std::size(kSavedKeys); ++k) {
      if (!seen[k] && SameName(*key, kSavedKeys[k])) {
        seen[k] = true;
        saved.push_back(*header + offset);
      }
    }
  }
  return saved;
}

// Every line of `before` but the keys that a save writes is in `after`, in order and byte for
// byte, and `after` holds nothing else but those keys and, when the save had to add the
// section, its header with the blank line before it. The one change allowed besides: a last
// line without an ending gets one, as a key or a section goes after it.
void ExpectUnchangedOutsideTheKeys(const std::string& before, const std::string& after) {
  const std::vector<std::size_t> skipBefore = SavedKeyLines(before);
  std::vector<std::size_t> skipAfter = SavedKeyLines(after);
  if (!PlacementHeader(before)) {
    const auto header = PlacementHeader(after);
    ASSERT_TRUE(header) << "the save wrote no section";
    skipAfter.push_back(*header);
    // The blank line before it, when the save put one there, past the bytes that were.
    if (*header >= 1) {
      const std::size_t lf = *header >= 2 ? after.rfind('\n', *header - 2) : std::string::npos;
      const std::size_t blank = lf == std::string::npos ? 0 : lf + 1;
      if (blank >= before.size() && Trim(std::string_view(after).substr(blank, *header - blank)).empty())
        skipAfter.push_back(blank);
    }
  }
  // What stays of each file without those lines, compared in one piece.
  auto kept = [](const std::string& bytes, std::vector<std::size_t> skip) {
    std::sort(skip.begin(), skip.end());
    std::string out;
    out.reserve(bytes.size());
    std::size_t from = 0;
    for (std::size_t line : skip) {
      out.append(bytes, from, line - from);
      from = line + LineAt(bytes, line).size();
    }
    out.append(bytes, from, std::string::npos);
    return out;
  };
  const std::string was = kept(before, skipBefore);
  const std::string is = kept(after, skipAfter);
  if (is == was) return;
  // A last line without an ending gets one when something goes after it.
  if (!was.empty() && was.back() != '\n' && (is == was + "\r\n" || is == was + "\n")) return;
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(was.begin(), was.begin() + static_cast<std::ptrdiff_t>(std::min(was.size(), is.size())),
                    is.begin()).first - was.begin());
  const std::size_t lf = at == 0 ? std::string::npos : was.rfind('\n', at - 1);
  const std::size_t start = lf == std::string::npos ? 0 : lf + 1;
  ADD_FAILURE() << "line " << std::count(was.begin(), was.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1
                << " of those kept changed: it was \"" << LineAt(was, start).substr(0, 80)
                << "\", it is \"" << (start < is.size() ? LineAt(is, start).substr(0, 80) : "")
                << "\" (" << was.size()
                << " bytes kept before, " << is.size() << " after)";
}

// The placement the save wrote, read from the first section as the program reads it.
void ExpectSavedPlacement(const std::string& bytes, const RECT& placed) {
  const std::string expected[] = {"1", "0", std::to_string(placed.top), std::to_string(placed.left),
                                  std::to_string(placed.right - placed.left),
                                  std::to_string(placed.bottom - placed.top)};
  std::optional<std::string> values[std::size(kSavedKeys)];
  for (std::size_t offset : SavedKeyLines(bytes)) {
    const std::size_t lf = bytes.find('\n', offset);
    const std::string_view t =
        Trim(std::string_view(bytes).substr(offset, lf == std::string::npos ? std::string::npos : lf - offset));
    for (std::size_t k = 0; k < std::size(kSavedKeys); ++k)
      if (SameName(*KeyOf(t), kSavedKeys[k])) values[k] = std::string(t.substr(t.find('=') + 1));
  }
  for (std::size_t k = 0; k < std::size(kSavedKeys); ++k)
    EXPECT_EQ(values[k], expected[k]) << kSavedKeys[k];
}

// A file's byte-order mark: UTF-8's, UTF-16 LE's, or none.
std::string MarkOf(const std::string& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(0, 3);
  if (bytes.starts_with("\xFF\xFE")) return bytes.substr(0, 2);
  return {};
}

// The text after the mark, UTF-16 turned into UTF-8; an odd number of bytes, which no UTF-16
// file has, is no text.
std::optional<std::string> TextOf(const std::string& bytes) {
  const std::string mark = MarkOf(bytes);
  if (mark != "\xFF\xFE") return bytes.substr(mark.size());
  if (bytes.size() % 2) return std::nullopt;
  std::wstring wide((bytes.size() - 2) / 2, L'\0');
  std::memcpy(wide.data(), bytes.data() + 2, wide.size() * 2);
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                      nullptr, nullptr);
  return text;
}

// ---- The hostile files ----

std::uint32_t NextRandom(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

std::string Section(const std::string& body) { return "[" + kSection + "]\r\n" + body; }

// '@' stands for a NUL byte, which a literal cannot hold in the middle of a text.
std::string WithNuls(std::string text) {
  for (char& c : text)
    if (c == '@') c = '\0';
  return text;
}

std::string Empty() { return {}; }

std::string Binary() {
  std::string bytes(64 * 1024, '\0');
  std::uint32_t state = 12345;
  for (char& c : bytes) c = static_cast<char>(NextRandom(state));
  return bytes;
}

// 50 MB of other sections and comments, with the placement in the middle of it.
std::string Huge() {
  constexpr std::size_t kSize = 50u * 1024 * 1024;
  std::string bytes;
  bytes.reserve(kSize + 64 * 1024);  // the last section goes a little past
  bool placed = false;
  for (int section = 0; bytes.size() < kSize; ++section) {
    if (!placed && bytes.size() >= kSize / 2) {
      bytes += Section("Top=40\r\nLeft=50\r\nWidth=400\r\nHeight=300\r\nMax=0\r\n");
      placed = true;
    }
    bytes += "[Padding " + std::to_string(section) + "]\r\n";
    for (int line = 0; line < 200; ++line)
      bytes += "Key" + std::to_string(line) + " = a value that takes some room on its line\r\n"
               "; and a comment that takes some more\r\n";
  }
  return bytes;
}

// 50 MB of empty lines, the most lines a file of that size can hold, and the placement last.
std::string HugeAndEmpty() {
  return std::string(50u * 1024 * 1024, '\n') + Section("Top=40\r\nLeft=50\r\nWidth=400\r\nHeight=300\r\n");
}

// Lines of 1 MB: a comment, a value elsewhere, a value and a digit string in the section, and a
// last line without "=" and without an ending.
std::string LongLines() {
  const std::size_t kMB = 1024 * 1024;
  return "; " + std::string(kMB, 'c') + "\r\n[Other]\r\nBlob=" + std::string(kMB, 'b') + "\r\n" +
         Section("Top=60\r\nNote=" + std::string(kMB, 'n') + "\r\nLeft=70\r\nWidth=" +
                 std::string(kMB, '1') + "\r\nHeight=250\r\n" + std::string(kMB, 'w'));
}

std::string NulsInTheSection() {
  return WithNuls(Section("Top=1@2\r\nLe@ft=999\r\n@@@\r\nLeft=80\r\nWidth=4@\r\nHeight=300\r\n") +
                  "[Wind@owPos\\KestrovaWindow]\r\nTop=700\r\nLeft=700\r\n");
}

std::string Overflowing() {
  return "[Before]\r\nX=1\r\n\r\n" +
         Section("Top=2147483648\r\nLeft=-2147483649\r\nWidth=4294967296\r\n"
                 "Height=99999999999999999999\r\nMax=0x100000000\r\n") +
         "\r\n[After]\r\nY=2\r\n";
}

std::string AtTheLimits() {
  return Section("Top=-2147483648\r\nLeft=2147483647\r\nWidth=2147483647\r\nHeight=$7FFFFFFF\r\n"
                 "Max=0\r\n");
}

std::string SectionTwice() {
  return Section("Top=50\r\nLeft=60\r\nWidth=400\r\nHeight=300\r\n") + "[Other]\r\nA=1\r\n" +
         Section("Top=500\r\nLeft=600\r\nWidth=500\r\nHeight=400\r\nMax=1\r\n");
}

// As editors save files: with a UTF-8 byte-order mark; "as Unicode" (UTF-16 LE with its mark),
// with characters no 8-bit code page has; values in quotes.
std::string WithUtf8Mark() {
  return "\xEF\xBB\xBF" + Section("Top=45\r\nLeft=35\r\nWidth=420\r\nHeight=320\r\nMax=0\r\n") +
         "\r\n[Other]\r\n; caf\xC3\xA9\r\n";
}

std::string Utf16() {
  const std::u16string text =
      u"; Gr\u00FC\u00DFe \u2713\r\n[WindowPos\\KestrovaWindow]\r\nTop=\"45\"\r\nLeft=35\r\n"
      u"Width=420\r\nHeight=320\r\n\r\n[Other]\r\nA = 1\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

std::string Quoted() {
  return Section("Top=\"45\"\r\nLeft='35'\r\nWidth=\" 420\"\r\nHeight=\"320\"\r\nMax=\"0\"\r\n");
}

std::string Plain() {
  return "; kept\r\n" + Section("Top=45\r\nLeft=35\r\nWidth=420\r\nHeight=320\r\nMax=0\r\n");
}

enum class Kind {
  file,       // a file the program can write
  folder,     // a folder where the file should be
  immutable,  // chattr +i: not even root writes it
  locked,     // opened by the test with no sharing
  oversized,  // the content, then zeros up to 700 MB (a sparse file, quick to make)
};

constexpr LONGLONG kOversized = 700LL * 1024 * 1024;

struct Placement {
  std::optional<int> left{}, top{}, width{}, height{};
  bool designSize = false;  // the file gives no size: the client area of the design
  bool wholeScreen = false;
};

struct HostileCase {
  const char* name;
  Kind kind;
  std::string (*content)();
  Placement placement;  // what the form must take from the file
};

const HostileCase kCases[] = {
    {"Empty", Kind::file, Empty, {.designSize = true}},
    {"Binary", Kind::file, Binary, {.designSize = true}},
    {"FiftyMegabytes", Kind::file, Huge, {50, 40, 400, 300}},
    {"FiftyMegabytesOfEmptyLines", Kind::file, HugeAndEmpty, {50, 40, 400, 300}},
    {"LinesOfAMegabyte", Kind::file, LongLines, {.left = 70, .top = 60, .height = 250}},
    {"NulBytesInTheSection", Kind::file, NulsInTheSection, {.left = 80, .height = 300}},
    {"ValuesThatOverflow", Kind::file, Overflowing, {.designSize = true}},
    {"ValuesAtTheLimits", Kind::file, AtTheLimits, {.wholeScreen = true}},
    {"SectionGivenTwice", Kind::file, SectionTwice, {60, 50, 400, 300}},
    {"Utf8ByteOrderMark", Kind::file, WithUtf8Mark, {35, 45, 420, 320}},
    {"Utf16WithByteOrderMark", Kind::file, Utf16, {35, 45, 420, 320}},
    {"ValuesInQuotes", Kind::file, Quoted, {35, 45, 420, 320}},
    {"FolderWhereTheFileShouldBe", Kind::folder, Empty, {.designSize = true}},
    {"ImmutableFile", Kind::immutable, Plain, {35, 45, 420, 320}},
    {"FileLockedByAnotherProgram", Kind::locked, Plain, {.designSize = true}},
    {"SevenHundredMegabytes", Kind::oversized, Plain, {.designSize = true}},
};

// ---- What the test needs of the system ----

// Removes what stands at a path: a file, whatever its attributes, or an empty folder.
void RemovePath(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
}

// A folder of the test's own holding a copy of the exe, for every case in turn.
class Folder {
 public:
  Folder() {
    char temp[MAX_PATH] = {};
    if (!GetTempPathA(MAX_PATH, temp)) throw DriverError("GetTempPathA failed");
    path_ = std::string(temp) + "kestrova-hostile-" + std::to_string(GetCurrentProcessId()) +
            "-" + std::to_string(GetTickCount());
    if (!CreateDirectoryA(path_.c_str(), nullptr)) throw DriverError("cannot make " + path_);
    const std::string& source = e2e::KestrovaPath();
    const std::string name = source.substr(source.find_last_of("\\/") + 1);
    exe_ = path_ + "\\" + name;
    ini_ = exe_.substr(0, exe_.rfind('.')) + ".ini";
    if (!CopyFileA(source.c_str(), exe_.c_str(), TRUE)) throw DriverError("cannot copy " + source);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    for (const std::string& name : Names()) RemovePath(path_ + "\\" + name);
    RemoveDirectoryA(path_.c_str());
  }
  // What the folder holds, by name.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }
  const std::string& Exe() const { return exe_; }
  const std::string& Ini() const { return ini_; }

 private:
  std::string path_, exe_, ini_;
};

int Scaled(int pixelsAt96) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return MulDiv(pixelsAt96, dpi > 0 ? dpi : 96, 96);
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// A failing case names itself, not its bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileSettings : public ::testing::TestWithParam<HostileCase> {
 protected:
  static void SetUpTestSuite() { folder_ = new Folder(); }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static Folder* folder_;
};

Folder* HostileSettings::folder_ = nullptr;

TEST_P(HostileSettings, FormStartsOnTheScreenAndClosesSavingOrSayingItCannot) {
  const HostileCase& c = GetParam();
  const std::string& ini = folder_->Ini();
  RemovePath(ini);
  const std::string before = c.content();
  if (c.kind == Kind::folder) {
    ASSERT_TRUE(CreateDirectoryA(ini.c_str(), nullptr));
  } else {
    ASSERT_TRUE(WriteAll(ini, before)) << ini;
  }
  std::optional<e2e::Immutable> immutable;
  if (c.kind == Kind::immutable) {
    immutable.emplace(ini);
    if (!immutable->Active()) GTEST_SKIP() << "chattr +i was refused here: no file to test";
  }
  if (c.kind == Kind::oversized) {
    const e2e::UniqueHandle file(CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    size.QuadPart = kOversized;
    ASSERT_TRUE(file && SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN) &&
                SetEndOfFile(file.Get()))
        << "cannot make " << ini << " 700 MB long";
  }
  e2e::UniqueHandle lock;
  if (c.kind == Kind::locked) {
    lock = e2e::UniqueHandle(CreateFileA(ini.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock) << "cannot lock " << ini;
  }

  e2e::LaunchOptions options;
  options.freshFolder = false;
  options.timeout = std::chrono::seconds(60);  // a save over 50 MB takes its time
  Program program(folder_->Exe(), options);
  const HWND main = program.MainWindow();
  EXPECT_FALSE(program.FindMessageBox());

  // On the screen, as the file asked where it could.
  RECT placed{};
  GetWindowRect(main, &placed);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_FALSE(IsIconic(main));
  EXPECT_FALSE(IsZoomed(main));
  EXPECT_TRUE(placed.left >= 0 && placed.top >= 0 && placed.right <= screenWidth &&
              placed.bottom <= screenHeight && placed.right > placed.left && placed.bottom > placed.top)
      << Show(placed) << " on a screen of " << screenWidth << "x" << screenHeight;
  const Placement& p = c.placement;
  const std::optional<int> took[] = {placed.left, placed.top, placed.right - placed.left,
                                     placed.bottom - placed.top};
  const std::optional<int> asked[] = {p.left, p.top, p.width, p.height};
  for (std::size_t i = 0; i < std::size(took); ++i) {
    if (asked[i]) {
      EXPECT_EQ(took[i], asked[i]) << "left, top, width, height: " << Show(placed);
    }
  }
  if (p.wholeScreen) {
    EXPECT_EQ(Show(placed), Show({0, 0, screenWidth, screenHeight}));
  }
  if (p.designSize) {
    RECT client{};
    GetClientRect(main, &client);
    EXPECT_EQ(client.right, Scaled(327)) << "client width";
    EXPECT_EQ(client.bottom, Scaled(169)) << "client height";
  }

  const auto box = program.RequestClose();
  if (c.kind == Kind::file) {
    EXPECT_FALSE(box) << "closing showed \"" << box->text << "\"";
    if (box) PostMessageA(GetDlgItem(box->window, IDOK), BM_CLICK, 0, 0);
  } else {
    ASSERT_TRUE(box) << "the program ended without saying it could not save";
    EXPECT_EQ(box->text, "Unable to write to " + ini);
    PostMessageA(GetDlgItem(box->window, IDOK), BM_CLICK, 0, 0);
  }
  ASSERT_EQ(WaitForSingleObject(program.ProcessHandle(), 60000), WAIT_OBJECT_0)
      << "the program did not end";
  EXPECT_EQ(program.ExitCode(), 0u);

  lock.Reset();
  immutable.reset();
  // Saved or refused, a save leaves nothing of its own behind in the folder.
  EXPECT_EQ(folder_->Names(),
            (std::vector<std::string>{Folder::NameOf(folder_->Exe()), Folder::NameOf(ini)}));
  if (c.kind == Kind::folder) {
    EXPECT_TRUE(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    return;
  }
  if (c.kind == Kind::oversized) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA(ini.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ((LONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow, kOversized);
    std::ifstream in(ini, std::ios::binary);
    std::string head(before.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, before) << "a file too large to read was changed";
    return;
  }
  const std::optional<std::string> after = ReadAll(ini);
  ASSERT_TRUE(after) << "the file is gone";
  if (c.kind == Kind::file && MarkOf(before).empty()) {
    ExpectSavedPlacement(*after, placed);
    ExpectUnchangedOutsideTheKeys(before, *after);
  } else if (c.kind == Kind::file) {
    // Read and written as the editor wrote it: the mark kept, UTF-16 written in UTF-16.
    EXPECT_EQ(MarkOf(*after), MarkOf(before)) << "the byte-order mark";
    const std::optional<std::string> is = TextOf(*after);
    ASSERT_TRUE(is) << "an odd number of bytes after a UTF-16 mark";
    ExpectSavedPlacement(*is, placed);
    ExpectUnchangedOutsideTheKeys(*TextOf(before), *is);
  } else {
    EXPECT_TRUE(*after == before) << "a file that could not be written was changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
