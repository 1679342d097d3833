#pragma once
// What the class library asks of a window system. Two backends answer: win32 (real windows and
// common controls) and headless (in memory, for tests). The model objects (forms, controls, tree
// nodes) hold the truth the program reads; a peer only mirrors it on screen and reports what the
// user does back to its model object.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class TBitBtn;
class TControl;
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
constexpr int crHourGlass = -11;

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
  // Appends an item as the last child of parent (0: the last root), image 0, selected image 0;
  // the text ends with a zero.
  virtual TreeItem InsertItem(TreeItem parent, TTreeNode* node, const char* text) = 0;
  // Removes the item with its subtree. When the selection was inside, the control picks a new
  // one and reports it, possibly before this returns.
  virtual void DeleteItem(TreeItem item) = 0;
  virtual void SetImageIndex(TreeItem item, int index) = 0;
  virtual void SelectItem(TreeItem item) = 0;  // the control reports the change
  virtual bool IsExpanded(TreeItem item) = 0;  // shown open, as the control sees it
  // Opens an item that has children, reporting nothing: the caller has raised the expanding
  // event already.
  virtual void Expand(TreeItem item) = 0;
  virtual TTreeNode* SelectedNode() = 0;       // as the control sees it
  virtual void SetRedraw(bool on) = 0;
  virtual void SetImages(std::uintptr_t imageList) = 0;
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
};

}  // namespace ui
