#pragma once
// The tree view and its node collection. The nodes are our own objects; the control only shows
// them. Reading the tree (counts, order, parents, texts) never asks the control.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"

namespace ui {

class TPopupMenu;
class TTreeNodes;

// A node is one allocation, its text after it: a rebuild makes thousands, and the tree control
// keeps a copy of every text besides. Its children are one more, shared by all of them.
class TTreeNode {
 public:
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  std::string_view Text() const { return {TextData(), length_}; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  TTreeNode* Parent() const { return parent_->parent_ ? parent_ : nullptr; }
  bool HasChildren() const { return Count() > 0; }
  int Count() const { return children_ ? static_cast<int>(children_->count) : 0; }
  TTreeNode* Item(int index) const { return children_->Slots()[index]; }
  TreeItem ItemId() const { return item_; }
  bool Expanded() const;  // shown open, as the control sees it
  // True from the moment its deletion begins: the node is then no longer part of the tree.
  bool Deleting() const { return deleting_; }
  void MakeVisible();  // scrolls the tree to it

 protected:
  TTreeNode(TTreeNode* parent, std::size_t length)
      : parent_(parent), length_(static_cast<std::uint32_t>(length)) {}
  ~TTreeNode() = default;

 private:
  friend class TTreeNodes;
  // The children in order, in one block: the counts, then the pointers.
  struct Children {
    std::uint32_t count, capacity;
    TTreeNode** Slots() { return reinterpret_cast<TTreeNode**>(this + 1); }
  };
  const char* TextData() const { return reinterpret_cast<const char*>(this + 1); }
  TTreeNodes& Owner() const;

  TTreeNode* parent_;  // for a root, the collection's own node above the roots
  Children* children_ = nullptr;
  TreeItem item_ = 0;
  int imageIndex_ = 0;
  std::uint32_t length_ : 31;
  std::uint32_t deleting_ : 1 = 0;
  // The text follows, ended by a zero.
};

class TTreeView;

// How a node is drawn, besides what the control does of itself.
struct TNodeLook {
  bool grey = false;       // in the system's grey text colour
  bool struckOut = false;  // struck through
  // Drawn as a selection is in a tree without the focus, in the system's colours for it.
  bool inactiveSelection = false;
  bool operator==(const TNodeLook&) const = default;
};

class TTreeNodes {
 public:
  explicit TTreeNodes(TTreeView& view) : view_(view) {}
  ~TTreeNodes();
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  // Appends a node as the last child of parent, or as the last root when parent is null, with
  // the image it is shown with: given here, the control takes it with the item itself.
  TTreeNode* AddChild(TTreeNode* parent, std::string_view text, int imageIndex = 0);
  void Delete(TTreeNode* node);  // with its whole subtree
  // Gives a node a new text in its place, with its children and state. The text lives in the
  // node's own allocation, so the node is made again: gives the node that now holds it, and the
  // old pointer is no longer good.
  TTreeNode* SetText(TTreeNode* node, std::string_view text);
  int Count() const { return count_; }  // nodes of the whole tree
  // The node at an absolute index of the pre-order, found by walking from the first root.
  TTreeNode* Item(int absoluteIndex) const;
  std::vector<TTreeNode*> PreOrder() const;  // every node, in one pass
  int RootCount() const { return root_.Count(); }
  TTreeNode* Root(int index) const { return root_.Item(index); }
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TTreeNode;
  // Above the roots, holding them as a node holds its children; the way back from any node to
  // its collection.
  struct Top final : TTreeNode {
    explicit Top(TTreeNodes& nodes) : TTreeNode(nullptr, 0), owner(nodes) {}
    TTreeNodes& owner;
  };
  static void MarkDeleting(TTreeNode& node, int& count);
  static void Destroy(TTreeNode* node);
  static TTreeNode* Make(TTreeNode* parent, std::string_view text);
  TTreeView& view_;
  Top root_{*this};
  int count_ = 0;
  int updates_ = 0;
};

// The tree not drawn while this lives; drawn once when it goes.
class TTreeUpdate {
 public:
  explicit TTreeUpdate(TTreeNodes& nodes) : nodes_(nodes) { nodes_.BeginUpdate(); }
  ~TTreeUpdate() { nodes_.EndUpdate(); }
  TTreeUpdate(const TTreeUpdate&) = delete;
  TTreeUpdate& operator=(const TTreeUpdate&) = delete;

 private:
  TTreeNodes& nodes_;
};

class TTreeView : public TControl {
 public:
  TTreeView(TComponent* owner, TWinControl* parent, const ControlLayout& layout);
  ~TTreeView() override;
  TTreeView* AsTreeView() override { return this; }

  TTreeNodes& Items() { return *items_; }
  TreePeer& Tree() const { return *tree_; }
  // The selected node, or null; never a node whose deletion has begun.
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  // Opens a node as a user does: the expanding event first, then, if it allows, the control.
  void Expand(TTreeNode* node);
  void SetImages(const TImageList& images);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TPopupMenu* PopupMenu = nullptr;  // opened by a right click and the context-menu keys
  Callback<void(TComponent* sender, TTreeNode* node)> OnChange;
  Callback<void(TComponent* sender, TTreeNode* node, bool& allowExpansion)> OnExpanding;
  // Asked as each node is about to be painted.
  Callback<void(TComponent* sender, TTreeNode* node, TNodeLook& look)> OnCustomDrawItem;

  // Reported by the backend. Each runs its handler inside the application's error boundary, so
  // an error stops the handler and nothing else, whatever the window system was doing.
  void DoClick();
  void DoDoubleClick();
  void DoChange(TTreeNode* node);
  bool DoExpanding(TTreeNode* node);  // gives whether the node may open
  // Raises the change event when the control's selection is not the one last reported: a
  // control may move it without a notice (Wine's, when a node closes over it), and a delete
  // may leave it elsewhere or nowhere. Called after a collapse and after a delete.
  void CheckSelection();
  // A right click at a point of the screen, on a node or on none: the node is selected first,
  // as a left click selects it, and the menu opens at the point.
  void DoRightClick(TTreeNode* node, int x, int y);
  // The context-menu key or Shift+F10: the menu for the selected node, opened at the node.
  void DoContextKey();
  TNodeLook DoCustomDrawItem(TTreeNode* node);

 private:
  friend class TTreeNodes;
  TreePeer* tree_;  // the peer, typed
  TTreeNode* reported_ = nullptr;  // the selection the change event last reported
  std::unique_ptr<TTreeNodes> items_;
};

}  // namespace ui
