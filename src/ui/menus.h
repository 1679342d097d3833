#pragma once
// Popup menus and their shortcut keys. A menu is a list that any unit of the program can add
// items to; the form runs an item's click when its shortcut is pressed, whichever of the form's
// controls has the focus.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

// Virtual-key codes, numbered as the window system numbers them.
namespace vk {
inline constexpr std::uint16_t Return = 0x0D;
inline constexpr std::uint16_t Escape = 0x1B;
inline constexpr std::uint16_t Delete = 0x2E;
inline constexpr std::uint16_t Apps = 0x5D;  // the context-menu key
inline constexpr std::uint16_t F1 = 0x70;  // F1 to F24 follow one another
inline constexpr std::uint16_t F2 = 0x71;
inline constexpr std::uint16_t F3 = 0x72;
inline constexpr std::uint16_t F5 = 0x74;
inline constexpr std::uint16_t F10 = 0x79;
}  // namespace vk

// Modifier keys held with a key.
enum TShiftState : unsigned { ssNone = 0, ssShift = 1, ssCtrl = 2, ssAlt = 4 };

// A key with its modifiers; key 0 is no shortcut. Letters are their upper-case character.
struct TShortCut {
  std::uint16_t key = 0;
  unsigned shift = ssNone;
  bool operator==(const TShortCut&) const = default;
};

// A caption without its access-key marks: "Pick a &Window" is "Pick a Window", "&&" is "&".
std::string StripHotKey(const std::string& caption);

// As a menu shows it: "F5", "Ctrl+P", "Shift+F3", "Ctrl+Shift+C", "Alt+Enter", "Del"; "" for
// none.
std::string ShortCutToText(TShortCut shortCut);

// Whether an item applies now; asked each time the menu opens or a shortcut is pressed.
using TEnabledTest = Callback<bool()>;
// Whether an item shows a check; asked each time the menu opens.
using TCheckedTest = Callback<bool()>;

class TMenuItem {
 public:
  TMenuItem(const char* caption, TShortCut shortCut, const TNotifyEvent& onClick,
            const TEnabledTest& enabledWhen)
      : Caption(caption), ShortCut(shortCut), OnClick(onClick), EnabledWhen(enabledWhen) {}
  bool IsLine() const { return Caption == "-"; }
  // Runs OnClick when the item is enabled.
  void Click();

  std::string Caption;  // "-" is a separator line
  TShortCut ShortCut;
  bool Enabled = true;  // greyed when false
  TNotifyEvent OnClick;
  TEnabledTest EnabledWhen;  // none: always enabled
  // Runs instead of OnClick when the item's shortcut is pressed while it is greyed: a command
  // that cannot apply any more can say why.
  TNotifyEvent OnGreyedShortCut;
  bool Checked = false;      // shown with a check mark
  TCheckedTest CheckedWhen;  // none: as Checked says
};

class TPopupMenu : public TComponent {
 public:
  TPopupMenu(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}
  TPopupMenu* AsPopupMenu() override { return this; }

  // Appends an item, or inserts it before the item at index; gives it.
  TMenuItem* Add(const char* caption, TShortCut shortCut, const TNotifyEvent& onClick,
                 const TEnabledTest& enabledWhen = nullptr);
  TMenuItem* Insert(int index, const char* caption, TShortCut shortCut,
                    const TNotifyEvent& onClick, const TEnabledTest& enabledWhen = nullptr);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_[index].get(); }
  // The item with the caption, its access-key marks left out of both; -1 when there is none.
  int IndexOf(const std::string& caption) const;

  // Opens the menu at a point of the screen (pixels) and runs the item the user chooses.
  void Popup(int x, int y);
  // Runs the first enabled item with this shortcut (two items may share one, each enabled where
  // the other is not); gives whether an item has it, enabled or not.
  bool IsShortCut(TShortCut shortCut);

 private:
  void UpdateItems();  // each item's Enabled and Checked from its tests
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

}  // namespace ui
