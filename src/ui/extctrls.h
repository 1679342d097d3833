#pragma once
// A timer, frame windows on the screen and the mouse captured by a form.
#include <functional>
#include <memory>

#include "ui/controls.h"

namespace ui {

class TForm;

class TTimer : public TComponent {
 public:
  TTimer(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}
  int Interval = 1000;  // milliseconds
  bool Enabled() const { return peer_ != nullptr; }
  // Starts it afresh with the interval, or stops it.
  void SetEnabled(bool enabled);
  TNotifyEvent OnTimer;

 private:
  std::unique_ptr<Peer> peer_;
};

// A frame drawn around the part of a rectangle that is on the screen (nothing for a rectangle
// wholly off it) by small windows of its own above all others, so that nothing is drawn on
// other programs' windows; the windows exist only while the frame is shown.
class TScreenFrame {
 public:
  void Show(const Bounds& screen);
  void Hide() { peer_.reset(); }
  bool Showing() const { return peer_ != nullptr; }

 private:
  std::unique_ptr<Peer> peer_;
};

// The mouse captured by a form: every move and click anywhere on the screen is reported here,
// with the pointer a crosshair, until a click, Esc, the right button or the loss of the capture.
class TMouseCapture : private CaptureSink {
 public:
  ~TMouseCapture() override { Stop(); }
  // Raises an error when the mouse cannot be captured; nothing has begun then.
  void Start(TForm& form);
  void Stop();  // ends it without an event
  bool Active() const { return active_; }

  std::function<void(int x, int y)> OnMove;   // screen pixels
  std::function<void(int x, int y)> OnClick;  // the capture has ended
  std::function<void()> OnCancel;             // the capture has ended

 private:
  void CaptureMove(int x, int y) override;
  void CaptureClick(int x, int y) override;
  void CaptureCancel() override;
  bool active_ = false;
};

}  // namespace ui
