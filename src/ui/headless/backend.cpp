/*
 * Plays the window system in memory: windows may be created on a simulated desktop, messages wait
 * in a queue, and calls such as PressKey or MoveMouse take the place of the user. Window peers
 * hold the state a real window would hold, and the tree reports changes to its view. Timer, frame
 * and Find peers enter themselves or their state in the backend and take it out when destroyed, so
 * the backend must outlive them. Other fields of the backend record what was shown, supply
 * answers, or make a call fail.
 */
#include "ui/headless/backend.h"

#include <algorithm>
#include <utility>

#include "ui/comctrls.h"
#include "ui/dialogs.h"
#include "ui/extctrls.h"
#include "ui/forms.h"
#include "ui/sysutils.h"

namespace ui::headless {
namespace {

// Frame of a sizeable window with a caption, as the outer bounds exceed the client area.
constexpr int kFrameX = 16, kFrameY = 39;

// The part shared by the window peers: it owns the simulated window and destroys it with itself.
// Without a desktop the handle is 0 and text and enabling go nowhere, while bounds are still kept.
template <class Interface>
class Window : public Interface {
 public:
  Window(os::sim::Desktop* desktop, os::Hwnd handle) : desktop_(desktop), handle_(handle) {}
  ~Window() override {
    if (desktop_) desktop_->Destroy(handle_);
  }
  std::uintptr_t Handle() const override { return handle_; }
  void SetText(const std::string& text) override {
    if (desktop_) desktop_->SetTitle(handle_, text);
  }
  void SetEnabled(bool enabled) override {
    if (desktop_) desktop_->SetEnabled(handle_, enabled);
  }
  void SetBounds(const Bounds& pixels) override { bounds_ = pixels; }

 protected:
  os::sim::Desktop* desktop_;
  os::Hwnd handle_;
  Bounds bounds_{};
};

class Form final : public Window<FormPeer> {
 public:
  using Window::Window;
  Bounds GetBounds() override {
    // Only a visible maximized form reports the fixed maximized bounds; bounds_ keeps the normal
    // ones meanwhile. The client area is then 1280 x 961, from 1296 - 16 and 1000 - 39.
    if (state_ == TWindowState::wsMaximized && visible_) return maximized_;
    return bounds_;
  }
  void SetBounds(const Bounds& pixels) override { bounds_ = pixels; }
  Bounds ClientSize() override {
    Bounds b = GetBounds();
    return {0, 0, std::max(0, b.width - kFrameX), std::max(0, b.height - kFrameY)};
  }
  void SetClientSize(int width, int height) override {
    // The inverse of ClientSize for a form in its normal state: a client area of 400 x 300 gives
    // outer bounds of 416 x 339.
    bounds_.width = width + kFrameX;
    bounds_.height = height + kFrameY;
  }
  Bounds NormalBounds() override { return bounds_; }
  TWindowState GetWindowState() override { return state_; }
  void SetWindowState(TWindowState state) override {
    // As under Wine: a window minimized from the maximized state is restored maximized.
    if (state == TWindowState::wsMinimized && state_ != TWindowState::wsMinimized)
      restoreMaximized_ = state_ == TWindowState::wsMaximized;
    // Maximized, then minimized, then normal ends maximized; asking for normal once more gives
    // normal, since the form is no longer minimized.
    if (state == TWindowState::wsNormal && state_ == TWindowState::wsMinimized && restoreMaximized_)
      state = TWindowState::wsMaximized;
    state_ = state;
  }
  bool IsVisible() override { return visible_; }
  void Show() override {
    visible_ = true;
    // Minimizing before the first showing has no effect on it: the form appears normal. Later
    // showings leave a minimized form minimized.
    if (state_ == TWindowState::wsMinimized && !shownOnce_) state_ = TWindowState::wsNormal;
    shownOnce_ = true;
  }
  void Hide() override { visible_ = false; }

 private:
  TWindowState state_ = TWindowState::wsNormal;
  bool visible_ = false;
  bool shownOnce_ = false;
  bool restoreMaximized_ = false;
  Bounds maximized_{-8, -8, 1296, 1000};
};

// A model of the tree control that keeps its items in a map by id, with the order of siblings in
// the parent's list or in roots_. Id 0 means no item: as a parent it is the top level, as a
// selection it is none. The view and the backend are held by reference and must outlive the peer.
class Tree final : public Window<TreePeer> {
 public:
  Tree(os::sim::Desktop* desktop, os::Hwnd handle, TTreeView& view, HeadlessBackend& backend)
      : Window(desktop, handle), view_(view), backend_(backend) {}
  ~Tree() override {
    // A tree destroyed while its redraw is off must leave the backend's count, or the count would
    // stay too high.
    if (!redraws_) --backend_.treesNotRedrawing;
  }

