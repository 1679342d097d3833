// A node's properties, the panel's details as text, and "Update" keeping your place.
#include "app/Properties.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "app/ClassInfo.h"
#include "app/ClassStyles.h"
#include "app/Commands.h"
#include "app/KestrovaUnit.h"
#include "app/Nodes.h"
#include "app/Records.h"
#include "app/WindowActions.h"
#include "os/utf16.h"
#include "resource.h"
#include "ui/clipbrd.h"
#include "ui/menus.h"
#include "ui/sysutils.h"

namespace KestrovaUnit {
namespace {

struct StyleBit {
  std::uint32_t mask;
  const char* name;
};

// Each needs all of its mask's bits. Two bits are named by the kind of window: a child's
// are its dialog-navigation bits, another window's its title-bar buttons.
constexpr StyleBit kStyles[] = {
    {0x80000000, "WS_POPUP"},        {0x40000000, "WS_CHILD"},
    {0x20000000, "WS_MINIMIZE"},     {0x10000000, "WS_VISIBLE"},
    {0x08000000, "WS_DISABLED"},     {0x04000000, "WS_CLIPSIBLINGS"},
    {0x02000000, "WS_CLIPCHILDREN"}, {0x01000000, "WS_MAXIMIZE"},
    {0x00C00000, "WS_CAPTION"},      {0x00800000, "WS_BORDER"},
    {0x00400000, "WS_DLGFRAME"},     {0x00200000, "WS_VSCROLL"},
    {0x00100000, "WS_HSCROLL"},      {0x00080000, "WS_SYSMENU"},
    {0x00040000, "WS_THICKFRAME"},
};
constexpr std::uint32_t kWsChild = 0x40000000;
constexpr StyleBit kChildStyles[] = {{0x00020000, "WS_GROUP"}, {0x00010000, "WS_TABSTOP"}};
constexpr StyleBit kFrameStyles[] = {{0x00020000, "WS_MINIMIZEBOX"},
                                     {0x00010000, "WS_MAXIMIZEBOX"}};
constexpr StyleBit kExStyles[] = {
    {0x00000001, "WS_EX_DLGMODALFRAME"}, {0x00000004, "WS_EX_NOPARENTNOTIFY"},
    {0x00000008, "WS_EX_TOPMOST"},       {0x00000010, "WS_EX_ACCEPTFILES"},
    {0x00000020, "WS_EX_TRANSPARENT"},   {0x00000040, "WS_EX_MDICHILD"},
    {0x00000080, "WS_EX_TOOLWINDOW"},    {0x00000100, "WS_EX_WINDOWEDGE"},
    {0x00000200, "WS_EX_CLIENTEDGE"},    {0x00000400, "WS_EX_CONTEXTHELP"},
    {0x00001000, "WS_EX_RIGHT"},         {0x00002000, "WS_EX_RTLREADING"},
    {0x00004000, "WS_EX_LEFTSCROLLBAR"}, {0x00010000, "WS_EX_CONTROLPARENT"},
    {0x00020000, "WS_EX_STATICEDGE"},    {0x00040000, "WS_EX_APPWINDOW"},
    {0x00080000, "WS_EX_LAYERED"},       {0x00100000, "WS_EX_NOINHERITLAYOUT"},
    {0x00200000, "WS_EX_NOREDIRECTIONBITMAP"}, {0x00400000, "WS_EX_LAYOUTRTL"},
    {0x02000000, "WS_EX_COMPOSITED"},    {0x08000000, "WS_EX_NOACTIVATE"},
};

// "0x" and the value's last digits in upper-case hexadecimal, leading zeros included.
std::string Hex(std::uint32_t value, int digits = 8) {
  std::string text = "0x";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    text += "0123456789ABCDEF"[(value >> shift) & 15];
  }
  return text;
}

template <std::size_t N>
void Name(std::uint32_t& bits, const StyleBit (&table)[N], std::string& out) {
  for (const StyleBit& bit : table) {
    if ((bits & bit.mask) != bit.mask) continue;
    bits &= ~bit.mask;
    if (!out.empty()) out += " | ";
    out += bit.name;
  }
}

template <std::size_t N>
void List(std::uint32_t& bits, const StyleBit (&table)[N], std::vector<NamedBits>& out) {
  for (const StyleBit& bit : table) {
    const bool set = (bits & bit.mask) == bit.mask;
    if (set) bits &= ~bit.mask;
    out.push_back({bit.mask, bit.name, set});
  }
}

std::string Names(std::uint32_t bits, std::string named) {
  if (bits) named += (named.empty() ? "" : " | ") + Hex(bits);
  return named;
}

std::string Signed(std::uint32_t value) { return ui::IntToStr(static_cast<std::int32_t>(value)); }
std::string WithHex(std::uint32_t value) { return ui::UIntToStr(value) + " (" + Hex(value) + ")"; }
std::string HandleValue(os::Hwnd h) { return Signed(h) + " (" + Hex(h) + ")"; }
std::string YesNo(bool value) { return value ? "Yes" : "No"; }

std::string RectText(const os::Rect& r) {
  auto difference = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b);
  };
  using ui::IntToStr;
  std::string text = "(";
  text += IntToStr(r.left) + ", " + IntToStr(r.top) + ") - (" + IntToStr(r.right) + ", " +
          IntToStr(r.bottom) + "), " + Signed(difference(r.right, r.left)) + " x " +
          Signed(difference(r.bottom, r.top));
  return text;
}

