// The win32 backend's questions and dialogs of fields: a dialog template made in memory, run
// by the system's modal dialog loop, which gives Tab, Enter and Esc their usual meaning.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "os/win32/utf8.h"
#include "ui/win32/backend.h"

namespace ui::win32 {
namespace {

// A dialog template in memory: DLGTEMPLATE, then each DLGITEMTEMPLATE on a DWORD boundary.
class DialogTemplate {
 public:
  // The system reads exactly as many items as the header announces, so items must equal the number
  // of Item calls that follow.
  DialogTemplate(const std::string& title, short width, short height, int items) {
    // DS_SETFONT promises the point size and typeface that follow the title; flag and data must
    // stay together, or the items after them are misread.
    Dword(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    Dword(0);
    words_.push_back(static_cast<WORD>(items));
    Shorts(0, 0, width, height);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the system's dialog class
    Text(title);
    words_.push_back(8);  // points
    Text("MS Shell Dlg");
  }
  // An item of a predefined class: 0x80 button, 0x81 edit, 0x82 static.
  void Item(WORD atom, DWORD style, short x, short y, short cx, short cy, WORD id,
            const std::string& text) {
    // Words are two bytes, so an odd count is off the DWORD boundary. With a five-letter title the
    // header takes 31 words, and one zero brings the first item to word 32.
    if (words_.size() % 2) words_.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Shorts(x, y, cx, cy);
    words_.push_back(id);
    // 0xFFFF says that the next word is a class atom and not the first letter of a class name.
    words_.push_back(0xFFFF);
    words_.push_back(atom);
    Text(text);
    words_.push_back(0);  // no creation data
  }
  // Points into the vector, so take it only after the last Item: another push may move the
  // storage.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Dword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void Shorts(short x, short y, short cx, short cy) {
    for (short value : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(value));
  }
  void Text(const std::string& text) {
    for (wchar_t c : os::win32::Widen(text)) words_.push_back(static_cast<WORD>(c));
    words_.push_back(0);
  }
  std::vector<WORD> words_;  // its storage starts DWORD-aligned, as the system needs
};

constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82;
// Field i has the control ID 100 + i, clear of IDOK and IDCANCEL; FieldsProc finds the controls
// again by the same sum.
constexpr WORD kFirstField = 100;

struct DialogContext {
  std::vector<DialogField>* fields;
};

// Over the owner, as a dialog opens over the window it belongs to.
void CenterOver(HWND dialog, HWND owner) {
  RECT o, d;
  if (!owner || !GetWindowRect(owner, &o) || !GetWindowRect(dialog, &d)) return;
  const int width = d.right - d.left, height = d.bottom - d.top;
  // With an owner from 100 to 900 and a dialog 300 wide, left is 100 + (800 - 300) / 2 = 350.
  SetWindowPos(dialog, nullptr, o.left + (o.right - o.left - width) / 2,
               o.top + (o.bottom - o.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK FieldsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* context = reinterpret_cast<DialogContext*>(lParam);
    // Only WM_INITDIALOG brings the context in lParam, so it is kept in the window for the OK
    // command.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    CenterOver(dialog, GetWindow(dialog, GW_OWNER));
    HWND first = nullptr;
    for (std::size_t i = 0; i < context->fields->size(); ++i) {
      const DialogField& field = (*context->fields)[i];
      const int id = kFirstField + static_cast<int>(i);
      if (field.isCheck) {
        CheckDlgButton(dialog, id, field.checked ? BST_CHECKED : BST_UNCHECKED);
      } else {
        SetDlgItemTextW(dialog, id, os::win32::Widen(field.text).c_str());
        if (!first) first = GetDlgItem(dialog, id);
      }
    }
    // In answer to WM_INITDIALOG, TRUE lets the system set the focus and FALSE keeps the focus set
    // here. With an edit box present, its whole text is selected so that typing replaces it.
    if (!first) return TRUE;  // the system puts the focus on the first tab stop
    SendMessageA(first, EM_SETSEL, 0, -1);
    SetFocus(first);
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  const WORD id = LOWORD(wParam);
  // Esc and the caption's close button arrive as IDCANCEL too. The fields are written only on OK,
  // so here they keep their old values.
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (id != IDOK) return FALSE;
  auto* context = reinterpret_cast<DialogContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
  for (std::size_t i = 0; i < context->fields->size(); ++i) {
    DialogField& field = (*context->fields)[i];
    HWND control = GetDlgItem(dialog, kFirstField + static_cast<int>(i));
    if (field.isCheck) {
      field.checked = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    } else {
      // The count given to GetWindowTextW includes the closing zero, but its result does not:
      // "abc" needs a buffer of 4, returns 3, and the resize drops the zero.
      std::wstring text(GetWindowTextLengthW(control) + 1, L'\0');
      text.resize(GetWindowTextW(control, text.data(), static_cast<int>(text.size())));
      field.text = os::win32::Narrow(text);
    }
  }
  EndDialog(dialog, 1);
  return TRUE;
}

}  // namespace

// No is the default button, and any result other than Yes, a failed box included, counts as no.
bool Win32Backend::AskYesNo(const std::string& text) {
  return MessageBoxW(BoxOwner(), os::win32::Widen(text).c_str(), L"Kestrova",
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Works in two passes, since the template's header needs the size and item count before any item:
// the first places each field, the second adds the controls. Returns true only after OK.
bool Win32Backend::EditFields(const std::string& title, std::vector<DialogField>& fields) {
  // Dialog units: edit boxes one a row with their labels on the left; check boxes in columns.
  constexpr short kMargin = 7, kLabelWidth = 50, kEditWidth = 150, kRow = 16, kCheckRow = 11,
                  kColumnWidth = 130, kButtonWidth = 50, kButtonHeight = 14;
  short y = kMargin, checkTop = kMargin, column = 0, bottom = kMargin, right = 0;
  struct Place {
    short x, y;
  };
  std::vector<Place> places;
  for (const DialogField& field : fields) {
    if (!field.isCheck) {
      places.push_back({kMargin, y});
      y += kRow;
      // Check boxes that follow start below this edit box, and each new column of them goes back
      // up to this height.
      checkTop = y;
      right = std::max<short>(right, kMargin + kLabelWidth + kEditWidth);
      bottom = std::max(bottom, y);
      continue;
    }
    // One place is added per field, so places.size() is the current field's index and one less is
    // the previous field. A new column starts only right after another check box, so the first one
    // leaves no empty column.
    if (field.newColumn && !places.empty() && fields[places.size() - 1].isCheck) {
      ++column;
      y = checkTop;
    }
    const short x = static_cast<short>(kMargin + column * kColumnWidth);
    places.push_back({x, y});
    y += kCheckRow;
    right = std::max<short>(right, x + kColumnWidth);
    // y jumps back up at a new column, so the lowest point is kept apart: columns of five and two
    // boxes from 7 end at 62 and 29, and bottom stays 62.
    bottom = std::max(bottom, y);
  }
  // Leaves room for both buttons even with few or no fields: at least 2 * 50 + 3 * 7 = 121.
  right = std::max<short>(right, 2 * kButtonWidth + 3 * kMargin);
  const short buttonsTop = static_cast<short>(bottom + kMargin);
  const short height = static_cast<short>(buttonsTop + kButtonHeight + kMargin);
  const short width = static_cast<short>(right + kMargin);

  // OK and Cancel, then one item per check box and two per edit box, its label and the box.
  int items = 2;
  for (const DialogField& field : fields) items += field.isCheck ? 1 : 2;
  DialogTemplate dialog(title, width, height, items);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const DialogField& field = fields[i];
    const WORD id = static_cast<WORD>(kFirstField + i);
    const Place at = places[i];
    if (field.isCheck) {
      dialog.Item(kButton, BS_AUTOCHECKBOX | WS_TABSTOP, at.x, at.y, kColumnWidth - 4, 10, id,
                  field.label);
    } else {
      // The label comes just before its edit box because an access key in a static text moves the
      // focus to the next control. It has no ID of its own to look up.
      dialog.Item(kStatic, SS_LEFT, at.x, static_cast<short>(at.y + 2), kLabelWidth - 4, 8,
                  0xFFFF, field.label);
      dialog.Item(kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                  static_cast<short>(at.x + kLabelWidth), at.y, kEditWidth, 12, id, "");
    }
  }
  dialog.Item(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP,
              static_cast<short>(width - 2 * (kButtonWidth + kMargin)), buttonsTop, kButtonWidth,
              kButtonHeight, IDOK, "OK");
  dialog.Item(kButton, BS_PUSHBUTTON | WS_TABSTOP,
              static_cast<short>(width - kButtonWidth - kMargin), buttonsTop, kButtonWidth,
              kButtonHeight, IDCANCEL, "Cancel");
  DialogContext context{&fields};
  // The call returns only when the dialog has ended, so the context and template on this stack
  // frame outlive their use. Cancel gives 0 and a failure to open gives -1; both become false.
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), BoxOwner(), FieldsProc,
                                 reinterpret_cast<LPARAM>(&context)) == 1;
}

}  // namespace ui::win32
