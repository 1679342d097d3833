// The properties dialog's finder: dragged onto a window, it shows that window's properties as
// the pointer goes, and its release selects the window's node as "Pick a Window" does.
#include <cstdlib>

#include "app/Commands.h"
#include "app/KestrovaUnit.h"
#include "app/Properties.h"
#include "resource.h"

namespace KestrovaUnit {
namespace {

// Drawn at these sizes (res/draw_images.py); chosen as the node pictures are.
constexpr ui::FinderLayout kDrawn[] = {
    {32, IDB_FINDER, IDB_FINDER_TAKEN, ""},
    {40, IDB_FINDER_40, IDB_FINDER_TAKEN_40, ""},
    {48, IDB_FINDER_48, IDB_FINDER_TAKEN_48, ""},
    {64, IDB_FINDER_64, IDB_FINDER_TAKEN_64, ""},
};

constexpr char kHint[] =
    "Drag the target onto a window to see its properties; let go to select its node";

Commands::TCommands& TreeCommands() { return *KestrovaWindow->TreeCommands; }

}  // namespace

ui::FinderLayout FinderPictures() {
  const int wanted = ui::ScaleToScreen(32);
  const ui::FinderLayout* best = &kDrawn[0];
  for (const ui::FinderLayout& p : kDrawn)
    if (std::abs(p.pictureSize - wanted) <= std::abs(best->pictureSize - wanted)) best = &p;
  ui::FinderLayout chosen = *best;
  chosen.hint = kHint;
  return chosen;
}

void TPropertiesForm::ShowLines(const std::string& caption, PropertyList lines) {
  SetCaption(caption);
  shown_ = std::move(lines);
  Memo->SetCaption(PropertiesText(shown_));
}

void TPropertiesForm::ShowBeforeDrag() {
  target_ = before_.target;
  ShowLines(before_.caption, before_.shown);
}

void TPropertiesForm::FinderDragStart(ui::TComponent*) {
  before_ = {target_, Caption(), shown_};
  TreeCommands().StopPointing();
}

void TPropertiesForm::FinderDragMove(int x, int y) {
  Commands::TCommands& commands = TreeCommands();
  // One reading for each window entered: the pointer moving within it reads nothing again.
  if (!commands.PointAt({x, y})) return;
  const os::Hwnd window = commands.Pointed();
  if (!window || window == static_cast<os::Hwnd>(Finder->Window().Handle())) {
    commands.StopPointing();  // over the finder itself a release cancels: nothing is framed
    ShowBeforeDrag();
    return;
  }
  PropertiesTarget target{.kind = PropertiesTarget::Kind::window};
  target.window = window;
  // Read as "Refresh" reads, the text within the same bounded wait.
  ShowLines("Properties of " + WindowNodeText(window), ReadProperties(target));
}

void TPropertiesForm::FinderDrop(int x, int y) {
  Commands::TCommands& commands = TreeCommands();
  commands.StopPointing();
  const os::Hwnd window = commands.WindowAt({x, y});
  const bool overFinder = window == static_cast<os::Hwnd>(Finder->Window().Handle());
  // The dialog does not follow the selection the pick makes (an "Update" on the way may select
  // others): it reads the window picked once, after.
  ui::TTreeNode* node = nullptr;
  if (window && !overFinder) {
    dropping_ = true;
    struct Done {
      bool& dropping;
      ~Done() { dropping = false; }
    } done{dropping_};
    node = commands.PickWindow(window);
  }
  if (node) {
    ShowProperties(TargetOf(node), node->Text());
  } else {
    ShowBeforeDrag();
  }
}

void TPropertiesForm::FinderDragCancel(ui::TComponent*) {
  TreeCommands().StopPointing();
  ShowBeforeDrag();
}

}  // namespace KestrovaUnit
