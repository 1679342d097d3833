#pragma once
// The desktop's window manager as the window tree and the details panel use it: the user32
// calls, with handles as plain 32-bit values so that the same code runs on a simulated desktop.
// Texts are UTF-8; the system's Unicode (W) calls read them, so every character arrives as it is.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os {

using Hwnd = std::uint32_t;  // 0 names no window

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Point {
  std::int32_t x = 0, y = 0;
};

// GetWindow commands and ShowWindow commands, with the values of user32.
constexpr unsigned kHwndFirst = 0;
constexpr unsigned kHwndNext = 2;
constexpr unsigned kHwndPrev = 3;
constexpr unsigned kGwOwner = 4;
constexpr unsigned kGwChild = 5;
// GetAncestor: the parent (the desktop for a top-level window), the top-level window, the
// window at the end of the parent and owner chains.
constexpr unsigned kGaParent = 1;
constexpr unsigned kGaRoot = 2;
constexpr unsigned kGaRootOwner = 3;
// GetWindowLong indexes.
constexpr int kGwlId = -12;
constexpr int kGwlStyle = -16;
constexpr int kGwlExStyle = -20;
constexpr int kGwlWndProc = -4;
constexpr int kGwlHInstance = -6;
constexpr int kGwlUserData = -21;
// GetClassLong indexes.
constexpr int kGclStyle = -26;
constexpr int kGclWndProc = -24;
constexpr int kGcwAtom = -32;
constexpr int kGclHIcon = -14;
constexpr int kGclHIconSm = -34;
// Messages the properties send, which carry no pointers; WM_GETICON's wParam values.
constexpr unsigned kWmGetFont = 0x0031;
constexpr unsigned kWmGetIcon = 0x007F;
constexpr unsigned kIconSmall = 0;
constexpr unsigned kIconBig = 1;
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;
constexpr int kSwMaximize = 3;
constexpr int kSwMinimize = 6;
constexpr int kSwRestore = 9;
// ChildWindowFromPointEx: pass over hidden children.
constexpr unsigned kCwpSkipInvisible = 1;

// A window property as EnumPropsEx gives it: a name, or an atom written "#" and its number.
struct WindowProp {
  std::string name;
  std::uint32_t value = 0;
  bool operator==(const WindowProp&) const = default;
};

// What GetObject gives of a font.
struct FontInfo {
  std::string face;
  std::int32_t height = 0;  // logical units; below zero a character height, above a cell's
};

enum class SendResult { answered, timedOut, refused };

// A change the user asks of a window.
struct WindowChange {
  enum class Kind {
    text,     // its text (WM_SETTEXT)
    enable,   // enabled or disabled, by on
    place,    // moved and sized to rect, in its parent's client coordinates (top-level: screen)
    topmost,  // in the topmost band or out of it, by on
    styles,   // both style words set, the frame drawn again
    show,     // shown as show says: kSwMinimize, kSwMaximize, kSwRestore
    front,    // to the top of the Z order, activated where the system allows it
    close,    // asked to close, as its title bar's button does (WM_CLOSE, posted)
  };
  Kind kind = Kind::front;
  std::string text{};
  bool on = false;
  Rect rect{};
  std::uint32_t style = 0, exStyle = 0;
  int show = 0;
};

// What became of a change.
struct Outcome {
  enum class Kind {
    done,     // made
    pending,  // the window's thread did not answer in time: made when it answers
    gone,     // the window (or process) no longer exists; nothing changed
    refused,  // the system refused it with error
  };
  Kind kind = Kind::done;
  std::uint32_t error = 0;
  bool operator==(const Outcome&) const = default;
};

// Window-enumeration callback: gives nonzero to go on.
using EnumProc = std::int32_t (*)(Hwnd window, std::intptr_t value);

class WindowManager {
 public:
  virtual ~WindowManager() = default;
  virtual Hwnd GetWindow(Hwnd window, unsigned cmd) = 0;
  virtual bool IsWindow(Hwnd window) = 0;
  // The title and the class's name as GetWindowTextW and GetClassNameW read them into a buffer
  // of size UTF-16 units: at most size - 1 units, never half of a surrogate pair, to the first
  // zero. "" for no window.
  virtual std::string WindowText(Hwnd window, int size) = 0;
  virtual std::string ClassName(Hwnd window, int size) = 0;
  // Calls proc for every descendant of parent, on this thread, before returning.
  virtual bool EnumChildWindows(Hwnd parent, EnumProc proc, std::intptr_t value) = 0;
  virtual Hwnd GetParent(Hwnd window) = 0;
  virtual bool GetWindowRect(Hwnd window, Rect* rect) = 0;
  virtual bool IsZoomed(Hwnd window) = 0;
  virtual bool IsWindowVisible(Hwnd window) = 0;
  virtual bool IsWindowEnabled(Hwnd window) = 0;
  // Hides or shows a window. The program's own windows change at once. Another thread's is
  // told without waiting on it and then given a short, bounded time (200 ms) to act, returning
  // as soon as its visibility is the one asked for: ShowWindow would wait for that thread, for
  // as long as it does not answer (stopped, hung). So the window may not have changed yet when
  // this returns.
  virtual void ShowWindow(Hwnd window, int cmd) = 0;

