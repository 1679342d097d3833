#pragma once
// A node's properties as "name: value" lines, the panel's details as text, and the place in the
// tree (open nodes, selection) kept across an "Update".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/window_manager.h"
#include "ui/comctrls.h"
#include "ui/extctrls.h"
#include "ui/forms.h"

namespace KestrovaUnit {

struct Property {
  std::string name, value;
  bool operator==(const Property&) const = default;
};
using PropertyList = std::vector<Property>;

// The names of the set bits of a window's styles ("WS_CHILD | WS_VISIBLE"), with those of its
// class's own bits where the class is a standard one, the bits that have none as one
// hexadecimal number at the end; "" for no bits.
std::string StyleNames(std::uint32_t style, std::string_view className = {});
std::string ExStyleNames(std::uint32_t exStyle);
// Each bit (or group of bits) those names give, in their order, and whether it is named in the
// value; a bit with no name is in none of the masks.
struct NamedBits {
  std::uint32_t mask;
  const char* name;
  bool set;
};
std::vector<NamedBits> StyleBits(std::uint32_t style);
std::vector<NamedBits> ExStyleBits(std::uint32_t exStyle);

// What a node's properties are of. Kept by value: the node may be gone by the next reading.
struct PropertiesTarget {
  enum class Kind { none, window, process, module };
  Kind kind = Kind::none;
  os::Hwnd window = 0;
  std::uint32_t processId = 0;
  std::string modulePath{};
  bool operator==(const PropertiesTarget&) const = default;
};

// A window node names its window, a process or module node (or one of its fields) its record;
// a root or no node names nothing.
PropertiesTarget TargetOf(const ui::TTreeNode* node);
// Reads them now, from the system.
PropertyList ReadProperties(const PropertiesTarget& target);
// One "name: value" line each, each ended by CR LF.
std::string PropertiesText(const PropertyList& properties);

// The text of every label the owner owns, in reading order (rows from the top, each from the
// left), one line each ended by CR LF; empty labels are left out.
std::string DetailsText(const ui::TComponent& owner);

class KeptReading;

// The one properties dialog, a dialog of the main form: the "name: value" lines of the selected
// node, following the selection while it is open, read again by "Refresh", put on the
// clipboard by "Copy"; "Close" and Esc hide it.
class TPropertiesForm : public ui::TForm {
 public:
  TPropertiesForm();
  ~TPropertiesForm() override;

  ui::TMemo* Memo;
  ui::TPanel* ButtonPanel;
  ui::TBitBtn* RefreshBtn;
  ui::TBitBtn* CopyBtn;
  ui::TBitBtn* CloseBtn;

  // Reads the properties of the target and shows them, titled with the text of its node.
  void ShowProperties(const PropertiesTarget& target, std::string_view nodeText);
  void RefreshBtnClick(ui::TComponent* Sender);
  void CopyBtnClick(ui::TComponent* Sender);
  void CloseBtnClick(ui::TComponent* Sender);
  const PropertyList& Shown() const { return shown_; }
  const PropertiesTarget& Target() const { return target_; }

 private:
  void WatchTimerTick();

  PropertiesTarget target_;
  PropertyList shown_;
  std::unique_ptr<KeptReading> kept_;  // what a window gone meanwhile still shows
  ui::TTimer* watch_ = nullptr;        // made on first use
};

// Made when the dialog is first opened.
extern TPropertiesForm* PropertiesForm;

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
