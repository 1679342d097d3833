#pragma once
// Toolhelp32 snapshots in their 8-bit forms, with the records laid out byte for byte as the
// system's, so a record can be filled from the system's by a plain copy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

constexpr std::uint32_t kSnapAll = 15;     // heap list, process, thread and module kinds
constexpr std::uint32_t kSnapProcess = 2;  // process kind alone
constexpr std::uint32_t kSnapModule = 8;   // module kind alone

struct ProcessEntry32 {
  std::uint32_t dwSize;
  std::uint32_t cntUsage;
  std::uint32_t th32ProcessID;
  std::uint32_t th32DefaultHeapID;
  std::uint32_t th32ModuleID;
  std::uint32_t cntThreads;
  std::uint32_t th32ParentProcessID;
  std::int32_t pcPriClassBase;
  std::uint32_t dwFlags;
  char szExeFile[260];
};
static_assert(sizeof(ProcessEntry32) == 296);
static_assert(offsetof(ProcessEntry32, cntUsage) == 4);
static_assert(offsetof(ProcessEntry32, th32ProcessID) == 8);
static_assert(offsetof(ProcessEntry32, th32DefaultHeapID) == 12);
static_assert(offsetof(ProcessEntry32, th32ModuleID) == 16);
static_assert(offsetof(ProcessEntry32, cntThreads) == 20);
static_assert(offsetof(ProcessEntry32, th32ParentProcessID) == 24);
static_assert(offsetof(ProcessEntry32, pcPriClassBase) == 28);
static_assert(offsetof(ProcessEntry32, dwFlags) == 32);
static_assert(offsetof(ProcessEntry32, szExeFile) == 36);

struct ModuleEntry32 {
  std::uint32_t dwSize;
  std::uint32_t th32ModuleID;
  std::uint32_t th32ProcessID;
  std::uint32_t GlblcntUsage;
  std::uint32_t ProccntUsage;
  std::uint32_t modBaseAddr;  // an address in the process: 32 bits in a 32-bit process
  std::uint32_t modBaseSize;
  std::uint32_t hModule;
  char szModule[256];
  char szExePath[260];
};
static_assert(sizeof(ModuleEntry32) == 548);
static_assert(offsetof(ModuleEntry32, th32ModuleID) == 4);
static_assert(offsetof(ModuleEntry32, th32ProcessID) == 8);
static_assert(offsetof(ModuleEntry32, GlblcntUsage) == 12);
static_assert(offsetof(ModuleEntry32, ProccntUsage) == 16);
static_assert(offsetof(ModuleEntry32, modBaseAddr) == 20);
static_assert(offsetof(ModuleEntry32, modBaseSize) == 24);
static_assert(offsetof(ModuleEntry32, hModule) == 28);
static_assert(offsetof(ModuleEntry32, szModule) == 32);
static_assert(offsetof(ModuleEntry32, szExePath) == 288);

// 0 where the snapshot functions are missing; kInvalidSnapshot when the system refused one.
using SnapshotHandle = std::uintptr_t;
constexpr SnapshotHandle kInvalidSnapshot = ~SnapshotHandle{0};  // INVALID_HANDLE_VALUE

class Snapshots {
 public:
  virtual ~Snapshots() = default;
  virtual SnapshotHandle CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t processId) = 0;
  // Each gives true when a record was stored; the caller sets dwSize first, and a query leaves
  // it as it was.
  virtual bool Process32First(SnapshotHandle snapshot, ProcessEntry32* entry) = 0;
  virtual bool Process32Next(SnapshotHandle snapshot, ProcessEntry32* entry) = 0;
  virtual bool Module32First(SnapshotHandle snapshot, ModuleEntry32* entry) = 0;
  virtual bool Module32Next(SnapshotHandle snapshot, ModuleEntry32* entry) = 0;
  virtual void CloseHandle(SnapshotHandle snapshot) = 0;  // any value, 0 and invalid ones too
  // A record's text in UTF-8, as the program holds text: the records are the 8-bit ones, in
  // the ANSI code page.
  virtual std::string RecordText(std::string_view text) = 0;
};

}  // namespace os