std::string NodeTextOrNone(os::Hwnd h) { return h ? WindowNodeText(h) : "(none)"; }

// Every record of a fresh snapshot, the handle closed on every path.
template <class Entry>
std::vector<Entry> Records(std::uint32_t flags,
                           bool (os::Snapshots::*first)(os::SnapshotHandle, Entry*),
                           bool (os::Snapshots::*next)(os::SnapshotHandle, Entry*)) {
  os::Snapshots& snapshots = *ui::Application->Os().snapshots;
  const OwnedSnapshot snapshot(snapshots, flags);
  std::vector<Entry> records;
  Entry entry{};
  entry.dwSize = sizeof(Entry);
  for (bool ok = (snapshots.*first)(snapshot.get(), &entry); ok;
       ok = (snapshots.*next)(snapshot.get(), &entry)) {
    records.push_back(entry);
  }
  return records;
}

std::vector<os::ProcessEntry32> Processes() {
  return Records(os::kSnapProcess, &os::Snapshots::Process32First, &os::Snapshots::Process32Next);
}

const os::ProcessEntry32* FindProcess(const std::vector<os::ProcessEntry32>& all,
                                      std::uint32_t processId) {
  auto it = std::find_if(all.begin(), all.end(), [&](const os::ProcessEntry32& p) {
    return p.th32ProcessID == processId;
  });
  return it == all.end() ? nullptr : &*it;
}

// Control characters shown as escapes, so that a text of many lines stays on one.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (u < 0x20) {
      out += "\\x";
      out += Hex(u, 2).substr(2);
    } else {
      out += c;
    }
  }
  return out;
}

constexpr unsigned kTextWaitMs = 200;  // long enough for a busy program, short for a frozen one
constexpr int kLongestText = 4096;     // of a window's text, shown

