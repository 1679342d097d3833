#pragma once
// The properties dialog: a node's properties as "name: value" lines, following the selection.
#include <memory>
#include <string>
#include <string_view>

#include "app/Nodes.h"
#include "app/PropertyReaders.h"
#include "ui/comctrls.h"
#include "ui/extctrls.h"
#include "ui/forms.h"

namespace KestrovaUnit {

class KeptReading;

// The finder's pictures drawn nearest to its 32 design pixels on this screen.
ui::FinderLayout FinderPictures();

// The one properties dialog, a dialog of the main form: the "name: value" lines of the selected
// node, following the selection while it is open, read again by "Refresh", put on the
// clipboard by "Copy"; "Close" and Esc hide it. Its finder, at the top, is dragged onto any
// window: the dialog shows that window's properties as the pointer goes, and the release
// selects its node.
class TPropertiesForm : public ui::TForm {
 public:
  TPropertiesForm();
  ~TPropertiesForm() override;

  ui::TPanel* FinderPanel;
  ui::TFinder* Finder;
  ui::TMemo* Memo;
  ui::TPanel* ButtonPanel;
  ui::TBitBtn* RefreshBtn;
  ui::TBitBtn* CopyBtn;
  ui::TBitBtn* CloseBtn;

  // Reads the properties of the target and shows them, titled with the text of its node.
  void ShowProperties(const PropertiesTarget& target, std::string_view nodeText);
  void RefreshBtnClick(ui::TComponent* Sender);
  void CopyBtnClick(ui::TComponent* Sender);
  void CloseBtnClick(ui::TComponent* Sender);
  const PropertyList& Shown() const { return shown_; }
  const PropertiesTarget& Target() const { return target_; }
  // While the finder's release selects a node: the dialog shows it after, not as it is selected.
  bool Dropping() const { return dropping_; }

  void FinderDragStart(ui::TComponent* Sender);
  void FinderDragMove(int x, int y);
  void FinderDrop(int x, int y);
  void FinderDragCancel(ui::TComponent* Sender);

 private:
  void WatchTimerTick();
  void ShowLines(const std::string& caption, PropertyList lines);
  void ShowBeforeDrag();  // what the dialog showed when the drag began

  struct Before {
    PropertiesTarget target;
    std::string caption;
    PropertyList shown;
  } before_;

  PropertiesTarget target_;
  PropertyList shown_;
  bool dropping_ = false;
  std::unique_ptr<KeptReading> kept_;  // what a window gone meanwhile still shows
  ui::TTimer* watch_ = nullptr;        // made on first use
};

// Made when the dialog is first opened.
extern TPropertiesForm* PropertiesForm;

}  // namespace KestrovaUnit