  TreeItem InsertItem(TreeItem parent, TTreeNode* node, const char* text, int image) override {
    // Asked before anything is changed, so a refused insertion leaves the items, the last id and
    // the insert count as they were.
    if (backend_.refuseInsert && backend_.refuseInsert(text)) {
      throw Exception("Unable to insert a node into the tree");
    }
    // Ids count up from 1 and are not given out again, so the id of a deleted item finds nothing
    // instead of a newer item.
    TreeItem id = ++last_;
    // A parent other than 0 must be a present item: the map's operator[] would otherwise make an
    // empty entry for it.
    items_[id] = {node, parent, {}, image};
    (parent ? items_[parent].children : roots_).push_back(id);
    ++backend_.treeInserts;
    return id;
  }

  // Only the node pointer is replaced; the text is ignored, as the model stores none.
  void SetItem(TreeItem id, TTreeNode* node, const char*) override {
    if (auto it = items_.find(id); it != items_.end()) it->second.node = node;
  }

  void DeleteItem(TreeItem id) override {
    auto it = items_.find(id);
    if (it == items_.end()) return;
    // As the real control: when the selection is inside, the next sibling takes it, else the
    // parent, else the previous sibling; and the change is reported before the delete returns.
    TreeItem next = 0;
    // Found out before Erase, because Within climbs through the parents of items that Erase
    // removes.
    bool selectionInside = selected_ && Within(selected_, id);
    auto& siblings = it->second.parent ? items_[it->second.parent].children : roots_;
    auto pos = std::find(siblings.begin(), siblings.end(), id);
    if (selectionInside) {
      // With top-level items 1, 2 and 3 and the selection in 2, deleting 2 selects 3; deleting 3
      // then selects 1, as it has neither a next sibling nor a parent.
      if (pos + 1 != siblings.end()) next = *(pos + 1);
      else if (it->second.parent) next = it->second.parent;
      else if (pos != siblings.begin()) next = *(pos - 1);
    }
    siblings.erase(pos);
    Erase(id);
    if (selectionInside) {
      // The selected item no longer exists at this point. When nothing is left to take the
      // selection, it stays 0 and DoChange is not called.
      selected_ = 0;
      if (next) SelectItem(next);
    }
  }

  void SetImageIndex(TreeItem id, int index) override {
    if (auto it = items_.find(id); it != items_.end()) it->second.image = index;
  }
  int ImageIndex(TreeItem id) {
    auto it = items_.find(id);
    return it != items_.end() ? it->second.image : -1;
  }

  void SelectItem(TreeItem id) override {
    // Selecting the current item again, or an unknown id, is no change and gives no notice; 0
    // clears the selection and reports a null node.
    if (id == selected_ || (id && !items_.count(id))) return;
    // Set before the notice, so that a handler asking for SelectedNode gets the new node.
    selected_ = id;
    view_.DoChange(id ? items_[id].node : nullptr);
  }

  TTreeNode* SelectedNode() override { return selected_ ? items_[selected_].node : nullptr; }
  bool IsExpanded(TreeItem id) override {
    auto it = items_.find(id);
    return it != items_.end() && it->second.expanded;
  }
  // As the real control: an item without children does not open.
  void Expand(TreeItem id) override {
    auto it = items_.find(id);
    if (it != items_.end() && !it->second.children.empty()) it->second.expanded = true;
  }
  // As Wine's control: a selection inside moves to the closing item without a notice.
  void Collapse(TreeItem id) {
    auto it = items_.find(id);
    if (it == items_.end()) return;
    it->second.expanded = false;
    if (selected_ && selected_ != id && Within(selected_, id)) selected_ = id;
  }
  void MakeVisible(TreeItem id) override {
    // As the real control, opening every closed ancestor (and reporting it) on the way.
    for (TreeItem p = items_.count(id) ? items_[id].parent : 0; p; p = items_[p].parent) {
      if (!items_[p].expanded) {
        view_.DoExpanding(items_[p].node);
        items_[p].expanded = true;
      }
    }
  }
  // Items stand in rows of 16 pixels, in the order they were inserted, in a tree at 300, 200.
  Bounds ItemScreenRect(TreeItem id) override {
    if (!id) return {300, 200, 200, 100};
    // The place depends on the id alone: item 3 has its top at 248, whatever was deleted or closed
    // above it.
    return {320, 200 + 16 * static_cast<int>(id), 100, 16};
  }
  void SetRedraw(bool on) override {
    // Every call with off is counted here, but treesNotRedrawing moves only when the state
    // changes: off, off, on adds 2 to this count and brings the other to 1 and back to 0.
    if (!on) ++backend_.redrawOffCount;
    if (on != redraws_) backend_.treesNotRedrawing += on ? -1 : 1;
    redraws_ = on;
  }
  void SetImages(std::uintptr_t) override {}

