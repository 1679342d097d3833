#pragma once
// Components and the plain controls of a form: panel, label, bitmap button, image list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/backend.h"

namespace ui {

class TComponent;
class TWinControl;
class TLabel;
class TTreeView;
class TPopupMenu;
using TNotifyEvent = Callback<void(TComponent* sender)>;

// A component is owned by another and deleted with it; the owner lists what it owns in the order
// of creation, and a component leaves that list when it goes, also one whose construction fails.
class TComponent {
 public:
  TComponent(TComponent* owner, std::string name);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_[index]; }

  // The component as the kind of it that code looks for among what an owner holds, or null:
  // the program is built without run-time type information, so without dynamic_cast.
  virtual TWinControl* AsWinControl() { return nullptr; }
  virtual TLabel* AsLabel() { return nullptr; }
  virtual TTreeView* AsTreeView() { return nullptr; }
  virtual TPopupMenu* AsPopupMenu() { return nullptr; }

 protected:
  // Deletes what this component owns, newest first. A container calls it while its own list
  // of child controls still stands, since each child leaves that list as it goes.
  void DestroyComponents();

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};

enum class TAlign { alNone, alTop, alBottom, alClient };

enum class TColor { clWindowText, clCaptionText };

struct TFont {
  const char* name = "MS Sans Serif";
  int height = -11;  // pixels at 96 DPI; negative: character height
  bool bold = false;
  TColor color = TColor::clWindowText;
};

// The layout of one control, in pixels at 96 DPI.
struct ControlLayout {
  const char* name = "";
  int left = 0, top = 0, width = 0, height = 0;
  TAlign align = TAlign::alNone;
  int right = -1;  // not aligned: kept this far from the parent's right edge (-1: from its left)
  const char* caption = "";
  bool enabled = true;
  int tabOrder = -1;  // -1: no tab stop
  int id = 0;         // control identifier of the window
  TFont font{};
};

class TControl : public TComponent {
 public:
  TControl(TComponent* owner, TWinControl* parent, const ControlLayout& layout);
  ~TControl() override;

  const ControlLayout& Layout() const { return layout_; }
  TWinControl* Parent() const { return parent_; }
  WindowPeer& Window() const { return *peer_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& text);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void SetFocus();  // the keyboard's focus, its form made active
  // Places the control at pixel bounds within its parent (already scaled).
  void SetPixelBounds(const Bounds& bounds);
  const Bounds& PixelBounds() const { return pixelBounds_; }

 protected:
  void Attach(std::unique_ptr<WindowPeer> peer);

 private:
  ControlLayout layout_;
  TWinControl* parent_;
  std::string caption_;
  bool enabled_;
  Bounds pixelBounds_{};
  std::unique_ptr<WindowPeer> peer_;
};

// A control that holds other controls and lays them out by their alignment.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override { DestroyComponents(); }
  TWinControl* AsWinControl() override { return this; }
  void Realign();  // lays out the aligned children in the client area
  virtual Bounds ClientPixels() const;
  void AddChild(TControl* child) { children_.push_back(child); }
  void RemoveChild(TControl* child);
  void ApplyTabOrder();

 private:
  std::vector<TControl*> children_;
};

class TPanel : public TWinControl {
 public:
  TPanel(TComponent* owner, TWinControl* parent, const ControlLayout& layout);
};

class TLabel : public TControl {
 public:
  TLabel(TComponent* owner, TWinControl* parent, const ControlLayout& layout);
  TLabel* AsLabel() override { return this; }
};

class TBitBtn : public TControl {
 public:
  TBitBtn(TComponent* owner, TWinControl* parent, const ControlLayout& layout);
  TNotifyEvent OnClick;
  // What a press of the button does: the handler runs inside the application's error boundary.
  void Click();
};

// A read-only text of many lines with scroll bars; its caption is the text, lines ended by CR LF.
class TMemo : public TControl {
 public:
  TMemo(TComponent* owner, TWinControl* parent, const ControlLayout& layout);
};

class TImageList : public TComponent {
 public:
  // Pictures of size x size pixels, from bitmaps drawn at that size.
  TImageList(TComponent* owner, std::string name, int size, std::vector<int> bitmapIds);
  ~TImageList() override;
  std::uintptr_t Handle() const { return handle_; }
  int Size() const { return size_; }

 private:
  int size_;
  std::uintptr_t handle_;
};

// Sorts controls, keeping the order of those neither of which goes before the other: one sort
// for all that sort controls, since each instance of the standard's stable sort costs 2 KB.
void StableSort(std::vector<const TControl*>& controls,
                bool (*before)(const TControl* a, const TControl* b));

// Design units (96 DPI) to the screen's pixels.
int ScaleToScreen(int value96);

}  // namespace ui
