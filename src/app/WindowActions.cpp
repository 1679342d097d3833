// The commands that act on a window or its process, in the tree's menu and the properties
// dialog's. Every change goes through the window manager's Change, which never waits on the
// window's program for more than the time given.
#include "app/WindowActions.h"

#include <iterator>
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

// False for a process, a module or an empty target as well as for a window that has gone, so a
// true result also means that t.window may be used.
bool Exists(const PropertiesTarget& t) {
  return t.kind == TargetKind::window && Wm().IsWindow(t.window);
}
// Its top-level window: itself for a top-level window.
os::Hwnd TopOf(os::Hwnd window) {
  const os::Hwnd root = Wm().GetAncestor(window, os::kGaRoot);
  return root ? root : window;
}
bool IsTopLevel(const PropertiesTarget& t) { return Exists(t) && TopOf(t.window) == t.window; }

// 0 when there is no process to name: for a module, an empty target or a window that has gone.
// Callers test for it.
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
  // The selection may have moved to another node while a dialog was open, so the text is renewed
  // just when the selected node still names this target and the window still exists.
  if (t.kind == TargetKind::window && node && KestrovaUnit::TargetOf(node) == t &&
      Wm().IsWindow(t.window)) {
    const std::string text = KestrovaUnit::WindowNodeText(t.window);
    if (node->Text() != text) form.TV->Items().SetText(node, text);
  }
  form.TVClick(&form);
  // The dialog does not exist until it is first opened, and it may be hidden or show something
  // else; it is read again when it is visible with this same target.
  if (PropertiesForm && PropertiesForm->Visible() && PropertiesForm->Target() == t)
    PropertiesForm->RefreshBtnClick(PropertiesForm);
}

// A window or process that went away is a notice, a refusal by the system is a message with its
// error text. Other outcomes show nothing.
void Report(const os::Outcome& outcome, const char* gone) {
  using Kind = os::Outcome::Kind;
  if (outcome.kind == Kind::gone) Ui().ShowNotice(gone);
  if (outcome.kind == Kind::refused) Ui().ShowMessage(Wm().ErrorMessage(outcome.error));
}

constexpr char kWindowGone[] = "The window no longer exists.";
void Gone() { Ui().ShowNotice(kWindowGone); }

// The common end of the window commands. The target t is what the user chose and what is
// refreshed; window is what is changed, which may be the top-level window above it. The check for
// existence is made here too because the commands that open a dialog first give the window time to
// go away. The refresh follows a failed change as well, so the display shows the actual state.
void Change(const PropertiesTarget& t, os::Hwnd window, const os::WindowChange& change) {
  if (!Exists(t)) return Gone();
  Report(Wm().Change(window, change, kActWaitMs), kWindowGone);
  Refresh(t);
}

std::string Title(os::Hwnd window) { return Wm().GetWindowTextUtf8(window); }

void SetTitle(const PropertiesTarget& t) {
  if (!Exists(t)) return Gone();
  std::vector<ui::DialogField> fields{{.label = "Title", .text = Title(t.window)}};
  // A cancelled dialog leaves the window untouched, and nothing is refreshed.
  if (!Ui().EditFields("Set Title", fields)) return;
  Change(t, t.window, {.kind = ChangeKind::text, .text = fields[0].text});
}

// Shows the present place as four numbers, lets the user edit them and sends the result as one
// rectangle. Existence is checked before the reading, so that the fields start from a real window.
void MoveAndSize(const PropertiesTarget& t) {
  if (!Exists(t)) return Gone();
  os::Rect r;
  Wm().GetWindowRect(t.window, &r);
  // A child's place is in its parent's client coordinates, as the system moves it.
  const os::Hwnd parent =
      Wm().GetWindowLongA(t.window, os::kGwlStyle) & 0x40000000 ? Wm().GetParent(t.window) : 0;
  os::Point origin{r.left, r.top};
  // Moves the corner from screen to parent coordinates: with the parent's client area starting at
  // (300, 200), a child at (310, 220) is shown as Left 10, Top 20. Width and height come from the
  // screen rectangle, as a shift does not change them.
  if (parent) Wm().ScreenToClient(parent, &origin);
  const char* const labels[] = {"Left", "Top", "Width", "Height"};
  std::int32_t values[] = {origin.x, origin.y, r.right - r.left, r.bottom - r.top};
  std::vector<ui::DialogField> fields(std::size(labels));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].label = labels[i];
    fields[i].text = ui::IntToStr(values[i]);
  }
  if (!Ui().EditFields("Move and Size", fields)) return;
  // Fields, labels and values share one order, so the typed numbers go back by index.
  for (std::size_t i = 0; i < fields.size(); ++i) values[i] = ui::StrToInt(fields[i].text);
  // The dialog works with a size, the rectangle with edges: 10, 20, 100, 50 becomes (10, 20) -
  // (110, 70).
  const os::Rect place{values[0], values[1], values[0] + values[2], values[1] + values[3]};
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
  // One flat list: the boxes of the style come first, those of the extended style after them.
  // Checked relies on this order below, where the second group starts at styleBits.size().
  std::vector<ui::DialogField> fields;
  for (const auto& bit : styleBits) fields.push_back({bit.name, true, {}, bit.set});
  // The loop variable has to be a reference: its address is compared with that of the first
  // element to mark where the extended styles begin.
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
  // A window without a title is named by its node's text, so that the question does not ask about
  // ''.
  const std::string name = title.empty() ? KestrovaUnit::WindowNodeText(t.window) : title;
  if (!Ui().AskYesNo("Close '" + name + "'?")) return;
  Change(t, t.window, {.kind = ChangeKind::close});
}

