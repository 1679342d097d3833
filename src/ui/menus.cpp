/*
 * Holds a popup menu's items and runs them either from the shown menu or from a key press. Both
 * paths refresh an item's enabled state from its test first, then go through Click, which raises
 * the handler only for an enabled item.
 */
#include "ui/menus.h"

#include "ui/forms.h"

namespace ui {

std::string ShortCutToText(TShortCut shortCut) {
  if (shortCut.key == 0) return {};
  std::string text;
  if (shortCut.shift & ssCtrl) text += "Ctrl+";
  if (shortCut.shift & ssShift) text += "Shift+";
  if (shortCut.shift & ssAlt) text += "Alt+";
  const std::uint16_t key = shortCut.key;
  // Function keys are numbered from F1, so vk::F1 + 11 gives "F12".
  if (key >= vk::F1 && key < vk::F1 + 24) {
    text += 'F';
    text += std::to_string(key - vk::F1 + 1);
  } else if (key == vk::Return) {
    text += "Enter";
  } else if (key == vk::Escape) {
    text += "Esc";
  } else if (key == vk::Delete) {
    text += "Del";
  } else {
    text += static_cast<char>(key);
  }
  return text;
}

std::string StripHotKey(const std::string& caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Drops the '&' and keeps the character after it, so "Save &As" gives "Save As", "&&" gives
    // "&", and a trailing '&' vanishes.
    if (caption[i] == '&' && ++i == caption.size()) break;
    text += caption[i];
  }
  return text;
}

void TMenuItem::Click() {
  if (Enabled) Application->Raise(OnClick, nullptr);
}

TMenuItem* TPopupMenu::Add(const char* caption, TShortCut shortCut, const TNotifyEvent& onClick,
                           const TEnabledTest& enabledWhen) {
  return Insert(Count(), caption, shortCut, onClick, enabledWhen);
}

TMenuItem* TPopupMenu::Insert(int index, const char* caption, TShortCut shortCut,
                              const TNotifyEvent& onClick, const TEnabledTest& enabledWhen) {
  // An index out of range appends instead of failing.
  if (index < 0 || index > Count()) index = Count();
  auto item = std::make_unique<TMenuItem>(caption, shortCut, onClick, enabledWhen);
  return items_.insert(items_.begin() + index, std::move(item))->get();
}

void TPopupMenu::UpdateItems() {
  for (auto& item : items_) {
    if (item->EnabledWhen) item->Enabled = item->EnabledWhen();
    if (item->CheckedWhen) item->Checked = item->CheckedWhen();
  }
}

int TPopupMenu::IndexOf(const std::string& caption) const {
  for (int i = 0; i < Count(); ++i) {
    if (StripHotKey(items_[i]->Caption) == StripHotKey(caption)) return i;
  }
  return -1;
}

void TPopupMenu::Popup(int x, int y) {
  UpdateItems();
  // One line per item in the same order, separators included, because the chosen line's index is
  // used directly as an index into items_.
  std::vector<MenuLine> lines(items_.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TMenuItem& item = *items_[i];
    MenuLine& line = lines[i];
    line.caption = item.Caption;
    line.shortCut = ShortCutToText(item.ShortCut);
    line.enabled = item.Enabled;
    line.separator = item.IsLine();
    line.checked = item.Checked;
  }
  const int chosen = Application->Ui().TrackPopupMenu(lines, x, y);
  if (chosen >= 0 && chosen < Count()) items_[chosen]->Click();
}

bool TPopupMenu::IsShortCut(TShortCut shortCut) {
  TMenuItem* greyed = nullptr;
  for (auto& item : items_) {
    if (item->ShortCut.key == 0 || !(item->ShortCut == shortCut)) continue;
    if (item->EnabledWhen) item->Enabled = item->EnabledWhen();
    if (item->Enabled) {
      item->Click();
      return true;
    }
    // A disabled match does not end the search: a later enabled item with the same shortcut still
    // wins.
    if (!greyed) greyed = item.get();
  }
  if (greyed) Application->Raise(greyed->OnGreyedShortCut, nullptr);
  // A greyed match also returns true, so the caller sees the key as taken.
  return greyed != nullptr;
}

}  // namespace ui
