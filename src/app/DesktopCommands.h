#pragma once
// The desktop as data in the tree's menu: "Mark" records every window, "Changes Since Mark..."
// lists what appeared, vanished and changed since, "Save Desktop As..." writes the dump.
#include <optional>

#include "app/DesktopData.h"
#include "ui/comctrls.h"
#include "ui/controls.h"
#include "ui/forms.h"

namespace KestrovaUnit {
class TKestrovaWindow;
}

namespace DesktopCommands {

// The changes since a mark, one node each in the tree's order with the changed properties
// beneath; Enter, a double click or "Select" selects the window's node in the main form.
class TChangesForm : public ui::TForm {
 public:
  TChangesForm();
  ~TChangesForm() override;

  ui::TLabel* CountsLabel;
  ui::TTreeView* List;
  ui::TPanel* ButtonPanel;
  ui::TBitBtn* SelectBtn;
  ui::TBitBtn* CopyBtn;
  ui::TBitBtn* RefreshBtn;
  ui::TBitBtn* CloseBtn;

  // Compares the desktop now with the mark and shows the changes.
  void ShowChanges(const DesktopData::Desktop& mark);
  void SelectBtnClick(ui::TComponent* Sender);
  void CopyBtnClick(ui::TComponent* Sender);
  void RefreshBtnClick(ui::TComponent* Sender);
  const DesktopData::Changes& Shown() const { return shown_; }

 private:
  void ButtonClick(int index, ui::TComponent* sender);  // of the button made index-th
  const DesktopData::Desktop* mark_ = nullptr;
  DesktopData::Changes shown_;
};

// Made when the dialog is first opened.
extern TChangesForm* ChangesForm;

class TDesktopCommands : public ui::TComponent {
 public:
  // Owned by the form; its commands are items of the tree's menu.
  explicit TDesktopCommands(KestrovaUnit::TKestrovaWindow& form);

  void MarkClick();
  void ChangesClick();
  void SaveClick();
  const std::optional<DesktopData::Desktop>& Mark() const { return mark_; }

 private:
  KestrovaUnit::TKestrovaWindow& form_;
  std::optional<DesktopData::Desktop> mark_;
};

}  // namespace DesktopCommands
