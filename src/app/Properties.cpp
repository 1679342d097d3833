// The properties dialog, and the main form's commands that open it.
#include "app/Properties.h"

#include <algorithm>

#include "app/ClassInfo.h"
#include "app/Commands.h"
#include "app/KestrovaUnit.h"
#include "app/Nodes.h"
#include "app/WindowActions.h"
#include "resource.h"
#include "ui/clipbrd.h"
#include "ui/menus.h"

namespace KestrovaUnit {

// Null until PropertiesClick first makes the dialog, and null again once the dialog is destroyed,
// so the main form's handlers test it before each use.
TPropertiesForm* PropertiesForm = nullptr;

TPropertiesForm::TPropertiesForm()
    : TForm({.name = "PropertiesForm", .caption = "Properties", .clientWidth = 380,
             .clientHeight = 320}) {
  using ui::TAlign;
  FinderPanel = new ui::TPanel(this, this, {.name = "FinderPanel", .height = 40,
                                            .align = TAlign::alTop, .id = IDC_FINDERPANEL});
  Finder = new ui::TFinder(this, FinderPanel,
                           {.name = "Finder", .left = 8, .top = 4, .width = 32, .height = 32,
                            .caption = "Finder Tool", .id = IDC_FINDER},
                           FinderPictures());
  // The memo takes what the two panels leave: 320 of client height less 40 above and 39 below is
  // 241.
  Memo = new ui::TMemo(this, this, {.name = "Memo", .height = 241, .align = TAlign::alClient,
                                    .tabOrder = 0, .id = IDC_PROPERTIESMEMO});
  ButtonPanel = new ui::TPanel(this, this, {.name = "ButtonPanel", .height = 39,
                                            .align = TAlign::alBottom, .tabOrder = 1,
                                            .id = IDC_PROPERTIESPANEL});
  RefreshBtn = new ui::TBitBtn(this, ButtonPanel, {.name = "RefreshBtn", .left = 8, .top = 8,
                                                   .width = 75, .height = 23,
                                                   .caption = "&Refresh", .tabOrder = 0,
                                                   .id = IDC_REFRESHBTN});
  CopyBtn = new ui::TBitBtn(this, ButtonPanel, {.name = "CopyBtn", .left = 89, .top = 8,
                                                .width = 75, .height = 23, .caption = "&Copy",
                                                .tabOrder = 1, .id = IDC_COPYBTN});
  // At the right edge whatever the dialog's width.
  CloseBtn = new ui::TBitBtn(this, ButtonPanel, {.name = "CloseBtn", .left = 297, .top = 8,
                                                 .width = 75, .height = 23, .right = 8,
                                                 .caption = "C&lose",
                                                 .tabOrder = 2, .id = IDC_CLOSEBTN});
  RefreshBtn->OnClick = [this](ui::TComponent* s) { RefreshBtnClick(s); };
  CopyBtn->OnClick = [this](ui::TComponent* s) { CopyBtnClick(s); };
  CloseBtn->OnClick = [this](ui::TComponent* s) { CloseBtnClick(s); };
  CancelButton = CloseBtn;
  Finder->OnDragStart = [this](ui::TComponent* s) { FinderDragStart(s); };
  Finder->OnDragMove = [this](int x, int y) { FinderDragMove(x, y); };
  Finder->OnDrop = [this](int x, int y) { FinderDrop(x, y); };
  Finder->OnDragCancel = [this](ui::TComponent* s) { FinderDragCancel(s); };
}

TPropertiesForm::~TPropertiesForm() {
  // Cleared only when it points to this object, so destroying another instance leaves the current
  // dialog reachable.
  if (PropertiesForm == this) PropertiesForm = nullptr;
}

// The target is stored first because RefreshBtnClick reads target_, not a parameter. The timer is
// made on the first call and reused by later ones.
void TPropertiesForm::ShowProperties(const PropertiesTarget& target, std::string_view nodeText) {
  target_ = target;
  SetCaption(std::string("Properties of ").append(nodeText));
  RefreshBtnClick(this);
  // A window that closes while it is shown is marked so without waiting for "Refresh".
  if (!watch_) {
    watch_ = new ui::TTimer(this, "WatchTimer");
    // In milliseconds: a closed window is noticed about half a second later at most, unless a drag
    // is going on.
    watch_->Interval = 500;
    watch_->OnTimer = [this](ui::TComponent*) { WatchTimerTick(); };
  }
  // Only a window is watched; a process or module target turns the timer off. This also starts the
  // watch again after a tick has ended it.
  watch_->SetEnabled(target_.kind == PropertiesTarget::Kind::window);
}

// Serves the button, ShowProperties and the timer alike. The result stays in shown_, so that
// CopyBtnClick can use it without another reading.
void TPropertiesForm::RefreshBtnClick(ui::TComponent*) {
  if (!kept_) kept_ = std::make_unique<KeptReading>();
  shown_ = kept_->Show(target_, ReadProperties(target_), ui::Application->Os().system->Now());
  Memo->SetCaption(PropertiesText(shown_));
}

void TPropertiesForm::WatchTimerTick() {
  if (Finder->Dragging()) return;  // the dialog shows the window under the pointer
  if (!Visible()) {
    // Nobody sees a hidden dialog, so the watch ends here; the next ShowProperties for a window
    // resumes it.
    watch_->SetEnabled(false);
  } else if (!Windows().IsWindow(target_.window)) {
    // Stopped before the refresh: the window is gone for good, and a running timer would read it
    // again at every tick.
    watch_->SetEnabled(false);
    RefreshBtnClick(this);
  }
}

void TPropertiesForm::CopyBtnClick(ui::TComponent*) {
  // Built from the last reading shown, not a new one, so the clipboard matches the memo even if
  // the target has changed since.
  ui::Clipboard().SetAsText(PropertiesText(shown_));
}

void TPropertiesForm::CloseBtnClick(ui::TComponent*) { Close(); }

bool TKestrovaWindow::HasProperties() {
  return TargetOf(TV->Selected()).kind != PropertiesTarget::Kind::none;
}

void TKestrovaWindow::PropertiesClick(TComponent*) {
  const PropertiesTarget target = TargetOf(TV->Selected());
  // Past this test a node is selected, since no selection gives Kind::none; the Selected()->Text()
  // below relies on that.
  if (target.kind == PropertiesTarget::Kind::none) return;
  if (!PropertiesForm) {
    ui::Application->CreateForm(PropertiesForm);
    WindowActions::AddToProperties(*PropertiesForm);
    // Over the form, as a dialog opens over its owner, but on the screen: a title bar out of
    // it could not be taken to move the dialog. Later it stays where the user put it.
    const ui::Bounds screen = ui::Application->Screen().Desktop();
    // Limits one coordinate to the screen. With start 0, length 1920 and size 380, 1700 becomes
    // 1540 and -50 becomes 0. The max comes last, so a dialog larger than the screen keeps its
    // left or top edge visible.
    auto within = [](int at, int size, int start, int length) {
      return std::max(start, std::min(at, start + length - size));
    };
    // Centred on the main form: at left 100, widths of 340 and 390 give 100 - 25 = 75, before the
    // limit is applied.
    PropertiesForm->SetLeft(within(Left() + (Width() - PropertiesForm->Width()) / 2,
                                   PropertiesForm->Width(), screen.left, screen.width));
    PropertiesForm->SetTop(within(Top() + (Height() - PropertiesForm->Height()) / 2,
                                  PropertiesForm->Height(), screen.top, screen.height));
  }
  // Filled before it is shown, so a new dialog never appears empty; one already open just changes
  // its target.
  PropertiesForm->ShowProperties(target, TV->Selected()->Text());
  PropertiesForm->Show();
}

// Runs on each selection change, after TVChange. It never opens the dialog, and does nothing while
// Dropping() holds.
void TKestrovaWindow::PropertiesFollowSelection() {
  if (!PropertiesForm || !PropertiesForm->Visible() || PropertiesForm->Dropping()) return;
  const TTreeNode* selected = TV->Selected();
  const PropertiesTarget target = TargetOf(selected);
  // A node with no properties (a root) leaves the dialog showing what it showed.
  if (target.kind != PropertiesTarget::Kind::none) {
    PropertiesForm->ShowProperties(target, selected->Text());
  }
}

}  // namespace KestrovaUnit
