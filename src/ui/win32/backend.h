#pragma once
// The real window system: windows of our own classes for forms and panels, and the system's
// static, button and tree-view controls for the rest.
#include <windows.h>

#include <map>
#include <tuple>

#include "ui/backend.h"
#include "ui/controls.h"

namespace ui::win32 {

// What every window procedure and timer procedure of ours runs in. An exception cannot unwind
// through the window system's frames (MinGW's unwinder finds no unwind tables for them and ends
// the program, silently), so one that reaches a procedure of ours is shown as the application
// shows any other error (Guard), the message is answered with 0, and the program goes on.
void ShowEscapedError() noexcept;  // inside a catch block only

template <WNDPROC Procedure>
LRESULT CALLBACK Backstop(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    return Procedure(window, message, wParam, lParam);
  } catch (...) {
    ShowEscapedError();
    return 0;
  }
}

template <TIMERPROC Procedure>
void CALLBACK Backstop(HWND window, UINT message, UINT_PTR id, DWORD time) noexcept {
  try {
    Procedure(window, message, id, time);
  } catch (...) {
    ShowEscapedError();
  }
}

// The program's own messages, each its own number.
enum PrivateMessage : UINT {
  // A control's message to its container for itself, to act once the message it is in has
  // been handled: wParam is its control ID, lParam its window.
  kLater = WM_APP + 1,
  // The pointer's input as the mouse hook passes it on to the capture window: the message in
  // wParam, the screen point in lParam.
  kHookedMouse,
};

class Win32Backend final : public Backend {
 public:
  explicit Win32Backend(HINSTANCE instance);
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  int Dpi() override { return dpi_; }
  std::unique_ptr<FormPeer> CreateForm(TForm& form) override;
  std::unique_ptr<WindowPeer> CreatePanel(TControl& panel, WindowPeer& parent) override;
  std::unique_ptr<WindowPeer> CreateLabel(TControl& label, WindowPeer& parent) override;
  std::unique_ptr<WindowPeer> CreateButton(TBitBtn& button, WindowPeer& parent) override;
  std::unique_ptr<TreePeer> CreateTree(TTreeView& tree, WindowPeer& parent) override;
  std::unique_ptr<WindowPeer> CreateMemo(TControl& memo, WindowPeer& parent) override;
  std::uintptr_t CreateImageList(const std::vector<int>& bitmapIds, int size) override;
  void DestroyImageList(std::uintptr_t imageList) override;
  void SetTabOrder(const std::vector<WindowPeer*>& controls) override;
  void SetCursor(int cursor) override;
  void ShowMessage(const std::string& text) override;
  bool ProcessMessages() override;
  void RunMessageLoop() override;
  void Terminate() override;
  void PostClose(TForm& form) override;

  int TrackPopupMenu(const std::vector<MenuLine>& lines, int x, int y) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;
  std::unique_ptr<Peer> StartTimer(int intervalMs, Callback<void()> tick) override;
  std::unique_ptr<FramePeer> CreateFrame() override;
  void BeginCapture(TForm& form, CaptureSink& sink) override;
  void EndCapture() override;
  void BeginDrag(TControl& control, CaptureSink& sink) override;
  std::unique_ptr<WindowPeer> CreateFinder(TFinder& finder, WindowPeer& parent) override;
  void Focus(TControl& control) override;
  std::unique_ptr<FindPeer> ShowFindDialog(TFindDialog& dialog, TForm& owner) override;
  void ShowNotice(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  bool EditFields(const std::string& title, std::vector<DialogField>& fields) override;
  bool AskSavePath(TForm& owner, const char* kind, const char* pattern,
                   std::string& path) override;

  // The Find dialog's keys; gives whether the message was one.
  bool FindDialogMessage(MSG& msg);
  // The Find dialog's report to the form that owns it; gives whether the message was one.
  bool FindNotify(UINT message, LPARAM lParam);
  HMODULE CommonDialogs();  // comdlg32, loaded on first use; null when it cannot be

  HINSTANCE Instance() const { return instance_; }
  bool MouseHooked() const { return mouseHook_ != nullptr; }  // a pick's low-level hook is set
  HFONT Font(const TFont& font);
  int Cursor() const { return cursor_; }

 private:
  void Dispatch(MSG& msg);
  bool PreTranslate(MSG& msg, TForm& form);
  HWND BoxOwner() const;
  HINSTANCE instance_;
  int dpi_;
  int cursor_ = crDefault;
  bool quit_ = false;
  HWND mainWindow_ = nullptr;  // the first form: it owns the others, menus and message boxes
  bool altTaken_ = false;      // a shortcut took a key pressed with Alt: its release is ours
  static LRESULT CALLBACK CaptureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
  CaptureSink* capture_ = nullptr;
  HHOOK mouseHook_ = nullptr;  // while the mouse is captured for a pick
  HWND dragWindow_ = nullptr;  // the finder whose drag holds the capture
  struct OwnedWindow {
    HWND window = nullptr;
    ~OwnedWindow() {
      if (window) DestroyWindow(window);
    }
  } captureWindow_;  // hidden; it receives the mouse while it has the capture
  friend class FindDialogPeer;
  class FindDialogPeer* find_ = nullptr;
  UINT findMessage_ = 0;
  struct Library {
    HMODULE module = nullptr;
    ~Library() {
      if (module) FreeLibrary(module);
    }
  } comdlg_;
  std::map<std::tuple<std::string, int, bool>, HFONT> fonts_;
};

}  // namespace ui::win32
