#include "ui/comctrls.h"

#include <algorithm>
#include <new>
#include <utility>

#include "ui/forms.h"
#include "ui/menus.h"

namespace ui {
namespace {
constexpr std::uint32_t kFirstChildren = 4;
}  // namespace

TTreeNodes& TTreeNode::Owner() const {
  const TTreeNode* node = this;
  while (node->parent_) node = node->parent_;
  return static_cast<const TTreeNodes::Top*>(node)->owner;
}

// The control keeps the image it was given: only a change is sent.
void TTreeNode::SetImageIndex(int index) {
  if (index == imageIndex_) return;
  imageIndex_ = index;
  Owner().view_.Tree().SetImageIndex(item_, index);
}

bool TTreeNode::Expanded() const { return Owner().view_.Tree().IsExpanded(item_); }

void TTreeNode::MakeVisible() { Owner().view_.Tree().MakeVisible(item_); }

TTreeNodes::~TTreeNodes() {
  for (int i = 0; i < root_.Count(); ++i) Destroy(root_.Item(i));
  ::operator delete(root_.children_);
}

void TTreeNodes::Destroy(TTreeNode* node) {
  for (int i = 0; i < node->Count(); ++i) Destroy(node->Item(i));
  ::operator delete(node->children_);
  node->~TTreeNode();
  ::operator delete(node);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, std::string_view text, int imageIndex) {
  TTreeNode& owner = parent ? *parent : root_;
  // The room is made before the control takes the item, so that nothing can fail between the
  // two; it doubles, from a few at the first: most windows have only a few children.
  TTreeNode::Children* children = owner.children_;
  if (!children || children->count == children->capacity) {
    const std::uint32_t capacity = children ? children->capacity * 2 : kFirstChildren;
    auto* grown = static_cast<TTreeNode::Children*>(
        ::operator new(sizeof(TTreeNode::Children) + capacity * sizeof(TTreeNode*)));
    grown->count = children ? children->count : 0;
    grown->capacity = capacity;
    if (children) std::copy_n(children->Slots(), children->count, grown->Slots());
    ::operator delete(children);
    owner.children_ = children = grown;
  }
  TTreeNode* node = Make(&owner, text);
  node->imageIndex_ = imageIndex;
  const char* copy = node->TextData();
  // The node enters the model only once the control has it: a refused insertion raises and
  // leaves the model as the control is.
  try {
    node->item_ = view_.Tree().InsertItem(parent ? parent->item_ : 0, node, copy, imageIndex);
  } catch (...) {
    Destroy(node);
    throw;
  }
  children->Slots()[children->count++] = node;
  ++count_;
  return node;
}

TTreeNode* TTreeNodes::Make(TTreeNode* parent, std::string_view text) {
  void* memory = ::operator new(sizeof(TTreeNode) + text.size() + 1);
  auto* node = new (memory) TTreeNode(parent, text.size());
  char* copy = reinterpret_cast<char*>(node + 1);
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = '\0';
  return node;
}

TTreeNode* TTreeNodes::SetText(TTreeNode* node, std::string_view text) {
  if (!node || node->deleting_) return node;
  TTreeNode* made = Make(node->parent_, text);
  made->children_ = std::exchange(node->children_, nullptr);
  made->item_ = node->item_;
  made->imageIndex_ = node->imageIndex_;
  for (int i = 0; i < made->Count(); ++i) made->Item(i)->parent_ = made;
  TTreeNode::Children& siblings = *node->parent_->children_;
  *std::find(siblings.Slots(), siblings.Slots() + siblings.count, node) = made;
  view_.Tree().SetItem(made->item_, made, made->TextData());
  if (view_.reported_ == node) view_.reported_ = made;
  Destroy(node);
  return made;
}

void TTreeNodes::MarkDeleting(TTreeNode& node, int& count) {
  node.deleting_ = true;
  ++count;
  for (int i = 0; i < node.Count(); ++i) MarkDeleting(*node.Item(i), count);
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (!node || node->deleting_) return;
  int removed = 0;
  MarkDeleting(*node, removed);
  // Take the subtree out of the model first: the control reports a new selection while it
  // deletes, and the handler that runs then must find a whole tree without these nodes.
  TTreeNode::Children& siblings = *node->parent_->children_;
  TTreeNode** end = siblings.Slots() + siblings.count;
  TTreeNode** slot = std::find(siblings.Slots(), end, node);
  std::copy(slot + 1, end, slot);
  --siblings.count;
  count_ -= removed;
  struct Release {
    TTreeNode* node;
    ~Release() { Destroy(node); }
  } release{node};
  view_.Tree().DeleteItem(node->item_);
  // While the subtree still stands, so that the last reported node, if inside, is no freed one.
  view_.CheckSelection();
}

TTreeNode* TTreeNodes::Item(int absoluteIndex) const {
  if (absoluteIndex < 0 || absoluteIndex >= count_) return nullptr;
  // Walk the pre-order without building it: skip no subtree, stop at the index.
  std::vector<std::pair<const TTreeNode*, int>> levels{{&root_, 0}};
  int index = 0;
  while (!levels.empty()) {
    auto& [parent, position] = levels.back();
    if (position == parent->Count()) {
      levels.pop_back();
      continue;
    }
    TTreeNode* node = parent->Item(position++);
    if (index++ == absoluteIndex) return node;
    if (node->HasChildren()) levels.push_back({node, 0});
  }
  return nullptr;
}

std::vector<TTreeNode*> TTreeNodes::PreOrder() const {
  std::vector<TTreeNode*> out;
  out.reserve(count_);
  std::vector<TTreeNode*> stack;
  for (int i = root_.Count(); i-- > 0;) stack.push_back(root_.Item(i));
  while (!stack.empty()) {
    TTreeNode* node = stack.back();
    stack.pop_back();
    out.push_back(node);
    for (int i = node->Count(); i-- > 0;) stack.push_back(node->Item(i));
  }
  return out;
}

void TTreeNodes::BeginUpdate() {
  if (updates_++ == 0) view_.Tree().SetRedraw(false);
}

void TTreeNodes::EndUpdate() {
  if (updates_ > 0 && --updates_ == 0) view_.Tree().SetRedraw(true);
}

TTreeView::TTreeView(TComponent* owner, TWinControl* parent, const ControlLayout& layout)
    : TControl(owner, parent, layout) {
  auto peer = Application->Ui().CreateTree(*this, parent->Window());
  tree_ = peer.get();
  Attach(std::move(peer));
  items_ = std::make_unique<TTreeNodes>(*this);
}

// The nodes go before the control, which the base class destroys.
TTreeView::~TTreeView() { items_.reset(); }

TTreeNode* TTreeView::Selected() const {
  TTreeNode* node = tree_->SelectedNode();
  return node && !node->Deleting() ? node : nullptr;
}

void TTreeView::SetSelected(TTreeNode* node) { tree_->SelectItem(node ? node->ItemId() : 0); }

void TTreeView::Expand(TTreeNode* node) {
  if (node && !node->Deleting() && DoExpanding(node)) tree_->Expand(node->ItemId());
}

void TTreeView::SetImages(const TImageList& images) { tree_->SetImages(images.Handle()); }

void TTreeView::DoClick() {
  Application->Raise(OnClick, this);
}

void TTreeView::DoDoubleClick() {
  Application->Raise(OnDblClick, this);
}

void TTreeView::DoChange(TTreeNode* node) {
  if (node && node->Deleting()) node = nullptr;
  reported_ = node;
  Application->Raise(OnChange, this, node);
}

void TTreeView::CheckSelection() {
  TTreeNode* selected = Selected();
  if (selected != reported_) DoChange(selected);
}

bool TTreeView::DoExpanding(TTreeNode* node) {
  bool allow = true;
  if (node && !node->Deleting()) Application->Raise(OnExpanding, this, node, allow);
  return allow;
}

void TTreeView::DoRightClick(TTreeNode* node, int x, int y) {
  Application->Guard([&] {
    if (node && !node->Deleting()) SetSelected(node);
    if (PopupMenu) PopupMenu->Popup(x, y);
  });
}

void TTreeView::DoContextKey() {
  if (!PopupMenu) return;
  Application->Guard([&] {
    TTreeNode* node = Selected();
    const Bounds at = tree_->ItemScreenRect(node ? node->ItemId() : 0);
    // Below the node's text, where a menu opened from the keyboard is expected.
    PopupMenu->Popup(at.left, node ? at.top + at.height : at.top);
  });
}

TNodeLook TTreeView::DoCustomDrawItem(TTreeNode* node) {
  TNodeLook look;
  if (node && !node->Deleting()) Application->Raise(OnCustomDrawItem, this, node, look);
  return look;
}

}  // namespace ui
