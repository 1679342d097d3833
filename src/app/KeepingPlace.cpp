// "Update, keeping your place": the open nodes and the selection saved before the rebuild and
// found again after it.
#include "app/KeepingPlace.h"

#include <map>

#include "app/KestrovaUnit.h"
#include "app/Nodes.h"

namespace KestrovaUnit {
namespace {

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

void TKestrovaWindow::UpdateKeepingPlaceClick(TComponent*) {
  if (updating_) return;  // dropped, as a press of "Update" during a rebuild is
  const TreePlace place = SavePlace(*TV);
  BitBtn1->Click();  // as a press of the button
  RestorePlace(*TV, place);
}

}  // namespace KestrovaUnit
