// The tree's context menu and the main form's shortcuts: "Update", pick a window by pointing,
// find, highlight, copy, "Show" and "Hide fff".
#include "app/Commands.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "app/KestrovaUnit.h"
#include "ui/clipbrd.h"
#include "ui/sysutils.h"

namespace Commands {
namespace {

using KestrovaUnit::Windows;
using KestrovaUnit::WindowsNode;
using os::Hwnd;

bool Holds(std::string_view text, std::string_view part, bool matchCase) {
  if (matchCase) return text.find(part) != std::string_view::npos;
  auto lower = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), part.begin(), part.end(), lower) != text.end();
}

ui::Bounds ToBounds(const os::Rect& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// A position in the tree: the index at each level from the roots down.
using Path = std::vector<int>;

TTreeNode* At(ui::TTreeNodes& items, const Path& path) {
  TTreeNode* node = items.Root(path[0]);
  for (std::size_t i = 1; i < path.size(); ++i) node = node->Item(path[i]);
  return node;
}

int Siblings(ui::TTreeNodes& items, const Path& path) {
  if (path.size() == 1) return items.RootCount();
  return At(items, Path(path.begin(), path.end() - 1))->Count();
}

Path PathOf(ui::TTreeNodes& items, TTreeNode* node) {
  Path path;
  for (; node; node = node->Parent()) {
    TTreeNode* parent = node->Parent();
    const int n = parent ? parent->Count() : items.RootCount();
    for (int i = 0; i < n; ++i) {
      if ((parent ? parent->Item(i) : items.Root(i)) == node) {
        path.push_back(i);
        break;
      }
    }
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

TCommands::TCommands(KestrovaUnit::TKestrovaWindow& form)
    : TComponent(&form, "Commands"), form_(form) {
  // Owned by the form itself: the form looks its shortcuts up among its own components.
  Menu = new ui::TPopupMenu(&form, "TVMenu");
  FindDialog = new ui::TFindDialog(this, "FindDialog");
  FlashTimer = new ui::TTimer(this, "FlashTimer");
  using ui::ssCtrl;
  using ui::ssShift;
  auto windowNode = [this] { return form_.IsWindowNode(form_.TV->Selected()); };
  Menu->Add("&Update", {ui::vk::F5}, [this](TComponent*) { form_.BitBtn1->Click(); });
  Menu->Add("&Pick a Window", {'P', ssCtrl}, [this](TComponent*) { PickClick(); },
            [this] { return !capture_.Active(); });
  Menu->Add("&Find...", {'F', ssCtrl}, [this](TComponent*) { FindClick(); });
  Menu->Add("Find &Next", {ui::vk::F3}, [this](TComponent*) { FindAgain(true); });
  Menu->Add("Find Pre&vious", {ui::vk::F3, ssShift}, [this](TComponent*) { FindAgain(false); });
  Menu->Add("&Highlight", {'H', ssCtrl}, [this](TComponent*) { HighlightClick(); }, windowNode);
  Menu->Add("&Copy", {'C', ssCtrl}, [this](TComponent*) { CopyClick(); },
            [this] { return form_.TV->Selected() != nullptr; });
  Menu->AddSeparator();
  // The buttons keep their state from the last window shown, whatever is selected since.
  auto windowThere = [this, windowNode] {
    return windowNode() && Windows().IsWindow(HandleOf(form_.TV->Selected()));
  };
  Menu->Add("&Show", {}, [this](TComponent*) { form_.ShowWindowBtn->Click(); },
            [this, windowThere] { return windowThere() && form_.ShowWindowBtn->Enabled(); });
  Menu->Add("H&ide fff", {}, [this](TComponent*) { form_.HideWindowBtn->Click(); },
            [this, windowThere] { return windowThere() && form_.HideWindowBtn->Enabled(); });
  form_.TV->PopupMenu = Menu;

  FindDialog->OnFind = [this](TComponent*) {
    Find(FindDialog->FindText, FindDialog->MatchCase, FindDialog->Down);
  };
  FlashTimer->OnTimer = [this](TComponent*) { FlashTick(); };
  capture_.OnMove = [this](int x, int y) { PointAt({x, y}); };
  capture_.OnClick = [this](int x, int y) { PickDone(x, y); };
  capture_.OnCancel = [this] { StopPointing(); };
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
  const Hwnd top = Windows().GetAncestor(window, os::kGaRoot);
  std::vector<Hwnd> chain;  // the window and its ancestors, the top-level window last
  for (Hwnd w = window; w && w != top; w = Windows().GetAncestor(w, os::kGaParent)) {
    chain.push_back(w);
  }
  chain.push_back(top);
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

void TCommands::LoadBelow(TTreeNode* node) {
  if (node != WindowsNode && !form_.IsWindowNode(node)) return;
  // A node never loaded shows the arrow and has no children.
  auto unloaded = [](TTreeNode* n) { return n->ImageIndex() == 0 && !n->HasChildren(); };
  if (node != WindowsNode && unloaded(node)) form_.AddKids(node);
  for (int i = node->Count() - 1; i >= 0; --i) {
    if (unloaded(node->Item(i))) form_.AddKids(node->Item(i));
  }
}

TTreeNode* TCommands::Search(const std::string& text, bool matchCase, bool down) {
  auto& items = form_.TV->Items();
  if (items.RootCount() == 0) return nullptr;
  // Loading a level inserts nodes: the tree is drawn once, at the end.
  ui::TTreeUpdate drawLater(items);

  auto descendLast = [&](Path& path) {
    for (;;) {
      TTreeNode* n = At(items, path);
      LoadBelow(n);
      if (!n->HasChildren()) return;
      path.push_back(n->Count() - 1);
    }
  };
  auto step = [&](Path& path) {
    if (down) {
      TTreeNode* n = At(items, path);
      LoadBelow(n);
      if (n->HasChildren()) {
        path.push_back(0);
        return;
      }
      while (!path.empty()) {
        if (++path.back() < Siblings(items, path)) return;
        path.pop_back();
      }
      path = {0};  // past the last node: the first
    } else if (path.back() > 0) {
      --path.back();
      descendLast(path);
    } else if (path.size() > 1) {
      path.pop_back();
    } else {
      path = {items.RootCount() - 1};  // before the first node: the last
      descendLast(path);
    }
  };

  TTreeNode* start = form_.TV->Selected();
  Path path;
  if (start) {
    path = PathOf(items, start);
  } else {
    // Without a selection the first node (going down) or the last (going up) is looked at first.
    path = {down ? 0 : items.RootCount() - 1};
    if (!down) descendLast(path);
    start = At(items, path);
    if (Holds(start->Text(), text, matchCase)) return start;
  }
  for (;;) {
    step(path);
    TTreeNode* node = At(items, path);
    if (Holds(node->Text(), text, matchCase)) return node;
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
