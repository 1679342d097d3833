#include "os/win32/snapshots.h"

#include "os/win32/utf8.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace os::win32 {
namespace {

// The system's 8-bit records, by their tag names, which stay 8-bit whatever character set the
// build chooses. Ours have the same layout, but each query still goes through a system record
// and copies field by field, so a difference would show here rather than as garbled records.
using SysProcessEntry = tagPROCESSENTRY32;
using SysModuleEntry = tagMODULEENTRY32;
static_assert(sizeof(SysProcessEntry) == sizeof(ProcessEntry32));
static_assert(offsetof(SysProcessEntry, szExeFile) == offsetof(ProcessEntry32, szExeFile));
static_assert(sizeof(SysModuleEntry) == sizeof(ModuleEntry32));
static_assert(offsetof(SysModuleEntry, szModule) == offsetof(ModuleEntry32, szModule));
static_assert(offsetof(SysModuleEntry, szExePath) == offsetof(ModuleEntry32, szExePath));

using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD flags, DWORD processId);
using ProcessQueryFn = BOOL(WINAPI*)(HANDLE snapshot, SysProcessEntry* entry);
using ModuleQueryFn = BOOL(WINAPI*)(HANDLE snapshot, SysModuleEntry* entry);

HANDLE ToHandle(SnapshotHandle snapshot) { return reinterpret_cast<HANDLE>(snapshot); }

template <class Fn>
Fn Find(HMODULE module, const char* name) {
  // The cast from a generic procedure address to its real type is how GetProcAddress is used.
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

template <std::size_t N>
void CopyText(char (&to)[N], const char (&from)[N]) {
  std::memcpy(to, from, N);
}

void Fill(ProcessEntry32& to, const SysProcessEntry& from) {
  // dwSize stays the caller's, as the system leaves it.
  to.cntUsage = from.cntUsage;
  to.th32ProcessID = from.th32ProcessID;
  to.th32DefaultHeapID = static_cast<std::uint32_t>(from.th32DefaultHeapID);
  to.th32ModuleID = from.th32ModuleID;
  to.cntThreads = from.cntThreads;
  to.th32ParentProcessID = from.th32ParentProcessID;
  to.pcPriClassBase = from.pcPriClassBase;
  to.dwFlags = from.dwFlags;
  CopyText(to.szExeFile, from.szExeFile);
}

void Fill(ModuleEntry32& to, const SysModuleEntry& from) {
  to.th32ModuleID = from.th32ModuleID;
  to.th32ProcessID = from.th32ProcessID;
  to.GlblcntUsage = from.GlblcntUsage;
  to.ProccntUsage = from.ProccntUsage;
  to.modBaseAddr = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(from.modBaseAddr));
  to.modBaseSize = from.modBaseSize;
  to.hModule = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(from.hModule));
  CopyText(to.szModule, from.szModule);
  CopyText(to.szExePath, from.szExePath);
}

// One query through the system's record. The system refuses a dwSize below its record's size;
// a larger one is passed as the record's own size, so it never writes past the local record.
template <class Sys, class Entry>
bool Query(BOOL(WINAPI* fn)(HANDLE, Sys*), SnapshotHandle snapshot, Entry* entry) {
  if (!fn) return false;
  Sys sys{};
  sys.dwSize = std::min<DWORD>(entry->dwSize, sizeof(Sys));
  if (!fn(ToHandle(snapshot), &sys)) return false;
  Fill(*entry, sys);
  return true;
}

}  // namespace

struct RealSnapshots::Functions {
  CreateSnapshotFn createSnapshot;
  ProcessQueryFn process32First;
  ProcessQueryFn process32Next;
  ModuleQueryFn module32First;
  ModuleQueryFn module32Next;
};

RealSnapshots::RealSnapshots(const char* moduleName) : moduleName_(moduleName) {}
RealSnapshots::~RealSnapshots() = default;

const RealSnapshots::Functions& RealSnapshots::Lookup() {
  if (!functions_) {
    const HMODULE module = GetModuleHandleA(moduleName_);
    functions_ = std::make_unique<Functions>(Functions{
        .createSnapshot = Find<CreateSnapshotFn>(module, "CreateToolhelp32Snapshot"),
        .process32First = Find<ProcessQueryFn>(module, "Process32First"),
        .process32Next = Find<ProcessQueryFn>(module, "Process32Next"),
        .module32First = Find<ModuleQueryFn>(module, "Module32First"),
        .module32Next = Find<ModuleQueryFn>(module, "Module32Next"),
    });
  }
  return *functions_;
}

SnapshotHandle RealSnapshots::CreateToolhelp32Snapshot(std::uint32_t flags,
                                                       std::uint32_t processId) {
  const CreateSnapshotFn fn = Lookup().createSnapshot;
  return fn ? reinterpret_cast<SnapshotHandle>(fn(flags, processId)) : 0;
}

bool RealSnapshots::Process32First(SnapshotHandle snapshot, ProcessEntry32* entry) {
  return Query(Lookup().process32First, snapshot, entry);
}

bool RealSnapshots::Process32Next(SnapshotHandle snapshot, ProcessEntry32* entry) {
  return Query(Lookup().process32Next, snapshot, entry);
}

bool RealSnapshots::Module32First(SnapshotHandle snapshot, ModuleEntry32* entry) {
  return Query(Lookup().module32First, snapshot, entry);
}

bool RealSnapshots::Module32Next(SnapshotHandle snapshot, ModuleEntry32* entry) {
  return Query(Lookup().module32Next, snapshot, entry);
}

// Closing 0 or INVALID_HANDLE_VALUE, what a missing function or a refused snapshot leaves,
// does no harm: the one fails, the other is the process's own pseudo-handle.
void RealSnapshots::CloseHandle(SnapshotHandle snapshot) { ::CloseHandle(ToHandle(snapshot)); }

std::string RealSnapshots::RecordText(std::string_view text) {
  // ASCII is the same in both: most names are, and are taken as they are.
  if (std::none_of(text.begin(), text.end(), [](char c) { return c & 0x80; }))
    return std::string(text);
  const int size = static_cast<int>(text.size());
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), size,
                                                                 nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return Narrow(wide);
}

}  // namespace os::win32
