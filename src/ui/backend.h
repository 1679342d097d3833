#pragma once
// What the class library asks of a window system. Two backends answer: win32 (real windows and
// common controls) and headless (in memory, for tests). The model objects (forms, controls, tree
// nodes) hold the truth the program reads; a peer only mirrors it on screen and reports what the
// user does back to its model object.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/callback.h"

namespace ui {

using os::Callback;

class TBitBtn;
class TControl;
class TFindDialog;
class TFinder;
class TForm;
class TTreeView;
class TTreeNode;

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Bounds&) const = default;
};

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// Cursors of the screen object.
constexpr int crDefault = 0;
constexpr int crCross = -3;
constexpr int crHourGlass = -11;

// One line of a popup menu as it is shown.
struct MenuLine {
  std::string caption;
  std::string shortCut;  // the shortcut's text, "" for none
  bool enabled = true;
  bool separator = false;
  bool checked = false;
};

// One line of a dialog of fields: an edit box with its label, or a check box.
struct DialogField {
  std::string label;
  bool isCheck = false;
  std::string text{};  // an edit box's text, shown selected in the first one
  bool checked = false;
  bool newColumn = false;  // a check box at the top of a column of its own
};

// Something shown until it is destroyed: a timer, frame windows, a modeless dialog.
class Peer {
 public:
  virtual ~Peer() = default;
};

class FindPeer : public Peer {
 public:
  virtual void Activate() = 0;  // brings the dialog to the front with the focus
};

// Receives all mouse input while the mouse is captured; points are screen pixels.
class CaptureSink {
 public:
  virtual ~CaptureSink() = default;
  virtual void CaptureMove(int x, int y) = 0;
  virtual void CaptureClick(int x, int y) = 0;  // the left button
  virtual void CaptureCancel() = 0;  // Esc, the right button, or the capture taken away
};

// The windows of one frame on the screen, made once and shown and hidden as often as asked:
// making and destroying windows costs the window system far more than moving them.
class FramePeer {
 public:
  virtual ~FramePeer() = default;
  virtual void Show(const Bounds& screen) = 0;  // around the rectangle, above every window
  virtual void Hide() = 0;
};

class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  virtual std::uintptr_t Handle() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetBounds(const Bounds& pixels) = 0;  // within the parent's client area
};

class FormPeer : public WindowPeer {
 public:
  // Outer bounds on the screen; while the form is maximized, those of the maximized window.
  virtual Bounds GetBounds() = 0;
  // The outer bounds on the screen that the form has in the normal state, whatever its state.
  virtual Bounds NormalBounds() = 0;
  virtual Bounds ClientSize() = 0;
  virtual void SetClientSize(int width, int height) = 0;  // pixels
  virtual TWindowState GetWindowState() = 0;
  // On screen the state changes at once; before the first show it is kept for that show.
  virtual void SetWindowState(TWindowState state) = 0;
  virtual bool IsVisible() = 0;
  virtual void Show() = 0;  // visible and in front, in the kept state
  virtual void Hide() = 0;
};

using TreeItem = std::uintptr_t;

