// What each kind of node stands for: its root, what it names, the key that finds it again, its
// field's place.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "app/Nodes.h"
#include "fixture.h"

namespace {

using KestrovaUnit::ModulesNode;
using KestrovaUnit::ProcessesNode;
using KestrovaUnit::PropertiesTarget;
using KestrovaUnit::WindowsNode;
using Kind = PropertiesTarget::Kind;

// N is deduced from the array itself, so the same helper fits fields of different lengths.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  // Zeroing first and copying at most N - 1 bytes keeps the last byte NUL, so a text that is too
  // long is cut rather than left unterminated.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(N - 1, text.size()));
}

// Gives each test a filled tree: one top window with one child, one process and one module.
class Nodes : public AppTest {
 protected:
  os::Hwnd top = 0, kid = 0;
  void SetUp() override {
    // The handle has its top bit set on purpose: 0x80000010 is 2147483664 unsigned, but 2147483664
    // - 4294967296 = -2147483632 as a signed number, and that signed form is the key expected
    // below.
    top = sim.desktop.Create(0, {.title = "Top", .className = "Cls", .handle = 0x80000010u});
    kid = sim.desktop.Create(top, "Kid", "Edit");
    os::ProcessEntry32 process{};
    process.th32ProcessID = 4000000000u;  // beyond a signed number: read unsigned
    Put(process.szExeFile, "C:\\Apps\\p.exe");
    sim.snapshots.processes = {process};
    os::ModuleEntry32 module{};
    Put(module.szModule, "m.dll");
    Put(module.szExePath, "C:\\w\\m.dll");
    sim.snapshots.modules = {module};
    // The windows and snapshots have to be in place by now, because Update builds the nodes from
    // them.
    Start();
    Update();
  }
};