// An empty text stands both for a missing line and for an empty value; EndProcess treats the two
// alike.
std::string Field(const KestrovaUnit::PropertyList& list, const char* name) {
  for (const auto& p : list) {
    if (p.name == name) return p.value;
  }
  return {};
}

// Serves a process node and a window node, whose process it finds first. The name is read from a
// fresh process list: a process that has ended gives a list without szExeFile, and so the notice
// instead of the question.
void EndProcess(const PropertiesTarget& t) {
  const std::uint32_t processId = ProcessOf(t);
  const PropertiesTarget process{.kind = TargetKind::process, .processId = processId};
  const std::string exe = Field(KestrovaUnit::ReadProperties(process), "szExeFile");
  if (!processId || exe.empty()) {
    Ui().ShowNotice("The process no longer exists.");
    return;
  }
  // This program's own process ID, taken from its main window, so that the question can warn when
  // the user is about to end it.
  std::uint32_t own = 0;
  Wm().GetWindowThreadProcessId(
      static_cast<os::Hwnd>(KestrovaUnit::KestrovaWindow->Handle()), &own);
  if (!Ui().AskYesNo(EndProcessQuestion(KestrovaUnit::FileNamePart(exe), processId,
                                        processId == own)))
    return;
  Report(Wm().EndProcess(processId), "The process no longer exists.");
  // Refreshes the target the command was given, which for "End Its Process" is the window and not
  // the process.
  Refresh(t);
}

// Asks the top-level window, the same one that "Always on Top" changes, so for a child the check
// mark shows the state of the window around it.
bool Topmost(const PropertiesTarget& t) {
  return Exists(t) && (Wm().GetWindowLongA(TopOf(t.window), os::kGwlExStyle) & kWsExTopmost);
}

// What an item asks of its target: whether it applies (as the system menu greys them: what
// the window already is), whether it shows a check.
enum class Test { none, exists, canMinimize, canMaximize, canRestore, windowProcess, process,
                  topmost, enabled };

bool Holds(Test test, const PropertiesTarget& t) {
  switch (test) {
    case Test::none: break;
    case Test::exists: return Exists(t);
    case Test::canMinimize: return IsTopLevel(t) && !Wm().IsIconic(t.window);
    case Test::canMaximize:
      // A minimized window can be maximized whatever IsZoomed says of it, so that is asked first.
      return IsTopLevel(t) && (Wm().IsIconic(t.window) || !Wm().IsZoomed(t.window));
    case Test::canRestore:
      return IsTopLevel(t) && (Wm().IsIconic(t.window) || Wm().IsZoomed(t.window));
    case Test::windowProcess: return ProcessOf(t) != 0 && t.kind == TargetKind::window;
    case Test::process: return t.kind == TargetKind::process;
    case Test::topmost: return Topmost(t);
    case Test::enabled: return Exists(t) && Wm().IsWindowEnabled(t.window);
  }
  // Reached by Test::none: an item with no condition is enabled. Insert sets no check test for
  // none, so this result does not put a check mark on an item.
  return true;
}

struct Item {
  const char* caption;
  ui::TShortCut shortCut;
  Test enabledWhen, checkedWhen;
};
// The commands in the menu's order; a command is its index here.
constexpr Item kItems[] = {
    {"&Bring to Front", {'B', ui::ssCtrl}, Test::exists, Test::none},
    {"&Always on Top", {'T', ui::ssCtrl}, Test::exists, Test::topmost},
    {"&Enabled", {'E', ui::ssCtrl}, Test::exists, Test::enabled},
    {"&Minimize", {}, Test::canMinimize, Test::none},
    {"Ma&ximize", {}, Test::canMaximize, Test::none},
    {"Res&tore", {}, Test::canRestore, Test::none},
    {"Set Tit&le...", {ui::vk::F2}, Test::exists, Test::none},
    {"Move and Si&ze...", {}, Test::exists, Test::none},
    {"St&yles...", {}, Test::exists, Test::none},
    {"Close &Window", {ui::vk::Delete}, Test::exists, Test::none},
    {"End Its Pr&ocess", {}, Test::windowProcess, Test::none},
    {"End Pr&ocess", {ui::vk::Delete}, Test::process, Test::none},
};
// The values are indexes into kItems, so both lists have to be changed together and in the same
// order. kSayGone comes after the last item: it has no row in the table and is run by a greyed
// item's shortcut.
enum { kFront, kOnTop, kEnable, kMinimize, kMaximize, kRestore, kSetTitle, kMoveAndSize,
       kStyles, kCloseWindow, kEndItsProcess, kEndProcess, kSayGone };

