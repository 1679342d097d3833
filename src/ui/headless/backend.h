#pragma once
// A window system in memory. Forms and controls become windows of a simulated desktop (when one
// is given), the tree control keeps its items and selection as the real one does, and what the
// user does reaches the class library as the real system's messages do: the error boundary is
// the class library's, the same on both.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os/sim/desktop.h"
#include "ui/backend.h"
#include "ui/menus.h"

namespace ui {
class TBitBtn;
class TFindDialog;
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
  std::vector<std::string> notices;    // every information box, in order
  std::vector<std::string> questions;  // every Yes/No question, in order
  std::deque<bool> answers;            // the user's answers to the next ones; none left: No
  // Every dialog of fields shown, as it opened; the user's part there: changes the fields and
  // gives whether OK is pressed (none: Esc). It answers one dialog.
  struct ShownDialog {
    std::string title;
    std::vector<DialogField> fields;
  };
  std::vector<ShownDialog> dialogs;
  std::function<bool(std::vector<DialogField>& fields)> dialogAnswer;
  // Every popup menu shown, with where; the caption the user then chooses ("" dismisses it).
  struct ShownMenu {
    std::vector<MenuLine> lines;
    int x, y;
  };
  std::vector<ShownMenu> menus;
  std::string menuChoice;
  std::string clipboard;
  bool clipboardFails = false;         // the clipboard cannot be opened
  bool captureFails = false;           // the mouse cannot be captured (as SetCapture refuses)
  std::vector<Bounds> framesShown;     // every frame shown, in order
  int framesMade = 0;                  // frames' windows made
  const TControl* focused = nullptr;   // the control last given the focus
  int findDialogsShown = 0, findDialogActivations = 0;

  // Work queued for the message loop, as a user's input would be: ProcessMessages runs it.
  void Post(std::function<void()> message);
  std::size_t Pending() const { return queue_.size(); }
  // What the user does.
  void PressButton(TBitBtn& button);
  void SelectNode(TTreeView& tree, TTreeNode* node);  // as a click on the node does
  void ExpandNode(TTreeView& tree, TTreeNode* node);  // the expanding event, then open
  int ShownImage(TTreeView& tree, const TTreeNode* node);  // the control's image of a node
  void CollapseNode(TTreeView& tree, TTreeNode* node);
  void CloseForm(TForm& form);
  // A key pressed while the form is active, delivered as the message loop delivers it.
  void PressKey(TForm& form, TShortCut key);
  void RightClickNode(TTreeView& tree, TTreeNode* node, int x, int y);
  void PressContextKey(TTreeView& tree);
  // The mouse while it is captured: moves, a left click, a right click, the capture lost.
  bool Captured() const { return capture_ != nullptr; }
  void MoveMouse(int x, int y);
  void ClickMouse(int x, int y);
  void RightClickMouse();
  void LoseCapture();
  // The left button pressed on a finder: the drag runs on the captured mouse above, ClickMouse
  // being its release.
  void PressFinder(TFinder& finder);
  // Calls every running timer once, in the order they were started; gives how many ran.
  int RunTimers();
  std::size_t TimersRunning() const { return timers_.size(); }
  // The frames on the screen now.
  std::vector<Bounds> FramesShowing() const;
  // The Find dialog, while it is open: "Find Next" pressed with these settings; closed.
  TFindDialog* FindDialog() const { return findDialog_; }
  void FindNext(const std::string& text, bool matchCase, bool down);
  void CloseFindDialog();

  int Dpi() override { return dpi_; }
  std::unique_ptr<FormPeer> CreateForm(TForm& form) override;
  std::unique_ptr<WindowPeer> CreatePanel(TControl& panel, WindowPeer& parent) override;
  std::unique_ptr<WindowPeer> CreateLabel(TControl& label, WindowPeer& parent) override;
  std::unique_ptr<WindowPeer> CreateButton(TBitBtn& button, WindowPeer& parent) override;
  std::unique_ptr<TreePeer> CreateTree(TTreeView& tree, WindowPeer& parent) override;
  std::unique_ptr<WindowPeer> CreateMemo(TControl& memo, WindowPeer& parent) override;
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
  int TrackPopupMenu(const std::vector<MenuLine>& lines, int x, int y) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override { return clipboard; }
  std::unique_ptr<Peer> StartTimer(int intervalMs, Callback<void()> tick) override;
  std::unique_ptr<FramePeer> CreateFrame() override;
  void BeginCapture(TForm& form, CaptureSink& sink) override;
  void EndCapture() override { capture_ = nullptr; }
  void BeginDrag(TControl& control, CaptureSink& sink) override;
  std::unique_ptr<WindowPeer> CreateFinder(TFinder& finder, WindowPeer& parent) override;
  void Focus(TControl& control) override { focused = &control; }
  std::unique_ptr<FindPeer> ShowFindDialog(TFindDialog& dialog, TForm& owner) override;
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  bool AskYesNo(const std::string& text) override;
  bool EditFields(const std::string& title, std::vector<DialogField>& fields) override;
  // The "Save As" dialog: the path the user gives (none: cancelled), and every one shown.
  std::optional<std::string> savePath;
  std::vector<std::string> saveDialogs;  // the file name each started with
  bool AskSavePath(TForm&, const char*, const char*, std::string& path) override {
    saveDialogs.push_back(path);
    if (savePath) path = *savePath;
    return savePath.has_value();
  }
  void DoubleClickNode(TTreeView& tree, TTreeNode* node);  // selects it first, as a click does

  os::sim::Desktop* Desktop() const { return desktop_; }

 private:
  os::Hwnd MakeWindow(const TControl& control, WindowPeer* parent, const std::string& className);
  os::sim::Desktop* desktop_;
  int dpi_;
  std::deque<std::function<void()>> queue_;
  bool terminated_ = false;
  CaptureSink* capture_ = nullptr;
  TFindDialog* findDialog_ = nullptr;
  struct Timer {
    int id;
    Callback<void()> tick;
  };
  std::vector<Timer> timers_;
  std::map<int, Bounds> frames_;
  int lastId_ = 0;
  friend class TimerPeer;
  friend class HeadlessFrame;
  friend class HeadlessFind;
};

}  // namespace ui::headless
