#pragma once
// The system's Find dialog: modeless, it stays open beside the form and reports every press
// of its "Find Next" button.
#include <memory>
#include <string>

#include "ui/controls.h"

namespace ui {

class TForm;

class TFindDialog : public TComponent {
 public:
  TFindDialog(TComponent* owner, std::string name);
  ~TFindDialog() override;

  // What the dialog shows when it opens, and what the user last asked for.
  std::string FindText;
  bool MatchCase = false;
  bool Down = true;

  // Opens the dialog for the form, or brings it to the front when it is open.
  void Execute(TForm& owner);
  bool Showing() const { return peer_ != nullptr; }

  TNotifyEvent OnFind;  // "Find Next" pressed, FindText, MatchCase and Down set

  // Reported by the backend.
  void DoFind(const std::string& text, bool matchCase, bool down);
  void DoClose();  // the user closed the dialog

 private:
  std::unique_ptr<FindPeer> peer_;
};

}  // namespace ui
