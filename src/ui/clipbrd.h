#pragma once
// The clipboard, as text.
#include <string>

namespace ui {

class TClipboard {
 public:
  // Replaces what the clipboard holds; raises an error when it cannot be opened.
  void SetAsText(const std::string& text);
  std::string AsText() const;
};

TClipboard& Clipboard();

}  // namespace ui
