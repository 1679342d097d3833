// The "Processes" and "Modules" branches: one node per record of a Toolhelp32 snapshot, with
// the record's fields as leaves. Both branches are rebuilt the same way; only the record kind,
// the snapshot's flags and the fields shown differ.
#include <initializer_list>
#include <string>

#include "app/KestrovaUnit.h"
#include "app/Nodes.h"
#include "app/Records.h"
#include "ui/sysutils.h"

namespace KestrovaUnit {
namespace {

std::string Unsigned(const char* prefix, std::uint32_t value) {
  return prefix + ui::UIntToStr(value);
}

// Appends one record's node to the branch's root, with its field nodes beneath it.
void AddEntryNode(ui::TTreeNodes& items, TTreeNode* root, const std::string& text,
                  std::initializer_list<std::string> fields) {
  TTreeNode* node = items.AddChild(root, text);
  for (const std::string& field : fields) items.AddChild(node, field);
  ApplyFolderRule(node);
  for (int i = 0; i < node->Count(); ++i) node->Item(i)->SetImageIndex(1);
}

// Replaces a branch's root and fills it from a fresh snapshot, each record handed on as a copy.
template <class Entry, class AddEntry>
void RebuildBranch(ui::TTreeNodes& items, TTreeNode*& root, const char* rootText,
                   std::uint32_t flags, bool (os::Snapshots::*first)(os::SnapshotHandle, Entry*),
                   bool (os::Snapshots::*next)(os::SnapshotHandle, Entry*), AddEntry addEntry) {
  const ui::THourGlass hourGlass;

  items.Delete(root);
  root = nullptr;  // should the new root be refused, no way leads to the freed one
  root = items.AddChild(nullptr, rootText);
  ForEachRecord(flags, first, next, addEntry);
  ApplyFolderRule(root);
}

}  // namespace

// Two fields below are read back by their places, to know a process node by its process id and
// a module node by its path (Nodes.cpp): a field added before either moves its place here.
const int kProcessIdField = 5;
const int kModulePathField = 6;

void TKestrovaWindow::ProcessList1Click(TComponent*) {
  RebuildBranch(TV->Items(), ProcessesNode, "Processes", os::kSnapAll,
                &os::Snapshots::Process32First, &os::Snapshots::Process32Next,
                [this](const os::ProcessEntry32& entry) { AddProcessEntryToNode(entry); });
}

void TKestrovaWindow::AddProcessEntryToNode(os::ProcessEntry32 entry) {
  const std::string exeFile = FieldText(entry.szExeFile);
  AddEntryNode(TV->Items(), ProcessesNode, FileNamePart(exeFile),
               {Unsigned("dwSize = ", entry.dwSize),
                Unsigned("dwFlags = ", entry.dwFlags),
                Unsigned("cntUsage = ", entry.cntUsage),
                Unsigned("cntThreads = ", entry.cntThreads),
                Unsigned("th32ModuleID = ", entry.th32ModuleID),
                Unsigned("th32ProcessID = ", entry.th32ProcessID),  // kProcessIdField
                "pcPriClassBase = " + ui::IntToStr(entry.pcPriClassBase),
                Unsigned("th32DefaultHeapID = ", entry.th32DefaultHeapID),
                Unsigned("th32ParentProcessID = ", entry.th32ParentProcessID),
                exeFile});
}

void TKestrovaWindow::Modules1Click(TComponent*) {
  RebuildBranch(TV->Items(), ModulesNode, "Modules", os::kSnapModule,
                &os::Snapshots::Module32First, &os::Snapshots::Module32Next,
                [this](const os::ModuleEntry32& entry) { AddModuleEntryToNode(entry); });
}

// The load address and the module handle are left out on purpose.
void TKestrovaWindow::AddModuleEntryToNode(os::ModuleEntry32 entry) {
  AddEntryNode(TV->Items(), ModulesNode, FileNamePart(FieldText(entry.szModule)),
               {Unsigned("dwSize = ", entry.dwSize),
                Unsigned("th32ModuleID = ", entry.th32ModuleID),
                Unsigned("th32ProcessID = ", entry.th32ProcessID),
                Unsigned("GlblcntUsage = ", entry.GlblcntUsage),
                Unsigned("ProccntUsage = ", entry.ProccntUsage),
                Unsigned("modBaseSize = ", entry.modBaseSize),
                FieldText(entry.szExePath)});  // kModulePathField
}

}  // namespace KestrovaUnit
