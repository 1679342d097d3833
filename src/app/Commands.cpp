// The tree's context menu and the main form's shortcuts: "Update", pick a window by pointing,
// find, highlight, copy, "Show" and "Hide fff".
#include "app/Commands.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "app/DesktopCommands.h"
#include "app/KestrovaUnit.h"
#include "ui/clipbrd.h"
#include "ui/sysutils.h"

namespace Commands {
namespace {

using KestrovaUnit::Windows;
using KestrovaUnit::WindowsNode;
using os::Hwnd;

// The text searched for, folded once when case does not matter; each node's text is folded
// as it is compared. Folding is the system's (CharLowerBuffW); for a text all of ASCII that is
// A-Z alone, in every language, so such a text is folded here without a call.
class Needle {
 public:
  Needle(std::string_view text, bool matchCase)
      : text_(matchCase ? std::string(text) : Windows().LowerCase(text)), matchCase_(matchCase) {}
  bool In(std::string_view text) const {
    if (matchCase_) return text.find(text_) != std::string_view::npos;
    if (std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }))
      return Windows().LowerCase(text).find(text_) != std::string::npos;
    return std::search(text.begin(), text.end(), text_.begin(), text_.end(),
                       [](char a, char b) { return Fold(a) == b; }) != text.end();
  }

 private:
  static char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
  std::string text_;
  bool matchCase_;
};

ui::Bounds ToBounds(const os::Rect& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A node and the way down to it: each node from its root, with its index among its siblings,
// so that a step to a neighbour, a child or the parent costs the same wherever it is.
class Place {
 public:
  explicit Place(ui::TTreeNodes& items) : items_(items) {}
  TTreeNode* Node() const { return levels_.back().node; }
  TTreeNode* Root() const { return levels_.front().node; }
  bool AtRoot() const { return levels_.size() == 1; }
  void ToRoot(int index) { levels_.assign(1, {items_.Root(index), index}); }
  void ToFirstRoot() { ToRoot(0); }
  void ToLastRoot() { ToRoot(items_.RootCount() - 1); }
  void ToChild(int index) { levels_.push_back({Node()->Item(index), index}); }
  void ToParent() { levels_.pop_back(); }
  // To the sibling after (or before) the node; false, staying, when there is none.
  bool ToSibling(bool next) {
    Level& at = levels_.back();
    const int index = at.index + (next ? 1 : -1);
    TTreeNode* parent = AtRoot() ? nullptr : levels_[levels_.size() - 2].node;
    if (index < 0 || index >= (parent ? parent->Count() : items_.RootCount())) return false;
    at = {parent ? parent->Item(index) : items_.Root(index), index};
    return true;
  }
  // To any node of the tree: its index is looked for once at each level.
  void To(TTreeNode* node) {
    levels_.clear();
    for (; node; node = node->Parent()) {
      TTreeNode* parent = node->Parent();
      const int n = parent ? parent->Count() : items_.RootCount();
      int i = 0;
      while (i < n && (parent ? parent->Item(i) : items_.Root(i)) != node) ++i;
      levels_.push_back({node, i});
    }
    std::reverse(levels_.begin(), levels_.end());
  }

 private:
  struct Level {
    TTreeNode* node;
    int index;
  };
  ui::TTreeNodes& items_;
  std::vector<Level> levels_;
};

// The tree's menu in its order, the window commands inserted after "Hide fff"; a command is
// its index here.
struct Item {
  const char* caption;
  ui::TShortCut shortCut;
  bool tested;  // greyed where Applies says no
};
using ui::ssCtrl;
using ui::ssShift;
constexpr Item kItems[] = {
    {"&Update", {ui::vk::F5}, false},
    {"Update, &Keeping Your Place", {ui::vk::F5, ssShift}, false},
    {"&Pick a Window", {'P', ssCtrl}, true},
    {"&Find...", {'F', ssCtrl}, false},
    {"Find &Next", {ui::vk::F3}, false},
    {"Find Pre&vious", {ui::vk::F3, ssShift}, false},
    {"&Highlight", {'H', ssCtrl}, true},
    {"&Copy", {'C', ssCtrl}, true},
    // The panel is empty for any other node: the clipboard would be emptied.
    {"Copy &Details", {'C', ssCtrl | ssShift}, true},
    {"-", {}, false},
    {"&Show", {}, true},
    {"H&ide fff", {}, true},
    {"-", {}, false},
    {"P&roperties", {ui::vk::Return, ui::ssAlt}, true},
    {"-", {}, false},
    {"Mar&k", {'M', ssCtrl}, false},
    {"Chan&ges Since Mark...", {'M', ssCtrl | ssShift}, true},
    {"Sa&ve Desktop As...", {'S', ssCtrl}, false},
};
enum {
  kUpdate, kUpdateKeepingPlace, kPick, kFind, kFindNext, kFindPrevious, kHighlight, kCopy,
  kCopyDetails, kLineBeforeShow, kShow, kHide, kLineBeforeProperties, kProperties,
  kLineBeforeMark, kMark, kChanges, kSave
};
static_assert(std::size(kItems) == kSave + 1);

}  // namespace

