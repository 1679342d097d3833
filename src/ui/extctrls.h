#pragma once
// A timer, frame windows on the screen and the mouse captured by a form.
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
// wholly off it) by a window of its own above all others, so that nothing is drawn on other
// programs' windows; the window is made at the first showing and then only moved and hidden.
class TScreenFrame {
 public:
  void Show(const Bounds& screen);
  void Hide();
  bool Showing() const { return showing_; }

 private:
  std::unique_ptr<FramePeer> peer_;
  bool showing_ = false;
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

  Callback<void(int x, int y)> OnMove;   // screen pixels
  Callback<void(int x, int y)> OnClick;  // the capture has ended
  Callback<void()> OnCancel;             // the capture has ended

 private:
  void CaptureMove(int x, int y) override;
  void CaptureClick(int x, int y) override;
  void CaptureCancel() override;
  bool active_ = false;
};

// A picture to drag from: a press of the left button on it captures the mouse, with the pointer
// a crosshair and the picture drawn as taken away, and every move anywhere on the screen is
// reported until the button is let go (a drop) or Esc or the loss of the capture (a cancel).
// The press and the release reach no other window.
struct FinderLayout {
  int pictureSize = 0;       // pixels of the pictures, as drawn
  int picture = 0;           // bitmap resources: as it rests,
  int takenPicture = 0;      // and while it is dragged
  const char* hint = "";     // the tooltip
};

class TFinder : public TControl, public CaptureSink {
 public:
  TFinder(TComponent* owner, TWinControl* parent, const ControlLayout& layout,
          const FinderLayout& pictures);
  ~TFinder() override;
  const FinderLayout& Pictures() const { return pictures_; }
  bool Dragging() const { return dragging_; }

  TNotifyEvent OnDragStart;
  Callback<void(int x, int y)> OnDragMove;  // screen pixels
  Callback<void(int x, int y)> OnDrop;      // the drag has ended
  TNotifyEvent OnDragCancel;                // the drag has ended

  // Reported by the backend: the left button pressed on the picture; then the sink's calls.
  void DoPress();
  void CaptureMove(int x, int y) override;
  void CaptureClick(int x, int y) override;
  void CaptureCancel() override;

 private:
  void End();
  FinderLayout pictures_;
  bool dragging_ = false;
};

}  // namespace ui
