#pragma once
// The commands of the tree's context menu, each also a shortcut of the main form: "Update",
// picking a window by pointing at it, finding a node, highlighting a window on the screen,
// copying a node's text, and "Show" and "Hide fff".
#include <string>
#include <vector>

#include "os/window_manager.h"
#include "ui/comctrls.h"
#include "ui/dialogs.h"
#include "ui/extctrls.h"
#include "ui/menus.h"

namespace KestrovaUnit {
class TKestrovaWindow;
}

namespace Commands {

using ui::TTreeNode;

class TCommands : public ui::TComponent {
 public:
  // Owned by the form; becomes the tree's popup menu, with the form's commands and those of
  // its Desktop.
  explicit TCommands(KestrovaUnit::TKestrovaWindow& form);

  ui::TPopupMenu* Menu;  // other units add their items here
  ui::TFindDialog* FindDialog;
  ui::TTimer* FlashTimer;

  void PickClick();
  void FindClick();
  // Repeats the last search; opens the dialog when there was none.
  void FindAgain(bool down);
  void HighlightClick();
  void CopyClick();

  // The deepest visible window at a point of the screen, disabled ones included.
  os::Hwnd WindowAt(os::Point screen);
  // Selects the window's node in the "Windows" branch, opening each ancestor as the user opens
  // it, after an "Update" when the window's top-level window has no node. Gives the node, or
  // null when the window has none even then.
  TTreeNode* SelectWindow(os::Hwnd window);
  // As a pick's click: selects the window's node as above, and gives the tree the focus.
  TTreeNode* PickWindow(os::Hwnd window);
  // Frames the window at the point (none over no window); gives whether it is another window
  // than the one framed before, which Pointed() then gives.
  bool PointAt(os::Point screen);
  os::Hwnd Pointed() const { return pointed_; }
  void StopPointing();  // the frame hidden, no window pointed at
  // The next node after the selected one (or before it, going up) whose text holds the text,
  // in the tree's order, wrapping at the end; the "Windows" branch is loaded on the way as
  // opening loads it. Null when no node matches.
  TTreeNode* Search(const std::string& text, bool matchCase, bool down);

  // How many times the highlight shows its frame, and each showing's length.
  static constexpr int kFlashes = 3;
  static constexpr int kFlashMs = 200;

 private:
  // The menu's commands by their index in it: what each does, and whether it applies now.
  void Run(int command, ui::TComponent* sender);
  bool Applies(int command);
  os::Hwnd HandleOf(TTreeNode* node);
  void Find(const std::string& text, bool matchCase, bool down);
  // The node and its children, as opening loads them, when the node is in the "Windows" branch.
  void LoadBelow(TTreeNode* node, bool inWindows);
  static bool Unloaded(TTreeNode* node);
  void LoadKids(TTreeNode* node);  // one window node, as AddKids loads it
  void Open(TTreeNode* node);       // as the user opens it; an open node stays as it is
  void Reveal(TTreeNode* node);     // opens its ancestors, selects it, scrolls to it
  TTreeNode* ChildOf(TTreeNode* parent, os::Hwnd window);
  // Opens the nodes of a window's ancestors (the top-level window last in chain) as far as
  // they are in the branch; gives the deepest node reached, and whether it is the window's.
  TTreeNode* OpenTo(const std::vector<os::Hwnd>& chain, bool& whole);
  void PickDone(int x, int y);
  void FlashTick();

  KestrovaUnit::TKestrovaWindow& form_;
  ui::TMouseCapture capture_;
  ui::TScreenFrame pickFrame_;
  os::Hwnd pointed_ = 0;
  ui::TScreenFrame flashFrame_;
  ui::Bounds flashRect_{};
  int flashTicks_ = 0;
  std::vector<os::Hwnd> kids_;  // LoadKids' scratch
  std::string lastText_;
  bool lastMatchCase_ = false;
};

}  // namespace Commands