TEST_F(Nodes, EachKindNamesItsRootTargetKeyAndFieldPlace) {
  ui::TTreeNode* topNode = ChildFor(WindowsNode, top);
  ASSERT_NE(topNode, nullptr);
  ui::TTreeNode* kidNode = ChildFor(topNode, kid);
  ASSERT_NE(kidNode, nullptr);
  auto& items = Items();
  // Nodes the program never makes: a window node without a number, records without the field
  // that names them, and one whose field holds no number.
  ui::TTreeNode* noNumber = items.AddChild(WindowsNode, "Lost \\ Cls \\ twelve");
  // Without any children these two records have no field from which an id or a path could be read.
  ui::TTreeNode* bareProcess = items.AddChild(ProcessesNode, "bare.exe");
  ui::TTreeNode* bareModule = items.AddChild(ModulesNode, "bare.dll");
  ui::TTreeNode* oddProcess = items.AddChild(ProcessesNode, "odd.exe");
  // The five fillers push the last text to place 5, where a process record keeps its id. The field
  // is therefore found, but -1 is no unsigned number and the node still names no process.
  for (const char* field : {"a", "b", "c", "d", "e", "th32ProcessID = -1"})
    items.AddChild(oddProcess, field);
  ui::TTreeNode* process = ProcessesNode->Item(0);
  ui::TTreeNode* module = ModulesNode->Item(0);
  // These counts guard the Item(9) and Item(6) calls in the table.
  ASSERT_EQ(process->Count(), 10);
  ASSERT_EQ(module->Count(), 7);

  const PropertiesTarget none{};
  const PropertiesTarget topTarget{.kind = Kind::window, .window = top};
  const PropertiesTarget kidTarget{.kind = Kind::window, .window = kid};
  const PropertiesTarget processTarget{.kind = Kind::process, .processId = 4000000000u};
  const PropertiesTarget moduleTarget{.kind = Kind::module, .modulePath = "C:\\w\\m.dll"};
  const std::string kidKey = std::to_string(kid);
  // One row per node. The root is null for the three root nodes themselves, path lists the keys
  // from the root down to the node, and fieldPlace is -1 for whatever is not a field of a record.
  struct Case {
    const ui::TTreeNode* node;
    const ui::TTreeNode* root;
    PropertiesTarget target;
    std::vector<std::string> path;
    int fieldPlace;
  };
  // A field shares the target of its record and only adds its place to the path, so the tenth
  // field of the process ends in "#9". A node that names nothing falls back to "text " and its own
  // text as key.
  const Case cases[] = {
      {WindowsNode, nullptr, none, {"Windows"}, -1},
      {ProcessesNode, nullptr, none, {"Processes"}, -1},
      {ModulesNode, nullptr, none, {"Modules"}, -1},
      {topNode, WindowsNode, topTarget, {"Windows", "-2147483632"}, -1},
      {kidNode, WindowsNode, kidTarget, {"Windows", "-2147483632", kidKey}, -1},
      {noNumber, WindowsNode, none, {"Windows", "text Lost \\ Cls \\ twelve"}, -1},
      {process, ProcessesNode, processTarget, {"Processes", "process 4000000000"}, -1},
      {process->Item(0), ProcessesNode, processTarget,
       {"Processes", "process 4000000000", "#0"}, 0},
      {process->Item(9), ProcessesNode, processTarget,
       {"Processes", "process 4000000000", "#9"}, 9},
      {module, ModulesNode, moduleTarget, {"Modules", "module C:\\w\\m.dll"}, -1},
      {module->Item(6), ModulesNode, moduleTarget, {"Modules", "module C:\\w\\m.dll", "#6"}, 6},
      {bareProcess, ProcessesNode, none, {"Processes", "text bare.exe"}, -1},
      {bareModule, ModulesNode, none, {"Modules", "text bare.dll"}, -1},
      {oddProcess, ProcessesNode, none, {"Processes", "text odd.exe"}, -1},
      {oddProcess->Item(5), ProcessesNode, none, {"Processes", "text odd.exe", "#5"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node->Text());
    EXPECT_EQ(KestrovaUnit::RootOf(c.node), c.root);
    EXPECT_EQ(KestrovaUnit::TargetOf(c.node), c.target);
    EXPECT_EQ(KestrovaUnit::PathOf(c.node), c.path);
    // The key is the last step of the path, so the two functions must agree on every node.
    EXPECT_EQ(KestrovaUnit::KeyOf(c.node), c.path.back());
    EXPECT_EQ(KestrovaUnit::FieldPlaceOf(c.node), c.fieldPlace);
  }
  EXPECT_EQ(KestrovaUnit::RootOf(nullptr), nullptr);
  EXPECT_EQ(KestrovaUnit::TargetOf(nullptr), none);
  EXPECT_EQ(KestrovaUnit::FieldPlaceOf(nullptr), -1);
}

// A process or module node is named by the field at its place, whatever the other fields hold.
TEST_F(Nodes, RecordsAreNamedByTheFieldAtItsPlace) {
  ui::TTreeNode* process = ProcessesNode->Item(0);
  ui::TTreeNode* module = ModulesNode->Item(0);
  EXPECT_EQ(process->Item(KestrovaUnit::kProcessIdField)->Text(), "th32ProcessID = 4000000000");
  EXPECT_EQ(module->Item(KestrovaUnit::kModulePathField)->Text(), "C:\\w\\m.dll");
  // Place 3 holds another field, so the id has to come from the record above it and not from the
  // text of the node passed in.
  EXPECT_EQ(KestrovaUnit::ProcessIdOf(process->Item(3)), 4000000000u);
  EXPECT_EQ(KestrovaUnit::ModulePathOf(module->Item(3)), "C:\\w\\m.dll");
  // Across the branches nothing is named: a module is no process, a window no record.
  EXPECT_EQ(KestrovaUnit::ProcessIdOf(module), std::nullopt);
  EXPECT_EQ(KestrovaUnit::ModulePathOf(process), std::nullopt);
  EXPECT_EQ(KestrovaUnit::WindowOf(process), std::nullopt);
  EXPECT_EQ(KestrovaUnit::ProcessIdOf(ChildFor(WindowsNode, top)), std::nullopt);
}

}  // namespace
