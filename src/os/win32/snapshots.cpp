#include "os/win32/snapshots.h"

namespace os::win32 {

SnapshotHandle RealSnapshots::CreateToolhelp32Snapshot(std::uint32_t, std::uint32_t) { return 0; }
bool RealSnapshots::Process32First(SnapshotHandle, ProcessEntry32*) { return false; }
bool RealSnapshots::Process32Next(SnapshotHandle, ProcessEntry32*) { return false; }
bool RealSnapshots::Module32First(SnapshotHandle, ModuleEntry32*) { return false; }
bool RealSnapshots::Module32Next(SnapshotHandle, ModuleEntry32*) { return false; }
void RealSnapshots::CloseHandle(SnapshotHandle) {}

}  // namespace os::win32
