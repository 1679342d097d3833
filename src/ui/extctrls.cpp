#include "ui/extctrls.h"

#include <algorithm>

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
  // A maximized window's edges lie off the screen, and so would its whole frame.
  const Bounds desktop = Application->Screen().Desktop();
  const int left = std::max(screen.left, desktop.left), top = std::max(screen.top, desktop.top);
  const int right = std::min(screen.left + screen.width, desktop.left + desktop.width);
  const int bottom = std::min(screen.top + screen.height, desktop.top + desktop.height);
  if (left >= right || top >= bottom) return;
  peer_ = Application->Ui().ShowFrame({left, top, right - left, bottom - top});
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
