/*
 * Keeps at most one Find dialog open through its peer: a second Execute only activates it, and
 * each press fills the public fields before OnFind runs.
 */
#include "ui/dialogs.h"

#include "ui/forms.h"

namespace ui {

TFindDialog::TFindDialog(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}

TFindDialog::~TFindDialog() = default;

void TFindDialog::Execute(TForm& owner) {
  if (peer_) {
    peer_->Activate();
    return;
  }
  peer_ = Application->Ui().ShowFindDialog(*this, owner);
}

void TFindDialog::DoFind(const std::string& text, bool matchCase, bool down) {
  FindText = text;
  MatchCase = matchCase;
  Down = down;
  Application->Raise(OnFind, this);
}

void TFindDialog::DoClose() { peer_.reset(); }

}  // namespace ui