  // What the properties of a window are read with.
  // The thread that created the window; 0 for no window. processId may be null.
  virtual std::uint32_t GetWindowThreadProcessId(Hwnd window, std::uint32_t* processId) = 0;
  virtual std::uint32_t GetWindowLongA(Hwnd window, int index) = 0;  // 0 for no window
  virtual bool GetClientRect(Hwnd window, Rect* rect) = 0;
  virtual Hwnd GetAncestor(Hwnd window, unsigned flags) = 0;
  virtual bool IsIconic(Hwnd window) = 0;
  virtual bool IsWindowUnicode(Hwnd window) = 0;
  // The text the window gives for WM_GETTEXT, asked with SendMessageTimeout and
  // SMTO_ABORTIFHUNG, waiting at most timeoutMs for each message; at most maxLength UTF-16
  // units, never half of a surrogate pair. False when the window did not answer in time (or is
  // gone).
  virtual bool GetTextTimeout(Hwnd window, unsigned timeoutMs, int maxLength, std::string& text) = 0;
  // Pixels per inch of the window; 0 where the system does not report it.
  virtual unsigned GetDpiForWindow(Hwnd window) = 0;
  // The class and the window's hidden state. The W forms give a Unicode window's procedure
  // itself, where the 8-bit ones give a handle that stands for it; 0 for no window, and for
  // what the system does not let another process read.
  virtual std::uint32_t GetWindowLongW(Hwnd window, int index) = 0;
  virtual std::uint32_t GetClassLongA(Hwnd window, int index) = 0;
  virtual std::uint32_t GetClassLongW(Hwnd window, int index) = 0;
  // Every property of the window, in the order EnumPropsEx gives them.
  virtual std::vector<WindowProp> GetProps(Hwnd window) = 0;
  // A message without pointers, sent as GetTextTimeout sends its own and as bounded. Refused:
  // the system did not deliver it (the window is gone, or the system does not pass it to
  // another process).
  virtual SendResult SendMessageWithin(Hwnd window, unsigned message, std::uint32_t wParam,
                                       std::uint32_t lParam, unsigned timeoutMs,
                                       std::uint32_t* result) = 0;
  // The face name and height of a font handle; false when the handle names no font here.
  virtual bool GetFontInfo(std::uint32_t font, FontInfo* info) = 0;
  // Pointing at windows.
  virtual bool GetCursorPos(Point* point) = 0;
  // The visible window at a point of the screen; disabled child windows are passed over, so
  // their parent is given.
  virtual Hwnd WindowFromPoint(Point screen) = 0;
  // The child of parent (or parent itself) at a point of parent's client area, skipping what
  // the flags say; 0 when the point is outside parent.
  virtual Hwnd ChildWindowFromPointEx(Hwnd parent, Point client, unsigned flags) = 0;
  virtual bool ScreenToClient(Hwnd window, Point* point) = 0;
  // The text in lower case, character by character as CharLowerBuffW maps them (the same
  // number of UTF-16 units): the system's folding, whatever the language.
  virtual std::string LowerCase(std::string_view text) = 0;

  // The desktop's first top-level window, the top of its Z order; 0 for none.
  virtual Hwnd GetTopWindow() = 0;
  // The whole title and class name, whatever their length (WindowText and ClassName read
  // them into the node texts' buffers). "" for no window.
  virtual std::string GetWindowTextUtf8(Hwnd window) = 0;
  virtual std::string GetClassNameUtf8(Hwnd window) = 0;
  // Acting on windows. A change is asked of the window's thread without waiting on it for more
  // than timeoutMs; a thread that does not answer by then gets it when it answers again, and
  // keeps at most one helper waiting on it however many changes and reads come meanwhile.
  virtual Outcome Change(Hwnd window, const WindowChange& change, unsigned timeoutMs) = 0;
  // Ends a process at once (TerminateProcess), waiting on nothing.
  virtual Outcome EndProcess(std::uint32_t processId) = 0;
  // The system's text for one of its error codes.
  virtual std::string ErrorMessage(std::uint32_t error) = 0;
};

}  // namespace os
