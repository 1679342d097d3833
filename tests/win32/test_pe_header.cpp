// The hardening of kestrova.exe, read from its PE header on disk: a 32-bit GUI program for i386
// with ASLR (dynamic base and a relocation table that makes it movable), DEP (NX compatible), the
// terminal-server flag, no section both writable and executable, and imports from system
// libraries only. Then, from a running copy beside a planted DLL, that the program restricts DLL
// search to the system folder at start.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Set by tests/win32/CMakeLists.txt to the built program; KESTROVA_EXE in the environment wins.
std::string ExePath() {
  if (const char* path = std::getenv("KESTROVA_EXE"); path && *path) return path;
  return KESTROVA_EXE_PATH;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return s;
}

class PeHeader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream file(ExePath(), std::ios::binary);
    image_ = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
  }

  void SetUp() override {
    ASSERT_GT(image_.size(), sizeof(IMAGE_DOS_HEADER)) << "cannot read " << ExePath();
    const auto dos = At<IMAGE_DOS_HEADER>(0);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    nt_ = static_cast<std::size_t>(dos.e_lfanew);
    ASSERT_LE(nt_ + sizeof(IMAGE_NT_HEADERS32), image_.size());
    ASSERT_EQ(At<std::uint32_t>(nt_), IMAGE_NT_SIGNATURE);
    headers_ = At<IMAGE_NT_HEADERS32>(nt_);
    ASSERT_EQ(headers_.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    const std::size_t first = nt_ + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                              headers_.FileHeader.SizeOfOptionalHeader;
    for (unsigned i = 0; i < headers_.FileHeader.NumberOfSections; ++i)
      sections_.push_back(At<IMAGE_SECTION_HEADER>(first + i * sizeof(IMAGE_SECTION_HEADER)));
  }

  // A structure copied out of the file; a read past its end fails the test.
  template <class T>
  T At(std::size_t offset) const {
    T value{};
    EXPECT_LE(offset + sizeof(T), image_.size()) << "read past the end at " << offset;
    if (offset + sizeof(T) <= image_.size()) std::memcpy(&value, image_.data() + offset, sizeof(T));
    return value;
  }
  // The file offset of an address relative to the image base, when a section's data holds it.
  std::optional<std::size_t> Offset(std::uint32_t rva) const {
    for (const auto& s : sections_) {
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
        return s.PointerToRawData + (rva - s.VirtualAddress);
    }
    return std::nullopt;
  }
  std::string CString(std::uint32_t rva) const {
    const auto offset = Offset(rva);
    if (!offset) return {};
    std::string s;
    for (std::size_t i = *offset; i < image_.size() && image_[i]; ++i)
      s += static_cast<char>(image_[i]);
    return s;
  }
  IMAGE_DATA_DIRECTORY Directory(int index) const {
    return headers_.OptionalHeader.DataDirectory[index];
  }
  // The names of the DLLs in an import table, of either form: both end at an entry of zeros
  // and give the name's address at a fixed place in each entry.
  template <class Entry, std::uint32_t Entry::*Name>
  std::vector<std::string> ImportNames(int directory) const {
    std::vector<std::string> names;
    const auto dir = Directory(directory);
    if (dir.VirtualAddress == 0) return names;
    const auto offset = Offset(dir.VirtualAddress);
    EXPECT_TRUE(offset) << "import directory " << directory << " outside the sections";
    if (!offset) return names;
    for (std::size_t at = *offset;; at += sizeof(Entry)) {
      const Entry entry = At<Entry>(at);
      if (entry.*Name == 0) break;
      names.push_back(Lower(CString(entry.*Name)));
      if (names.size() > 64) {
        ADD_FAILURE() << "import table " << directory << " does not end";
        break;
      }
    }
    return names;
  }

  static std::vector<std::uint8_t> image_;
  std::size_t nt_ = 0;
  IMAGE_NT_HEADERS32 headers_{};
  std::vector<IMAGE_SECTION_HEADER> sections_;
};
std::vector<std::uint8_t> PeHeader::image_;

// An import descriptor and a delay-load descriptor as plain 32-bit fields, name at a known place.
struct ImportEntry {
  std::uint32_t lookup, timeStamp, forwarderChain, name, addresses;
};
struct DelayImportEntry {
  std::uint32_t attributes, name, module, addresses, names, bound, unload, timeStamp;
};

