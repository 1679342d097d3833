// The "Processes" and "Modules" branches of the real program, compared with the test's own
// Toolhelp32 listings of the system's processes and of the program's modules.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which they need.
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"

namespace {

using e2e::TreeNode;
using Strings = std::vector<std::string>;

struct ProcessInfo {
  DWORD id = 0;
  DWORD parent = 0;
  std::string exeFile;
  bool operator==(const ProcessInfo&) const = default;
};

struct ModuleInfo {
  std::string name;
  std::string path;
  bool operator==(const ModuleInfo&) const = default;
};

// Closes a snapshot the listing took.
struct SnapshotCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
using Snapshot = std::unique_ptr<void, SnapshotCloser>;

Snapshot TakeSnapshot(DWORD flags, DWORD processId) {
  HANDLE h = CreateToolhelp32Snapshot(flags, processId);
  if (h == INVALID_HANDLE_VALUE) throw e2e::DriverError("CreateToolhelp32Snapshot failed");
  return Snapshot(h);
}

std::vector<ProcessInfo> ListProcesses() {
  const Snapshot snapshot = TakeSnapshot(TH32CS_SNAPPROCESS, 0);
  std::vector<ProcessInfo> out;
  PROCESSENTRY32 e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32First(snapshot.get(), &e); ok; ok = Process32Next(snapshot.get(), &e))
    out.push_back({e.th32ProcessID, e.th32ParentProcessID, e.szExeFile});
  return out;
}

std::vector<ModuleInfo> ListModules(DWORD processId) {
  const Snapshot snapshot = TakeSnapshot(TH32CS_SNAPMODULE, processId);
  std::vector<ModuleInfo> out;
  MODULEENTRY32 e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Module32First(snapshot.get(), &e); ok; ok = Module32Next(snapshot.get(), &e))
    out.push_back({e.szModule, e.szExePath});
  return out;
}

// The name a process node should carry: what follows the last "\" or ":".
std::string FileName(const std::string& path) {
  const auto cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The number after a field node's prefix; a wrong prefix or a stray character fails the test.
DWORD FieldNumber(const TreeNode& field, std::string_view prefix) {
  const std::string& text = field.text;
  if (text.compare(0, prefix.size(), prefix) != 0 || text.size() == prefix.size() ||
      text.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
    ADD_FAILURE() << "\"" << text << "\" is not \"" << prefix << "\" and a number";
    return 0;
  }
  return static_cast<DWORD>(std::stoul(text.substr(prefix.size())));
}

// The images and the field count every record node of the two branches shows.
void ExpectRecordNode(const TreeNode& node, std::size_t fields, const std::string& dwSize) {
  SCOPED_TRACE(node.text);
  EXPECT_EQ(node.image, 2);
  ASSERT_EQ(node.children.size(), fields);
  EXPECT_EQ(node.children[0].text, dwSize);
  for (const TreeNode& field : node.children) {
    EXPECT_EQ(field.image, 1) << field.text;
    EXPECT_TRUE(field.children.empty()) << field.text;
  }
}

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Every test here works the one program, so it is started once.
class ProcessLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { program = std::make_unique<e2e::Program>(e2e::KestrovaPath()); }
  static void TearDownTestSuite() {
    if (program && program->Running()) program->Close();
    program.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(program);
    ASSERT_TRUE(program->Running());
  }
  static void Update() {
    const auto box = program->Press(IDC_BITBTN1);
    ASSERT_FALSE(box) << box->text;
  }
  static inline std::unique_ptr<e2e::Program> program;
};

TEST_F(ProcessLists, ProcessNodesAreTheSystemsProcesses) {
  const auto before = ListProcesses();
  Update();
  const e2e::Tree tree = program->ReadTree();
  const auto after = ListProcesses();

  const TreeNode* root = tree.Root("Processes");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.RootTexts().back(), "Processes");
  EXPECT_EQ(root->image, 2);
  std::vector<ProcessInfo> shown;
  for (const TreeNode& node : root->children) {
    ExpectRecordNode(node, 10, "dwSize = 296");
    if (node.children.size() != 10) continue;
    const ProcessInfo info{FieldNumber(node.children[5], "th32ProcessID = "),
                           FieldNumber(node.children[8], "th32ParentProcessID = "),
                           node.children[9].text};
    EXPECT_EQ(node.text, FileName(info.exeFile));
    shown.push_back(info);
  }

  // Processes that ran all along must be shown as they are, in the system's order; anything
  // else shown must at least have been there at one of the two listings.
  std::vector<ProcessInfo> stable;
  for (const auto& p : before) {
    if (Contains(after, p)) stable.push_back(p);
  }
  ASSERT_FALSE(stable.empty());
  std::vector<ProcessInfo> shownStable;
  for (const auto& p : shown) {
    EXPECT_TRUE(Contains(before, p) || Contains(after, p)) << p.id << " " << p.exeFile;
    if (Contains(stable, p)) shownStable.push_back(p);
  }
  EXPECT_EQ(shownStable, stable) << "the processes that ran all along, in snapshot order";

  const auto own = std::find_if(shown.begin(), shown.end(),
                                [](const ProcessInfo& p) { return p.id == program->ProcessId(); });
  ASSERT_NE(own, shown.end());
  EXPECT_EQ(FileName(own->exeFile), "kestrova.exe");
  const auto self = std::find_if(shown.begin(), shown.end(), [](const ProcessInfo& p) {
    return p.id == GetCurrentProcessId();
  });
  EXPECT_NE(self, shown.end()) << "the test's own process";
}

