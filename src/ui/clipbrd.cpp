/*
 * Hands clipboard text straight to the application's backend and keeps no copy, so the application
 * object must exist first.
 */
#include "ui/clipbrd.h"

#include "ui/forms.h"

namespace ui {

void TClipboard::SetAsText(const std::string& text) { Application->Ui().SetClipboardText(text); }

std::string TClipboard::AsText() const { return Application->Ui().ClipboardText(); }

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace ui
