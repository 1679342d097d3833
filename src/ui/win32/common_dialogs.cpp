// The win32 backend's common dialogs: Find, and Save As.
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <dlgs.h>
// commdlg.h names FindTextA or FindTextW by this: TFindDialog's member would be another one
// here than in every other file.
#undef FindText

#include <algorithm>

#include "os/win32/utf8.h"
#include "ui/dialogs.h"
#include "ui/forms.h"
#include "ui/sysutils.h"
#include "ui/win32/backend.h"

namespace ui::win32 {

// The common dialog, from comdlg32, which is loaded the first time the dialog opens: the
// program imports no more than it needs to start.
class FindDialogPeer final : public FindPeer {
 public:
  FindDialogPeer(Win32Backend& backend, TFindDialog& dialog, HWND owner)
      : backend_(backend), dialog_(dialog) {
    using FindTextProc = HWND(WINAPI*)(FINDREPLACEW*);
    auto findText = reinterpret_cast<FindTextProc>(
        reinterpret_cast<void*>(GetProcAddress(backend.CommonDialogs(), "FindTextW")));
    if (!findText) throw Exception("The Find dialog is not available");
    // As much of the last text as the box holds, never half of a surrogate pair.
    const std::wstring last = os::win32::Widen(dialog.FindText);
    std::size_t kept = std::min(last.size(), std::size(text_) - 1);
    if (kept < last.size() && kept > 0 && last[kept - 1] >= 0xD800 && last[kept - 1] < 0xDC00) --kept;
    last.copy(text_, kept);
    request_.lStructSize = sizeof request_;
    request_.hwndOwner = owner;
    request_.Flags = FR_HIDEWHOLEWORD | (dialog.Down ? FR_DOWN : 0) |
                     (dialog.MatchCase ? FR_MATCHCASE : 0);
    request_.lpstrFindWhat = text_;
    request_.wFindWhatLen = sizeof text_;  // in bytes
    window_ = findText(&request_);
    if (!window_) throw Exception("The Find dialog is not available");
    backend_.find_ = this;
  }
  ~FindDialogPeer() override {
    if (backend_.find_ == this) backend_.find_ = nullptr;
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }
  HWND Window() const { return window_; }
  void Activate() override {
    SetActiveWindow(window_);
    SetFocus(GetDlgItem(window_, edt1));
  }
  // The dialog's report to its owner.
  void Notify(const FINDREPLACEW& request) {
    if (&request != &request_) return;
    if (request.Flags & FR_DIALOGTERM) {
      window_ = nullptr;  // the dialog destroys itself
      backend_.find_ = nullptr;
      dialog_.DoClose();  // destroys this peer
      return;
    }
    if (request.Flags & FR_FINDNEXT) {
      // The box's own text: this Wine's (8.0) comdlg32 reads it with the 8-bit call and hands
      // it on in the code page, every other character a "?"; the box holds it whole.
      wchar_t typed[kFindLength] = {};
      const UINT units = GetDlgItemTextW(window_, edt1, typed, kFindLength);
      const std::wstring_view shown = units ? std::wstring_view(typed, units) : std::wstring_view(text_);
      dialog_.DoFind(os::win32::Narrow(shown), (request.Flags & FR_MATCHCASE) != 0, (request.Flags & FR_DOWN) != 0);
    }
  }

 private:
  Win32Backend& backend_;
  TFindDialog& dialog_;
  static constexpr int kFindLength = 256;  // the text to find, with its zero
  wchar_t text_[kFindLength] = {};
  FINDREPLACEW request_{};
  HWND window_ = nullptr;
};

// ---- The Find dialog's keys, before any form sees them ----

bool Win32Backend::FindDialogMessage(MSG& msg) {
  return find_ && IsDialogMessageW(find_->Window(), &msg);
}

// ---- The Find dialog ----

bool Win32Backend::AskSavePath(TForm& owner, const char* kind, const char* pattern,
                              std::string& path) {
  using SaveProc = BOOL(WINAPI*)(OPENFILENAMEA*);
  auto save = reinterpret_cast<SaveProc>(
      reinterpret_cast<void*>(GetProcAddress(CommonDialogs(), "GetSaveFileNameA")));
  if (!save) throw Exception("The Save As dialog is not available");
  // "JSON (*.json)", its pattern, "All files", "*.*", each ended by a zero, and one more.
  std::string filter = std::string(kind) + " (" + pattern + ")";
  filter.append(1, '\0').append(pattern).append(1, '\0').append("All files");
  filter.append(1, '\0').append("*.*").append(2, '\0');
  char file[MAX_PATH] = {};
  path.copy(file, sizeof file - 1);
  OPENFILENAMEA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = reinterpret_cast<HWND>(owner.Handle());
  request.lpstrFilter = filter.c_str();
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrDefExt = pattern[0] == '*' && pattern[1] == '.' ? pattern + 2 : nullptr;
  request.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!save(&request)) return false;
  path = file;
  return true;
}

HMODULE Win32Backend::CommonDialogs() {
  if (!comdlg_.module) {
    constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    comdlg_.module = LoadLibraryExW(L"comdlg32.dll", nullptr, kSearchSystem32);
  }
  return comdlg_.module;
}

std::unique_ptr<FindPeer> Win32Backend::ShowFindDialog(TFindDialog& dialog, TForm& owner) {
  if (!findMessage_) findMessage_ = RegisterWindowMessageW(FINDMSGSTRINGW);
  return std::make_unique<FindDialogPeer>(*this, dialog, reinterpret_cast<HWND>(owner.Handle()));
}

bool Win32Backend::FindNotify(UINT message, LPARAM lParam) {
  if (!findMessage_ || message != findMessage_) return false;
  if (find_) find_->Notify(*reinterpret_cast<const FINDREPLACEW*>(lParam));
  return true;
}

}  // namespace ui::win32
