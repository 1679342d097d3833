/*
 * Declares the Win32 implementation of os::WindowManager, which callers use through that
 * interface. The class declares no data of its own, so whatever one call learns, such as a handle
 * or a process id, the caller carries to the next.
 */
#pragma once
#include "os/window_manager.h"

namespace os::win32 {

class RealWindowManager final : public WindowManager {
 public:
  Hwnd GetWindow(Hwnd window, unsigned cmd) override;
  bool IsWindow(Hwnd window) override;
  // size counts the terminating zero: 10 gives at most 9 UTF-16 units, or 8 where the ninth would
  // be half of a surrogate pair.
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
  // Unlike WindowText's size, maxLength leaves out the terminator: 10 allows 10 units.
  bool GetTextTimeout(Hwnd window, unsigned timeoutMs, int maxLength, std::string& text) override;
  unsigned GetDpiForWindow(Hwnd window) override;
  std::uint32_t GetWindowLongW(Hwnd window, int index) override;
  std::uint32_t GetClassLongA(Hwnd window, int index) override;
  std::uint32_t GetClassLongW(Hwnd window, int index) override;
  std::vector<WindowProp> GetProps(Hwnd window) override;
  // A zero in result can be a real answer, so the SendResult must be checked first.
  SendResult SendMessageWithin(Hwnd window, unsigned message, std::uint32_t wParam,
                          std::uint32_t lParam, unsigned timeoutMs,
                          std::uint32_t* result) override;
  bool GetFontInfo(std::uint32_t font, FontInfo* info) override;
  bool GetCursorPos(Point* point) override;
  Hwnd WindowFromPoint(Point screen) override;
  Hwnd ChildWindowFromPointEx(Hwnd parent, Point client, unsigned flags) override;
  // Converts point in place, as ChildWindowFromPointEx needs: with the client area's corner at
  // screen (100, 50), (130, 70) becomes (30, 20).
  bool ScreenToClient(Hwnd window, Point* point) override;
  std::string LowerCase(std::string_view text) override;
  Outcome Change(Hwnd window, const WindowChange& change, unsigned timeoutMs) override;
  Outcome EndProcess(std::uint32_t processId) override;
  std::string ErrorMessage(std::uint32_t error) override;
  Hwnd GetTopWindow() override;
  std::string GetWindowTextUtf8(Hwnd window) override;
  std::string GetClassNameUtf8(Hwnd window) override;
};

}  // namespace os::win32
