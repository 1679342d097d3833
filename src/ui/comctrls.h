#pragma once
// The tree view and its node collection. The nodes are our own objects; the control only shows
// them. Reading the tree (counts, order, parents, texts) never asks the control.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

class TTreeNodes;

class TTreeNode {
 public:
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  const std::string& Text() const { return text_; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  TTreeNode* Parent() const { return parent_; }
  bool HasChildren() const { return !children_.empty(); }
  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode* Item(int index) const { return children_[index].get(); }
  TreeItem ItemId() const { return item_; }
  bool Expanded() const;  // shown open, as the control sees it
  // True from the moment its deletion begins: the node is then no longer part of the tree.
  bool Deleting() const { return deleting_; }

 private:
  friend class TTreeNodes;
  TTreeNode(TTreeNodes& owner, TTreeNode* parent, std::string text)
      : owner_(owner), parent_(parent), text_(std::move(text)) {}

  TTreeNodes& owner_;
  TTreeNode* parent_;
  std::string text_;
  int imageIndex_ = 0;
  TreeItem item_ = 0;
  bool deleting_ = false;
  std::vector<std::unique_ptr<TTreeNode>> children_;
};

class TTreeView;

class TTreeNodes {
 public:
  explicit TTreeNodes(TTreeView& view) : view_(view) {}
  ~TTreeNodes();
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  // Appends a node as the last child of parent, or as the last root when parent is null. The
  // text is taken over, not copied.
  TTreeNode* AddChild(TTreeNode* parent, std::string text);
  void Delete(TTreeNode* node);  // with its whole subtree
  int Count() const { return count_; }  // nodes of the whole tree
  // The node at an absolute index of the pre-order, found by walking from the first root.
  TTreeNode* Item(int absoluteIndex) const;
  std::vector<TTreeNode*> PreOrder() const;  // every node, in one pass
  int RootCount() const { return static_cast<int>(roots_.size()); }
  TTreeNode* Root(int index) const { return roots_[index].get(); }
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TTreeNode;
  static void MarkDeleting(TTreeNode& node, int& count);
  TTreeView& view_;
  std::vector<std::unique_ptr<TTreeNode>> roots_;
  int count_ = 0;
  int updates_ = 0;
};

class TTreeView : public TControl {
 public:
  TTreeView(TComponent* owner, TWinControl* parent, const ControlLayout& layout);
  ~TTreeView() override;

  TTreeNodes& Items() { return *items_; }
  TreePeer& Tree() const { return *tree_; }
  // The selected node, or null; never a node whose deletion has begun.
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  // Opens a node as a user does: the expanding event first, then, if it allows, the control.
  void Expand(TTreeNode* node);
  void SetImages(const TImageList& images);

  TNotifyEvent OnClick;
  std::function<void(TComponent* sender, TTreeNode* node)> OnChange;
  std::function<void(TComponent* sender, TTreeNode* node, bool& allowExpansion)> OnExpanding;

  // Reported by the backend. Each runs its handler inside the application's error boundary, so
  // an error stops the handler and nothing else, whatever the window system was doing.
  void DoClick();
  void DoChange(TTreeNode* node);
  bool DoExpanding(TTreeNode* node);  // gives whether the node may open

 private:
  TreePeer* tree_;  // the peer, typed
  std::unique_ptr<TTreeNodes> items_;
};

}  // namespace ui
