// The win32 backend's message loop, and the one path of every key and button of our forms.
#include "ui/win32/internal.h"

namespace ui::win32 {

// One path for a key or button of any of our forms: the form's shortcuts, then the dialog
// manager (Tab, Enter, access keys), then the window it is for.
void Win32Backend::Dispatch(MSG& msg) {
  if (FindDialogMessage(msg)) return;
  Container* root = msg.hwnd ? ContainerOf(GetAncestor(msg.hwnd, GA_ROOT)) : nullptr;
  if (TForm* form = root ? root->FormModel() : nullptr) {
    if (PreTranslate(msg, *form)) return;
    if (IsDialogMessageW(root->Window(), &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool Win32Backend::PreTranslate(MSG& msg, TForm& form) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const auto key = static_cast<std::uint16_t>(msg.wParam);
      if (key == VK_MENU && !(msg.lParam & (1 << 30))) altTaken_ = false;  // pressed anew
      if (capture_ && key == VK_ESCAPE) {
        capture_->CaptureCancel();
        return true;
      }
      unsigned shift = ssNone;
      if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
      if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
      if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
      if (!form.DoShortCut({key, shift})) return false;
      // Wine's default handling enters menu mode at Alt's release when the last key it saw go
      // down was Alt: the key the shortcut took never reached it.
      if (shift & ssAlt) altTaken_ = true;
      return true;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (msg.wParam != VK_MENU || !altTaken_) return false;
      altTaken_ = false;
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      // Only the right button asks for the control it is over.
      Container* parent = ContainerOf(GetParent(msg.hwnd));
      Control* control = parent ? parent->Child(msg.hwnd) : nullptr;
      return control && control->OnInput(msg);
    }
    default:
      return false;
  }
}

bool Win32Backend::ProcessMessages() {
  MSG msg;
  while (!quit_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit_ = true;
      break;
    }
    Dispatch(msg);
  }
  return !quit_;
}

void Win32Backend::RunMessageLoop() {
  MSG msg;
  while (!quit_ && GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  quit_ = true;
}

void Win32Backend::Terminate() {
  if (!quit_) PostQuitMessage(0);
}

void Win32Backend::PostClose(TForm& form) {
  PostMessageW(reinterpret_cast<HWND>(form.Handle()), WM_CLOSE, 0, 0);
}


}  // namespace ui::win32
