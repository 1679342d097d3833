/* Toolhelp32 functions of our own, two records of each kind, with a different value in every
   field: a record copied with one field in another's place shows, which the system's records,
   where several fields are 0 alike, may not show. Plain C, so that it needs no runtime DLL. */
#include <windows.h>
/* After windows.h, which it needs. */
#include <tlhelp32.h>
#include <string.h>

#define SNAPSHOT ((HANDLE)(ULONG_PTR)0x5150)

static int next_process, next_module;

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD process) {
  (void)flags;
  (void)process;
  return SNAPSHOT;
}

BOOL WINAPI Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) {
  if (snapshot != SNAPSHOT || entry->dwSize < sizeof *entry || next_process >= 2) return FALSE;
  const DWORD base = 0x1000u * (DWORD)++next_process;
  entry->cntUsage = base + 1;
  entry->th32ProcessID = base + 2;
  entry->th32DefaultHeapID = base + 3;
  entry->th32ModuleID = base + 4;
  entry->cntThreads = base + 5;
  entry->th32ParentProcessID = base + 6;
  entry->pcPriClassBase = -(LONG)(base + 7);
  entry->dwFlags = base + 8;
  memset(entry->szExeFile, 'p', sizeof entry->szExeFile);
  strcpy(entry->szExeFile, next_process == 1 ? "C:\\one\\first.exe" : "C:\\two\\second.exe");
  return TRUE;
}

BOOL WINAPI Process32First(HANDLE snapshot, PROCESSENTRY32* entry) {
  next_process = 0;
  return Process32Next(snapshot, entry);
}

BOOL WINAPI Module32Next(HANDLE snapshot, MODULEENTRY32* entry) {
  if (snapshot != SNAPSHOT || entry->dwSize < sizeof *entry || next_module >= 2) return FALSE;
  const DWORD base = 0x1000u * (DWORD)++next_module;
  entry->th32ModuleID = base + 1;
  entry->th32ProcessID = base + 2;
  entry->GlblcntUsage = base + 3;
  entry->ProccntUsage = base + 4;
  entry->modBaseAddr = (BYTE*)(ULONG_PTR)(base + 5);
  entry->modBaseSize = base + 6;
  entry->hModule = (HMODULE)(ULONG_PTR)(base + 7);
  memset(entry->szModule, 'm', sizeof entry->szModule);
  strcpy(entry->szModule, next_module == 1 ? "first.dll" : "second.dll");
  memset(entry->szExePath, 'e', sizeof entry->szExePath);
  strcpy(entry->szExePath, next_module == 1 ? "C:\\one\\first.dll" : "C:\\two\\second.dll");
  return TRUE;
}

BOOL WINAPI Module32First(HANDLE snapshot, MODULEENTRY32* entry) {
  next_module = 0;
  return Module32Next(snapshot, entry);
}
