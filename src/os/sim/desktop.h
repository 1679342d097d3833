#pragma once
// A desktop in memory: windows with parents, Z order, titles, classes, rectangles and states,
// which a test sets up, changes and breaks at will. Its texts are UTF-8.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/window_manager.h"

namespace os::sim {

struct WindowParams {
  std::string title;
  std::string className = "Static";
  Rect rect{};
  bool visible = true;
  bool zoomed = false;
  bool enabled = true;
  Hwnd handle = 0;  // 0: the desktop picks the next free handle
  // Read by a window's properties. The style bits of the states above (visible, disabled,
  // maximized, minimized, child) are added to style as the states are.
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t id = 0;
  std::uint32_t processId = 1;
  std::uint32_t threadId = 1;
  Hwnd owner = 0;
  bool iconic = false;
  bool unicode = true;
  unsigned dpi = 96;                // 0: the system does not report it
  std::optional<Rect> clientRect = std::nullopt;   // none: the window's size, at 0, 0
  std::optional<std::string> text = std::nullopt;  // what WM_GETTEXT gives; none: the title
  bool hung = false;                // answers no message
  // The class and the hidden state. A procedure is read only by its own process; an 8-bit
  // read of a Unicode window's gives a stand-in handle.
  std::uint32_t wndProc = 0, classWndProc = 0;
  std::uint32_t instance = 0, userData = 0;
  std::uint32_t classStyle = 0, atom = 0, classIcon = 0, classIconSm = 0;
  std::vector<WindowProp> props{};
  std::uint32_t font = 0, smallIcon = 0, bigIcon = 0;  // what WM_GETFONT and WM_GETICON give
};

class Desktop final : public WindowManager {
 public:
  // The desktop's own window: what GetAncestor gives as the parent of a top-level window, and
  // a window to IsWindow, but none of the desktop's windows.
  static constexpr Hwnd kDesktopWindow = 0x10010;
  // Given as the parent to Create, makes a message-only window: one that no walk or
  // enumeration of the top-level windows reaches, and whose parent is not the desktop.
  static constexpr Hwnd kMessageParent = 0x10004;
  // Creates a window at the bottom of its parent's Z order (0: a top-level window).
  Hwnd Create(Hwnd parent, const WindowParams& params);
  Hwnd Create(Hwnd parent, const std::string& title, const std::string& className = "Static");
  void Destroy(Hwnd window);  // with all its descendants
  void SetTitle(Hwnd window, const std::string& title);
  void SetRect(Hwnd window, Rect rect);
  void SetZoomed(Hwnd window, bool zoomed);
  void SetEnabled(Hwnd window, bool enabled);
  // A hung window answers nothing and does not act on "show" and "hide" until it answers
  // again; then it carries out those that came meanwhile, in order.
  void SetHung(Hwnd window, bool hung);
  void BringToTop(Hwnd window);
  std::vector<Hwnd> TopLevel() const;
  std::vector<Hwnd> Children(Hwnd window) const;
  bool OwnVisible(Hwnd window) const;  // the window's own style bit, ignoring its parents

  // Runs before every window-manager call, with the call's name and handle: a test uses it
  // to change the desktop between two calls of the code under test.
  std::function<void(const char* call, Hwnd window)> beforeCall;
  bool reverseChildEnumeration = false;  // report descendants bottom of Z order first
  bool failChildEnumeration = false;     // EnumChildWindows gives zero after enumerating
  int calls = 0;                         // every window-manager call counted
  Point cursor;                          // where the pointer is
  std::uint32_t currentProcessId = 1;    // the calling process
  // SendMessageWithin refuses to pass a message to another process's window, as Wine does
  // WM_GETFONT and WM_GETICON.
  bool refuseAcrossProcesses = false;
  std::map<std::uint32_t, FontInfo> fonts;  // the font handles GetFontInfo knows
  std::vector<unsigned> messages;        // every message SendMessageWithin sent, in order

