#include "os/win32/window_manager.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "os/win32/window_helpers.h"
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
  const auto read = [w, timeoutMs, longest, answer = answer.get()] {
    constexpr UINT kFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, kFlags, timeoutMs, &length)) return;
    std::wstring buffer(std::min<std::size_t>(length, longest) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             kFlags, timeoutMs, &copied))
      return;
    // The text may have changed between the two messages: what was written, to its zero.
    buffer.resize(std::min<std::size_t>(copied, buffer.size() - 1));
    const std::size_t units = std::min(buffer.size(), buffer.find(L'\0'));
    answer->text = NarrowRead(buffer.data(), units, units == longest);
    answer->answered = true;
  };
  const bool ran = AskWindow(w, timeoutMs, WhenBusy::giveUp, read, answer);
  if (!ran || !answer->answered) return false;
  text = std::move(answer->text);
  return true;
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
  struct Answer {
    unsigned message;
    std::uint32_t wParam, lParam;
    DWORD_PTR result = 0;
    SendResult answer = SendResult::timedOut;
  };
  // What is sent and what came back, shared: the helper may outlive the wait for it.
  auto answer = std::make_shared<Answer>(Answer{message, wParam, lParam});
  const HWND w = ToHwnd(window);
  // Given up, as a text read is, while an earlier request still waits on the window's thread.
  const auto send = [w, timeoutMs, answer = answer.get()] {
    SetLastError(0);
    if (SendMessageTimeoutA(w, answer->message, answer->wParam,
                            static_cast<LPARAM>(answer->lParam), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                            timeoutMs, &answer->result))
      answer->answer = SendResult::answered;
    else if (GetLastError() != ERROR_TIMEOUT)
      answer->answer = SendResult::refused;  // Wine (8.0): WM_GETFONT to another process, error 0
  };
  const bool ran = AskWindow(w, timeoutMs, WhenBusy::giveUp, send, answer);
  if (!ran) return ::IsWindow(w) ? SendResult::timedOut : SendResult::refused;
  if (answer->answer == SendResult::answered) *result = static_cast<std::uint32_t>(answer->result);
  return answer->answer;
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

Hwnd RealWindowManager::GetTopWindow() { return FromHwnd(::GetTopWindow(nullptr)); }

// The reads in UTF-8, by the Unicode functions.
std::string RealWindowManager::GetWindowTextUtf8(Hwnd window) {
  // Another process's title is read without a message, so this never waits on its program.
  // Most titles are short: one call, and a second for the length only of one that fills it.
  const HWND w = ToHwnd(window);
  wchar_t shortTitle[256];
  const int length = ::GetWindowTextW(w, shortTitle, 256);
  if (length < 255)
    return Narrow(std::wstring_view(shortTitle, static_cast<std::size_t>(std::max(length, 0))));
  std::wstring title(static_cast<std::size_t>(std::max(::GetWindowTextLengthW(w), 0)) + 1, L'\0');
  title.resize(static_cast<std::size_t>(
      std::max(::GetWindowTextW(w, title.data(), static_cast<int>(title.size())), 0)));
  return Narrow(title);
}

std::string RealWindowManager::GetClassNameUtf8(Hwnd window) {
  wchar_t name[257];  // class names have at most 256 characters
  const int length = ::GetClassNameW(ToHwnd(window), name, 257);
  return Narrow(std::wstring_view(name, static_cast<std::size_t>(std::max(length, 0))));
}


}  // namespace os::win32

namespace os::win32 {
namespace {

// What a refused call tells: a window destroyed meanwhile is no refusal.
Outcome Result(HWND window, bool ok) {
  if (ok) return {};
  const DWORD error = GetLastError();
  if (error == ERROR_INVALID_WINDOW_HANDLE || !::IsWindow(window)) return {Outcome::Kind::gone};
  return {Outcome::Kind::refused, error};
}

// Carries out a change on the calling thread: the window's helper, or the window's own thread.
Outcome Make(HWND window, const WindowChange& change) {
  using Kind = WindowChange::Kind;
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  switch (change.kind) {
    case Kind::text:
      return Result(window, SetWindowTextW(window, Widen(change.text).c_str()));
    case Kind::enable:
      // The result is the state before, not success.
      EnableWindow(window, change.on);
      return Result(window, ::IsWindow(window));
    case Kind::place: {
      const Rect& r = change.rect;
      return Result(window, SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left,
                                         r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE));
    }
    case Kind::topmost:
      return Result(window, SetWindowPos(window, change.on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0,
                                         0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    case Kind::styles: {
      // Either word may be 0 before and after: only the error tells a refusal.
      SetLastError(0);
      SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(change.style));
      if (GetLastError()) return Result(window, false);
      SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(change.exStyle));
      if (GetLastError()) return Result(window, false);
      return Result(window, SetWindowPos(window, nullptr, 0, 0, 0, 0, kKeep | SWP_FRAMECHANGED));
    }
    case Kind::show:
      ShowWindow(window, change.show);  // the result is the visibility before
      return Result(window, ::IsWindow(window));
    case Kind::front: {
      if (!SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE))
        return Result(window, false);
      // The system may refuse the activation (another program has the user's input): the
      // window is on top all the same.
      SetForegroundWindow(window);
      return {};
    }
    case Kind::close:
      return Result(window, PostMessageA(window, WM_CLOSE, 0, 0));
  }
  return {};
}

}  // namespace

Outcome RealWindowManager::Change(Hwnd window, const WindowChange& change, unsigned timeoutMs) {
  const HWND w = ToHwnd(window);
  if (!::IsWindow(w)) return {Outcome::Kind::gone};
  // Posted: waits on nothing.
  if (change.kind == WindowChange::Kind::close) return Make(w, change);
  struct Ask {
    WindowChange change;
    Outcome outcome;
  };
  auto ask = std::make_shared<Ask>(Ask{change, {}});  // kept as long as the helper needs it
  const bool made = AskWindow(w, timeoutMs, WhenBusy::queue,
                              [w, ask = ask.get()] { ask->outcome = Make(w, ask->change); }, ask);
  if (!made)
    return {::IsWindow(w) ? Outcome::Kind::pending : Outcome::Kind::gone};
  return ask->outcome;
}

Outcome RealWindowManager::EndProcess(std::uint32_t processId) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (!process) {
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PARAMETER) return {Outcome::Kind::gone};  // no such process
    return {Outcome::Kind::refused, error};
  }
  const bool ended = TerminateProcess(process, 1);
  const DWORD error = GetLastError();
  CloseHandle(process);
  if (ended) return {};
  return {Outcome::Kind::refused, error};
}

std::string RealWindowManager::ErrorMessage(std::uint32_t error) {
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, text, sizeof text, nullptr);
  while (length && std::isspace(static_cast<unsigned char>(text[length - 1]))) --length;
  if (!length) return "Error " + std::to_string(error);
  return std::string(text, length);
}

std::string RealWindowManager::LowerCase(std::string_view text) {
  std::wstring wide = Widen(text);
  if (wide.empty()) return {};
  CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Narrow(wide);
}

}  // namespace os::win32
