// The program: the application object, the main form, the message loop.
#include <windows.h>

#include "app/CommandLine.h"
#include "app/KestrovaUnit.h"
#include "os/win32/console.h"
#include "os/win32/platform.h"
#include "ui/win32/backend.h"

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "ui/sysutils.h"

#ifdef __GLIBCXX__
// An exception that escapes every handler ends the program. The GNU C++ library's default
// handler names it on the console first, which a windowed program has none of; its demangler
// and the printf that brings made a fifth of the file.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
int __snprintf_lite(char* buffer, std::size_t size, const char* format, va_list arguments);
}  // namespace __gnu_cxx

// The library's containers report a misuse through these. Its own versions, all in one object,
// raise std::logic_error and its kind, which keep their text in the library's old string, and
// bring every member of that string with them: a quarter of the file. The program catches no
// such error by its type, only std::exception, and shows what() as it does any other.
namespace std {
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_length_error(const char* what) { throw ui::Exception(what); }
void __throw_logic_error(const char* what) { throw ui::Exception(what); }
void __throw_out_of_range_fmt(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  __gnu_cxx::__snprintf_lite(text, sizeof text, format, arguments);  // the library's own
  va_end(arguments);
  throw ui::Exception(text);
}
}  // namespace std
#endif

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