  Hwnd GetWindow(Hwnd window, unsigned cmd) override;
  bool IsWindow(Hwnd window) override;
  std::string WindowText(Hwnd window, int size) override;
  std::string ClassName(Hwnd window, int size) override;
  bool EnumChildWindows(Hwnd parent, EnumProc proc, std::intptr_t value) override;
  Hwnd GetParent(Hwnd window) override;
  bool GetWindowRect(Hwnd window, Rect* rect) override;
  bool IsZoomed(Hwnd window) override;
  bool IsWindowVisible(Hwnd window) override;
  bool IsWindowEnabled(Hwnd window) override;
  void ShowWindow(Hwnd window, int cmd) override;
  std::uint32_t GetWindowThreadProcessId(Hwnd window, std::uint32_t* processId) override;
  std::uint32_t GetWindowLongA(Hwnd window, int index) override;
  bool GetClientRect(Hwnd window, Rect* rect) override;
  Hwnd GetAncestor(Hwnd window, unsigned flags) override;
  bool IsIconic(Hwnd window) override;
  bool IsWindowUnicode(Hwnd window) override;
  bool GetTextTimeout(Hwnd window, unsigned timeoutMs, int maxLength, std::string& text) override;
  unsigned GetDpiForWindow(Hwnd window) override;
  std::vector<unsigned> textTimeouts;  // the wait of every GetTextTimeout, in order
  std::uint32_t GetWindowLongW(Hwnd window, int index) override;
  std::uint32_t GetClassLongA(Hwnd window, int index) override;
  std::uint32_t GetClassLongW(Hwnd window, int index) override;
  std::vector<WindowProp> GetProps(Hwnd window) override;
  SendResult SendMessageWithin(Hwnd window, unsigned message, std::uint32_t wParam,
                          std::uint32_t lParam, unsigned timeoutMs,
                          std::uint32_t* result) override;
  bool GetFontInfo(std::uint32_t font, FontInfo* info) override;
  // Rectangles are screen coordinates and a window's client area is its whole rectangle.
  bool GetCursorPos(Point* point) override;
  Hwnd WindowFromPoint(Point screen) override;
  Hwnd ChildWindowFromPointEx(Hwnd parent, Point client, unsigned flags) override;
  bool ScreenToClient(Hwnd window, Point* point) override;
  // Titles, classes and texts are kept as UTF-8, so these give them as they are.
  Hwnd GetTopWindow() override;
  std::string GetWindowTextUtf8(Hwnd window) override;
  std::string GetClassNameUtf8(Hwnd window) override;
  // A hung window's changes wait until it answers again. A window in refusals has every change
  // refused with that error, as the system refuses one of another desktop.
  Outcome Change(Hwnd window, const WindowChange& change, unsigned timeoutMs) override;
  Outcome EndProcess(std::uint32_t processId) override;  // its windows go with it
  std::string ErrorMessage(std::uint32_t error) override;
  std::map<Hwnd, std::uint32_t> refusals;
  std::uint32_t endRefusal = 0;         // nonzero: EndProcess refused with this error
  std::vector<std::uint32_t> ended;     // every process ended, in order
  std::vector<Hwnd> closeRequests;      // every WM_CLOSE posted, in order
  Hwnd foreground = 0;
  std::vector<unsigned> changeTimeouts;  // the wait of every Change, in order
  // Folds A-Z, and the capitals of Latin-1, Greek and Cyrillic as the system does.
  std::string LowerCase(std::string_view text) override;

 private:
  static bool Contains(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  }
  struct Window {
    Hwnd parent = 0;
    WindowParams params;
    std::vector<Hwnd> children;  // top of Z order first
    std::size_t position = 0;    // in its parent's list, while positionsValid_
    std::vector<std::function<void()>> waiting;  // what came while it was hung, in order
  };
  void Enter(const char* call, Hwnd window);
  Window* Find(Hwnd window);
  const Window* Find(Hwnd window) const;
  std::vector<Hwnd>& Level(Hwnd parent);
  void Descendants(Hwnd window, std::vector<Hwnd>& out) const;
  static std::string CopyText(const std::string& text, int size);
  void Carry(Hwnd window, int cmd);
  std::uint32_t Long(Hwnd window, int index, bool wide);
  std::uint32_t ClassLong(Hwnd window, int index, bool wide);
  void Make(Hwnd window, const WindowChange& change);

  std::map<Hwnd, Window> windows_;
  // Positions are refreshed once after a change, so that a walk of N windows with GetWindow
  // costs N steps, not N squared: the benchmarks measure the program's cost per node on this.
  bool positionsValid_ = false;
  std::vector<Hwnd> topLevel_;
  std::vector<Hwnd> messageOnly_;  // the children of kMessageParent
  Hwnd next_ = 0x10010;
};

}  // namespace os::sim