TCommands::TCommands(KestrovaUnit::TKestrovaWindow& form)
    : TComponent(&form, "Commands"), form_(form) {
  // Owned by the form itself: the form looks its shortcuts up among its own components.
  Menu = new ui::TPopupMenu(&form, "TVMenu");
  FindDialog = new ui::TFindDialog(this, "FindDialog");
  FlashTimer = new ui::TTimer(this, "FlashTimer");
  for (int i = 0; i < static_cast<int>(std::size(kItems)); ++i) {
    const Item& item = kItems[i];
    ui::TNotifyEvent click;
    if (item.caption[0] != '-') click = [this, i](TComponent* s) { Run(i, s); };
    ui::TEnabledTest test;
    if (item.tested) test = [this, i] { return Applies(i); };
    Menu->Add(item.caption, item.shortCut, std::move(click), std::move(test));
  }
  form_.TV->PopupMenu = Menu;

  FindDialog->OnFind = [this](TComponent*) {
    Find(FindDialog->FindText, FindDialog->MatchCase, FindDialog->Down);
  };
  FlashTimer->OnTimer = [this](TComponent*) { FlashTick(); };
  capture_.OnMove = [this](int x, int y) { PointAt({x, y}); };
  capture_.OnClick = [this](int x, int y) { PickDone(x, y); };
  capture_.OnCancel = [this] { StopPointing(); };
}

void TCommands::Run(int command, TComponent* sender) {
  switch (command) {
    case kUpdate: return form_.BitBtn1->Click();
    case kUpdateKeepingPlace: return form_.UpdateKeepingPlaceClick(sender);
    case kPick: return PickClick();
    case kFind: return FindClick();
    case kFindNext: return FindAgain(true);
    case kFindPrevious: return FindAgain(false);
    case kHighlight: return HighlightClick();
    case kCopy: return CopyClick();
    case kCopyDetails: return form_.CopyDetailsClick(sender);
    case kShow: return form_.ShowWindowBtn->Click();
    case kHide: return form_.HideWindowBtn->Click();
    case kProperties: return form_.PropertiesClick(sender);
    case kMark: return form_.Desktop->MarkClick();
    case kChanges: return form_.Desktop->ChangesClick();
    case kSave: return form_.Desktop->SaveClick();
  }
}

bool TCommands::Applies(int command) {
  TTreeNode* selected = form_.TV->Selected();
  switch (command) {
    case kPick: return !capture_.Active();
    case kCopy: return selected != nullptr;
    case kProperties: return form_.HasProperties();
    case kChanges: return form_.Desktop->Mark().has_value();
    // The buttons keep their state from the last window shown, whatever is selected since.
    case kShow:
    case kHide:
      return form_.IsWindowNode(selected) && Windows().IsWindow(HandleOf(selected)) &&
             (command == kShow ? form_.ShowWindowBtn : form_.HideWindowBtn)->Enabled();
  }
  return form_.IsWindowNode(selected);  // Highlight, Copy Details
}

Hwnd TCommands::HandleOf(TTreeNode* node) { return form_.GetHandle(node->Text()); }

// ---- Picking a window by pointing at it ----

void TCommands::PickClick() {
  if (capture_.Active()) return;
  pointed_ = 0;
  capture_.Start(form_);
  os::Point at;
  if (Windows().GetCursorPos(&at)) PointAt(at);
}

