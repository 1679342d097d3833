#include "os/win32/window_manager.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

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

namespace {

// A window's text as a helper thread asks for it. The helper may outlive the wait for it, so
// the request is shared and freed by whichever of the two lets it go last.
struct TextRequest {
  HWND window;
  unsigned timeoutMs;
  std::size_t maxLength;
  bool wide;  // by the Unicode message, the text kept as UTF-8
  std::string text;
  bool answered = false;
  std::atomic<int> holders{2};
  void Release() {
    if (--holders == 0) delete this;
  }
};

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
  return out;
}

DWORD WINAPI AskForText(void* parameter) {
  auto* request = static_cast<TextRequest*>(parameter);
  constexpr UINT kFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
  DWORD_PTR length = 0;
  if (request->wide) {
    if (SendMessageTimeoutW(request->window, WM_GETTEXTLENGTH, 0, 0, kFlags, request->timeoutMs,
                            &length)) {
      std::wstring buffer(std::min<std::size_t>(length, request->maxLength) + 1, L'\0');
      DWORD_PTR copied = 0;
      if (SendMessageTimeoutW(request->window, WM_GETTEXT, buffer.size(),
                              reinterpret_cast<LPARAM>(buffer.data()), kFlags,
                              request->timeoutMs, &copied)) {
        buffer.resize(std::min<std::size_t>(copied, buffer.size() - 1));
        request->text = Utf8(buffer.substr(0, buffer.find(L'\0')));
        request->answered = true;
      }
    }
  } else if (SendMessageTimeoutA(request->window, WM_GETTEXTLENGTH, 0, 0, kFlags,
                                 request->timeoutMs, &length)) {
    std::string buffer(std::min<std::size_t>(length, request->maxLength) + 1, '\0');
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutA(request->window, WM_GETTEXT, buffer.size(),
                            reinterpret_cast<LPARAM>(buffer.data()), kFlags, request->timeoutMs,
                            &copied)) {
      // The text may have changed between the two messages: what was written, to its zero.
      buffer.resize(std::min<std::size_t>(copied, buffer.size() - 1));
      request->text = buffer.substr(0, buffer.find('\0'));
      request->answered = true;
    }
  }
  request->Release();
  return 0;
}

}  // namespace

bool RealWindowManager::GetTextTimeout(Hwnd window, unsigned timeoutMs, int maxLength,
                                       std::string& text) {
  return AskWithTimeout(window, timeoutMs, maxLength, false, text);
}

bool RealWindowManager::GetTextTimeoutUtf8(Hwnd window, unsigned timeoutMs, int maxLength,
                                           std::string& text) {
  return AskWithTimeout(window, timeoutMs, maxLength, true, text);
}

bool RealWindowManager::AskWithTimeout(Hwnd window, unsigned timeoutMs, int maxLength, bool wide,
                                       std::string& text) {
  text.clear();
  // The wait is bounded here, not by SendMessageTimeout alone: under Wine it waits for a
  // stopped (suspended) thread for as long as that stays stopped, whatever the timeout. So a
  // helper thread asks, and a window that has not answered within the time is given up; the
  // helper ends when the window answers or goes.
  auto* request = new TextRequest{ToHwnd(window), timeoutMs,
                                  static_cast<std::size_t>(std::max(maxLength, 0)), wide, {}};
  // A window of this thread answers at once, and only while this thread does not wait.
  if (::GetWindowThreadProcessId(ToHwnd(window), nullptr) == GetCurrentThreadId()) {
    AskForText(request);  // lets go of its hold
    const bool answered = request->answered;
    text = std::move(request->text);
    request->Release();
    return answered;
  }
  HANDLE helper = CreateThread(nullptr, 0, AskForText, request, 0, nullptr);
  if (!helper) {
    delete request;
    return false;
  }
  const bool done = WaitForSingleObject(helper, timeoutMs) == WAIT_OBJECT_0;
  CloseHandle(helper);
  const bool answered = done && request->answered;
  if (answered) text = std::move(request->text);
  request->Release();
  return answered;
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

Hwnd RealWindowManager::GetTopWindow() { return FromHwnd(::GetTopWindow(nullptr)); }

std::string RealWindowManager::GetWindowTextUtf8(Hwnd window) {
  // Another process's title is read without a message, so this never waits on its program.
  std::wstring title(static_cast<std::size_t>(std::max(::GetWindowTextLengthW(ToHwnd(window)), 0)) + 1,
                     L'\0');
  title.resize(static_cast<std::size_t>(std::max(
      ::GetWindowTextW(ToHwnd(window), title.data(), static_cast<int>(title.size())), 0)));
  return Utf8(title);
}

std::string RealWindowManager::GetClassNameUtf8(Hwnd window) {
  wchar_t name[257];  // class names have at most 256 characters
  const int length = ::GetClassNameW(ToHwnd(window), name, 257);
  return Utf8(std::wstring(name, static_cast<std::size_t>(std::max(length, 0))));
}

}  // namespace os::win32
