/*
 * Keeps two trees: components, where an owner deletes what it owns, and controls, where a parent
 * lays out its children and orders their tabs. A control enters both lists in its base
 * constructors; the derived constructor then creates the peer inside the parent's window and hands
 * it to Attach. Unaligned controls get their place there, while aligned ones wait for Realign,
 * which turns the design layout into pixels from the outermost container inwards.
 */
#include "ui/controls.h"

#include <algorithm>

#include "ui/forms.h"

namespace ui {

TComponent::TComponent(TComponent* owner, std::string name)
    : owner_(owner), name_(std::move(name)) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) {
    auto& list = owner_->components_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

// Deletes newest first, so a control goes before the parent it was built on when both have the
// same owner. Reading the back afresh each turn stays valid even if one deletion takes other
// components off the list.
void TComponent::DestroyComponents() {
  // Each component takes itself off the list as it goes.
  while (!components_.empty()) delete components_.back();
}

// Rounds to the nearest pixel, halves away from zero: at 120 dpi, 7 gives (840 + 48) / 96 = 9 and
// -7 gives -9. The product is widened first so that it cannot overflow an int.
int ScaleToScreen(int value96) {
  const int dpi = Application->Ui().Dpi();
  return static_cast<int>((static_cast<long long>(value96) * dpi + (value96 >= 0 ? 48 : -48)) / 96);
}

TControl::TControl(TComponent* owner, TWinControl* parent, const ControlLayout& layout)
    : TComponent(owner, layout.name), layout_(layout), parent_(parent), caption_(layout.caption),
      enabled_(layout.enabled) {
  if (parent_) parent_->AddChild(this);
}

// The parent must still be alive here, since it is asked to drop this child.
TControl::~TControl() {
  if (parent_) parent_->RemoveChild(this);
}

void TControl::Attach(std::unique_ptr<WindowPeer> peer) {
  peer_ = std::move(peer);
  if (layout_.align == TAlign::alNone && parent_) {
    SetPixelBounds({ScaleToScreen(layout_.left), ScaleToScreen(layout_.top),
                    ScaleToScreen(layout_.width), ScaleToScreen(layout_.height)});
  }
}

void TControl::SetCaption(const std::string& text) {
  caption_ = text;
  if (peer_) peer_->SetText(text);
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (peer_) peer_->SetEnabled(enabled);
}

void TControl::SetFocus() {
  if (peer_) Application->Ui().Focus(*this);
}

void TControl::SetPixelBounds(const Bounds& bounds) {
  pixelBounds_ = bounds;
  if (peer_) peer_->SetBounds(bounds);
}

void TWinControl::RemoveChild(TControl* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

Bounds TWinControl::ClientPixels() const {
  return {0, 0, PixelBounds().width, PixelBounds().height};
}

// Tops stack downwards and bottoms upwards in child order, each taking its strip from the free
// area, so the client pass must come after both. In 600 x 400 pixels, a top of 40 and a bottom of
// 30 leave the client 330 high, starting at 40.
void TWinControl::Realign() {
  Bounds free = ClientPixels();
  for (TControl* child : children_) {
    if (child->Layout().align != TAlign::alTop) continue;
    const int height = ScaleToScreen(child->Layout().height);
    child->SetPixelBounds({free.left, free.top, free.width, height});
    free.top += height;
    free.height = std::max(0, free.height - height);
  }
  for (TControl* child : children_) {
    if (child->Layout().align != TAlign::alBottom) continue;
    const int height = ScaleToScreen(child->Layout().height);
    child->SetPixelBounds({free.left, free.top + free.height - height, free.width, height});
    free.height = std::max(0, free.height - height);
  }
  for (TControl* child : children_) {
    if (child->Layout().align == TAlign::alClient) child->SetPixelBounds(free);
  }
  // A right margin of zero or more pins an unaligned control to the right edge of the whole client
  // area: at 96 dpi, width 600, margin 10 and control width 80 put its left at 510.
  const int width = ClientPixels().width;
  for (TControl* child : children_) {
    const ControlLayout& l = child->Layout();
    if (l.align != TAlign::alNone || l.right < 0) continue;
    const int w = ScaleToScreen(l.width);
    child->SetPixelBounds({width - ScaleToScreen(l.right) - w, ScaleToScreen(l.top), w,
                           ScaleToScreen(l.height)});
  }
  // Containers come last because their own client area is taken from the bounds just set.
  for (TControl* child : children_) {
    if (auto* container = child->AsWinControl()) container->Realign();
  }
}

// Negative tab orders are left out, and equal ones keep child order. Each container orders its own
// children separately, and every stop needs its peer by now.
void TWinControl::ApplyTabOrder() {
  std::vector<const TControl*> stops;
  for (TControl* child : children_) {
    if (child->Layout().tabOrder >= 0) stops.push_back(child);
  }
  StableSort(stops, [](const TControl* a, const TControl* b) {
    return a->Layout().tabOrder < b->Layout().tabOrder;
  });
  std::vector<WindowPeer*> peers;
  for (const TControl* c : stops) peers.push_back(&c->Window());
  Application->Ui().SetTabOrder(peers);
  for (TControl* child : children_) {
    if (auto* container = child->AsWinControl()) container->ApplyTabOrder();
  }
}

void StableSort(std::vector<const TControl*>& controls,
                bool (*before)(const TControl* a, const TControl* b)) {
  std::stable_sort(controls.begin(), controls.end(), before);
}

TPanel::TPanel(TComponent* owner, TWinControl* parent, const ControlLayout& layout)
    : TWinControl(owner, parent, layout) {
  Attach(Application->Ui().CreatePanel(*this, parent->Window()));
}

TLabel::TLabel(TComponent* owner, TWinControl* parent, const ControlLayout& layout)
    : TControl(owner, parent, layout) {
  Attach(Application->Ui().CreateLabel(*this, parent->Window()));
}

TBitBtn::TBitBtn(TComponent* owner, TWinControl* parent, const ControlLayout& layout)
    : TControl(owner, parent, layout) {
  Attach(Application->Ui().CreateButton(*this, parent->Window()));
}

TMemo::TMemo(TComponent* owner, TWinControl* parent, const ControlLayout& layout)
    : TControl(owner, parent, layout) {
  Attach(Application->Ui().CreateMemo(*this, parent->Window()));
}

void TBitBtn::Click() {
  if (Enabled()) Application->Raise(OnClick, this);
}

TImageList::TImageList(TComponent* owner, std::string name, int size, std::vector<int> bitmapIds)
    : TComponent(owner, std::move(name)), size_(size),
      handle_(Application->Ui().CreateImageList(bitmapIds, size)) {}

TImageList::~TImageList() { Application->Ui().DestroyImageList(handle_); }

}  // namespace ui
