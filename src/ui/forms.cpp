/*
 * Connects forms and the application object to the backend: a form passes its geometry to its
 * peer, and handlers run inside Guarded, which turns an exception into a message box. The
 * Application pointer must be set before a form is built, since the constructor asks it for the
 * peer. Closing the main form calls Terminate, which ends the message loop.
 */
#include "ui/forms.h"

#include "ui/comctrls.h"
#include "ui/sysutils.h"

namespace ui {

TApplication* Application = nullptr;

TForm::TForm(const FormLayout& layout)
    : TWinControl(nullptr, nullptr, ControlLayout{.name = layout.name, .caption = layout.caption,
                                                .font = layout.font}) {
  auto peer = Application->Ui().CreateForm(*this);
  // The base class owns the peer after Attach; form_ is a typed pointer to the same object.
  form_ = peer.get();
  Attach(std::move(peer));
  form_->SetClientSize(ScaleToScreen(layout.clientWidth), ScaleToScreen(layout.clientHeight));
}

TForm::~TForm() = default;

Bounds TForm::ClientPixels() const { return form_->ClientSize(); }

void TForm::SetBound(int Bounds::*edge, int value) {
  Bounds b = form_->GetBounds();
  b.*edge = value;
  form_->SetBounds(b);
}

void TForm::Close() {
  Application->Guard([&] { CloseRequest(); });
}

void TForm::CloseRequest() {
  if (released_) return;
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  TCloseAction action = TCloseAction::caHide;
  // Counts requests in progress: when OnClose calls Close again, the inner one sees 2 and stops
  // after its handlers, and the outer one sees 1 and decides. Depth counts down also when a
  // handler throws.
  ++closing_;
  struct Depth {
    int& n;
    ~Depth() { --n; }
  } depth{closing_};
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone || closing_ > 1) return;
  const bool main = Application->MainForm() == this;
  // Another form that is only hidden may be shown again.
  if (main || action != TCloseAction::caHide) released_ = true;
  form_->Hide();
  if (main) Application->Terminate();
}

bool TForm::DoShortCut(TShortCut shortCut) {
  if (CancelButton && shortCut == TShortCut{vk::Escape}) {
    CancelButton->Click();
    return true;
  }
  bool handled = false;
  Application->Guard([&] {
    if (shortCut == TShortCut{vk::Apps} || shortCut == TShortCut{vk::F10, ssShift}) {
      // The context-menu keys open the menu of the form's tree for its selected node,
      // whichever control has the focus.
      for (int i = 0; i < ComponentCount() && !handled; ++i) {
        auto* tree = Components(i)->AsTreeView();
        if (tree && tree->PopupMenu) {
          tree->DoContextKey();
          handled = true;
        }
      }
      // Leaves only the lambda: these two keys are not tried as menu shortcuts, even when no tree
      // took them.
      return;
    }
    for (int i = 0; i < ComponentCount() && !handled; ++i) {
      if (auto* menu = Components(i)->AsPopupMenu()) handled = menu->IsShortCut(shortCut);
    }
  });
  return handled;
}

void TScreen::SetCursor(int cursor) {
  cursor_ = cursor;
  Application->Ui().SetCursor(cursor);
}

int TScreen::Width() const { return Application->Os().system->ScreenWidth(); }
int TScreen::Height() const { return Application->Os().system->ScreenHeight(); }
Bounds TScreen::Desktop() const {
  const os::Rect r = Application->Os().system->VirtualScreen();
  // Edges become sizes: left -1280 and right 1920 give a width of 3200.
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TApplication::TApplication(Backend& backend, os::Platform platform)
    : backend_(backend), platform_(platform) {
  Application = this;
}

TApplication::~TApplication() {
  // Forms go in reverse order of creation, while the application object still stands.
  while (!forms_.empty()) forms_.pop_back();
  if (Application == this) Application = nullptr;
}

void TApplication::Created(TForm& form) {
  // Set before OnCreate, so a handler that closes the first form already ends the application, and
  // Run then starts no loop.
  if (!mainForm_) mainForm_ = &form;
  form.Realign();
  form.ApplyTabOrder();
  Guard([&] {
    if (form.OnCreate) form.OnCreate(&form);
  });
  form.Show();
}

void TApplication::Run() {
  if (!terminated_) backend_.RunMessageLoop();
}

void TApplication::ProcessMessages() {
  if (!backend_.ProcessMessages()) terminated_ = true;
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  backend_.Terminate();
}

bool TApplication::Guarded(const Callback<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(Exception("Unknown error"));
  }
  return false;
}

void TApplication::ShowException(const std::exception& error) { backend_.ShowMessage(error.what()); }

}  // namespace ui
