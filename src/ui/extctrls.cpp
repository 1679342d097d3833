#include "ui/extctrls.h"

#include "ui/forms.h"

namespace ui {

void TTimer::SetEnabled(bool enabled) {
  peer_.reset();
  if (!enabled) return;
  peer_ = Application->Ui().StartTimer(Interval, [this] {
    Application->Guard([this] {
      if (OnTimer) OnTimer(this);
    });
  });
}

void TScreenFrame::Show(const Bounds& screen) {
  peer_.reset();
  peer_ = Application->Ui().ShowFrame(screen);
}

void TMouseCapture::Start(TForm& form) {
  if (active_) return;
  // Active once it has begun: a capture refused (an error raised) can be started again.
  Application->Ui().BeginCapture(form, *this);
  active_ = true;
}

void TMouseCapture::Stop() {
  if (!active_) return;
  active_ = false;
  Application->Ui().EndCapture();
}

void TMouseCapture::CaptureMove(int x, int y) {
  if (!active_) return;
  Application->Guard([&] {
    if (OnMove) OnMove(x, y);
  });
}

void TMouseCapture::CaptureClick(int x, int y) {
  if (!active_) return;
  Stop();
  Application->Guard([&] {
    if (OnClick) OnClick(x, y);
  });
}

void TMouseCapture::CaptureCancel() {
  if (!active_) return;
  Stop();
  Application->Guard([&] {
    if (OnCancel) OnCancel();
  });
}

}  // namespace ui
