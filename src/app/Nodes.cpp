// What a node of the tree stands for, read from the node's place and text alone: a node holds
// nothing else.
#include "app/Nodes.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "app/KestrovaUnit.h"
#include "ui/sysutils.h"

namespace KestrovaUnit {
namespace {

// The node of the record that a node of the "Processes" or "Modules" branch belongs to: itself
// or its parent. None for a root, and for a node of another branch.
const ui::TTreeNode* RecordOf(const ui::TTreeNode* node, const ui::TTreeNode* branch) {
  const ui::TTreeNode* root = RootOf(node);
  if (!root || root != branch) return nullptr;
  while (node->Parent() != root) node = node->Parent();
  return node;
}

const ui::TTreeNode* Field(const ui::TTreeNode* record, int place) {
  return record && record->Count() > place ? record->Item(place) : nullptr;
}

}  // namespace

const ui::TTreeNode* RootOf(const ui::TTreeNode* node) {
  // GetRootNode only reads the node; it takes it as the form's handlers have it.
  return KestrovaWindow->GetRootNode(const_cast<ui::TTreeNode*>(node));
}

std::optional<os::Hwnd> WindowOf(const ui::TTreeNode* node) {
  if (!WindowsNode || RootOf(node) != WindowsNode) return std::nullopt;
  try {
    return KestrovaWindow->GetHandle(node->Text());
  } catch (const ui::EConvertError&) {
    return std::nullopt;
  }
}

std::optional<std::uint32_t> ProcessIdOf(const ui::TTreeNode* node) {
  const ui::TTreeNode* field = Field(RecordOf(node, ProcessesNode), kProcessIdField);
  if (!field) return std::nullopt;
  // "th32ProcessID = 42": the number after the last blank, unsigned as the record holds it.
  std::string_view number = field->Text();
  number.remove_prefix(std::min(number.size(), number.rfind(' ') + 1));
  std::uint32_t id = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), id);
  if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  return id;
}

std::optional<std::string> ModulePathOf(const ui::TTreeNode* node) {
  const ui::TTreeNode* field = Field(RecordOf(node, ModulesNode), kModulePathField);
  if (!field) return std::nullopt;
  return std::string(field->Text());
}

int FieldPlaceOf(const ui::TTreeNode* node) {
  const ui::TTreeNode* root = RootOf(node);
  if (!root || root == WindowsNode || node->Parent() == root) return -1;
  const ui::TTreeNode* record = node->Parent();
  for (int i = 0; i < record->Count(); ++i) {
    if (record->Item(i) == node) return i;
  }
  return -1;
}

PropertiesTarget TargetOf(const ui::TTreeNode* node) {
  if (auto window = WindowOf(node)) {
    return {.kind = PropertiesTarget::Kind::window, .window = *window};
  }
  if (auto id = ProcessIdOf(node)) return {.kind = PropertiesTarget::Kind::process, .processId = *id};
  if (auto path = ModulePathOf(node)) {
    return {.kind = PropertiesTarget::Kind::module, .modulePath = *path};
  }
  return {};
}

std::string KeyOf(const ui::TTreeNode* node) {
  const ui::TTreeNode* root = RootOf(node);
  if (!root) return std::string(node->Text());
  if (root == WindowsNode) {
    if (auto window = WindowOf(node)) return ui::IntToStr(static_cast<std::int32_t>(*window));
  } else if (node->Parent() == root) {
    if (auto id = ProcessIdOf(node)) return "process " + ui::UIntToStr(*id);
    if (auto path = ModulePathOf(node)) return "module " + *path;
  } else {
    std::string key = "#";  // appended to: "#" + a temporary trips GCC 12's -Wrestrict
    return key += ui::IntToStr(FieldPlaceOf(node));
  }
  return "text " + std::string(node->Text());
}

std::vector<std::string> PathOf(const ui::TTreeNode* node) {
  std::vector<std::string> path;
  for (; node; node = node->Parent()) path.push_back(KeyOf(node));
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace KestrovaUnit