TEST_F(PeHeader, IsA32BitGuiProgramForI386) {
  EXPECT_EQ(headers_.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_TRUE(headers_.FileHeader.Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE);
  EXPECT_FALSE(headers_.FileHeader.Characteristics & IMAGE_FILE_DLL);
  EXPECT_EQ(headers_.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(PeHeader, AsksForAslrDepAndTerminalServerAwareness) {
  const unsigned flags = headers_.OptionalHeader.DllCharacteristics;
  for (unsigned flag : {IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, IMAGE_DLLCHARACTERISTICS_NX_COMPAT,
                        IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE}) {
    EXPECT_TRUE(flags & flag) << std::hex << "flag " << flag << " missing from " << flags;
  }
}

// Dynamic base is a request only: the loader can move an image only by its relocations, and a
// linker may drop them from an executable.
TEST_F(PeHeader, HasARelocationTableThatCoversTheCode) {
  EXPECT_FALSE(headers_.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
  const auto dir = Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
  ASSERT_GT(dir.Size, 0u);
  const auto offset = Offset(dir.VirtualAddress);
  ASSERT_TRUE(offset);

  // Blocks of one 4 KB page each: the page, the block's size, then 16-bit entries whose top
  // four bits give the kind: 32-bit addresses (HIGHLOW) on i386, or padding (ABSOLUTE).
  std::size_t at = *offset, highLow = 0, inCode = 0;
  const std::size_t end = *offset + dir.Size;
  while (at < end) {
    const auto block = At<IMAGE_BASE_RELOCATION>(at);
    ASSERT_GE(block.SizeOfBlock, sizeof(IMAGE_BASE_RELOCATION)) << "at " << at;
    ASSERT_EQ(block.SizeOfBlock % 2, 0u);
    ASSERT_LE(at + block.SizeOfBlock, end);
    for (std::size_t e = sizeof(IMAGE_BASE_RELOCATION); e < block.SizeOfBlock; e += 2) {
      const auto entry = At<std::uint16_t>(at + e);
      const unsigned kind = entry >> 12;
      ASSERT_TRUE(kind == IMAGE_REL_BASED_HIGHLOW || kind == IMAGE_REL_BASED_ABSOLUTE) << kind;
      if (kind != IMAGE_REL_BASED_HIGHLOW) continue;
      ++highLow;
      const std::uint32_t rva = block.VirtualAddress + (entry & 0xFFF);
      ASSERT_LE(rva + 4, headers_.OptionalHeader.SizeOfImage);
      for (const auto& s : sections_) {
        if ((s.Characteristics & IMAGE_SCN_MEM_EXECUTE) && rva >= s.VirtualAddress &&
            rva < s.VirtualAddress + s.Misc.VirtualSize)
          ++inCode;
      }
    }
    at += block.SizeOfBlock;
  }
  EXPECT_EQ(at, end);
  EXPECT_GT(highLow, 0u);
  EXPECT_GT(inCode, 0u) << "no address in the code is relocated";
}

TEST_F(PeHeader, NoSectionIsBothWritableAndExecutable) {
  ASSERT_FALSE(sections_.empty());
  bool entryFound = false;
  const std::uint32_t entry = headers_.OptionalHeader.AddressOfEntryPoint;
  for (const auto& s : sections_) {
    const auto* bytes = reinterpret_cast<const char*>(s.Name);
    const std::string name(bytes, strnlen(bytes, IMAGE_SIZEOF_SHORT_NAME));
    const bool writable = s.Characteristics & IMAGE_SCN_MEM_WRITE;
    const bool executable = s.Characteristics & (IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_CNT_CODE);
    EXPECT_FALSE(writable && executable) << name << std::hex << " " << s.Characteristics;
    if (entry >= s.VirtualAddress && entry < s.VirtualAddress + s.Misc.VirtualSize) {
      entryFound = true;
      EXPECT_TRUE(s.Characteristics & IMAGE_SCN_MEM_EXECUTE) << name;
    }
  }
  EXPECT_TRUE(entryFound) << "entry point outside every section";
}

// Only libraries of the system: a planted copy of any other would be loaded before main runs.
TEST_F(PeHeader, ImportsOnlySystemLibraries) {
  const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                        "comctl32.dll", "msvcrt.dll", "ucrtbase.dll"};
  auto isSystem = [&system](const std::string& name) {
    return system.count(name) || name.rfind("api-ms-win-crt-", 0) == 0;
  };
  const auto imports = ImportNames<ImportEntry, &ImportEntry::name>(IMAGE_DIRECTORY_ENTRY_IMPORT);
  for (const auto& name : imports) EXPECT_TRUE(isSystem(name)) << name;
  for (const char* needed : {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll"})
    EXPECT_NE(std::find(imports.begin(), imports.end(), needed), imports.end()) << needed;

  const auto delayed =
      ImportNames<DelayImportEntry, &DelayImportEntry::name>(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
  for (const auto& name : delayed) EXPECT_TRUE(isSystem(name)) << "delay-loaded " << name;
}

// The DLL search restriction at start, seen from inside a running copy of the program in a
// folder of its own (a downloads folder, say) that also holds a planted DLL: a load of that DLL
// by its bare name, made in the program's process, does not find it, while a load by its full
// path does, and the same bare-name load in a process without the restriction (this one, whose
// folder holds the DLL too) finds it.
//
// The load runs on a thread of ours in the program's process: the program itself loads nothing
// by name after start, and the libraries that Wine's system DLLs load late (uxtheme by comctl32,
// ole32 by imm32) are found beside the program even in a process that restricts the search, on
// the Wine of this project's machines (8.0), so a planted copy of one of those cannot show the
// program's own setting.
class DllSearch : public ::testing::Test {
 protected:
  struct Handle {
    HANDLE h = nullptr;
    ~Handle() {
      if (h) CloseHandle(h);
    }
  };

  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    folder_ = std::string(temp) + "kestrova-planted-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    exe_ = folder_ + "\\kestrova.exe";
    dll_ = folder_ + "\\planted.dll";
    ASSERT_TRUE(CopyFileA(ExePath().c_str(), exe_.c_str(), FALSE)) << ExePath();
    ASSERT_TRUE(CopyFileA(PLANTED_DLL_PATH, dll_.c_str(), FALSE)) << PLANTED_DLL_PATH;
  }
  void TearDown() override {
    Stop();
    for (const char* name : {"kestrova.exe", "planted.dll", "kestrova.ini"})
      DeleteFileA((folder_ + "\\" + name).c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  // Starts the copy with its folder as the current one, and waits until its main form is up.
  void Start() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + exe_ + "\"";
    ASSERT_TRUE(CreateProcessA(exe_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, folder_.c_str(), &startup, &process_));
    thread_.h = process_.hThread;
    processHandle_.h = process_.hProcess;
    WaitForInputIdle(process_.hProcess, 10000);
    for (int i = 0; i < 200 && !(form_ = FormOf(process_.dwProcessId)); ++i) Sleep(50);
    ASSERT_NE(form_, nullptr) << "the program showed no window";
  }
  void Stop() {
    if (!processHandle_.h) return;
    if (form_) PostMessageA(form_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(processHandle_.h, 10000) != WAIT_OBJECT_0) {
      TerminateProcess(processHandle_.h, 1);
      WaitForSingleObject(processHandle_.h, 10000);
    }
    form_ = nullptr;
  }

  // The first visible top-level window of a process.
  struct Search {
    DWORD pid;
    HWND found;
  };
  static BOOL CALLBACK Visit(HWND w, LPARAM p) {
    auto* search = reinterpret_cast<Search*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner != search->pid || !IsWindowVisible(w)) return TRUE;
    search->found = w;
    return FALSE;
  }
  static HWND FormOf(DWORD pid) {
    Search search{pid, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // LoadLibraryA of name on a new thread in the program's process; kernel32 lies at the same
  // address in every process of a session. Gives the module's address there, or 0.
  DWORD LoadInProgram(const std::string& name) {
    void* remote = VirtualAllocEx(process_.hProcess, nullptr, name.size() + 1,
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    EXPECT_NE(remote, nullptr);
    if (!remote) return 0;
    DWORD code = 0;
    if (WriteProcessMemory(process_.hProcess, remote, name.c_str(), name.size() + 1, nullptr)) {
      auto* loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
      Handle thread{
          CreateRemoteThread(process_.hProcess, nullptr, 0, loadLibrary, remote, 0, nullptr)};
      EXPECT_NE(thread.h, nullptr);
      if (thread.h && WaitForSingleObject(thread.h, 10000) == WAIT_OBJECT_0)
        GetExitCodeThread(thread.h, &code);
    }
    VirtualFreeEx(process_.hProcess, remote, 0, MEM_RELEASE);
    return code;
  }

  std::string folder_, exe_, dll_;
  PROCESS_INFORMATION process_{};
  Handle thread_, processHandle_;
  HWND form_ = nullptr;
};

TEST_F(DllSearch, ADllPlantedBesideTheProgramIsNotFoundByName) {
  // Without the restriction: this process's folder holds the DLL, and the bare name finds it.
  HMODULE own = LoadLibraryA("planted.dll");
  ASSERT_NE(own, nullptr) << "the control load failed; is planted.dll beside win32_tests.exe?";
  FreeLibrary(own);

  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(LoadInProgram("planted.dll"), 0u) << "the program found the DLL beside it";
  EXPECT_NE(LoadInProgram(dll_), 0u) << "the DLL does not load even by its full path";
}

}  // namespace