PropertyList WindowProperties(os::Hwnd h) {
  os::WindowManager& wm = Windows();
  const PropertyList gone{{"Window", HandleValue(h) + " no longer exists"}};
  if (!wm.IsWindow(h)) return gone;
  const std::string title = wm.WindowText(h, 256);
  const std::string className = wm.ClassName(h, 79);
  std::string text;
  // Counted in UTF-16 units, as the system counts a text. Two more than are shown are asked
  // for: a read that cuts a surrogate pair gives one unit less, and a longer text must still
  // show as cut.
  const bool answered = wm.GetTextTimeout(h, kTextWaitMs, kLongestText + 2, text);
  if (answered && os::Utf16Length(text) > kLongestText) {
    text.resize(os::Utf16Prefix(text, kLongestText).size());
    text += "...";
  }
  std::uint32_t processId = 0;
  const std::uint32_t threadId = wm.GetWindowThreadProcessId(h, &processId);
  const std::uint32_t style = wm.GetWindowLongA(h, os::kGwlStyle);
  const std::uint32_t exStyle = wm.GetWindowLongA(h, os::kGwlExStyle);
  const std::uint32_t id = wm.GetWindowLongA(h, os::kGwlId);
  os::Rect window, client;
  wm.GetWindowRect(h, &window);
  wm.GetClientRect(h, &client);
  // GetParent gives a top-level window's owner: only a child has a parent.
  const os::Hwnd parent = style & kWsChild ? wm.GetParent(h) : 0;
  const os::Hwnd owner = wm.GetWindow(h, os::kGwOwner);
  const os::Hwnd rootOwner = wm.GetAncestor(h, os::kGaRootOwner);
  const bool enabled = wm.IsWindowEnabled(h);
  const bool visible = wm.IsWindowVisible(h);
  const bool minimized = wm.IsIconic(h);
  const bool maximized = wm.IsZoomed(h);
  const bool unicode = wm.IsWindowUnicode(h);
  const unsigned dpi = wm.GetDpiForWindow(h);
  const auto processes = Processes();
  const os::ProcessEntry32* process = FindProcess(processes, processId);
  PropertyList list{
      {"Handle", HandleValue(h)},
      {"Title", title},
      {"Class", className},
      {"Text", answered ? OneLine(text) : "(not responding)"},
      {"Process", WithHex(processId) + " " +
                      (process ? FileNamePart(FieldText(process->szExeFile)) : "(not found)")},
      {"Thread", WithHex(threadId)},
      {"Styles", Hex(style) + " " + StyleNames(style, className)},
      {"Extended styles", Hex(exStyle) + " " + ExStyleNames(exStyle)},
      // The same number is a child's control ID and a top-level window's menu handle.
      style & kWsChild ? Property{"Control ID", Signed(id) + " (" + Hex(id) + ")"}
                       : Property{"Menu", id ? HandleValue(id) : "(none)"},
      {"Window rectangle", RectText(window)},
      {"Client rectangle", RectText(client)},
      {"Parent", NodeTextOrNone(parent)},
      {"Owner", NodeTextOrNone(owner)},
      {"Root owner", NodeTextOrNone(rootOwner)},
      {"Enabled", YesNo(enabled)},
      {"Visible", YesNo(visible)},
      {"Minimized", YesNo(minimized)},
      {"Maximized", YesNo(maximized)},
      {"Unicode", YesNo(unicode)},
      {"DPI", dpi ? ui::UIntToStr(dpi) : "not reported by the system"},
  };
  for (Property& p : ClassProperties(h, answered, kTextWaitMs)) list.push_back(std::move(p));
  // Destroyed while it was read: what was read belongs to no window.
  return wm.IsWindow(h) ? list : gone;
}

PropertyList ProcessProperties(std::uint32_t processId) {
  const auto processes = Processes();
  const os::ProcessEntry32* p = FindProcess(processes, processId);
  if (!p) return {{"Process", WithHex(processId) + " is no longer running"}};
  const os::ProcessEntry32* parent = FindProcess(processes, p->th32ParentProcessID);
  PropertyList list{
      {"dwSize", WithHex(p->dwSize)},
      {"dwFlags", WithHex(p->dwFlags)},
      {"cntUsage", WithHex(p->cntUsage)},
      {"cntThreads", WithHex(p->cntThreads)},
      {"th32ModuleID", WithHex(p->th32ModuleID)},
      {"th32ProcessID", WithHex(p->th32ProcessID)},
      {"pcPriClassBase", ui::IntToStr(p->pcPriClassBase) + " (" +
                             Hex(static_cast<std::uint32_t>(p->pcPriClassBase)) + ")"},
      {"th32DefaultHeapID", WithHex(p->th32DefaultHeapID)},
      {"th32ParentProcessID", WithHex(p->th32ParentProcessID)},
      {"szExeFile", FieldText(p->szExeFile)},
      {"Parent's executable",
       parent ? FileNamePart(FieldText(parent->szExeFile)) : "(not running)"},
  };
  for (Property& line : ProcessModuleProperties(processId)) list.push_back(std::move(line));
  return list;
}

PropertyList ModuleProperties(const std::string& path) {
  const auto modules =
      Records(os::kSnapModule, &os::Snapshots::Module32First, &os::Snapshots::Module32Next);
  auto it = std::find_if(modules.begin(), modules.end(), [&](const os::ModuleEntry32& m) {
    return FieldText(m.szExePath) == path;
  });
  if (it == modules.end()) return {{"Module", path + " is no longer loaded"}};
  const os::ModuleEntry32& m = *it;
  PropertyList list{
      {"dwSize", WithHex(m.dwSize)},
      {"th32ModuleID", WithHex(m.th32ModuleID)},
      {"th32ProcessID", WithHex(m.th32ProcessID)},
      {"GlblcntUsage", WithHex(m.GlblcntUsage)},
      {"ProccntUsage", WithHex(m.ProccntUsage)},
      {"modBaseSize", WithHex(m.modBaseSize)},
      {"szExePath", FieldText(m.szExePath)},
  };
  for (Property& line : ModuleHandleProperties(m)) list.push_back(std::move(line));
  return list;
}

