// The program: the application object, the main form, the message loop.
#include <windows.h>

#include "app/CommandLine.h"
#include "app/KestrovaUnit.h"
#include "os/win32/console.h"
#include "os/win32/platform.h"
#include "ui/win32/backend.h"

#include <string>
#include <vector>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Libraries load from the system folder only: a DLL planted beside the program is not used.
  // Looked up by name, since systems before Windows 8 may lack it.
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  if (auto set = reinterpret_cast<SetDirectories>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")))) {
    set(0x00000800);  // LOAD_LIBRARY_SEARCH_SYSTEM32
  }
  ui::win32::Win32Backend backend(instance);
  ui::TApplication application(backend, os::win32::RealPlatform());
  if (__argc > 1) {
    os::win32::StandardStreams streams;
    return CommandLine::Run(std::vector<std::string>(__argv + 1, __argv + __argc),
                            {[&](const std::string& t) { streams.Write(false, t); },
                             [&](const std::string& t) { streams.Write(true, t); }});
  }
  return application.Execute(KestrovaUnit::KestrovaWindow);
}
