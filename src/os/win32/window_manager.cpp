#include "os/win32/window_manager.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "os/win32/utf8.h"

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
namespace {

// A read into a buffer of size units, in UTF-8. The node texts' reads (256 and 79 units) fit
// the buffer on the stack: thousands of them are made in a rebuild.
template <typename Read>
std::string ReadBounded(int size, Read read) {
  if (size <= 0) return {};
  wchar_t small[256];
  std::wstring large;
  wchar_t* buffer = small;
  if (size > static_cast<int>(std::size(small))) {
    large.resize(static_cast<std::size_t>(size));
    buffer = large.data();
  }
  buffer[0] = L'\0';
  const int units = std::clamp(read(buffer, size), 0, size - 1);
  return NarrowRead(buffer, static_cast<std::size_t>(units), units == size - 1);
}

}  // namespace

std::string RealWindowManager::WindowText(Hwnd window, int size) {
  return ReadBounded(size, [&](wchar_t* buffer, int n) {
    return ::GetWindowTextW(ToHwnd(window), buffer, n);
  });
}
std::string RealWindowManager::ClassName(Hwnd window, int size) {
  return ReadBounded(size, [&](wchar_t* buffer, int n) {
    return ::GetClassNameW(ToHwnd(window), buffer, n);
  });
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
  // Windows posts the command (this Wine sends it), so the window's thread may answer a sent
  // message before it takes the command: the window has changed once its own visible bit is
  // the one asked for. That is waited for, a bounded time, answering messages sent to us.
  ::ShowWindowAsync(w, cmd);
  const bool wanted = cmd != SW_HIDE;
  constexpr DWORD kWaitMs = 200;
  const DWORD start = GetTickCount();
  while (::IsWindow(w) && ((::GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0) != wanted) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= kWaitMs) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(kWaitMs - waited, 10),
                              QS_SENDMESSAGE);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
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
  std::string text;
  bool answered = false;
  std::atomic<int> holders{2};
  void Release() {
    if (--holders == 0) delete this;
  }
};

DWORD WINAPI AskForText(void* parameter) {
  auto* request = static_cast<TextRequest*>(parameter);
  constexpr UINT kFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
  DWORD_PTR length = 0;
  if (SendMessageTimeoutW(request->window, WM_GETTEXTLENGTH, 0, 0, kFlags, request->timeoutMs,
                          &length)) {
    std::wstring buffer(std::min<std::size_t>(length, request->maxLength) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutW(request->window, WM_GETTEXT, buffer.size(),
                            reinterpret_cast<LPARAM>(buffer.data()), kFlags, request->timeoutMs,
                            &copied)) {
      // The text may have changed between the two messages: what was written, to its zero.
      const std::size_t units = std::min<std::size_t>(copied, buffer.size() - 1);
      request->text = NarrowRead(buffer.data(), units, units == request->maxLength);
      request->answered = true;
    }
  }
  request->Release();
  return 0;
}

}  // namespace

bool RealWindowManager::GetTextTimeout(Hwnd window, unsigned timeoutMs, int maxLength,
                                       std::string& text) {
  text.clear();
  // The wait is bounded here, not by SendMessageTimeout alone: under Wine it waits for a
  // stopped (suspended) thread for as long as that stays stopped, whatever the timeout. So a
  // helper thread asks, and a window that has not answered within the time is given up; the
  // helper ends when the window answers or goes.
  auto* request = new TextRequest{ToHwnd(window), timeoutMs,
                                  static_cast<std::size_t>(std::max(maxLength, 0)), {}};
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

std::uint32_t RealWindowManager::GetWindowLongW(Hwnd window, int index) {
  return static_cast<std::uint32_t>(::GetWindowLongW(ToHwnd(window), index));
}
std::uint32_t RealWindowManager::GetClassLongA(Hwnd window, int index) {
  return static_cast<std::uint32_t>(::GetClassLongA(ToHwnd(window), index));
}
std::uint32_t RealWindowManager::GetClassLongW(Hwnd window, int index) {
  return static_cast<std::uint32_t>(::GetClassLongW(ToHwnd(window), index));
}

namespace {

BOOL CALLBACK AddProp(HWND, LPWSTR name, HANDLE data, ULONG_PTR list) {
  const auto key = reinterpret_cast<std::uintptr_t>(name);
  WindowProp prop;
  // A property set by atom is given by its atom alone, in the low word.
  prop.name = key >> 16 ? Narrow(name) : std::string("#").append(std::to_string(key));
  prop.value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
  reinterpret_cast<std::vector<WindowProp>*>(list)->push_back(std::move(prop));
  return TRUE;
}

// A message without pointers, asked by a helper thread for the reason GetTextTimeout gives.
struct MessageRequest {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  unsigned timeoutMs;
  DWORD_PTR result = 0;
  SendResult answer = SendResult::timedOut;
  std::atomic<int> holders{2};
  void Release() {
    if (--holders == 0) delete this;
  }
};

DWORD WINAPI AskMessage(void* parameter) {
  auto* request = static_cast<MessageRequest*>(parameter);
  SetLastError(0);
  if (SendMessageTimeoutA(request->window, request->message, request->wParam, request->lParam,
                          SMTO_ABORTIFHUNG | SMTO_BLOCK, request->timeoutMs, &request->result))
    request->answer = SendResult::answered;
  else if (GetLastError() != ERROR_TIMEOUT)
    request->answer = SendResult::refused;  // Wine (8.0): WM_GETFONT to another process, error 0
  request->Release();
  return 0;
}

}  // namespace

std::vector<WindowProp> RealWindowManager::GetProps(Hwnd window) {
  std::vector<WindowProp> props;
  EnumPropsExW(ToHwnd(window), AddProp, reinterpret_cast<LPARAM>(&props));
  return props;
}

SendResult RealWindowManager::SendMessageWithin(Hwnd window, unsigned message,
                                                std::uint32_t wParam, std::uint32_t lParam,
                                                unsigned timeoutMs, std::uint32_t* result) {
  *result = 0;
  auto* request = new MessageRequest{ToHwnd(window), message, wParam,
                                     static_cast<LPARAM>(lParam), timeoutMs};
  SendResult answer = SendResult::timedOut;
  if (::GetWindowThreadProcessId(ToHwnd(window), nullptr) == GetCurrentThreadId()) {
    AskMessage(request);
    answer = request->answer;
  } else if (HANDLE helper = CreateThread(nullptr, 0, AskMessage, request, 0, nullptr)) {
    if (WaitForSingleObject(helper, timeoutMs) == WAIT_OBJECT_0) answer = request->answer;
    CloseHandle(helper);
  } else {
    request->Release();  // the helper's hold, never taken
  }
  if (answer == SendResult::answered) *result = static_cast<std::uint32_t>(request->result);
  request->Release();
  return answer;
}

bool RealWindowManager::GetFontInfo(std::uint32_t font, FontInfo* info) {
  const auto handle = reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(font));
  LOGFONTW logFont{};
  if (!font || GetObjectType(handle) != OBJ_FONT ||
      GetObjectW(handle, sizeof logFont, &logFont) == 0)
    return false;
  logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
  info->face = Narrow(logFont.lfFaceName);
  info->height = logFont.lfHeight;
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

std::string RealWindowManager::LowerCase(std::string_view text) {
  std::wstring wide = Widen(text);
  if (wide.empty()) return {};
  CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Narrow(wide);
}

}  // namespace os::win32