// Finds nodes by their paths; a node of many children gets an index of them on first use.
class Finder {
 public:
  explicit Finder(ui::TTreeNodes& items) : items_(items) {}

  // The deepest node along the path that exists; depth is how many of its keys were found.
  ui::TTreeNode* Find(const std::vector<std::string>& path, std::size_t& depth) {
    ui::TTreeNode* node = nullptr;
    for (depth = 0; depth < path.size(); ++depth) {
      ui::TTreeNode* next = Child(node, path[depth]);
      if (!next) break;
      node = next;
    }
    return node;
  }

 private:
  ui::TTreeNode* Child(ui::TTreeNode* parent, const std::string& key) {
    if (!parent) {
      for (int i = 0; i < items_.RootCount(); ++i) {
        if (items_.Root(i)->Text() == key) return items_.Root(i);
      }
      return nullptr;
    }
    // An index pays from a few dozen children on; a node with that many children never gains
    // more while the place is restored, since only childless nodes are loaded.
    constexpr int kIndexFrom = 32;
    if (parent->Count() < kIndexFrom) {
      for (int i = 0; i < parent->Count(); ++i) {
        if (KeyOf(parent->Item(i)) == key) return parent->Item(i);
      }
      return nullptr;
    }
    auto [it, made] = indexes_.try_emplace(parent);
    if (made) {
      for (int i = parent->Count() - 1; i >= 0; --i) {
        it->second[KeyOf(parent->Item(i))] = parent->Item(i);
      }
    }
    auto found = it->second.find(key);
    return found == it->second.end() ? nullptr : found->second;
  }

  ui::TTreeNodes& items_;
  std::map<const ui::TTreeNode*, std::map<std::string, ui::TTreeNode*, std::less<>>> indexes_;
};

// Only what the user sees open: a node whose parent is closed shows nothing of its own.
void SaveOpen(ui::TTreeNode* node, std::vector<std::string>& path, TreePlace& place) {
  path.push_back(KeyOf(node));
  if (node->HasChildren() && node->Expanded()) {
    place.open.push_back(path);
    for (int i = 0; i < node->Count(); ++i) SaveOpen(node->Item(i), path, place);
  }
  path.pop_back();
}

}  // namespace

std::string StyleNames(std::uint32_t style, std::string_view className) {
  std::string named;
  std::uint32_t bits = style;
  Name(bits, kStyles, named);
  if (style & kWsChild) Name(bits, kChildStyles, named);
  else Name(bits, kFrameStyles, named);
  NameClassStyles(className, style, bits, named);
  return Names(bits, named);
}

std::string ExStyleNames(std::uint32_t exStyle) {
  std::string named;
  std::uint32_t bits = exStyle;
  Name(bits, kExStyles, named);
  return Names(bits, named);
}

std::vector<NamedBits> StyleBits(std::uint32_t style) {
  std::vector<NamedBits> out;
  std::uint32_t bits = style;
  List(bits, kStyles, out);
  if (style & kWsChild) List(bits, kChildStyles, out);
  else List(bits, kFrameStyles, out);
  return out;
}

std::vector<NamedBits> ExStyleBits(std::uint32_t exStyle) {
  std::vector<NamedBits> out;
  List(exStyle, kExStyles, out);
  return out;
}

PropertyList ReadProperties(const PropertiesTarget& target) {
  switch (target.kind) {
    case PropertiesTarget::Kind::window:
      return WindowProperties(target.window);
    case PropertiesTarget::Kind::process:
      return ProcessProperties(target.processId);
    case PropertiesTarget::Kind::module:
      return ModuleProperties(target.modulePath);
    case PropertiesTarget::Kind::none:
      break;
  }
  return {};
}

std::string PropertiesText(const PropertyList& properties) {
  std::string text;
  for (const Property& p : properties) text += p.name + ": " + p.value + "\r\n";
  return text;
}

TreePlace SavePlace(ui::TTreeView& tree) {
  TreePlace place;
  std::vector<std::string> path;
  auto& items = tree.Items();
  for (int i = 0; i < items.RootCount(); ++i) SaveOpen(items.Root(i), path, place);
  if (const ui::TTreeNode* selected = tree.Selected()) place.selected = PathOf(selected);
  return place;
}

