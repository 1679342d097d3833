#pragma once
// What a node of the tree stands for: the branch it is in, the window, process or module it
// names, and the key by which it is found again once "Update" has made every node anew.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/window_manager.h"
#include "ui/comctrls.h"

namespace KestrovaUnit {

// The places of the field nodes that name their record, among the fields of a process node
// and of a module node; defined beside the lists of those fields (ProcessLists.cpp).
extern const int kProcessIdField;   // th32ProcessID
extern const int kModulePathField;  // szExePath

// What a node's properties are of. Kept by value: the node may be gone by the next reading.
struct PropertiesTarget {
  enum class Kind { none, window, process, module };
  Kind kind = Kind::none;
  os::Hwnd window = 0;
  std::uint32_t processId = 0;
  std::string modulePath{};
  bool operator==(const PropertiesTarget&) const = default;
};

// The root of the node's branch, as GetRootNode gives it: none for a root and for no node.
const ui::TTreeNode* RootOf(const ui::TTreeNode* node);
// A window node's window, as GetHandle reads it from the node's text; none for any other node
// and for a text that does not end in a number.
std::optional<os::Hwnd> WindowOf(const ui::TTreeNode* node);
// The process id of a process node or of one of its fields, as its field node holds it; none
// for any other node, and when that field is missing or holds no number.
std::optional<std::uint32_t> ProcessIdOf(const ui::TTreeNode* node);
// The path of a module node or of one of its fields, its field node's text; none for any other
// node and when that field is missing.
std::optional<std::string> ModulePathOf(const ui::TTreeNode* node);
// The place of a field node among its record's fields; -1 for any other node.
int FieldPlaceOf(const ui::TTreeNode* node);

// A window node names its window, a process or module node (or one of its fields) its record;
// a root or no node names nothing.
PropertiesTarget TargetOf(const ui::TTreeNode* node);

// What names a node among its siblings, whatever else a rebuild changes: a root by its text, a
// window node by its handle, a process node by its process id, a module node by its path, a
// field node by its place; a node without one of those by its text.
std::string KeyOf(const ui::TTreeNode* node);
// The keys of the node's root, of each node on the way down, and of the node.
std::vector<std::string> PathOf(const ui::TTreeNode* node);

}  // namespace KestrovaUnit