void Run(int command, const PropertiesTarget& t) {
  switch (command) {
    case kFront: return Change(t, TopOf(t.window), {.kind = ChangeKind::front});
    case kOnTop:
      // Switches to the opposite of the state read at the click, not of the check mark drawn when
      // the menu opened.
      return Change(t, TopOf(t.window), {.kind = ChangeKind::topmost, .on = !Topmost(t)});
    case kEnable:
      return Change(t, t.window,
                    {.kind = ChangeKind::enable, .on = !Wm().IsWindowEnabled(t.window)});
    case kMinimize: return Change(t, t.window, {.kind = ChangeKind::show, .show = os::kSwMinimize});
    case kMaximize: return Change(t, t.window, {.kind = ChangeKind::show, .show = os::kSwMaximize});
    case kRestore: return Change(t, t.window, {.kind = ChangeKind::show, .show = os::kSwRestore});
    case kSetTitle: return SetTitle(t);
    case kMoveAndSize: return MoveAndSize(t);
    case kStyles: return Styles(t);
    case kCloseWindow: return CloseWindow(t);
    case kEndItsProcess:
    case kEndProcess: return EndProcess(t);
    case kSayGone:
      // Says nothing for other kinds of target or for a window that still exists, whose item is
      // greyed for another reason.
      if (t.kind == TargetKind::window && !Wm().IsWindow(t.window)) Gone();
  }
}

}  // namespace

// For example "End the process app.exe (1234)?", with the warning added when own is true.
std::string EndProcessQuestion(const std::string& exeName, std::uint32_t processId, bool own) {
  std::string text = "End the process ";
  text += exeName;
  text += " (";
  text += ui::UIntToStr(processId);
  text += ")?";
  if (own) text += " It is Kestrova's own process: Kestrova ends with it.";
  return text;
}

// Adds the whole table to menu as one run starting at index. The target is a function and not a
// value: it is called again at each click and each test, so the items follow the selection without
// being rebuilt.
void Insert(ui::TPopupMenu& menu, int index, Target target) {
  // One closure type each for the clicks and for the tests, whichever item they belong to.
  auto click = [&target](int command) -> ui::TNotifyEvent {
    // Copies target into the closure. The outer lambda holds it by reference, which is good just
    // while Insert runs, but the menu keeps this closure longer.
    return [target, command](ui::TComponent*) { Run(command, target()); };
  };
  auto holds = [&target](Test test) -> ui::TEnabledTest {
    return [target, test] { return Holds(test, target()); };
  };
  for (int i = 0; i < static_cast<int>(std::size(kItems)); ++i) {
    const Item& item = kItems[i];
    ui::TMenuItem* added =
        menu.Insert(index + i, item.caption, item.shortCut, click(i), holds(item.enabledWhen));
    if (item.checkedWhen != Test::none) added->CheckedWhen = holds(item.checkedWhen);
    // A shortcut on the node of a window that has gone says so.
    added->OnGreyedShortCut = click(kSayGone);
  }
}

void AddToForm(KestrovaUnit::TKestrovaWindow& form) {
  ui::TPopupMenu& menu = *form.TreeCommands->Menu;
  // The captureless lambda turns into the plain function pointer that Insert takes; it looks up
  // the selected node when called.
  Insert(menu, menu.IndexOf("Hide fff") + 1,
         [] { return KestrovaUnit::TargetOf(KestrovaUnit::KestrovaWindow->TV->Selected()); });
}

void AddToProperties(KestrovaUnit::TPropertiesForm& dialog) {
  auto* menu = new ui::TPopupMenu(&dialog, "WindowMenu");
  // Reads the dialog through the global pointer, so PropertiesForm has to be set by the time an
  // item is tested or clicked.
  Insert(*menu, 0, [] { return KestrovaUnit::PropertiesForm->Target(); });
  auto* button = new ui::TBitBtn(&dialog, dialog.ButtonPanel,
                                 {.name = "WindowBtn", .left = 170, .top = 8, .width = 75,
                                  .height = 23, .caption = "Window", .tabOrder = 3,
                                  .id = IDC_WINDOWBTN});
  // The closure keeps the plain pointers to the menu and the button and a reference to the dialog,
  // so all three have to exist as long as the button can be clicked.
  button->OnClick = [&dialog, menu, button](ui::TComponent*) {
    // Below the button, as a drop-down opens.
    const ui::Bounds b = button->PixelBounds();
    const ui::Bounds client = dialog.ClientPixels();
    // Turns the button's place into screen coordinates. Half of the width outside the client area
    // is the left border: a dialog at 100, 416 wide with a client width of 400, and a button at
    // 170 give 100 + 8 + 170 = 278. The button's top is relative to its panel, so the panel's own
    // top is added as well.
    menu->Popup(dialog.Left() + (dialog.Width() - client.width) / 2 + b.left,
                dialog.Top() + dialog.Height() - client.height + b.top + b.height +
                    dialog.ButtonPanel->PixelBounds().top);
  };
}

}  // namespace WindowActions