Hwnd TCommands::WindowAt(os::Point screen) {
  Hwnd window = Windows().WindowFromPoint(screen);
  // The system's answer passes over disabled controls; their parents' children do not.
  while (window) {
    os::Point client = screen;
    if (!Windows().ScreenToClient(window, &client)) break;
    const Hwnd child = Windows().ChildWindowFromPointEx(window, client, os::kCwpSkipInvisible);
    if (!child || child == window) break;
    window = child;
  }
  return window;
}

bool TCommands::PointAt(os::Point screen) {
  const Hwnd window = WindowAt(screen);
  if (window == pointed_) return false;
  pointed_ = window;
  os::Rect rect;
  if (window && Windows().GetWindowRect(window, &rect)) {
    pickFrame_.Show(ToBounds(rect));
  } else {
    pickFrame_.Hide();
  }
  return true;
}

void TCommands::StopPointing() {
  pickFrame_.Hide();
  pointed_ = 0;
}

void TCommands::PickDone(int x, int y) {
  StopPointing();
  PickWindow(WindowAt({x, y}));
}

TTreeNode* TCommands::PickWindow(Hwnd window) {
  TTreeNode* node = SelectWindow(window);
  // The tree's selection is highlighted only while the tree has the focus.
  if (node) form_.TV->SetFocus();
  return node;
}

TTreeNode* TCommands::ChildOf(TTreeNode* parent, Hwnd window) {
  for (int i = 0; i < parent->Count(); ++i) {
    if (HandleOf(parent->Item(i)) == window) return parent->Item(i);
  }
  return nullptr;
}

TTreeNode* TCommands::OpenTo(const std::vector<Hwnd>& chain, bool& whole) {
  ui::TTreeUpdate drawLater(form_.TV->Items());
  TTreeNode* node = WindowsNode ? ChildOf(WindowsNode, chain.back()) : nullptr;
  whole = node != nullptr;
  for (auto level = chain.rbegin() + 1; node && level != chain.rend(); ++level) {
    Open(node);
    TTreeNode* child = ChildOf(node, *level);
    if (!child) {
      whole = false;
      break;
    }
    node = child;
  }
  return node;
}

TTreeNode* TCommands::SelectWindow(Hwnd window) {
  if (!window || !Windows().IsWindow(window)) return nullptr;
  // The window and its ancestors up to the one whose parent is the desktop, the top-level
  // window last. A chain that never reaches the desktop (a message-only window, the desktop
  // itself, a window gone meanwhile) has no node, and nothing is opened or updated for it.
  const Hwnd desktop = Windows().GetAncestor(static_cast<Hwnd>(form_.Handle()), os::kGaParent);
  std::vector<Hwnd> chain;
  for (Hwnd w = window; w != desktop; w = Windows().GetAncestor(w, os::kGaParent)) {
    if (!w) return nullptr;
    chain.push_back(w);
  }
  if (chain.empty()) return nullptr;
  bool whole = false;
  TTreeNode* node = OpenTo(chain, whole);
  // A branch without the window's top-level window, or without a level of it (a window
  // created after its parent was loaded), is out of date: "Update", then once more.
  if (!whole) {
    form_.BitBtn1->Click();
    node = OpenTo(chain, whole);
  }
  if (node) Reveal(node);
  return node;
}

void TCommands::Open(TTreeNode* node) {
  if (node->HasChildren() && !node->Expanded()) form_.TV->Expand(node);
}

void TCommands::Reveal(TTreeNode* node) {
  std::vector<TTreeNode*> ancestors;
  for (TTreeNode* a = node->Parent(); a; a = a->Parent()) ancestors.push_back(a);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) Open(*it);
  if (form_.TV->Selected() == node) {
    form_.TVClick(&form_);  // no change to report: the panel is filled afresh all the same
  } else {
    form_.TV->SetSelected(node);
  }
  node->MakeVisible();
}

// ---- Finding a node ----

void TCommands::FindClick() {
  FindDialog->FindText = lastText_;
  FindDialog->MatchCase = lastMatchCase_;
  FindDialog->Execute(form_);
}

void TCommands::FindAgain(bool down) {
  if (lastText_.empty()) {
    FindClick();
    return;
  }
  Find(lastText_, lastMatchCase_, down);
}

void TCommands::Find(const std::string& text, bool matchCase, bool down) {
  if (text.empty()) return;
  lastText_ = text;
  lastMatchCase_ = matchCase;
  // A handle, in decimal or as "0x1A2B", names its window wherever it is.
  if (auto value = ui::TryStrToInt(text)) {
    if (SelectWindow(static_cast<Hwnd>(*value))) return;
  }
  if (TTreeNode* found = Search(text, matchCase, down)) {
    Reveal(found);
    return;
  }
  ui::Application->Ui().ShowNotice("'" + text + "' could not be found.");
}

