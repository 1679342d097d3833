// The "Processes" and "Modules" branches.
#include "app/KestrovaUnit.h"

namespace KestrovaUnit {

void TKestrovaWindow::ProcessList1Click(TComponent*) {
  auto& items = TV->Items();
  items.Delete(ProcessesNode);
  ProcessesNode = items.AddChild(nullptr, "Processes");
  ApplyFolderRule(ProcessesNode);
}

void TKestrovaWindow::AddProcessEntryToNode(os::ProcessEntry32) {}

void TKestrovaWindow::Modules1Click(TComponent*) {
  auto& items = TV->Items();
  items.Delete(ModulesNode);
  ModulesNode = items.AddChild(nullptr, "Modules");
  ApplyFolderRule(ModulesNode);
}

void TKestrovaWindow::AddModuleEntryToNode(os::ModuleEntry32) {}

}  // namespace KestrovaUnit