class TreePeer : public WindowPeer {
 public:
  // Appends an item as the last child of parent (0: the last root) with its image, selected
  // image 0; the text ends with a zero.
  virtual TreeItem InsertItem(TreeItem parent, TTreeNode* node, const char* text, int image) = 0;
  // Removes the item with its subtree. When the selection was inside, the control picks a new
  // one and reports it, possibly before this returns.
  virtual void DeleteItem(TreeItem item) = 0;
  // Gives an item a new text and the node that now stands behind it; reports nothing.
  virtual void SetItem(TreeItem item, TTreeNode* node, const char* text) = 0;
  virtual void SetImageIndex(TreeItem item, int index) = 0;
  virtual void SelectItem(TreeItem item) = 0;  // the control reports the change
  virtual bool IsExpanded(TreeItem item) = 0;  // shown open, as the control sees it
  // Opens an item that has children, reporting nothing: the caller has raised the expanding
  // event already.
  virtual void Expand(TreeItem item) = 0;
  virtual TTreeNode* SelectedNode() = 0;       // as the control sees it
  virtual void SetRedraw(bool on) = 0;
  virtual void SetImages(std::uintptr_t imageList) = 0;
  virtual void MakeVisible(TreeItem item) = 0;  // scrolls the item into view
  // The item's text on the screen; for item 0, the control's client area on the screen.
  virtual Bounds ItemScreenRect(TreeItem item) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual int Dpi() = 0;  // pixels per inch of the screen the layout scales to
  virtual std::unique_ptr<FormPeer> CreateForm(TForm& form) = 0;
  virtual std::unique_ptr<WindowPeer> CreatePanel(TControl& panel, WindowPeer& parent) = 0;
  virtual std::unique_ptr<WindowPeer> CreateLabel(TControl& label, WindowPeer& parent) = 0;
  virtual std::unique_ptr<WindowPeer> CreateButton(TBitBtn& button, WindowPeer& parent) = 0;
  virtual std::unique_ptr<TreePeer> CreateTree(TTreeView& tree, WindowPeer& parent) = 0;
  virtual std::unique_ptr<WindowPeer> CreateMemo(TControl& memo, WindowPeer& parent) = 0;
  // An image list of size x size pictures from bitmap resources; 0 where there are none.
  virtual std::uintptr_t CreateImageList(const std::vector<int>& bitmapIds, int size) = 0;
  virtual void DestroyImageList(std::uintptr_t imageList) = 0;
  // Puts the controls of a parent in tab order (the order of the list).
  virtual void SetTabOrder(const std::vector<WindowPeer*>& controls) = 0;
  virtual void SetCursor(int cursor) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  // Dispatches every waiting message; gives false once the application is to end.
  virtual bool ProcessMessages() = 0;
  virtual void RunMessageLoop() = 0;  // until Terminate
  virtual void Terminate() = 0;
  // Queues a close request for the form, to be handled by the message loop like a user's.
  virtual void PostClose(TForm& form) = 0;

  // Shows a popup menu at a point of the screen and waits for the user: the index of the line
  // chosen, or -1.
  virtual int TrackPopupMenu(const std::vector<MenuLine>& lines, int x, int y) = 0;
  // Text on the clipboard, replacing what was there; raises an error when the clipboard
  // cannot be opened.
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::string ClipboardText() = 0;
  // Calls tick every interval until the peer is destroyed.
  virtual std::unique_ptr<Peer> StartTimer(int intervalMs, Callback<void()> tick) = 0;
  // A frame's windows, hidden: they take no input and no focus, and go with the peer.
  virtual std::unique_ptr<FramePeer> CreateFrame() = 0;
  // All mouse input to sink, the pointer a crosshair, until EndCapture or a cancel; raises an
  // error, with nothing begun, when the mouse cannot be captured.
  virtual void BeginCapture(TForm& form, CaptureSink& sink) = 0;
  virtual void EndCapture() = 0;
  // The mouse captured by the control's own window, from a press of the left button on it
  // until EndCapture or a cancel: what it does anywhere goes to sink, the pointer a
  // crosshair, and no other window gets a press or a release. Raises an error, with nothing
  // begun, when the mouse cannot be captured.
  virtual void BeginDrag(TControl& control, CaptureSink& sink) = 0;
  // A picture the user drags from (TFinder), with a tooltip.
  virtual std::unique_ptr<WindowPeer> CreateFinder(TFinder& finder, WindowPeer& parent) = 0;
  // The keyboard's focus to the control, its form made the active window.
  virtual void Focus(TControl& control) = 0;
  // The system's modeless Find dialog for the form; it reports to the dialog object and
  // closes with the peer.
  virtual std::unique_ptr<FindPeer> ShowFindDialog(TFindDialog& dialog, TForm& owner) = 0;
  // An information message box (ShowMessage is for errors).
  virtual void ShowNotice(const std::string& text) = 0;
  // A question with Yes and No, No the default: whether the user said Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // A modal dialog of fields with OK and Cancel over the active window: the fields as the user
  // left them, and whether OK was pressed (Esc cancels).
  virtual bool EditFields(const std::string& title, std::vector<DialogField>& fields) = 0;
  // The system's "Save As" dialog over the form, for a file of the kind (its name and pattern:
  // "JSON", "*.json"), starting with a file name; gives false when the user cancels.
  virtual bool AskSavePath(TForm& owner, const char* kind, const char* pattern,
                           std::string& path) = 0;
};

}  // namespace ui