void RestorePlace(ui::TTreeView& tree, const TreePlace& place) {
  Finder finder(tree.Items());
  std::size_t depth = 0;
  for (const auto& path : place.open) {
    ui::TTreeNode* node = finder.Find(path, depth);
    if (node && depth == path.size() && !node->Expanded()) tree.Expand(node);
  }
  if (place.selected.empty()) return;
  if (ui::TTreeNode* node = finder.Find(place.selected, depth)) tree.SetSelected(node);
}

std::string DetailsText(const ui::TComponent& owner) {
  std::vector<const ui::TLabel*> labels;
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    if (auto* label = dynamic_cast<const ui::TLabel*>(owner.Components(i))) labels.push_back(label);
  }
  std::stable_sort(labels.begin(), labels.end(), [](const ui::TLabel* a, const ui::TLabel* b) {
    const ui::ControlLayout &la = a->Layout(), &lb = b->Layout();
    return la.top != lb.top ? la.top < lb.top : la.left < lb.left;
  });
  std::string text;
  for (const ui::TLabel* label : labels) {
    if (!label->Caption().empty()) text += label->Caption() + "\r\n";
  }
  return text;
}

TPropertiesForm* PropertiesForm = nullptr;

TPropertiesForm::TPropertiesForm()
    : TForm({.name = "PropertiesForm", .caption = "Properties", .clientWidth = 380,
             .clientHeight = 320}) {
  using ui::TAlign;
  FinderPanel = new ui::TPanel(this, this, {.name = "FinderPanel", .height = 40,
                                            .align = TAlign::alTop, .id = IDC_FINDERPANEL});
  Finder = new ui::TFinder(this, FinderPanel,
                           {.name = "Finder", .left = 8, .top = 4, .width = 32, .height = 32,
                            .caption = "Finder Tool", .id = IDC_FINDER},
                           FinderPictures());
  Memo = new ui::TMemo(this, this, {.name = "Memo", .height = 241, .align = TAlign::alClient,
                                    .tabOrder = 0, .id = IDC_PROPERTIESMEMO});
  ButtonPanel = new ui::TPanel(this, this, {.name = "ButtonPanel", .height = 39,
                                            .align = TAlign::alBottom, .tabOrder = 1,
                                            .id = IDC_PROPERTIESPANEL});
  RefreshBtn = new ui::TBitBtn(this, ButtonPanel, {.name = "RefreshBtn", .left = 8, .top = 8,
                                                   .width = 75, .height = 23,
                                                   .caption = "&Refresh", .tabOrder = 0,
                                                   .id = IDC_REFRESHBTN});
  CopyBtn = new ui::TBitBtn(this, ButtonPanel, {.name = "CopyBtn", .left = 89, .top = 8,
                                                .width = 75, .height = 23, .caption = "&Copy",
                                                .tabOrder = 1, .id = IDC_COPYBTN});
  // At the right edge whatever the dialog's width.
  CloseBtn = new ui::TBitBtn(this, ButtonPanel, {.name = "CloseBtn", .left = 297, .top = 8,
                                                 .width = 75, .height = 23, .right = 8,
                                                 .caption = "C&lose",
                                                 .tabOrder = 2, .id = IDC_CLOSEBTN});
  RefreshBtn->OnClick = [this](ui::TComponent* s) { RefreshBtnClick(s); };
  CopyBtn->OnClick = [this](ui::TComponent* s) { CopyBtnClick(s); };
  CloseBtn->OnClick = [this](ui::TComponent* s) { CloseBtnClick(s); };
  CancelButton = CloseBtn;
  Finder->OnDragStart = [this](ui::TComponent* s) { FinderDragStart(s); };
  Finder->OnDragMove = [this](int x, int y) { FinderDragMove(x, y); };
  Finder->OnDrop = [this](int x, int y) { FinderDrop(x, y); };
  Finder->OnDragCancel = [this](ui::TComponent* s) { FinderDragCancel(s); };
}

TPropertiesForm::~TPropertiesForm() {
  if (PropertiesForm == this) PropertiesForm = nullptr;
}

void TPropertiesForm::ShowProperties(const PropertiesTarget& target, std::string_view nodeText) {
  target_ = target;
  SetCaption("Properties of " + std::string(nodeText));
  RefreshBtnClick(this);
  // A window that closes while it is shown is marked so without waiting for "Refresh".
  if (!watch_) {
    watch_ = new ui::TTimer(this, "WatchTimer");
    watch_->Interval = 500;
    watch_->OnTimer = [this](ui::TComponent*) { WatchTimerTick(); };
  }
  watch_->SetEnabled(target_.kind == PropertiesTarget::Kind::window);
}

