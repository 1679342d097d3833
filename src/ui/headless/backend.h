#pragma once
// A window system in memory. Forms and controls become windows of a simulated desktop (when one
// is given), the tree control keeps its items and selection as the real one does, and what the
// user does reaches the class library as the real system's messages do: the error boundary is
// the class library's, the same on both.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "os/sim/desktop.h"
#include "ui/backend.h"

namespace ui {
class TBitBtn;
class TForm;
}

namespace ui::headless {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(os::sim::Desktop* desktop = nullptr, int dpi = 96);

  // What the program showed.
  std::vector<int> cursors;            // every cursor set, in order
  std::vector<std::string> messages;   // every message box, in order
  int redrawOffCount = 0;              // times a tree stopped redrawing
  int treesNotRedrawing = 0;           // trees whose redraw is off now
  int treeInserts = 0;                 // items inserted into any tree
  int tabOrderCalls = 0;
  struct ImageList {
    int size;
    std::vector<int> bitmapIds;
  };
  std::vector<ImageList> imageLists;  // every image list made, in order
  // Faults the real system can give: a window it refuses to make (as CreateWindowExA does), an
  // item the tree control refuses to insert (as TVM_INSERTITEM does, out of memory).
  std::function<bool(const TControl& control)> refuseWindow;
  std::function<bool(const std::string& text)> refuseInsert;

  // Work queued for the message loop, as a user's input would be: ProcessMessages runs it.
  void Post(std::function<void()> message);
  std::size_t Pending() const { return queue_.size(); }
  // What the user does.
  void PressButton(TBitBtn& button);
  void SelectNode(TTreeView& tree, TTreeNode* node);  // as a click on the node does
  void ExpandNode(TTreeView& tree, TTreeNode* node);  // the expanding event, then open
  void CollapseNode(TTreeView& tree, TTreeNode* node);
  void CloseForm(TForm& form);

  int Dpi() override { return dpi_; }
  std::unique_ptr<FormPeer> CreateForm(TForm& form) override;
  std::unique_ptr<WindowPeer> CreatePanel(TControl& panel, WindowPeer& parent) override;
  std::unique_ptr<WindowPeer> CreateLabel(TControl& label, WindowPeer& parent) override;
  std::unique_ptr<WindowPeer> CreateButton(TBitBtn& button, WindowPeer& parent) override;
  std::unique_ptr<TreePeer> CreateTree(TTreeView& tree, WindowPeer& parent) override;
  std::uintptr_t CreateImageList(const std::vector<int>& bitmapIds, int size) override {
    imageLists.push_back({size, bitmapIds});
    return 0;
  }
  void DestroyImageList(std::uintptr_t) override {}
  void SetTabOrder(const std::vector<WindowPeer*>&) override { ++tabOrderCalls; }
  void SetCursor(int cursor) override { cursors.push_back(cursor); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool ProcessMessages() override;
  void RunMessageLoop() override;
  void Terminate() override { terminated_ = true; }
  void PostClose(TForm& form) override;

  os::sim::Desktop* Desktop() const { return desktop_; }

 private:
  os::Hwnd MakeWindow(const TControl& control, WindowPeer* parent, const std::string& className);
  os::sim::Desktop* desktop_;
  int dpi_;
  std::deque<std::function<void()>> queue_;
  bool terminated_ = false;
};

}  // namespace ui::headless
