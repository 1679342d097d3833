#include "app/DesktopCommands.h"

#include <iterator>

#include "app/KestrovaUnit.h"
#include "resource.h"
#include "ui/clipbrd.h"
#include "ui/menus.h"
#include "ui/sysutils.h"

namespace DesktopCommands {
namespace {

// The windows now, but for the program's own: its labels change as the user looks around,
// and its dialogs come and go; neither is what the user asks about. What a mark records: the
// windows with what it compares, without their texts (a message to each program) and without
// the tree's names; compared with a mark, the classes of its windows are taken from it.
DesktopData::Desktop ReadWindows(KestrovaUnit::TKestrovaWindow& form,
                                 const DesktopData::Desktop* mark = nullptr) {
  std::uint32_t own = 0;
  KestrovaUnit::Windows().GetWindowThreadProcessId(static_cast<os::Hwnd>(form.Handle()), &own);
  return DesktopData::Read({.texts = false, .nodeTexts = false, .records = false,
                            .details = false, .since = mark, .leaveOut = own});
}

struct ButtonPlace {
  ui::TBitBtn* TChangesForm::*button;
  const char* name;
  int left;
  const char* caption;
  int id;
};
// In their tab order.
constexpr ButtonPlace kButtons[] = {
    {&TChangesForm::SelectBtn, "SelectBtn", 175, "&Select", IDC_SELECTBTN},
    {&TChangesForm::CopyBtn, "CopyBtn", 256, "&Copy", IDC_COPYBTN},
    {&TChangesForm::RefreshBtn, "RefreshBtn", 337, "&Refresh", IDC_REFRESHBTN},
    {&TChangesForm::CloseBtn, "CloseBtn", 418, "C&lose", IDC_CLOSEBTN},
};

}  // namespace

TChangesForm* ChangesForm = nullptr;

TChangesForm::TChangesForm()
    : TForm({.name = "ChangesForm", .caption = "Changes Since Mark", .clientWidth = 500,
             .clientHeight = 320}) {
  using ui::TAlign;
  ButtonPanel = new ui::TPanel(this, this, {.name = "ButtonPanel", .height = 39,
                                            .align = TAlign::alBottom, .tabOrder = 1,
                                            .id = IDC_CHANGESPANEL});
  List = new ui::TTreeView(this, this, {.name = "List", .height = 281, .align = TAlign::alClient,
                                        .tabOrder = 0, .id = IDC_CHANGESTREE});
  // The counts sit on the buttons' panel, beside them.
  CountsLabel = new ui::TLabel(this, ButtonPanel, {.name = "CountsLabel", .left = 8, .top = 13,
                                                   .width = 160, .height = 13,
                                                   .id = IDC_CHANGESLABEL});
  // One handler for every button and key, by the button's index.
  for (int i = 0; i < static_cast<int>(std::size(kButtons)); ++i) {
    const ButtonPlace& b = kButtons[i];
    this->*b.button = new ui::TBitBtn(this, ButtonPanel, {.name = b.name, .left = b.left, .top = 8,
                                                          .width = 75, .height = 23,
                                                          .caption = b.caption, .tabOrder = i,
                                                          .id = b.id});
    (this->*b.button)->OnClick = [this, i](ui::TComponent* s) { ButtonClick(i, s); };
  }
  List->OnDblClick = SelectBtn->OnClick;
  CancelButton = CloseBtn;
  // Enter selects, whatever has the focus: the dialog's buttons are pressed with Space.
  auto* keys = new ui::TPopupMenu(this, "Keys");
  keys->Add("Select", {ui::vk::Return}, SelectBtn->OnClick);
}

void TChangesForm::ButtonClick(int index, ui::TComponent* sender) {
  switch (index) {
    case 0: return SelectBtnClick(sender);
    case 1: return CopyBtnClick(sender);
    case 2: return RefreshBtnClick(sender);
    default: return Close();
  }
}

TChangesForm::~TChangesForm() {
  if (ChangesForm == this) ChangesForm = nullptr;
}

void TChangesForm::ShowChanges(const DesktopData::Desktop& mark) {
  mark_ = &mark;
  RefreshBtnClick(this);
}

void TChangesForm::RefreshBtnClick(ui::TComponent*) {
  if (!mark_ || !KestrovaUnit::KestrovaWindow) return;
  shown_ = DesktopData::Compare(*mark_, ReadWindows(*KestrovaUnit::KestrovaWindow, mark_));
  std::string text = DesktopData::ChangesText(shown_, true);
  text.resize(text.find('\r'));  // the first line, ended as every line is
  CountsLabel->SetCaption(text);
  auto& items = List->Items();
  {
    const ui::TTreeUpdate update(items);
    while (items.RootCount()) items.Delete(items.Root(items.RootCount() - 1));
    for (const DesktopData::Change& change : shown_.list) {
      text.assign(1, change.kind);
      text += ' ';
      text += change.text;
      ui::TTreeNode* node = items.AddChild(nullptr, text);
      for (const std::string& detail : change.details) items.AddChild(node, detail);
    }
  }
  for (int i = 0; i < items.RootCount(); ++i) {
    if (items.Root(i)->HasChildren()) List->Expand(items.Root(i));
  }
  if (items.RootCount()) List->SetSelected(items.Root(0));
}

void TChangesForm::SelectBtnClick(ui::TComponent*) {
  const ui::TTreeNode* node = List->Selected();
  if (!node || !KestrovaUnit::KestrovaWindow) return;
  while (node->Parent()) node = node->Parent();
  for (int i = 0; i < List->Items().RootCount(); ++i) {
    if (List->Items().Root(i) == node) {
      KestrovaUnit::KestrovaWindow->TreeCommands->SelectWindow(shown_.list[i].handle);
      return;
    }
  }
}

void TChangesForm::CopyBtnClick(ui::TComponent*) {
  ui::Clipboard().SetAsText(DesktopData::ChangesText(shown_, true));
}

TDesktopCommands::TDesktopCommands(KestrovaUnit::TKestrovaWindow& form)
    : TComponent(&form, "DesktopCommands"), form_(form) {}

void TDesktopCommands::MarkClick() {
  const ui::THourGlass hourGlass;
  mark_ = ReadWindows(form_);
}

void TDesktopCommands::ChangesClick() {
  if (!mark_) return;
  const ui::THourGlass hourGlass;
  if (!ChangesForm) {
    ui::Application->CreateForm(ChangesForm);
    ChangesForm->SetLeft(form_.Left() + (form_.Width() - ChangesForm->Width()) / 2);
    ChangesForm->SetTop(form_.Top() + (form_.Height() - ChangesForm->Height()) / 2);
  }
  ChangesForm->ShowChanges(*mark_);
  ChangesForm->Show();
}

void TDesktopCommands::SaveClick() {
  std::string path = "desktop.json";
  if (!ui::Application->Ui().AskSavePath(form_, "JSON", "*.json", path)) return;
  const ui::THourGlass hourGlass;
  if (!ui::Application->Os().files->WriteFile(path, DesktopData::ToJson(DesktopData::Read()))) {
    throw ui::Exception("Unable to write to " + path);
  }
}

}  // namespace DesktopCommands
