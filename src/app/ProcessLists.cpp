// The "Processes" and "Modules" branches: one node per record of a Toolhelp32 snapshot, with
// the record's fields as leaves. Both branches are rebuilt the same way; only the record kind,
// the snapshot's flags and the fields shown differ.
#include <cstddef>
#include <iterator>
#include <span>
#include <string>

#include "app/KestrovaUnit.h"
#include "app/Nodes.h"
#include "app/Records.h"
#include "ui/sysutils.h"

namespace KestrovaUnit {

std::string RecordNumber::Line(const void* record) const {
  const std::uint32_t value = Value(record);
  std::string line = name;
  return line.append(" = ").append(isSigned ? ui::IntToStr(static_cast<std::int32_t>(value))
                                            : ui::UIntToStr(value));
}

namespace {

// Appends one record's node to the branch's root, with its numbers and its file beneath it.
void AddEntryNode(ui::TTreeNodes& items, TTreeNode* root, const std::string& text,
                  const void* record, std::span<const RecordNumber> numbers,
                  const std::string& file) {
  TTreeNode* node = items.AddChild(root, text);
  for (const RecordNumber& number : numbers) items.AddChild(node, number.Line(record), 1);
  items.AddChild(node, file, 1);
  ApplyFolderRule(node);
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

// Two fields are read back by their places, to know a process node by its process id and a
// module node by its path (Nodes.cpp): the path follows the module's numbers.
const int kProcessIdField = 5;
static_assert(kProcessNumbers[5].offset == offsetof(os::ProcessEntry32, th32ProcessID));
const int kModulePathField = static_cast<int>(std::size(kModuleNumbers));

void TKestrovaWindow::ProcessList1Click(TComponent*) {
  RebuildBranch(TV->Items(), ProcessesNode, "Processes", os::kSnapAll,
                &os::Snapshots::Process32First, &os::Snapshots::Process32Next,
                [this](const os::ProcessEntry32& entry) { AddProcessEntryToNode(entry); });
}

void TKestrovaWindow::AddProcessEntryToNode(os::ProcessEntry32 entry) {
  const std::string exeFile = FieldText(entry.szExeFile);
  AddEntryNode(TV->Items(), ProcessesNode, FileNamePart(exeFile), &entry, kProcessNumbers,
               exeFile);
}

void TKestrovaWindow::Modules1Click(TComponent*) {
  RebuildBranch(TV->Items(), ModulesNode, "Modules", os::kSnapModule,
                &os::Snapshots::Module32First, &os::Snapshots::Module32Next,
                [this](const os::ModuleEntry32& entry) { AddModuleEntryToNode(entry); });
}

void TKestrovaWindow::AddModuleEntryToNode(os::ModuleEntry32 entry) {
  AddEntryNode(TV->Items(), ModulesNode, FileNamePart(FieldText(entry.szModule)), &entry,
               kModuleNumbers, FieldText(entry.szExePath));
}

}  // namespace KestrovaUnit