void TPropertiesForm::RefreshBtnClick(ui::TComponent*) {
  if (!kept_) kept_ = std::make_unique<KeptReading>();
  shown_ = kept_->Show(target_, ReadProperties(target_), ui::Application->Os().system->Now());
  Memo->SetCaption(PropertiesText(shown_));
}

void TPropertiesForm::WatchTimerTick() {
  if (Finder->Dragging()) return;  // the dialog shows the window under the pointer
  if (!Visible()) {
    watch_->SetEnabled(false);
  } else if (!Windows().IsWindow(target_.window)) {
    watch_->SetEnabled(false);
    RefreshBtnClick(this);
  }
}

void TPropertiesForm::CopyBtnClick(ui::TComponent*) {
  ui::Clipboard().SetAsText(PropertiesText(shown_));
}

void TPropertiesForm::CloseBtnClick(ui::TComponent*) { Close(); }

bool TKestrovaWindow::HasProperties() {
  return TargetOf(TV->Selected()).kind != PropertiesTarget::Kind::none;
}

void TKestrovaWindow::PropertiesClick(TComponent*) {
  const PropertiesTarget target = TargetOf(TV->Selected());
  if (target.kind == PropertiesTarget::Kind::none) return;
  if (!PropertiesForm) {
    ui::Application->CreateForm(PropertiesForm);
    WindowActions::AddToProperties(*PropertiesForm);
    // Over the form, as a dialog opens over its owner; later it stays where the user put it.
    PropertiesForm->SetLeft(Left() + (Width() - PropertiesForm->Width()) / 2);
    PropertiesForm->SetTop(Top() + (Height() - PropertiesForm->Height()) / 2);
  }
  PropertiesForm->ShowProperties(target, TV->Selected()->Text());
  PropertiesForm->Show();
}

void TKestrovaWindow::PropertiesFollowSelection() {
  if (!PropertiesForm || !PropertiesForm->Visible()) return;
  const TTreeNode* selected = TV->Selected();
  const PropertiesTarget target = TargetOf(selected);
  // A node with no properties (a root) leaves the dialog showing what it showed.
  if (target.kind != PropertiesTarget::Kind::none) {
    PropertiesForm->ShowProperties(target, selected->Text());
  }
}

void TKestrovaWindow::CopyDetailsClick(TComponent*) {
  ui::Clipboard().SetAsText(DetailsText(*this));
}

void TKestrovaWindow::AddPropertiesCommands() {
  ui::TPopupMenu& menu = *TreeCommands->Menu;
  menu.Insert(menu.IndexOf("Update") + 1, "Update, &Keeping Your Place", {ui::vk::F5, ui::ssShift},
              [this](TComponent* s) { UpdateKeepingPlaceClick(s); });
  // The panel is empty for any other node: the clipboard would be emptied.
  menu.Insert(menu.IndexOf("Copy") + 1, "Copy &Details", {'C', ui::ssCtrl | ui::ssShift},
              [this](TComponent* s) { CopyDetailsClick(s); },
              [this] { return IsWindowNode(TV->Selected()); });
  menu.AddSeparator();
  menu.Add("P&roperties", {ui::vk::Return, ui::ssAlt}, [this](TComponent* s) { PropertiesClick(s); },
           [this] { return HasProperties(); });
}

// Asked at paint time, so a node shows the window as it is now, not as it was at "Update".
void TKestrovaWindow::TVCustomDrawItem(TComponent*, TTreeNode* Node, ui::TNodeLook& Look) {
  // The node found stays in sight while the Find dialog, not the tree, has the focus.
  Look.inactiveSelection = TreeCommands->FindDialog->Showing() && Node == TV->Selected();
  const auto handle = WindowOf(Node);
  if (!handle) return;
  const os::Hwnd window = *handle;
  Look.grey = !Windows().IsWindowVisible(window);
  Look.struckOut = Look.grey && !Windows().IsWindow(window);
}

void TKestrovaWindow::UpdateKeepingPlaceClick(TComponent*) {
  if (updating_) return;  // dropped, as a press of "Update" during a rebuild is
  const TreePlace place = SavePlace(*TV);
  BitBtn1->Click();  // as a press of the button
  RestorePlace(*TV, place);
}

}  // namespace KestrovaUnit
