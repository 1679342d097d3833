#include "app/KestrovaUnit.h"
#include "app/WindowActions.h"

#include <cstdlib>

#include "app/DesktopCommands.h"
#include "app/Ini_U.h"
#include "resource.h"

namespace KestrovaUnit {

using ui::TAlign;

TKestrovaWindow* KestrovaWindow = nullptr;
TTreeNode* WindowsNode = nullptr;
TTreeNode* ProcessesNode = nullptr;
TTreeNode* ModulesNode = nullptr;

namespace {

constexpr ui::TFont kCaptionFont{.color = ui::TColor::clCaptionText};
constexpr ui::TFont kTreeFont{.bold = true};

// The panel's labels and buttons at 96 DPI, in the order they are made; labels start with the
// design caption that FormCreate clears.
struct LabelPlace {
  ui::TLabel* TKestrovaWindow::*label;
  const char* name;
  int left, top, id;
};
constexpr LabelPlace kFirstLabel[] = {{&TKestrovaWindow::LblLeft, "LblLeft", 5, 5, IDC_LBLLEFT}};
constexpr LabelPlace kLabels[] = {
    {&TKestrovaWindow::MaxLabel, "MaxLabel", 100, 5, IDC_MAXLABEL},
    {&TKestrovaWindow::VisibiltyLabel, "VisibiltyLabel", 100, 20, IDC_VISIBILTYLABEL},
    {&TKestrovaWindow::EnabledLabel, "EnabledLabel", 100, 35, IDC_ENABLEDLABEL},
    {&TKestrovaWindow::ClassLabel, "ClassLabel", 200, 5, IDC_CLASSLABEL},
    {&TKestrovaWindow::ChildCountLabel, "ChildCountLabel", 200, 20, IDC_CHILDCOUNTLABEL},
    {&TKestrovaWindow::CaptionLabel, "CaptionLabel", 200, 35, IDC_CAPTIONLABEL},
    {&TKestrovaWindow::LblTop, "LblTop", 5, 20, IDC_LBLTOP},
    {&TKestrovaWindow::LblWidth, "LblWidth", 5, 35, IDC_LBLWIDTH},
    {&TKestrovaWindow::LblHeight, "LblHeight", 5, 50, IDC_LBLHEIGHT},
};

template <std::size_t N>
void AddLabels(TKestrovaWindow& form, const LabelPlace (&places)[N]) {
  for (const LabelPlace& p : places) {
    const bool caption = p.label == &TKestrovaWindow::CaptionLabel;
    form.*p.label = new ui::TLabel(
        &form, form.Panel5,
        {.name = p.name, .left = p.left, .top = p.top, .width = 30, .height = 13,
         .caption = "----------", .id = p.id, .font = caption ? kCaptionFont : ui::TFont{}});
  }
}

struct ButtonPlace {
  ui::TBitBtn* TKestrovaWindow::*button;
  const char* name;
  int left, width;
  const char* caption;
  bool enabled;
  int tabOrder, id;
};
constexpr ButtonPlace kButtons[] = {
    {&TKestrovaWindow::BitBtn1, "BitBtn1", 5, 48, "Update", true, 2, IDC_BITBTN1},
    {&TKestrovaWindow::ShowWindowBtn, "ShowWindowBtn", 59, 40, "Show", false, 0,
     IDC_SHOWWINDOWBTN},
    {&TKestrovaWindow::HideWindowBtn, "HideWindowBtn", 104, 40, "Hide fff", false, 1,
     IDC_HIDEWINDOWBTN},
};

// The node pictures are drawn at these sizes (res/draw_images.py). The form uses the one
// nearest to its 16 design pixels on this screen, the larger of two as near, as every other
// size of the form is scaled.
struct NodePictures {
  int size;
  int arrow, closedFolder, openFolder;
};
constexpr NodePictures kDrawn[] = {
    {16, IDB_ARROW, IDB_FOLDER_CLOSED, IDB_FOLDER_OPEN},
    {20, IDB_ARROW_20, IDB_FOLDER_CLOSED_20, IDB_FOLDER_OPEN_20},
    {24, IDB_ARROW_24, IDB_FOLDER_CLOSED_24, IDB_FOLDER_OPEN_24},
    {32, IDB_ARROW_32, IDB_FOLDER_CLOSED_32, IDB_FOLDER_OPEN_32},
};

const NodePictures& PicturesForScreen() {
  const int wanted = ui::ScaleToScreen(16);
  const NodePictures* best = &kDrawn[0];
  for (const NodePictures& p : kDrawn)
    if (std::abs(p.size - wanted) <= std::abs(best->size - wanted)) best = &p;
  return *best;
}

}  // namespace

os::WindowManager& Windows() { return *ui::Application->Os().windows; }

void ApplyFolderRule(TTreeNode* node) { node->SetImageIndex(node->HasChildren() ? 2 : 1); }

TKestrovaWindow::TKestrovaWindow()
    : TForm({.name = "KestrovaWindow", .caption = "Kestrova", .clientWidth = 327,
             .clientHeight = 169}) {
  Panel5 = new ui::TPanel(this, this, {.name = "Panel5", .width = 327, .height = 98,
                                       .align = TAlign::alTop, .tabOrder = 0, .id = IDC_PANEL5});
  AddLabels(*this, kFirstLabel);
  const NodePictures& pictures = PicturesForScreen();
  SmallImages = new ui::TImageList(this, "SmallImages", pictures.size,
                                   {pictures.arrow, pictures.closedFolder, pictures.openFolder});
  TV = new ui::TTreeView(this, this, {.name = "TV", .top = 98, .width = 327, .height = 71,
                                      .align = TAlign::alClient, .tabOrder = 1, .id = IDC_TV,
                                      .font = kTreeFont});
  AddLabels(*this, kLabels);
  for (const ButtonPlace& b : kButtons) {
    this->*b.button = new ui::TBitBtn(this, Panel5, {.name = b.name, .left = b.left, .top = 70,
                                                     .width = b.width, .height = 23,
                                                     .caption = b.caption, .enabled = b.enabled,
                                                     .tabOrder = b.tabOrder, .id = b.id});
  }
  TV->SetImages(*SmallImages);
  TreeCommands = new Commands::TCommands(*this);
  WindowActions::AddToForm(*this);
  Desktop = new DesktopCommands::TDesktopCommands(*this);

  OnCreate = [this](TComponent* s) { FormCreate(s); };
  OnCloseQuery = [this](TComponent* s, bool& c) { FormCloseQuery(s, c); };
  OnClose = [this](TComponent* s, ui::TCloseAction& a) { FormClose(s, a); };
  BitBtn1->OnClick = [this](TComponent* s) { BitBtn1Click(s); };
  ShowWindowBtn->OnClick = HideWindowBtn->OnClick = [this](TComponent* s) { ABunchOfClick(s); };
  TV->OnChange = [this](TComponent* s, TTreeNode* n) {
    TVChange(s, n);
    PropertiesFollowSelection();
  };
  TV->OnClick = [this](TComponent* s) { TVClick(s); };
  TV->OnExpanding = [this](TComponent* s, TTreeNode* n, bool& a) { TVExpanding(s, n, a); };
  TV->OnCustomDrawItem = [this](TComponent* s, TTreeNode* n, ui::TNodeLook& l) {
    TVCustomDrawItem(s, n, l);
  };
}

TKestrovaWindow::~TKestrovaWindow() {
  if (KestrovaWindow == this) KestrovaWindow = nullptr;
  WindowsNode = ProcessesNode = ModulesNode = nullptr;
}

void TKestrovaWindow::FormCreate(TComponent*) {
  Ini_U::LoadWindowPos(*this, true);
  ClearCaptions();
  KidList.clear();
  auto& items = TV->Items();
  WindowsNode = items.AddChild(nullptr, "Windows", 1);
  ProcessesNode = items.AddChild(nullptr, "Processes", 1);
  ModulesNode = items.AddChild(nullptr, "Modules", 1);
}

// A close request that arrives while "Update" dispatches messages waits for the update to end:
// closing then would release the form under the rebuild.
void TKestrovaWindow::FormCloseQuery(TComponent*, bool& CanClose) {
  if (updating_) {
    closeAfterUpdate_ = true;
    CanClose = false;
  }
}

// A save that fails is reported and the form closes all the same: a user whose program folder
// cannot be written must still be able to quit.
void TKestrovaWindow::FormClose(TComponent*, ui::TCloseAction& Action) {
  try {
    Ini_U::SaveWindowPos(*this, true);
  } catch (const std::exception& e) {
    ui::Application->ShowException(e);
  }
  Action = ui::TCloseAction::caFree;
}

void TKestrovaWindow::BitBtn1Click(TComponent*) {
  // A press that arrives while a rebuild dispatches its messages is dropped: the tree is
  // rebuilt once, and the user sees the result of the press that is running.
  if (updating_) return;
  updating_ = true;
  struct Done {
    TKestrovaWindow& form;
    ~Done() {
      form.updating_ = false;
      if (form.closeAfterUpdate_) {
        form.closeAfterUpdate_ = false;
        ui::Application->Ui().PostClose(form);
      }
    }
  } done{*this};
  Modules1Click(this);
  Windows1Click(this);
  ProcessList1Click(this);
}

}  // namespace KestrovaUnit