 private:
  struct Item {
    TTreeNode* node;
    TreeItem parent;
    std::vector<TreeItem> children;
    int image = 0;
    bool expanded = false;
  };
  // An item counts as within itself, which lets DeleteItem treat the selected item and its
  // descendants alike.
  bool Within(TreeItem item, TreeItem ancestor) {
    for (; item; item = items_[item].parent) {
      if (item == ancestor) return true;
    }
    return false;
  }
  void Erase(TreeItem id) {
    // The recursion erases other entries of the map while this list is being read; std::map keeps
    // references to the remaining elements valid. The caller has to take id out of its own sibling
    // list.
    for (TreeItem child : items_[id].children) Erase(child);
    items_.erase(id);
  }

  TTreeView& view_;
  HeadlessBackend& backend_;
  std::map<TreeItem, Item> items_;
  std::vector<TreeItem> roots_;
  TreeItem last_ = 0;
  TreeItem selected_ = 0;
  bool redraws_ = true;
};

using Plain = Window<WindowPeer>;

}  // namespace

class TimerPeer final : public Peer {
 public:
  TimerPeer(HeadlessBackend& backend, int id) : backend_(backend), id_(id) {}
  ~TimerPeer() override {
    // Destroying the peer is what stops the timer: RunTimers no longer finds its id.
    auto& t = backend_.timers_;
    t.erase(std::remove_if(t.begin(), t.end(), [&](auto& timer) { return timer.id == id_; }),
            t.end());
  }

 private:
  HeadlessBackend& backend_;
  int id_;
};

class HeadlessFrame final : public FramePeer {
 public:
  HeadlessFrame(HeadlessBackend& backend, int id) : backend_(backend), id_(id) {
    ++backend_.framesMade;
  }
  ~HeadlessFrame() override { backend_.frames_.erase(id_); }
  void Show(const Bounds& screen) override {
    // frames_ holds what is on the screen now, one entry for each frame, while framesShown grows
    // with every showing and keeps the earlier bounds.
    backend_.frames_[id_] = screen;
    backend_.framesShown.push_back(screen);
  }
  void Hide() override { backend_.frames_.erase(id_); }

 private:
  HeadlessBackend& backend_;
  int id_;
};

// The backend knows the dialog for exactly as long as this peer lives, so FindNext and
// CloseFindDialog do nothing while none is open. A close comes back through DoClose, which
// destroys this peer.
class HeadlessFind final : public FindPeer {
 public:
  HeadlessFind(HeadlessBackend& backend, TFindDialog& dialog) : backend_(backend) {
    backend_.findDialog_ = &dialog;
    ++backend_.findDialogsShown;
  }
  ~HeadlessFind() override { backend_.findDialog_ = nullptr; }
  void Activate() override { ++backend_.findDialogActivations; }

