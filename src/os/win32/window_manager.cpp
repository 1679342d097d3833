#include "os/win32/window_manager.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "os/win32/window_helpers.h"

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
void RealWindowManager::ShowWindow(Hwnd window, int cmd) {
  HWND w = ToHwnd(window);
  if (::GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) {
    ::ShowWindow(w, cmd);
    return;
  }
  // The thread acts on the command in the order of the messages sent to it: once it has
  // answered this one, the window has changed. Messages sent to us meanwhile are answered.
  ::ShowWindowAsync(w, cmd);
  constexpr UINT kWaitMs = 200;
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &ignored);
}

std::uint32_t RealWindowManager::GetWindowThreadProcessId(Hwnd window, std::uint32_t* processId) {
  DWORD process = 0;
  const DWORD thread = ::GetWindowThreadProcessId(ToHwnd(window), &process);
  if (processId) *processId = process;
  return thread;
}
std::uint32_t RealWindowManager::GetWindowLongA(Hwnd window, int index) {
  return static_cast<std::uint32_t>(::GetWindowLongA(ToHwnd(window), index));
}
bool RealWindowManager::GetClientRect(Hwnd window, Rect* rect) {
  RECT r;
  if (!::GetClientRect(ToHwnd(window), &r)) return false;
  *rect = {r.left, r.top, r.right, r.bottom};
  return true;
}
Hwnd RealWindowManager::GetAncestor(Hwnd window, unsigned flags) {
  return FromHwnd(::GetAncestor(ToHwnd(window), flags));
}
bool RealWindowManager::IsIconic(Hwnd window) { return ::IsIconic(ToHwnd(window)) != 0; }
bool RealWindowManager::IsWindowUnicode(Hwnd window) {
  return ::IsWindowUnicode(ToHwnd(window)) != 0;
}

bool RealWindowManager::GetTextTimeout(Hwnd window, unsigned timeoutMs, int maxLength,
                                       std::string& text) {
  text.clear();
  struct Answer {
    std::string text;
    bool answered = false;
  };
  // The helper may outlive the wait for it: what it writes is shared.
  auto answer = std::make_shared<Answer>();
  const HWND w = ToHwnd(window);
  const std::size_t longest = static_cast<std::size_t>(std::max(maxLength, 0));
  // A read while an earlier request still waits on the window's thread is given up: it could
  // only queue behind it and add nothing to what that one will tell.
  const bool ran = AskWindow(w, timeoutMs, WhenBusy::giveUp, [=] {
    constexpr UINT kFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(w, WM_GETTEXTLENGTH, 0, 0, kFlags, timeoutMs, &length)) return;
    std::string buffer(std::min<std::size_t>(length, longest) + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(w, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             kFlags, timeoutMs, &copied))
      return;
    // The text may have changed between the two messages: what was written, to its zero.
    buffer.resize(std::min<std::size_t>(copied, buffer.size() - 1));
    answer->text = buffer.substr(0, buffer.find('\0'));
    answer->answered = true;
  });
  if (!ran || !answer->answered) return false;
  text = std::move(answer->text);
  return true;
}

unsigned RealWindowManager::GetDpiForWindow(Hwnd window) {
  // Not in every system's user32 (Windows 10 1607 on; Wine has it): looked up once.
  using Fn = UINT(WINAPI*)(HWND);
  static const Fn fn = [] {
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    return user32 ? reinterpret_cast<Fn>(
                        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                  : nullptr;
  }();
  return fn ? fn(ToHwnd(window)) : 0;
}

bool RealWindowManager::GetCursorPos(Point* point) {
  POINT p;
  if (!::GetCursorPos(&p)) return false;
  *point = {p.x, p.y};
  return true;
}
Hwnd RealWindowManager::WindowFromPoint(Point screen) {
  return FromHwnd(::WindowFromPoint(POINT{screen.x, screen.y}));
}
Hwnd RealWindowManager::ChildWindowFromPointEx(Hwnd parent, Point client, unsigned flags) {
  return FromHwnd(::ChildWindowFromPointEx(ToHwnd(parent), POINT{client.x, client.y}, flags));
}
bool RealWindowManager::ScreenToClient(Hwnd window, Point* point) {
  POINT p{point->x, point->y};
  if (!::ScreenToClient(ToHwnd(window), &p)) return false;
  *point = {p.x, p.y};
  return true;
}

}  // namespace os::win32