// A window node never loaded shows the arrow and has no children.
bool TCommands::Unloaded(TTreeNode* node) { return node->ImageIndex() == 0 && !node->HasChildren(); }

// The children AddKids gives the node, in its order and with its folder image, read with one
// call a window: AddKids enumerates every descendant and asks each its parent, and a search
// may load the whole hierarchy.
void TCommands::LoadKids(TTreeNode* node) {
  kids_.clear();
  for (Hwnd w = Windows().GetWindow(HandleOf(node), os::kGwChild); w;
       w = Windows().GetWindow(w, os::kHwndNext)) {
    kids_.push_back(w);
  }
  auto& items = form_.TV->Items();
  for (auto it = kids_.rbegin(); it != kids_.rend(); ++it) {
    items.AddChild(node, KestrovaUnit::WindowNodeText(*it));
  }
  KestrovaUnit::ApplyFolderRule(node);
}

void TCommands::LoadBelow(TTreeNode* node, bool inWindows) {
  if (!inWindows) return;
  if (node != WindowsNode && Unloaded(node)) LoadKids(node);
  for (int i = node->Count() - 1; i >= 0; --i) {
    if (Unloaded(node->Item(i))) LoadKids(node->Item(i));
  }
}

TTreeNode* TCommands::Search(const std::string& text, bool matchCase, bool down) {
  auto& items = form_.TV->Items();
  if (items.RootCount() == 0) return nullptr;
  // Loading a level inserts nodes: the tree is drawn once, at the end.
  ui::TTreeUpdate drawLater(items);
  const Needle needle(text, matchCase);
  Place at(items);
  auto load = [&] { LoadBelow(at.Node(), WindowsNode && at.Root() == WindowsNode); };

  auto descendLast = [&] {
    for (;;) {
      load();
      if (!at.Node()->HasChildren()) return;
      at.ToChild(at.Node()->Count() - 1);
    }
  };
  auto step = [&] {
    if (down) {
      load();
      if (at.Node()->HasChildren()) {
        at.ToChild(0);
        return;
      }
      while (!at.ToSibling(true)) {
        if (at.AtRoot()) {
          at.ToFirstRoot();  // past the last node: the first
          return;
        }
        at.ToParent();
      }
    } else if (at.ToSibling(false)) {
      descendLast();
    } else if (!at.AtRoot()) {
      at.ToParent();
    } else {
      at.ToLastRoot();  // before the first node: the last
      descendLast();
    }
  };

  TTreeNode* start = form_.TV->Selected();
  if (start) {
    at.To(start);
  } else {
    // Without a selection the first node (going down) or the last (going up) is looked at first.
    if (down) {
      at.ToFirstRoot();
    } else {
      at.ToLastRoot();
      descendLast();
    }
    start = at.Node();
    if (needle.In(start->Text())) return start;
  }
  for (;;) {
    step();
    TTreeNode* node = at.Node();
    if (needle.In(node->Text())) return node;
    if (node == start) return nullptr;
  }
}

// ---- Highlight and copy ----

void TCommands::HighlightClick() {
  TTreeNode* node = form_.TV->Selected();
  if (!form_.IsWindowNode(node)) return;
  os::Rect rect;
  if (!Windows().GetWindowRect(HandleOf(node), &rect)) return;
  flashRect_ = ToBounds(rect);
  flashTicks_ = 0;
  flashFrame_.Show(flashRect_);
  FlashTimer->Interval = kFlashMs;
  FlashTimer->SetEnabled(true);
}

// Shown at the start and at every second tick; after the last showing the frame goes.
void TCommands::FlashTick() {
  ++flashTicks_;
  if (flashTicks_ >= 2 * kFlashes - 1) {
    flashFrame_.Hide();
    FlashTimer->SetEnabled(false);
  } else if (flashTicks_ % 2 == 1) {
    flashFrame_.Hide();
  } else {
    flashFrame_.Show(flashRect_);
  }
}

void TCommands::CopyClick() {
  if (TTreeNode* node = form_.TV->Selected()) ui::Clipboard().SetAsText(std::string(node->Text()));
}

}  // namespace Commands