 private:
  HeadlessBackend& backend_;
};

HeadlessBackend::HeadlessBackend(os::sim::Desktop* desktop, int dpi) : desktop_(desktop), dpi_(dpi) {}

os::Hwnd HeadlessBackend::MakeWindow(const TControl& control, WindowPeer* parent,
                                     const std::string& className) {
  // The refusal comes before the desktop is touched, so no window is left behind by the error.
  if (refuseWindow && refuseWindow(control)) {
    throw Exception("Unable to create the window of " + control.Name());
  }
  // Without a desktop the controls still work, with 0 as their handle.
  if (!desktop_) return 0;
  os::sim::WindowParams params;
  params.title = control.Caption();
  params.className = className;
  params.visible = parent != nullptr;  // a form starts hidden and is shown after its creation
  return desktop_->Create(parent ? static_cast<os::Hwnd>(parent->Handle()) : 0, params);
}

std::unique_ptr<FormPeer> HeadlessBackend::CreateForm(TForm& form) {
  return std::make_unique<Form>(desktop_, MakeWindow(form, nullptr, "T" + form.Name()));
}
std::unique_ptr<WindowPeer> HeadlessBackend::CreatePanel(TControl& panel, WindowPeer& parent) {
  return std::make_unique<Plain>(desktop_, MakeWindow(panel, &parent, "TPanel"));
}
std::unique_ptr<WindowPeer> HeadlessBackend::CreateLabel(TControl& label, WindowPeer& parent) {
  return std::make_unique<Plain>(desktop_, MakeWindow(label, &parent, "Static"));
}
std::unique_ptr<WindowPeer> HeadlessBackend::CreateButton(TBitBtn& button, WindowPeer& parent) {
  return std::make_unique<Plain>(desktop_, MakeWindow(button, &parent, "Button"));
}
std::unique_ptr<WindowPeer> HeadlessBackend::CreateMemo(TControl& memo, WindowPeer& parent) {
  return std::make_unique<Plain>(desktop_, MakeWindow(memo, &parent, "Edit"));
}
std::unique_ptr<TreePeer> HeadlessBackend::CreateTree(TTreeView& tree, WindowPeer& parent) {
  return std::make_unique<Tree>(desktop_, MakeWindow(tree, &parent, "SysTreeView32"), tree, *this);
}

void HeadlessBackend::Post(std::function<void()> message) { queue_.push_back(std::move(message)); }

bool HeadlessBackend::ProcessMessages() {
  // Each message leaves the queue before it runs, since it may post others; those run in this same
  // call. The queue is emptied even after termination, and only the result tells of it.
  while (!queue_.empty()) {
    auto message = std::move(queue_.front());
    queue_.pop_front();
    message();
  }
  return !terminated_;
}

void HeadlessBackend::RunMessageLoop() {
  // Unlike ProcessMessages, this stops between messages once terminated. It also returns when the
  // queue is empty, where a real loop would wait for input.
  while (!terminated_ && !queue_.empty()) {
    auto message = std::move(queue_.front());
    queue_.pop_front();
    message();
  }
}

void HeadlessBackend::PressButton(TBitBtn& button) { button.Click(); }

void HeadlessBackend::SelectNode(TTreeView& tree, TTreeNode* node) {
  // The selection changes before the click is reported, so a click handler sees the new node.
  tree.SetSelected(node);
  tree.DoClick();
}

void HeadlessBackend::DoubleClickNode(TTreeView& tree, TTreeNode* node) {
  SelectNode(tree, node);
  tree.DoDoubleClick();
}

void HeadlessBackend::ExpandNode(TTreeView& tree, TTreeNode* node) {
  // The item opens only when DoExpanding agrees, and it is asked first so that children added by
  // it count: Expand ignores an item without any.
  if (tree.DoExpanding(node) && node) tree.Tree().Expand(node->ItemId());
}

int HeadlessBackend::ShownImage(TTreeView& tree, const TTreeNode* node) {
  // The cast holds only for a tree whose peer was made by CreateTree of this backend.
  return static_cast<Tree&>(tree.Tree()).ImageIndex(node->ItemId());
}

void HeadlessBackend::CollapseNode(TTreeView& tree, TTreeNode* node) {
  if (!node) return;
  static_cast<Tree&>(tree.Tree()).Collapse(node->ItemId());
  // Collapse may have moved the selection without telling the view, so the view is made to check
  // it.
  tree.CheckSelection();
}

void HeadlessBackend::PressKey(TForm& form, TShortCut key) {
  // During a capture Esc ends the capture and does not reach the form, whose cancel button would
  // otherwise be pressed.
  if (capture_ && key == TShortCut{vk::Escape}) {
    capture_->CaptureCancel();
    return;
  }
  form.DoShortCut(key);
}

void HeadlessBackend::RightClickNode(TTreeView& tree, TTreeNode* node, int x, int y) {
  tree.DoRightClick(node, x, y);
}

void HeadlessBackend::PressContextKey(TTreeView& tree) {
  tree.DoContextKey();
}

void HeadlessBackend::MoveMouse(int x, int y) {
  if (capture_) capture_->CaptureMove(x, y);
}
void HeadlessBackend::ClickMouse(int x, int y) {
  if (capture_) capture_->CaptureClick(x, y);
}
void HeadlessBackend::RightClickMouse() {
  if (capture_) capture_->CaptureCancel();
}
void HeadlessBackend::LoseCapture() {
  if (capture_) capture_->CaptureCancel();
}

int HeadlessBackend::RunTimers() {
  // The ids are collected first, so a timer started by a tick waits for the next call. Intervals
  // play no part: with timers 4 and 5, where the tick of 4 stops 5, one tick runs and the result
  // is 1.
  std::vector<int> ids;
  for (auto& timer : timers_) ids.push_back(timer.id);
  int ran = 0;
  for (int id : ids) {
    // A tick may stop this timer or others: each is looked up afresh, its callback copied.
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](auto& t) { return t.id == id; });
    if (it == timers_.end()) continue;
    auto tick = it->tick;
    tick();
    ++ran;
  }
  return ran;
}

