#include "os/win32/files.h"

#include <windows.h>

#include <cstdint>
#include <string_view>

namespace os::win32 {
namespace {

// A file handle closed on every path.
class File {
 public:
  explicit File(HANDLE handle) : handle_(handle) {}
  ~File() {
    if (Valid()) CloseHandle(handle_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  // Closes now; false when the system reports an error in closing.
  bool Close() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE handle_;
};

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  if (separator == std::string::npos) return ".";
  return path.substr(0, separator + 1);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

bool MoveTo(HANDLE file, std::uint64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

class InPlace final : public WritableFile {
 public:
  explicit InPlace(HANDLE file) : file_(file) {}
  bool Size(std::uint64_t& size) override {
    LARGE_INTEGER s{};
    if (!GetFileSizeEx(file_, &s)) return false;
    size = static_cast<std::uint64_t>(s.QuadPart);
    return true;
  }
  bool WriteAt(std::uint64_t offset, std::string_view bytes) override {
    return MoveTo(file_, offset) && WriteAll(file_, bytes);
  }
  bool Cut(std::uint64_t size) override { return MoveTo(file_, size) && SetEndOfFile(file_); }
  bool Flush() override { return FlushFileBuffers(file_) != 0; }

 private:
  HANDLE file_;
};

// The file itself rewritten (see os::WriteInPlace).
bool WriteInPlace(const std::string& path, const std::string& bytes) {
  File file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  InPlace open(file.Get());
  const bool ok = os::WriteInPlace(open, bytes);
  return file.Close() && ok;
}

}  // namespace

ReadResult RealFiles::ReadFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Shared for writing and deleting too: another program that has the file open for those does
  // not keep us from reading it.
  File file(CreateFileA(path.c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::missing
                                                                          : ReadResult::failed;
  }
  LARGE_INTEGER size{};
  // The file is held whole, and twice while a write makes its new text: a 32-bit process cannot
  // count on room for a file of hundreds of megabytes (one of 700 MB ran out of memory at
  // start), and a settings file so large is no settings file.
  constexpr LONGLONG kLargest = 64 * 1024 * 1024;
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || size.QuadPart > kLargest)
    return ReadResult::failed;
  std::string data(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(data.size() - done);
    if (!::ReadFile(file.Get(), data.data() + done, want, &read, nullptr))
      return ReadResult::failed;
    if (read == 0) break;  // shortened meanwhile
    done += read;
  }
  data.resize(done);
  bytes = std::move(data);
  return ReadResult::ok;
}

bool RealFiles::WriteFile(const std::string& path, const std::string& bytes) {
  // A rename replaces a read-only file under Wine (Windows refuses it): refuse it ourselves, so
  // that the attribute means the same on both and is never lost.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
  char temp[MAX_PATH];
  const bool named = GetTempFileNameA(FolderOf(path).c_str(), "ini", 0, temp) != 0;
  File file(named ? CreateFileA(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)
                  : INVALID_HANDLE_VALUE);
  if (!file.Valid()) {
    // No new file could be made beside it (Wine names one even then), as in a program's folder
    // where only this file was made writable for users: the file is written in place.
    if (named) DeleteFileA(temp);
    return exists && WriteInPlace(path, bytes);
  }
  bool ok = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
  ok = file.Close() && ok;
  // The new file stays hidden or a system file when the old one was.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (ok && exists && (attributes & kKept)) ok = SetFileAttributesA(temp, attributes & kKept) != 0;
  // The rename fails for a file that is locked or cannot be changed (immutable), and the old
  // file is then untouched.
  ok = ok && MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileA(temp);
  return ok;
}

}  // namespace os::win32