TEST_F(ProcessLists, ModuleNodesAreTheProgramsOwnModules) {
  const DWORD pid = program->ProcessId();
  const auto before = ListModules(pid);
  Update();
  const e2e::Tree tree = program->ReadTree();
  const auto after = ListModules(pid);

  const TreeNode* root = tree.Root("Modules");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.RootTexts().front(), "Modules");
  EXPECT_EQ(root->image, 2);
  std::vector<ModuleInfo> shown;
  for (const TreeNode& node : root->children) {
    ExpectRecordNode(node, 7, "dwSize = 548");
    if (node.children.size() != 7) continue;
    EXPECT_EQ(FieldNumber(node.children[2], "th32ProcessID = "), pid) << node.text;
    FieldNumber(node.children[3], "GlblcntUsage = ");
    FieldNumber(node.children[5], "modBaseSize = ");
    shown.push_back({node.text, node.children[6].text});
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().name, "kestrova.exe");
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(shown.front(), after.front());

  // The program may load a library between its snapshot and ours, but drops none.
  for (const auto& m : before) EXPECT_TRUE(Contains(shown, m)) << m.path;
  std::vector<ModuleInfo> afterShown;
  for (const auto& m : after) {
    if (Contains(shown, m)) afterShown.push_back(m);
  }
  EXPECT_EQ(afterShown, shown) << "every module shown is loaded, in the system's order";
}

TEST_F(ProcessLists, SecondUpdateLeavesOneRootOfEachKind) {
  Update();
  Update();
  const e2e::Tree tree = program->ReadTree();
  EXPECT_EQ(tree.RootTexts(), (Strings{"Modules", "Windows", "Processes"}));
  // A previous branch left in place would show its records a second time.
  const TreeNode* processes = tree.Root("Processes");
  const TreeNode* modules = tree.Root("Modules");
  ASSERT_TRUE(processes && modules);
  std::set<std::string> ids;
  for (const TreeNode& node : processes->children) {
    ASSERT_EQ(node.children.size(), 10u) << node.text;
    EXPECT_TRUE(ids.insert(node.children[5].text).second) << node.children[5].text;
  }
  std::set<std::string> paths;
  for (const TreeNode& node : modules->children) {
    ASSERT_EQ(node.children.size(), 7u) << node.text;
    EXPECT_TRUE(paths.insert(node.children[6].text).second) << node.children[6].text;
  }
  EXPECT_EQ(modules->children.size(), ListModules(program->ProcessId()).size());
}

// The handles open in a process, counted from outside: every value that can be duplicated.
// (Wine's GetProcessHandleCount always gives 0.) Values are multiples of four from 4 up.
int CountHandles(HANDLE process) {
  int count = 0;
  for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
    HANDLE copy = nullptr;
    if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0,
                        FALSE, DUPLICATE_SAME_ACCESS)) {
      CloseHandle(copy);
      ++count;
    }
  }
  return count;
}

// Committed private memory of a process, summed over its regions from outside.
std::size_t PrivateBytes(HANDLE process) {
  std::size_t total = 0;
  MEMORY_BASIC_INFORMATION info{};
  std::uintptr_t at = 0;
  while (VirtualQueryEx(process, reinterpret_cast<void*>(at), &info, sizeof info) == sizeof info) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    const std::uintptr_t next = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    if (next <= at) break;  // the last region ends at the top of the address space
    at = next;
  }
  return total;
}

TEST_F(ProcessLists, RepeatedUpdatesKeepHandlesAndMemory) {
  for (int i = 0; i < 3; ++i) Update();  // whatever the first updates load stays loaded
  const int handles = CountHandles(program->ProcessHandle());
  const std::size_t bytes = PrivateBytes(program->ProcessHandle());
  for (int i = 0; i < 10; ++i) Update();
  const int handlesAfter = CountHandles(program->ProcessHandle());
  const std::size_t bytesAfter = PrivateBytes(program->ProcessHandle());
  EXPECT_GT(handles, 0);
  EXPECT_LE(handlesAfter, handles + 2) << "handles before and after ten updates";
  // Room for the heap's own growth; a leak of more than 100 KB an update goes beyond it.
  EXPECT_LE(bytesAfter, bytes + 1024 * 1024) << "private bytes before and after ten updates";
}

}  // namespace
