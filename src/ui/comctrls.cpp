#include "ui/comctrls.h"

#include "ui/forms.h"

namespace ui {
namespace {
constexpr std::size_t kFirstChildren = 4;
}  // namespace

void TTreeNode::SetImageIndex(int index) {
  imageIndex_ = index;
  owner_.view_.Tree().SetImageIndex(item_, index);
}

bool TTreeNode::Expanded() const { return owner_.view_.Tree().IsExpanded(item_); }

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, std::string text) {
  auto& siblings = parent ? parent->children_ : roots_;
  // Room for a few children at the first: most windows have only a few, and growing one slot
  // at a time cost a rebuild an allocation for every second node. The room is made before the
  // control takes the item, so that nothing can fail between the two.
  if (siblings.size() == siblings.capacity()) {
    siblings.reserve(siblings.empty() ? kFirstChildren : 2 * siblings.size());
  }
  auto node = std::unique_ptr<TTreeNode>(new TTreeNode(*this, parent, std::move(text)));
  // The node enters the model only once the control has it: a refused insertion raises and
  // leaves the model as the control is.
  node->item_ = view_.Tree().InsertItem(parent ? parent->item_ : 0, node.get(), node->text_);
  siblings.push_back(std::move(node));
  ++count_;
  return siblings.back().get();
}

void TTreeNodes::MarkDeleting(TTreeNode& node, int& count) {
  node.deleting_ = true;
  ++count;
  for (auto& child : node.children_) MarkDeleting(*child, count);
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (!node || node->deleting_) return;
  int removed = 0;
  MarkDeleting(*node, removed);
  // Take the subtree out of the model first: the control reports a new selection while it
  // deletes, and the handler that runs then must find a whole tree without these nodes.
  auto& siblings = node->parent_ ? node->parent_->children_ : roots_;
  std::unique_ptr<TTreeNode> owned;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == node) {
      owned = std::move(*it);
      siblings.erase(it);
      break;
    }
  }
  count_ -= removed;
  view_.Tree().DeleteItem(node->item_);
}

TTreeNode* TTreeNodes::Item(int absoluteIndex) const {
  if (absoluteIndex < 0 || absoluteIndex >= count_) return nullptr;
  // Walk the pre-order without building it: skip no subtree, stop at the index.
  std::vector<const std::vector<std::unique_ptr<TTreeNode>>*> levels{&roots_};
  std::vector<std::size_t> positions{0};
  int index = 0;
  while (!levels.empty()) {
    auto& level = *levels.back();
    std::size_t& position = positions.back();
    if (position == level.size()) {
      levels.pop_back();
      positions.pop_back();
      continue;
    }
    TTreeNode* node = level[position++].get();
    if (index++ == absoluteIndex) return node;
    if (!node->children_.empty()) {
      levels.push_back(&node->children_);
      positions.push_back(0);
    }
  }
  return nullptr;
}

std::vector<TTreeNode*> TTreeNodes::PreOrder() const {
  std::vector<TTreeNode*> out;
  out.reserve(count_);
  std::vector<TTreeNode*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    TTreeNode* node = stack.back();
    stack.pop_back();
    out.push_back(node);
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it) {
      stack.push_back(it->get());
    }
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
  auto peer = Application->Ui().CreateTree(*this, *parent->Peer());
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
  if (OnClick) Application->Guard([&] { OnClick(this); });
}

void TTreeView::DoChange(TTreeNode* node) {
  if (node && node->Deleting()) node = nullptr;
  if (OnChange) Application->Guard([&] { OnChange(this, node); });
}

bool TTreeView::DoExpanding(TTreeNode* node) {
  bool allow = true;
  if (node && !node->Deleting() && OnExpanding) {
    Application->Guard([&] { OnExpanding(this, node, allow); });
  }
  return allow;
}

}  // namespace ui
