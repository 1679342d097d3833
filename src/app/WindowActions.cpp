// The commands that act on a window or its process, in the tree's menu and the properties
// dialog's. Every change goes through the window manager's Change, which never waits on the
// window's program for more than the time given.
#include "app/WindowActions.h"

#include <memory>
#include <string>
#include <vector>

#include "app/Nodes.h"
#include "app/Records.h"
#include "resource.h"
#include "ui/sysutils.h"

namespace WindowActions {
namespace {

using KestrovaUnit::PropertiesForm;
using KestrovaUnit::PropertiesTarget;
using Target = PropertiesTarget (*)();
using TargetKind = PropertiesTarget::Kind;
using ChangeKind = os::WindowChange::Kind;

constexpr std::uint32_t kWsExTopmost = 0x00000008;

os::WindowManager& Wm() { return KestrovaUnit::Windows(); }
ui::Backend& Ui() { return ui::Application->Ui(); }

bool Exists(const PropertiesTarget& t) {
  return t.kind == TargetKind::window && Wm().IsWindow(t.window);
}
// Its top-level window: itself for a top-level window.
os::Hwnd TopOf(os::Hwnd window) {
  const os::Hwnd root = Wm().GetAncestor(window, os::kGaRoot);
  return root ? root : window;
}
bool IsTopLevel(const PropertiesTarget& t) { return Exists(t) && TopOf(t.window) == t.window; }

std::uint32_t ProcessOf(const PropertiesTarget& t) {
  if (t.kind == TargetKind::process) return t.processId;
  std::uint32_t processId = 0;
  if (Exists(t)) Wm().GetWindowThreadProcessId(t.window, &processId);
  return processId;
}

// Once a command is through, the user sees the window as it is now: the selected node of it
// with the text "Update" gives it, the panel, and the properties dialog.
void Refresh(const PropertiesTarget& t) {
  KestrovaUnit::TKestrovaWindow& form = *KestrovaUnit::KestrovaWindow;
  ui::TTreeNode* node = form.TV->Selected();
  if (t.kind == TargetKind::window && node && KestrovaUnit::TargetOf(node) == t &&
      Wm().IsWindow(t.window)) {
    const std::string text = KestrovaUnit::WindowNodeText(t.window);
    if (node->Text() != text) form.TV->Items().SetText(node, text);
  }
  form.TVClick(&form);
  if (PropertiesForm && PropertiesForm->Visible() && PropertiesForm->Target() == t)
    PropertiesForm->RefreshBtnClick(PropertiesForm);
}

void Report(const os::Outcome& outcome, const char* gone) {
  using Kind = os::Outcome::Kind;
  if (outcome.kind == Kind::gone) Ui().ShowNotice(gone);
  if (outcome.kind == Kind::refused) Ui().ShowMessage(Wm().ErrorMessage(outcome.error));
}

constexpr char kWindowGone[] = "The window no longer exists.";
void Gone() { Ui().ShowNotice(kWindowGone); }

void Change(const PropertiesTarget& t, os::Hwnd window, const os::WindowChange& change) {
  if (!Exists(t)) return Gone();
  Report(Wm().Change(window, change, kActWaitMs), kWindowGone);
  Refresh(t);
}

std::string Title(os::Hwnd window) { return Wm().GetWindowTextUtf8(window); }

void SetTitle(const PropertiesTarget& t) {
  if (!Exists(t)) return Gone();
  std::vector<ui::DialogField> fields{{.label = "Title", .text = Title(t.window)}};
  if (!Ui().EditFields("Set Title", fields)) return;
  Change(t, t.window, {.kind = ChangeKind::text, .text = fields[0].text});
}

void MoveAndSize(const PropertiesTarget& t) {
  if (!Exists(t)) return Gone();
  os::Rect r;
  Wm().GetWindowRect(t.window, &r);
  // A child's place is in its parent's client coordinates, as the system moves it.
  const os::Hwnd parent =
      Wm().GetWindowLongA(t.window, os::kGwlStyle) & 0x40000000 ? Wm().GetParent(t.window) : 0;
  os::Point origin{r.left, r.top};
  if (parent) Wm().ScreenToClient(parent, &origin);
  using ui::IntToStr;
  std::vector<ui::DialogField> fields{
      {.label = "Left", .text = IntToStr(origin.x)},
      {.label = "Top", .text = IntToStr(origin.y)},
      {.label = "Width", .text = IntToStr(r.right - r.left)},
      {.label = "Height", .text = IntToStr(r.bottom - r.top)},
  };
  if (!Ui().EditFields("Move and Size", fields)) return;
  const std::int32_t left = ui::StrToInt(fields[0].text), top = ui::StrToInt(fields[1].text);
  const os::Rect place{left, top, left + ui::StrToInt(fields[2].text),
                       top + ui::StrToInt(fields[3].text)};
  Change(t, t.window, {.kind = ChangeKind::place, .rect = place});
}

// The bits as the check boxes leave them; the bits no box names kept as they were.
std::uint32_t Checked(std::uint32_t old, const std::vector<KestrovaUnit::NamedBits>& bits,
                      const ui::DialogField* boxes) {
  std::uint32_t named = 0, value = 0;
  for (std::size_t i = 0; i < bits.size(); ++i) {
    named |= bits[i].mask;
    if (boxes[i].checked) value |= bits[i].mask;
  }
  return (old & ~named) | value;
}

void Styles(const PropertiesTarget& t) {
  if (!Exists(t)) return Gone();
  const std::uint32_t style = Wm().GetWindowLongA(t.window, os::kGwlStyle);
  const std::uint32_t exStyle = Wm().GetWindowLongA(t.window, os::kGwlExStyle);
  const auto styleBits = KestrovaUnit::StyleBits(style);
  const auto exBits = KestrovaUnit::ExStyleBits(exStyle);
  std::vector<ui::DialogField> fields;
  for (const auto& bit : styleBits) fields.push_back({bit.name, true, {}, bit.set});
  for (const auto& bit : exBits)
    fields.push_back({bit.name, true, {}, bit.set, &bit == &exBits.front()});
  if (!Ui().EditFields("Styles", fields)) return;
  Change(t, t.window,
         {.kind = ChangeKind::styles,
          .style = Checked(style, styleBits, fields.data()),
          .exStyle = Checked(exStyle, exBits, fields.data() + styleBits.size())});
}

void CloseWindow(const PropertiesTarget& t) {
  if (!Exists(t)) return Gone();
  const std::string title = Title(t.window);
  const std::string name = title.empty() ? KestrovaUnit::WindowNodeText(t.window) : title;
  if (!Ui().AskYesNo("Close '" + name + "'?")) return;
  Change(t, t.window, {.kind = ChangeKind::close});
}

std::string Field(const KestrovaUnit::PropertyList& list, const char* name) {
  for (const auto& p : list) {
    if (p.name == name) return p.value;
  }
  return {};
}

void EndProcess(const PropertiesTarget& t) {
  const std::uint32_t processId = ProcessOf(t);
  const PropertiesTarget process{.kind = TargetKind::process, .processId = processId};
  const std::string exe = Field(KestrovaUnit::ReadProperties(process), "szExeFile");
  if (!processId || exe.empty()) {
    Ui().ShowNotice("The process no longer exists.");
    return;
  }
  std::uint32_t own = 0;
  Wm().GetWindowThreadProcessId(
      static_cast<os::Hwnd>(KestrovaUnit::KestrovaWindow->Handle()), &own);
  if (!Ui().AskYesNo(EndProcessQuestion(KestrovaUnit::FileNamePart(exe), processId,
                                        processId == own)))
    return;
  Report(Wm().EndProcess(processId), "The process no longer exists.");
  Refresh(t);
}

}  // namespace

std::string EndProcessQuestion(const std::string& exeName, std::uint32_t processId, bool own) {
  std::string text = "End the process " + exeName + " (" + ui::UIntToStr(processId) + ")?";
  if (own) text += " It is Kestrova's own process: Kestrova ends with it.";
  return text;
}

void Insert(ui::TPopupMenu& menu, int index, Target target) {
  using ui::ssCtrl;
  const int first = index;
  auto at = [&] { return index++; };
  auto run = [target](void (*command)(const PropertiesTarget&)) {
    return [target, command](ui::TComponent*) { command(target()); };
  };
  auto exists = [target] { return Exists(target()); };
  auto change = [target](ChangeKind kind, int show = 0) {
    return [target, kind, show](ui::TComponent*) {
      const PropertiesTarget t = target();
      Change(t, t.window, {.kind = kind, .show = show});
    };
  };
  menu.Insert(at(), "&Bring to Front", {'B', ssCtrl}, [target](ui::TComponent*) {
    const PropertiesTarget t = target();
    Change(t, TopOf(t.window), {.kind = ChangeKind::front});
  }, exists);
  auto topmost = [](const PropertiesTarget& t) {
    return Exists(t) && (Wm().GetWindowLongA(TopOf(t.window), os::kGwlExStyle) & kWsExTopmost);
  };
  ui::TMenuItem* onTop = menu.Insert(at(), "&Always on Top", {'T', ssCtrl},
      [target, topmost](ui::TComponent*) {
        const PropertiesTarget t = target();
        Change(t, TopOf(t.window), {.kind = ChangeKind::topmost, .on = !topmost(t)});
      }, exists);
  onTop->CheckedWhen = [target, topmost] { return topmost(target()); };
  ui::TMenuItem* enabled = menu.Insert(at(), "&Enabled", {'E', ssCtrl}, [target](ui::TComponent*) {
    const PropertiesTarget t = target();
    Change(t, t.window, {.kind = ChangeKind::enable, .on = !Wm().IsWindowEnabled(t.window)});
  }, exists);
  enabled->CheckedWhen = [target] {
    const PropertiesTarget t = target();
    return Exists(t) && Wm().IsWindowEnabled(t.window);
  };
  // As the system menu greys them: what the window already is.
  menu.Insert(at(), "&Minimize", {}, change(ChangeKind::show, os::kSwMinimize), [target] {
    const PropertiesTarget t = target();
    return IsTopLevel(t) && !Wm().IsIconic(t.window);
  });
  menu.Insert(at(), "Ma&ximize", {}, change(ChangeKind::show, os::kSwMaximize), [target] {
    const PropertiesTarget t = target();
    return IsTopLevel(t) && (Wm().IsIconic(t.window) || !Wm().IsZoomed(t.window));
  });
  menu.Insert(at(), "Res&tore", {}, change(ChangeKind::show, os::kSwRestore), [target] {
    const PropertiesTarget t = target();
    return IsTopLevel(t) && (Wm().IsIconic(t.window) || Wm().IsZoomed(t.window));
  });
  menu.Insert(at(), "Set Tit&le...", {ui::vk::F2}, run(SetTitle), exists);
  menu.Insert(at(), "Move and Si&ze...", {}, run(MoveAndSize), exists);
  menu.Insert(at(), "St&yles...", {}, run(Styles), exists);
  menu.Insert(at(), "Close &Window", {ui::vk::Delete}, run(CloseWindow), exists);
  menu.Insert(at(), "End Its Pr&ocess", {}, run(EndProcess),
              [target] { return ProcessOf(target()) != 0 && target().kind == TargetKind::window; });
  menu.Insert(at(), "End Pr&ocess", {ui::vk::Delete}, run(EndProcess),
              [target] { return target().kind == TargetKind::process; });
  // A shortcut on the node of a window that has gone says so.
  for (int i = first; i < index; ++i) {
    menu.Items(i)->OnGreyedShortCut = [target](ui::TComponent*) {
      const PropertiesTarget t = target();
      if (t.kind == TargetKind::window && !Wm().IsWindow(t.window)) Gone();
    };
  }
}

void AddToForm(KestrovaUnit::TKestrovaWindow& form) {
  ui::TPopupMenu& menu = *form.TreeCommands->Menu;
  Insert(menu, menu.IndexOf("Hide fff") + 1,
         [] { return KestrovaUnit::TargetOf(KestrovaUnit::KestrovaWindow->TV->Selected()); });
}

void AddToProperties(KestrovaUnit::TPropertiesForm& dialog) {
  auto* menu = new ui::TPopupMenu(&dialog, "WindowMenu");
  Insert(*menu, 0, [] { return KestrovaUnit::PropertiesForm->Target(); });
  auto* button = new ui::TBitBtn(&dialog, dialog.ButtonPanel,
                                 {.name = "WindowBtn", .left = 170, .top = 8, .width = 75,
                                  .height = 23, .caption = "Window", .tabOrder = 3,
                                  .id = IDC_WINDOWBTN});
  button->OnClick = [&dialog, menu, button](ui::TComponent*) {
    // Below the button, as a drop-down opens.
    const ui::Bounds b = button->PixelBounds();
    const ui::Bounds client = dialog.ClientPixels();
    menu->Popup(dialog.Left() + (dialog.Width() - client.width) / 2 + b.left,
                dialog.Top() + dialog.Height() - client.height + b.top + b.height +
                    dialog.ButtonPanel->PixelBounds().top);
  };
}

}  // namespace WindowActions
