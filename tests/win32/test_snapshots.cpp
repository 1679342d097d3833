// The Toolhelp32 records as the program receives them, field by field against the records of
// the functions it calls: the system's own, and those of a library of ours that puts a
// different value in every field.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "os/win32/snapshots.h"

namespace {

template <class Fn>
Fn Function(const char* module, const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(module), name)));
}

// Every record of one snapshot of the module's functions, as they give them.
template <class Entry>
std::vector<Entry> SourceRecords(const char* module, DWORD flags, const char* first,
                                 const char* next) {
  using Query = BOOL(WINAPI*)(HANDLE, Entry*);
  auto create = Function<HANDLE(WINAPI*)(DWORD, DWORD)>(module, "CreateToolhelp32Snapshot");
  auto firstFn = Function<Query>(module, first);
  auto nextFn = Function<Query>(module, next);
  std::vector<Entry> out;
  if (!create || !firstFn || !nextFn) return out;
  HANDLE snapshot = create(flags, 0);
  Entry entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = firstFn(snapshot, &entry); ok; ok = nextFn(snapshot, &entry)) out.push_back(entry);
  if (snapshot != INVALID_HANDLE_VALUE) CloseHandle(snapshot);
  return out;
}

// The same, through the program's snapshot functions.
template <class Entry>
std::vector<Entry> OurRecords(const char* module, std::uint32_t flags,
                              bool (os::Snapshots::*first)(os::SnapshotHandle, Entry*),
                              bool (os::Snapshots::*next)(os::SnapshotHandle, Entry*)) {
  os::win32::RealSnapshots snapshots(module);
  const os::SnapshotHandle snapshot = snapshots.CreateToolhelp32Snapshot(flags, 0);
  std::vector<Entry> out;
  Entry entry{};
  entry.dwSize = sizeof entry;
  for (bool ok = (snapshots.*first)(snapshot, &entry); ok; ok = (snapshots.*next)(snapshot, &entry))
    out.push_back(entry);
  snapshots.CloseHandle(snapshot);
  return out;
}

// A text field up to its NUL, never past the field; or the whole field, when the source fills
// every byte of it in each record.
template <std::size_t N>
std::string Field(const char (&field)[N], bool whole) {
  return std::string(field, whole ? N : strnlen(field, N));
}

std::uint32_t Address(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

struct Source {
  const char* module;
  bool stable;  // the records are the same in every snapshot
};

class SnapshotRecords : public ::testing::TestWithParam<Source> {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA(TOOLHELP_DLL_PATH), nullptr); }
};

TEST_P(SnapshotRecords, ModuleRecordsAreTheSourcesFieldByField) {
  const char* module = GetParam().module;
  const bool whole = GetParam().stable;
  const auto source = SourceRecords<MODULEENTRY32>(module, TH32CS_SNAPMODULE, "Module32First",
                                                   "Module32Next");
  const auto ours = OurRecords(module, os::kSnapModule, &os::Snapshots::Module32First,
                               &os::Snapshots::Module32Next);
  ASSERT_GT(source.size(), 1u);
  ASSERT_EQ(ours.size(), source.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const MODULEENTRY32& s = source[i];
    const os::ModuleEntry32& o = ours[i];
    SCOPED_TRACE(s.szModule);
    EXPECT_EQ(o.dwSize, s.dwSize);
    EXPECT_EQ(o.th32ModuleID, s.th32ModuleID);
    EXPECT_EQ(o.th32ProcessID, s.th32ProcessID);
    EXPECT_EQ(o.GlblcntUsage, s.GlblcntUsage);
    EXPECT_EQ(o.ProccntUsage, s.ProccntUsage);
    EXPECT_EQ(o.modBaseAddr, Address(s.modBaseAddr));
    EXPECT_EQ(o.modBaseSize, s.modBaseSize);
    EXPECT_EQ(o.hModule, Address(s.hModule));
    EXPECT_EQ(Field(o.szModule, whole), Field(s.szModule, whole));
    EXPECT_EQ(Field(o.szExePath, whole), Field(s.szExePath, whole));
  }
}

TEST_P(SnapshotRecords, ProcessRecordsAreTheSourcesFieldByField) {
  const Source& param = GetParam();
  const auto source = SourceRecords<PROCESSENTRY32>(param.module, TH32CS_SNAPALL,
                                                    "Process32First", "Process32Next");
  const auto ours = OurRecords(param.module, os::kSnapAll, &os::Snapshots::Process32First,
                               &os::Snapshots::Process32Next);
  ASSERT_GT(source.size(), 1u);
  // Two snapshots one after the other: matched by process id, as a process may come or go
  // between them.
  std::map<DWORD, PROCESSENTRY32> byId;
  for (const auto& s : source) byId[s.th32ProcessID] = s;
  std::size_t matched = 0;
  for (const os::ProcessEntry32& o : ours) {
    auto it = byId.find(o.th32ProcessID);
    if (it == byId.end()) continue;
    ++matched;
    const PROCESSENTRY32& s = it->second;
    SCOPED_TRACE(s.szExeFile);
    EXPECT_EQ(o.dwSize, s.dwSize);
    EXPECT_EQ(o.cntUsage, s.cntUsage);
    EXPECT_EQ(o.th32DefaultHeapID, static_cast<std::uint32_t>(s.th32DefaultHeapID));
    EXPECT_EQ(o.th32ModuleID, s.th32ModuleID);
    // Another process may start or end a thread between the two.
    if (param.stable || o.th32ProcessID == GetCurrentProcessId()) {
      EXPECT_EQ(o.cntThreads, s.cntThreads);
    }
    EXPECT_EQ(o.th32ParentProcessID, s.th32ParentProcessID);
    EXPECT_EQ(o.pcPriClassBase, s.pcPriClassBase);
    EXPECT_EQ(o.dwFlags, s.dwFlags);
    EXPECT_EQ(Field(o.szExeFile, param.stable), Field(s.szExeFile, param.stable));
  }
  EXPECT_GT(matched, 1u);
  if (param.stable) {
    EXPECT_EQ(ours.size(), source.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, SnapshotRecords,
                         ::testing::Values(Source{"kernel32.dll", false},
                                           Source{"toolhelp_fields.dll", true}),
                         [](const ::testing::TestParamInfo<Source>& param) {
                           return std::string(param.param.stable ? "DistinctFields" : "System");
                         });

}  // namespace

namespace {

// The records are in the ANSI code page; the program holds UTF-8.
TEST(RealRecordText, ConvertsTheCodePageToUtf8) {
  os::win32::RealSnapshots snapshots;
  EXPECT_EQ(snapshots.RecordText("notepad.exe"), "notepad.exe");
  EXPECT_EQ(snapshots.RecordText(""), "");
  if (GetACP() != 1252) GTEST_SKIP() << "code page " << GetACP();
  EXPECT_EQ(snapshots.RecordText("caf\xE9 \x80.exe"), "café €.exe");
}

}  // namespace
