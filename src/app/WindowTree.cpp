// The "Windows" branch: node texts, the way back from a node to its window, loading the
// window hierarchy one level ahead of what the user has opened, and the look of hidden windows.
#include "app/KestrovaUnit.h"

#include <string_view>

#include "app/Commands.h"
#include "app/Nodes.h"
#include "ui/sysutils.h"

namespace KestrovaUnit {
namespace {

std::string HandleText(os::Hwnd handle) { return ui::IntToStr(static_cast<std::int32_t>(handle)); }

}  // namespace

WindowNames ReadWindowNames(os::Hwnd handle) {
  return {Windows().WindowText(handle, 256), Windows().ClassName(handle, 79)};
}

std::string WindowNodeText(const WindowNames& names, os::Hwnd handle) {
  const std::string_view titlePart =
      names.title.empty() ? std::string_view("No Title") : names.title;
  const std::string handlePart = HandleText(handle);  // short enough to need no allocation
  // One allocation for the whole text: thousands of nodes are named in a rebuild.
  std::string text;
  text.reserve(titlePart.size() + names.className.size() + handlePart.size() + 6);
  text.append(titlePart).append(" \\ ").append(names.className).append(" \\ ").append(handlePart);
  return text;
}

std::string WindowNodeText(os::Hwnd handle) {
  return WindowNodeText(ReadWindowNames(handle), handle);
}

std::string NodeTextOrNone(os::Hwnd handle) { return handle ? WindowNodeText(handle) : "(none)"; }

os::Hwnd TKestrovaWindow::GetHandle(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && text[start - 1] != ' ') --start;
  return static_cast<os::Hwnd>(ui::StrToInt(text.substr(start)));
}

TTreeNode* TKestrovaWindow::GetRootNode(TTreeNode* Node) {
  if (!Node || !Node->Parent()) return nullptr;
  while (Node->Parent()) Node = Node->Parent();
  return Node;
}

bool TKestrovaWindow::IsWindowNode(TTreeNode* Node) {
  return WindowsNode && GetRootNode(Node) == WindowsNode;
}

std::int32_t CollectKidProc(os::Hwnd window, std::intptr_t) {
  KestrovaWindow->KidList.push_back(HandleText(window));
  return -1;
}

void TKestrovaWindow::Windows1Click(TComponent*) {
  auto& items = TV->Items();
  const ui::THourGlass hourGlass;
  // Should a step raise, the tree redraws again all the same.
  bool updateBegun = false;
  struct EndUpdate {
    ui::TTreeNodes& items;
    bool& updateBegun;
    ~EndUpdate() {
      if (updateBegun) items.EndUpdate();
    }
  } endUpdate{items, updateBegun};

  items.Delete(WindowsNode);
  WindowsNode = nullptr;  // should the new root be refused, no way leads to the freed one
  WindowsNode = items.AddChild(nullptr, "Windows");
  os::Hwnd current = Windows().GetWindow(static_cast<os::Hwnd>(Handle()), os::kHwndFirst);
  ui::Application->ProcessMessages();
  items.BeginUpdate();
  updateBegun = true;
  while (current != 0) {
    if (Windows().IsWindow(current)) items.AddChild(WindowsNode, WindowNodeText(current));
    current = Windows().GetWindow(current, os::kHwndNext);
  }
  ui::Application->ProcessMessages();
  // Children of node i go right after it, so walking down from the last index visits every
  // node that exists now exactly once; the pre-order is taken once, not per index.
  const std::vector<TTreeNode*> nodes = items.PreOrder();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) AddKids(*it);
  ApplyFolderRule(WindowsNode);
  updateBegun = false;
  items.EndUpdate();
  TV->SetSelected(items.Item(0));
}

bool TKestrovaWindow::AddKids(TTreeNode* Node) {
  if (!Node || !IsWindowNode(Node) || Node->HasChildren()) return false;
  KidList.clear();
  const os::Hwnd h = GetHandle(Node->Text());
  const bool flag = Windows().EnumChildWindows(h, CollectKidProc, 0);
  if (flag) {
    auto& items = TV->Items();
    for (auto it = KidList.rbegin(); it != KidList.rend(); ++it) {
      const auto w = static_cast<os::Hwnd>(ui::StrToInt(*it));
      if (Windows().GetParent(w) == h) items.AddChild(Node, WindowNodeText(w));
    }
  }
  ApplyFolderRule(Node);
  return flag;
}

void TKestrovaWindow::TVExpanding(TComponent*, TTreeNode* Node, bool&) {
  if (!IsWindowNode(Node)) return;
  for (int i = Node->Count() - 1; i >= 0; --i) AddKids(Node->Item(i));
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

}  // namespace KestrovaUnit
