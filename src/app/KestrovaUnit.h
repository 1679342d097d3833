#pragma once
// The main form: the panel of the selected window, the tree of windows, processes and modules,
// and the "Update" command.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Commands.h"
#include "os/snapshots.h"
#include "os/window_manager.h"
#include "ui/comctrls.h"
#include "ui/forms.h"

namespace DesktopCommands {
class TDesktopCommands;
}

namespace KestrovaUnit {

using ui::TComponent;
using ui::TTreeNode;

class TKestrovaWindow : public ui::TForm {
 public:
  TKestrovaWindow();
  ~TKestrovaWindow() override;  // clears the variables below that point into it

  // Components, in declaration order; the form owns them.
  ui::TPanel* Panel5;
  ui::TLabel* LblLeft;
  ui::TImageList* SmallImages;
  ui::TTreeView* TV;
  ui::TLabel* MaxLabel;
  ui::TLabel* VisibiltyLabel;
  ui::TLabel* EnabledLabel;
  ui::TLabel* ClassLabel;
  ui::TLabel* ChildCountLabel;
  ui::TLabel* CaptionLabel;
  ui::TBitBtn* ShowWindowBtn;
  ui::TBitBtn* HideWindowBtn;
  ui::TLabel* LblTop;
  ui::TLabel* LblWidth;
  ui::TLabel* LblHeight;
  ui::TBitBtn* BitBtn1;
  // The tree's context menu with its commands and the form's shortcuts.
  Commands::TCommands* TreeCommands;
  DesktopCommands::TDesktopCommands* Desktop;  // Mark, Changes Since Mark, Save Desktop As

  // Start-up, closing and "Update".
  void FormCreate(TComponent* Sender);
  void FormCloseQuery(TComponent* Sender, bool& CanClose);
  void FormClose(TComponent* Sender, ui::TCloseAction& Action);
  void BitBtn1Click(TComponent* Sender);

  // The "Windows" branch.
  void Windows1Click(TComponent* Sender);
  bool AddKids(TTreeNode* Node);
  void TVExpanding(TComponent* Sender, TTreeNode* Node, bool& AllowExpansion);
  os::Hwnd GetHandle(std::string_view text);
  TTreeNode* GetRootNode(TTreeNode* Node);
  // Whether GetRootNode of the node is WindowsNode. While no "Windows" root stands (its
  // insertion was refused) no node is: a root's GetRootNode is none, as WindowsNode is then.
  bool IsWindowNode(TTreeNode* Node);

  // The panel of the selected window.
  void ClearCaptions();
  void SetCaptions(os::Hwnd handle);
  void TVChange(TComponent* Sender, TTreeNode* Node);
  void TVClick(TComponent* Sender);
  void ABunchOfClick(TComponent* Sender);

  // The "Processes" and "Modules" branches.
  void ProcessList1Click(TComponent* Sender);
  void AddProcessEntryToNode(os::ProcessEntry32 entry);
  void Modules1Click(TComponent* Sender);
  void AddModuleEntryToNode(os::ModuleEntry32 entry);

  // The selected node's properties dialog, the panel's labels on the clipboard, and "Update"
  // that opens again what was open and selects again what was selected.
  bool HasProperties();  // the selected node is one whose properties can be shown
  void PropertiesClick(TComponent* Sender);
  void PropertiesFollowSelection();  // the open dialog shows the newly selected node
  void CopyDetailsClick(TComponent* Sender);
  void UpdateKeepingPlaceClick(TComponent* Sender);
  // A window node of a hidden window is drawn grey, of a window that is gone struck out too.
  void TVCustomDrawItem(TComponent* Sender, TTreeNode* Node, ui::TNodeLook& Look);

  std::vector<std::string> KidList;  // handle texts of one window's descendants
  std::int32_t KidCount = 0;         // descendants counted by the last fill of the panel

 private:
  bool updating_ = false;          // "Update" is running and may dispatch messages
  bool closeAfterUpdate_ = false;  // a close request came in meanwhile
};

// The one main form, set before its creation handler runs.
extern TKestrovaWindow* KestrovaWindow;
// The current root of each branch.
extern TTreeNode* WindowsNode;
extern TTreeNode* ProcessesNode;
extern TTreeNode* ModulesNode;

// The window manager of the system the program runs on.
os::WindowManager& Windows();

// A filled node shows the open folder when it has children, the closed one when not.
void ApplyFolderRule(TTreeNode* node);

// A window's title and class name as the tree, the panel and the properties show them: read
// into buffers of 256 and 79 UTF-16 units, a title of at most 255 and a class name of at most 78.
struct WindowNames {
  std::string title, className;
};
WindowNames ReadWindowNames(os::Hwnd handle);
// "title \ class \ handle", "No Title" for an empty title.
std::string WindowNodeText(const WindowNames& names, os::Hwnd handle);
std::string WindowNodeText(os::Hwnd handle);
// The node text of a window, "(none)" for no window.
std::string NodeTextOrNone(os::Hwnd handle);
std::int32_t CollectKidProc(os::Hwnd window, std::intptr_t value);
std::int32_t CountKidProc(os::Hwnd window, std::intptr_t value);
// The text of every label the owner owns, in reading order (rows from the top, each from the
// left), one line each ended by CR LF; empty labels are left out.
std::string DetailsText(const ui::TComponent& owner);

}  // namespace KestrovaUnit
