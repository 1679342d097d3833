#include "os/win32/window_manager.h"

#include <windows.h>

namespace os::win32 {
namespace {

HWND ToHwnd(Hwnd window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
Hwnd FromHwnd(HWND window) { return static_cast<Hwnd>(reinterpret_cast<std::uintptr_t>(window)); }

struct EnumContext {
  EnumProc proc;
  std::intptr_t value;
};

BOOL CALLBACK EnumTrampoline(HWND window, LPARAM context) {
  auto* c = reinterpret_cast<EnumContext*>(context);
  return c->proc(FromHwnd(window), c->value) != 0;
}

}  // namespace

Hwnd RealWindowManager::GetWindow(Hwnd window, unsigned cmd) {
  return FromHwnd(::GetWindow(ToHwnd(window), cmd));
}
bool RealWindowManager::IsWindow(Hwnd window) { return ::IsWindow(ToHwnd(window)) != 0; }
int RealWindowManager::GetWindowTextA(Hwnd window, char* buffer, int size) {
  return ::GetWindowTextA(ToHwnd(window), buffer, size);
}
int RealWindowManager::GetClassNameA(Hwnd window, char* buffer, int size) {
  return ::GetClassNameA(ToHwnd(window), buffer, size);
}
bool RealWindowManager::EnumChildWindows(Hwnd parent, EnumProc proc, std::intptr_t value) {
  EnumContext context{proc, value};
  return ::EnumChildWindows(ToHwnd(parent), EnumTrampoline,
                            reinterpret_cast<LPARAM>(&context)) != 0;
}
Hwnd RealWindowManager::GetParent(Hwnd window) { return FromHwnd(::GetParent(ToHwnd(window))); }
bool RealWindowManager::GetWindowRect(Hwnd window, Rect* rect) {
  RECT r;
  if (!::GetWindowRect(ToHwnd(window), &r)) return false;
  *rect = {r.left, r.top, r.right, r.bottom};
  return true;
}
bool RealWindowManager::IsZoomed(Hwnd window) { return ::IsZoomed(ToHwnd(window)) != 0; }
bool RealWindowManager::IsWindowVisible(Hwnd window) {
  return ::IsWindowVisible(ToHwnd(window)) != 0;
}
bool RealWindowManager::IsWindowEnabled(Hwnd window) {
  return ::IsWindowEnabled(ToHwnd(window)) != 0;
}
void RealWindowManager::ShowWindow(Hwnd window, int cmd) { ::ShowWindow(ToHwnd(window), cmd); }

}  // namespace os::win32
