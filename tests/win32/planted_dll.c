/* A library that does nothing, planted beside a copy of kestrova.exe: the program's process must
   not find it by its bare name. Plain C, so that it needs no runtime DLL of its own. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
