// The panel of the selected window, its "Show" and "Hide fff" commands and "Copy Details".
#include <vector>

#include "app/KestrovaUnit.h"
#include "ui/clipbrd.h"
#include "ui/sysutils.h"

namespace KestrovaUnit {

// Counts on the global form and ignores the value argument, so SetCaptions must zero KidCount
// before each enumeration. The nonzero result keeps the enumeration going.
std::int32_t CountKidProc(os::Hwnd, std::intptr_t) {
  ++KestrovaWindow->KidCount;
  return -1;
}

void TKestrovaWindow::ClearCaptions() {
  for (int i = 0; i < ComponentCount(); ++i) {
    // An empty one is left alone: each setting is a round trip to the window system.
    auto* label = Components(i)->AsLabel();
    if (label && !label->Caption().empty()) label->SetCaption("");
  }
}

void TKestrovaWindow::SetCaptions(os::Hwnd handle) {
  os::Rect rect;
  // The rectangle doubles as the test that the window still exists, since a node can outlive its
  // window.
  if (!Windows().GetWindowRect(handle, &rect)) {
    CaptionLabel->SetCaption("Caption Not Available");
    return;
  }
  const WindowNames names = ReadWindowNames(handle);
  KidCount = 0;
  // Every descendant is passed to the callback, so grandchildren count too, whereas AddKids keeps
  // direct children only.
  Windows().EnumChildWindows(handle, CountKidProc, 0);
  // Read once: another program's window may change between two reads.
  const bool visible = Windows().IsWindowVisible(handle);

  MaxLabel->SetCaption(Windows().IsZoomed(handle) ? "Maximized" : "Not Maximized");
  VisibiltyLabel->SetCaption(visible ? "Visible" : "Not Visible");
  EnabledLabel->SetCaption(Windows().IsWindowEnabled(handle) ? "Enabled" : "Not Enabled");
  // Edges are 32-bit; their difference wraps as the system's own arithmetic does.
  auto difference = [](std::int32_t a, std::int32_t b) {
    // Signed overflow would be undefined, so the subtraction is unsigned: right 1928 and left -8
    // give 1936.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  };
  // Must come after the enumeration, because the table copies KidCount as it stands.
  const struct {
    ui::TLabel* label;
    const char* name;
    std::int32_t value;
  } numbers[] = {
      {ChildCountLabel, "Child count = ", KidCount},
      {LblLeft, "Left ", rect.left},
      {LblTop, "Top ", rect.top},
      {LblWidth, "Width ", difference(rect.right, rect.left)},
      {LblHeight, "Height ", difference(rect.bottom, rect.top)},
  };
  for (const auto& n : numbers) n.label->SetCaption(n.name + ui::IntToStr(n.value));
  CaptionLabel->SetCaption("Caption = " + (names.title.empty() ? "No Title" : names.title));
  ClassLabel->SetCaption("Window Class = " + names.className);
  ShowWindowBtn->SetEnabled(!visible);
  HideWindowBtn->SetEnabled(visible);
}

// Clears first, so selecting nothing, or a node outside the "Windows" branch, leaves the panel
// blank.
void TKestrovaWindow::TVClick(TComponent*) {
  ClearCaptions();
  TTreeNode* selected = TV->Selected();
  if (!selected || !IsWindowNode(selected)) return;
  SetCaptions(GetHandle(selected->Text()));
}

void TKestrovaWindow::TVChange(TComponent*, TTreeNode*) { TVClick(this); }

void TKestrovaWindow::ABunchOfClick(TComponent* Sender) {
  TTreeNode* selected = TV->Selected();
  // ClearCaptions leaves the buttons as they were, so one can still be enabled with no window node
  // selected; GetHandle must not parse such a node's text.
  if (!selected || !IsWindowNode(selected)) return;
  const os::Hwnd handle = GetHandle(selected->Text());
  if (Sender == HideWindowBtn) Windows().ShowWindow(handle, os::kSwHide);
  if (Sender == ShowWindowBtn) Windows().ShowWindow(handle, os::kSwShowNormal);
  // Reads the window again, so the captions and the two buttons follow what the window did, not
  // what was asked.
  SetCaptions(handle);
}

std::string DetailsText(const ui::TComponent& owner) {
  std::vector<const ui::TControl*> labels;
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    if (auto* label = owner.Components(i)->AsLabel()) labels.push_back(label);
  }
  // Reading order, whatever order the labels were created in: (top 10, left 200), (10, 8), (30, 8)
  // comes out as (10, 8), (10, 200), (30, 8).
  ui::StableSort(labels, [](const ui::TControl* a, const ui::TControl* b) {
    const ui::ControlLayout &la = a->Layout(), &lb = b->Layout();
    return la.top != lb.top ? la.top < lb.top : la.left < lb.left;
  });
  std::string text;
  for (const ui::TControl* label : labels) {
    if (!label->Caption().empty()) text += label->Caption() + "\r\n";
  }
  return text;
}

void TKestrovaWindow::CopyDetailsClick(TComponent*) {
  ui::Clipboard().SetAsText(DetailsText(*this));
}

}  // namespace KestrovaUnit
