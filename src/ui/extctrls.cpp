/*
 * Turns backend peers and mouse reports into the program's events, raised inside the application's
 * error boundary. Both capture classes set their flag only after the backend has accepted the
 * capture and clear it before they raise the closing event, so that a handler can start a new
 * capture at once.
 */
#include "ui/extctrls.h"

#include <algorithm>

#include "ui/forms.h"

namespace ui {

void TTimer::SetEnabled(bool enabled) {
  // The old peer goes first, so enabling a running timer begins a full new interval; a later
  // change of Interval waits for the next enabling.
  peer_.reset();
  if (!enabled) return;
  peer_ = Application->Ui().StartTimer(Interval, [this] { Application->Raise(OnTimer, this); });
}

void TScreenFrame::Show(const Bounds& screen) {
  // A maximized window's edges lie off the screen, and so would its whole frame.
  const Bounds desktop = Application->Screen().Desktop();
  // On a desktop from 0 to 1280, a window at -8 with width 1296 is cut to 0 and 1280.
  const int left = std::max(screen.left, desktop.left), top = std::max(screen.top, desktop.top);
  const int right = std::min(screen.left + screen.width, desktop.left + desktop.width);
  const int bottom = std::min(screen.top + screen.height, desktop.top + desktop.height);
  if (left >= right || top >= bottom) {
    Hide();
    return;
  }
  if (!peer_) peer_ = Application->Ui().CreateFrame();
  peer_->Show({left, top, right - left, bottom - top});
  showing_ = true;
}

void TScreenFrame::Hide() {
  if (peer_ && showing_) peer_->Hide();
  showing_ = false;
}

void TMouseCapture::Start(TForm& form) {
  if (active_) return;
  // Active once it has begun: a capture refused (an error raised) can be started again.
  Application->Ui().BeginCapture(form, *this);
  active_ = true;
}

void TMouseCapture::Stop() {
  if (!active_) return;
  // Cleared first, so that a cancel reported from inside EndCapture is ignored.
  active_ = false;
  Application->Ui().EndCapture();
}

void TMouseCapture::CaptureMove(int x, int y) {
  if (!active_) return;
  Application->Raise(OnMove, x, y);
}

void TMouseCapture::CaptureClick(int x, int y) {
  if (!active_) return;
  Stop();
  Application->Raise(OnClick, x, y);
}

void TMouseCapture::CaptureCancel() {
  if (!active_) return;
  Stop();
  Application->Raise(OnCancel);
}

TFinder::TFinder(TComponent* owner, TWinControl* parent, const ControlLayout& layout,
                 const FinderLayout& pictures)
    : TControl(owner, parent, layout), pictures_(pictures) {
  Attach(Application->Ui().CreateFinder(*this, parent->Window()));
}

// A drag still running is ended here, before the backend's sink is gone.
TFinder::~TFinder() { End(); }

void TFinder::DoPress() {
  if (dragging_) return;
  Application->Guard([&] {
    // Dragging once it has begun: a capture refused can be tried again with the next press.
    Application->Ui().BeginDrag(*this, *this);
    dragging_ = true;
    if (OnDragStart) OnDragStart(this);
  });
}

void TFinder::End() {
  if (!dragging_) return;
  dragging_ = false;
  Application->Ui().EndCapture();
}

void TFinder::CaptureMove(int x, int y) {
  if (!dragging_) return;
  Application->Raise(OnDragMove, x, y);
}

void TFinder::CaptureClick(int x, int y) {
  if (!dragging_) return;
  End();
  Application->Raise(OnDrop, x, y);
}

void TFinder::CaptureCancel() {
  if (!dragging_) return;
  End();
  Application->Raise(OnDragCancel, this);
}

}  // namespace ui