std::vector<Bounds> HeadlessBackend::FramesShowing() const {
  std::vector<Bounds> out;
  for (auto& [id, bounds] : frames_) out.push_back(bounds);
  return out;
}

void HeadlessBackend::FindNext(const std::string& text, bool matchCase, bool down) {
  if (findDialog_) findDialog_->DoFind(text, matchCase, down);
}

void HeadlessBackend::CloseFindDialog() {
  if (findDialog_) findDialog_->DoClose();
}

int HeadlessBackend::TrackPopupMenu(const std::vector<MenuLine>& lines, int x, int y) {
  menus.push_back({lines, x, y});
  // The choice serves one menu and is used up even when no line matches it.
  const std::string choice = std::exchange(menuChoice, "");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A greyed line cannot be chosen.
    if (StripHotKey(lines[i].caption) == StripHotKey(choice) && lines[i].enabled) return static_cast<int>(i);
  }
  return -1;
}

bool HeadlessBackend::AskYesNo(const std::string& text) {
  questions.push_back(text);
  // Answers are used up in order, one for each question; a question without one is answered no.
  if (answers.empty()) return false;
  const bool yes = answers.front();
  answers.pop_front();
  return yes;
}

bool HeadlessBackend::EditFields(const std::string& title, std::vector<DialogField>& fields) {
  dialogs.push_back({title, fields});
  const auto answer = std::exchange(dialogAnswer, nullptr);  // for one dialog
  // Without an answer function the result is false and the fields stay unchanged.
  return answer && answer(fields);
}

void HeadlessBackend::SetClipboardText(const std::string& text) {
  // Fails before the assignment, so the former text remains.
  if (clipboardFails) throw Exception("Cannot open clipboard");
  clipboard = text;
}

std::unique_ptr<Peer> HeadlessBackend::StartTimer(int, Callback<void()> tick) {
  // The interval is dropped, as ticks come only from RunTimers. Timers and frames draw their ids
  // from the same counter.
  timers_.push_back({++lastId_, tick});
  return std::make_unique<TimerPeer>(*this, lastId_);
}

std::unique_ptr<FramePeer> HeadlessBackend::CreateFrame() {
  return std::make_unique<HeadlessFrame>(*this, ++lastId_);
}

void HeadlessBackend::BeginCapture(TForm&, CaptureSink& sink) {
  // Thrown before the sink is stored, so TMouseCapture::Start leaves its flag unset and can be
  // called again.
  if (captureFails) throw Exception("Unable to capture the mouse");
  capture_ = &sink;
}

void HeadlessBackend::BeginDrag(TControl&, CaptureSink& sink) {
  // The error passes through TFinder::DoPress before dragging_ is set, and its Guard shows it.
  if (captureFails) throw Exception("Unable to capture the mouse");
  capture_ = &sink;
}

std::unique_ptr<WindowPeer> HeadlessBackend::CreateFinder(TFinder& finder, WindowPeer& parent) {
  return std::make_unique<Plain>(desktop_, MakeWindow(finder, &parent, "KestrovaFinder"));
}

void HeadlessBackend::PressFinder(TFinder& finder) { finder.DoPress(); }

std::unique_ptr<FindPeer> HeadlessBackend::ShowFindDialog(TFindDialog& dialog, TForm&) {
  return std::make_unique<HeadlessFind>(*this, dialog);
}

void HeadlessBackend::PostClose(TForm& form) {
  // The form is held by reference until the message runs, so it must still exist then.
  Post([this, &form] { CloseForm(form); });
}

void HeadlessBackend::CloseForm(TForm& form) { form.Close(); }

}  // namespace ui::headless
