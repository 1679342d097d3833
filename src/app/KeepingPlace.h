#pragma once
// The place in the tree (open nodes, selection) kept across an "Update".
#include <string>
#include <vector>

#include "ui/comctrls.h"

namespace KestrovaUnit {

// The open nodes and the selected node, each as the path of keys from its root: a root by its
// text, a window node by its handle, a process node by its process id, a module node by its
// path, a field node by its position.
struct TreePlace {
  std::vector<std::vector<std::string>> open;  // in the tree's order: parents first
  std::vector<std::string> selected;           // empty: nothing selected
};
TreePlace SavePlace(ui::TTreeView& tree);
// Opens each node of the place that exists, as a user opens it, and selects the selected node,
// or the nearest of its ancestors that still exists.
void RestorePlace(ui::TTreeView& tree, const TreePlace& place);

}  // namespace KestrovaUnit
