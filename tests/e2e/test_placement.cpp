// End to end: the real program keeps its window's placement in the settings file beside its exe.
// Moved and resized, maximized, fitted to the display, and closed over a file it cannot write.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "driver.h"

namespace {

using e2e::LaunchOptions;
using e2e::Program;

const std::string kSection = "[WindowPos\\KestrovaWindow]\r\n";

std::string IniOf(const Program& program) {
  const std::string& exe = program.ExePath();
  return exe.substr(0, exe.rfind('.')) + ".ini";
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

RECT Rect(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// The same program again, in its folder, so that it finds the file the last run left.
LaunchOptions SameFolder() {
  LaunchOptions options;
  options.freshFolder = false;
  return options;
}

// What the title bar's buttons do: posted, as a click there is, and waited for by its effect.
void SysCommand(Program& program, WPARAM command) {
  PostMessageA(program.MainWindow(), WM_SYSCOMMAND, command, 0);
  const bool zoomed = command == SC_MAXIMIZE;
  ASSERT_TRUE(program.WaitUntil([&] { return (IsZoomed(program.MainWindow()) != 0) == zoomed; }))
      << "the window is " << (zoomed ? "not" : "still") << " maximized";
}

void MoveTo(Program& program, const RECT& r) {
  SetWindowPos(program.MainWindow(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(program.WaitUntil([&] {
    const RECT now = WindowRect(program.MainWindow());
    return EqualRect(&now, &r) != 0;
  }))
      << "the window is at " << Show(WindowRect(program.MainWindow())) << ", not " << Show(r);
  program.WaitIdle();
}

// Closes the program, expecting the message of a refused save, and then its end: the user
// dismisses the message and the program still quits, with exit code 0.
void CloseOverAFileItCannotWrite(Program& program, const std::string& what) {
  const auto box = program.RequestClose();
  ASSERT_TRUE(box) << what << ": the program ended without a message";
  EXPECT_EQ(box->text, "Unable to write to " + IniOf(program)) << what;
  EXPECT_EQ(box->caption, "Kestrova") << what;
  // Not Dismiss: the program is meant to end as the box goes, which that counts as a fault.
  PostMessageA(GetDlgItem(box->window, IDOK), BM_CLICK, 0, 0);
  ASSERT_EQ(WaitForSingleObject(program.ProcessHandle(), 20000), WAIT_OBJECT_0)
      << what << ": the program did not end after the message";
  EXPECT_EQ(program.ExitCode(), 0u) << what;
}

TEST(Placement, WindowComesBackWhereItWasLeftAndMaximizedOverItsNormalBounds) {
  const RECT placed = Rect(123, 87, 420, 310);
  Program first(e2e::KestrovaPath());
  const std::string ini = IniOf(first);
  EXPECT_FALSE(Exists(ini)) << "no file before the first close";
  MoveTo(first, placed);
  ASSERT_EQ(Show(WindowRect(first.MainWindow())), Show(placed));
  EXPECT_FALSE(Exists(ini)) << "no file before the first close";
  EXPECT_EQ(first.Close(), 0u);
  EXPECT_EQ(ReadAll(ini), kSection + "Visible=1\r\nMax=0\r\nTop=87\r\nLeft=123\r\nWidth=420\r\n"
                                     "Height=310\r\n");

  Program second(first.ExePath(), SameFolder());
  EXPECT_EQ(Show(WindowRect(second.MainWindow())), Show(placed));
  EXPECT_FALSE(IsZoomed(second.MainWindow()));
  SysCommand(second, SC_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(second.MainWindow()));
  EXPECT_EQ(second.Close(), 0u);
  // The bounds written are the normal ones, which the maximized window returns to.
  EXPECT_EQ(ReadAll(ini), kSection + "Visible=1\r\nMax=1\r\nTop=87\r\nLeft=123\r\nWidth=420\r\n"
                                     "Height=310\r\n");

  Program third(first.ExePath(), SameFolder());
  EXPECT_TRUE(IsZoomed(third.MainWindow()));
  EXPECT_TRUE(IsWindowVisible(third.MainWindow()));
  SysCommand(third, SC_RESTORE);
  EXPECT_FALSE(IsZoomed(third.MainWindow()));
  // The style goes before the window has its normal bounds back.
  third.WaitUntil([&] { return Show(WindowRect(third.MainWindow())) == Show(placed); });
  EXPECT_EQ(Show(WindowRect(third.MainWindow())), Show(placed));
  EXPECT_EQ(third.Close(), 0u);

  // Saved on a larger display, with other sections around: fitted to this one, the rest kept.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const std::string before = "; by hand\n[Other]\nTop = 1\n\n" + kSection + "Left=" +
                             std::to_string(screenWidth - 100) + "\r\nTop=-20\r\nWidth=" +
                             std::to_string(screenWidth + 320) + "\r\nHeight=300\r\nMax=0";
  WriteAll(ini, before);
  Program fourth(first.ExePath(), SameFolder());
  EXPECT_EQ(Show(WindowRect(fourth.MainWindow())), Show(Rect(0, 0, screenWidth, 300)));
  MoveTo(fourth, Rect(10, screenHeight - 300, 400, 300));
  EXPECT_EQ(fourth.Close(), 0u);
  EXPECT_EQ(ReadAll(ini), "; by hand\n[Other]\nTop = 1\n\n" + kSection + "Left=10\r\nTop=" +
                              std::to_string(screenHeight - 300) +
                              "\r\nWidth=400\r\nHeight=300\r\nMax=0\nVisible=1\n");
}

TEST(Placement, FileThatCannotBeWrittenIsReportedAndTheProgramStillEnds) {
  Program first(e2e::KestrovaPath());
  const std::string ini = IniOf(first);
  const std::string folder = first.Folder();
  EXPECT_EQ(first.Close(), 0u);
  const std::optional<std::string> saved = ReadAll(ini);
  ASSERT_TRUE(saved);

  {
    SCOPED_TRACE("read-only file");
    ASSERT_TRUE(SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    Program program(first.ExePath(), SameFolder());
    MoveTo(program, Rect(200, 100, 400, 300));
    CloseOverAFileItCannotWrite(program, "read-only file");
    EXPECT_EQ(ReadAll(ini), saved);
    EXPECT_EQ(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  {
    // As in a program's folder where only the settings file was made writable for users.
    SCOPED_TRACE("a folder where no new file may be made, holding a file that can be written");
    e2e::Immutable locked(folder);
    if (!locked.Active()) {
      // Windows has no chattr; under Wine, as root, it must work.
      if (e2e::Immutable::UnderWine())
        ADD_FAILURE() << "could not make the folder unwritable with chattr";
    } else {
      // Longer than what the save writes: written over in place, the file must lose its tail.
      const std::string longer = kSection + "Visible=1\r\nMax=0\r\nTop=000087\r\nLeft=000123\r\n"
                                            "Width=000420\r\nHeight=000310\r\n";
      WriteAll(ini, longer);
      ASSERT_EQ(ReadAll(ini), longer);
      Program program(first.ExePath(), SameFolder());
      MoveTo(program, Rect(200, 100, 400, 300));
      EXPECT_EQ(program.Close(), 0u);
      EXPECT_EQ(ReadAll(ini), kSection + "Visible=1\r\nMax=0\r\nTop=100\r\nLeft=200\r\n"
                                         "Width=400\r\nHeight=300\r\n");
    }
  }
  {
    SCOPED_TRACE("a folder where the file should be");
    ASSERT_TRUE(DeleteFileA(ini.c_str()));
    ASSERT_TRUE(CreateDirectoryA(ini.c_str(), nullptr));
    Program program(first.ExePath(), SameFolder());
    CloseOverAFileItCannotWrite(program, "a folder where the file should be");
    EXPECT_EQ(GetFileAttributesA(ini.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    RemoveDirectoryA(ini.c_str());
  }
  {
    SCOPED_TRACE("a folder where no new file may be made, without the file");
    e2e::Immutable locked(folder);
    if (locked.Active()) {
      Program program(first.ExePath(), SameFolder());
      CloseOverAFileItCannotWrite(program, "a folder where no new file may be made");
      EXPECT_FALSE(Exists(ini));
    }
  }
}

// A small file system of its own, an ext4 image mounted on a loop device (as root, under Wine),
// unmounted and removed when this goes. Nothing tells when a Unix program has done its work:
// each step leaves a file whose coming is waited for.
class LoopDisk {
 public:
  LoopDisk() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "kestrova-disk-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount());
    if (!CreateDirectoryA(folder_.c_str(), nullptr)) return;
    unix_ = e2e::UnixPath(folder_);
    if (unix_.empty()) return;
    // 1 MB: room for the exe and a few blocks more.
    const std::string u = "'" + unix_ + "'";
    Run("truncate -s 1M " + u + "/image && mkfs.ext4 -q -F " + u + "/image >/dev/null 2>&1 && mkdir " + u +
            "/disk && mount -o loop " + u + "/image " + u + "/disk && touch " + u + "/disk/mounted",
        Mount() + "\\mounted");
    mounted_ = Exists(Mount() + "\\mounted") && DeleteFileA((Mount() + "\\mounted").c_str());
  }
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;
  ~LoopDisk() {
    if (!unix_.empty()) {
      const std::string u = "'" + unix_ + "'";
      Run("{ umount " + u + "/disk || umount -l " + u + "/disk; } ; rm -rf " + u + "/disk " + u +
              "/image; touch " + u + "/unmounted",
          folder_ + "\\unmounted");
      DeleteFileA((folder_ + "\\unmounted").c_str());
    }
    RemoveDirectoryA(folder_.c_str());
  }
  bool Mounted() const { return mounted_; }
  std::string Mount() const { return folder_ + "\\disk"; }

 private:
  static void Run(const std::string& script, const std::string& done) {
    if (!e2e::StartUnixProgram("/bin/sh -c \"" + script + "\"")) return;
    for (int i = 0; i < 600 && !Exists(done); ++i) Sleep(50);
  }

  std::string folder_, unix_;
  bool mounted_ = false;
};

// Fills a disk: a file written in ever smaller pieces until not one byte more goes.
void Fill(const std::string& path) {
  const e2e::UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << "cannot make " << path;
  const std::string piece(64 * 1024, 'f');
  for (DWORD size = 64 * 1024; size > 0; size /= 4) {
    DWORD written = 0;
    while (WriteFile(file.Get(), piece.data(), size, &written, nullptr) && written == size) {
    }
  }
  FlushFileBuffers(file.Get());
}

// The disk full, and the folder taking no new file, so that the save is written in place: a
// value made longer is refused, and the file of 8,192 bytes is as it was, its end included.
TEST(Placement, AFullDiskRefusesTheSaveAndLeavesTheFileAsItWas) {
  if (!e2e::Immutable::UnderWine()) GTEST_SKIP() << "a loop device needs Wine as root";
  LoopDisk disk;
  ASSERT_TRUE(disk.Mounted()) << "could not mount a loop device (as root, under Wine)";
  const std::string& source = e2e::KestrovaPath();
  const std::string exe = disk.Mount() + source.substr(source.find_last_of("\\/"));
  ASSERT_TRUE(CopyFileA(source.c_str(), exe.c_str(), TRUE)) << "cannot copy " << source;
  const std::string ini = exe.substr(0, exe.rfind('.')) + ".ini";
  std::string before = kSection + "Visible=1\r\nMax=0\r\nTop=87\r\nLeft=123\r\nWidth=420\r\n"
                                  "Height=310\r\n; ";
  before += std::string(8192 - before.size() - 2, '-') + "\r\n";
  ASSERT_NO_FATAL_FAILURE(WriteAll(ini, before));
  ASSERT_NO_FATAL_FAILURE(Fill(disk.Mount() + "\\filler"));
  {
    e2e::Immutable locked(disk.Mount());
    ASSERT_TRUE(locked.Active()) << "could not make the folder unwritable with chattr";
    LaunchOptions options;
    options.freshFolder = false;
    Program program(exe, options);
    MoveTo(program, Rect(1000, 100, 200, 150));  // "Top=100", "Left=1000": longer
    CloseOverAFileItCannotWrite(program, "a full disk");
  }
  EXPECT_TRUE(ReadAll(ini) == before) << "the file is now " << ReadAll(ini).value_or("gone").size()
                                      << " bytes, not " << before.size();
  DeleteFileA((disk.Mount() + "\\filler").c_str());
  DeleteFileA(ini.c_str());
  DeleteFileA(exe.c_str());
}

}  // namespace
