// The "Processes" and "Modules" branches against simulated Toolhelp32 snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"

namespace {

using KestrovaUnit::ModulesNode;
using KestrovaUnit::ProcessesNode;
using KestrovaUnit::TKestrovaWindow;
using Call = os::sim::SimSnapshots::Call;
using Strings = std::vector<std::string>;

// Copies text into a fixed field; a text as long as the field leaves it without a NUL.
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  // The zeros give a shorter text its NUL. Copying up to N bytes, not N - 1, is what lets a test
  // fill a field completely.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

// The numbers of the record stay 0 unless a test sets them.
os::ProcessEntry32 Process(std::string_view exeFile) {
  os::ProcessEntry32 e{};
  Put(e.szExeFile, exeFile);
  return e;
}

// Name and path are passed separately, so a test can make them disagree and see which of them is
// shown where.
os::ModuleEntry32 Module(std::string_view name, std::string_view path) {
  os::ModuleEntry32 e{};
  Put(e.szModule, name);
  Put(e.szExePath, path);
  return e;
}

// The two branches side by side, so that what they share is checked on both.
struct Branch {
  const char* root;
  // Points to the global that holds the root node, not to the node: the tables are built before
  // there is a tree, and a rebuild can put another node there.
  ui::TTreeNode** rootRef;
  // What the branch must pass when it takes its snapshot; it also tells the calls of the two
  // branches apart in the log.
  std::uint32_t flags;
  // The size of the record, which the program must set before each query and which shows up as the
  // first field.
  std::uint32_t dwSize;
  int fieldCount;
  // Runs the menu handler that rebuilds this branch alone, while Update rebuilds both.
  void (*rebuild)(TKestrovaWindow& form);
  const char* first;
  const char* next;
  // Records whose names (szExeFile, szModule) are the given texts.
  void (*setRecords)(os::sim::SimSnapshots& snapshots, const Strings& names);
};

const Branch kProcesses{
    "Processes", &ProcessesNode, 15, 296, 10,
    [](TKestrovaWindow& form) { form.ProcessList1Click(&form); },
    "Process32First", "Process32Next",
    [](os::sim::SimSnapshots& s, const Strings& names) {
      // Clearing first makes a later call replace the records of an earlier one.
      s.processes.clear();
      for (const auto& n : names) s.processes.push_back(Process(n));
    }};
const Branch kModules{
    "Modules", &ModulesNode, 8, 548, 7,
    [](TKestrovaWindow& form) { form.Modules1Click(&form); },
    "Module32First", "Module32Next",
    [](os::sim::SimSnapshots& s, const Strings& names) {
      s.modules.clear();
      // The path is derived from the name, so each module has one without the tests having to give
      // it.
      for (const auto& n : names) s.modules.push_back(Module(n, "C:\\mods\\" + n));
    }};

// GoogleTest finds this function by its name and prints the branch as its root's text instead of
// as raw bytes.
void PrintTo(const Branch& branch, std::ostream* out) { *out << branch.root; }

class BothBranches : public AppTest, public ::testing::WithParamInterface<Branch> {
 protected:
  const Branch& branch = GetParam();
  // Reads the global on each call, so it gives the current root after a rebuild too.
  ui::TTreeNode* Root() const { return *branch.rootRef; }
  void Rebuild() { branch.rebuild(*form); }
  // The calls of this branch's last rebuild: from its snapshot to the next CloseHandle.
  std::vector<Call> BranchCalls() const {
    const auto& calls = sim.snapshots.calls;
    // Searching from the end finds the most recent snapshot with this branch's flags, even if the
    // log holds earlier rebuilds or the other branch.
    auto start = std::find_if(calls.rbegin(), calls.rend(), [&](const Call& c) {
      return c.name == "CreateToolhelp32Snapshot" && c.flags == branch.flags;
    });
    if (start == calls.rend()) return {};
    std::vector<Call> out;
    // The base of a reverse iterator lies one past the element it refers to, so one step back
    // lands on the snapshot call itself.
    for (auto it = start.base() - 1; it != calls.end(); ++it) {
      out.push_back(*it);
      if (it->name == "CloseHandle") break;
    }
    return out;
  }
};

std::string BranchName(const ::testing::TestParamInfo<Branch>& param) { return param.param.root; }
INSTANTIATE_TEST_SUITE_P(, BothBranches, ::testing::Values(kProcesses, kModules), BranchName);

TEST_P(BothBranches, WalksOneRecordThroughTheSnapshotAndClosesIt) {
  // Two records make five calls: the snapshot, First for one.exe, Next for two.dll, a Next that
  // finds nothing, and the close.
  branch.setRecords(sim.snapshots, {"one.exe", "two.dll"});
  Start();
  // Rebuilding only this branch keeps the other one's calls out of the log, which the total at the
  // end relies on.
  Rebuild();
  const auto calls = BranchCalls();
  ASSERT_EQ(calls.size(), 5u);
  std::vector<std::string> names;
  for (const Call& c : calls) names.push_back(c.name);
  EXPECT_EQ(names, (Strings{"CreateToolhelp32Snapshot", branch.first, branch.next, branch.next,
                          "CloseHandle"}));
  EXPECT_EQ(calls[0].flags, branch.flags);
  EXPECT_EQ(calls[0].processId, 0u);
  const os::SnapshotHandle handle = calls[0].handle;
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].handle, handle);
    EXPECT_EQ(calls[i].dwSize, branch.dwSize);
    EXPECT_EQ(calls[i].record, calls[1].record);  // every query stores into the same record
  }
  EXPECT_EQ(calls[4].handle, handle);
  EXPECT_EQ(sim.snapshots.OpenSnapshots(), 0u);
  EXPECT_EQ(sim.snapshots.calls.size(), 5u);  // nothing but this walk
}

TEST_P(BothBranches, OneNodePerRecordInSnapshotOrderWithClosedLeaves) {
  const Strings names{"zeta.exe", "alpha.dll", "mid.exe"};  // not sorted, and must stay so
  branch.setRecords(sim.snapshots, names);
  Start();
  Update();
  EXPECT_EQ(ChildTexts(Root()), names);
  // Image 2 goes with a node that has children and image 1 with one that has none, as the field
  // nodes below and the empty branch in a later test show.
  EXPECT_EQ(Root()->ImageIndex(), 2);
  EXPECT_EQ(Root()->Parent(), nullptr);
  for (int i = 0; i < Root()->Count(); ++i) {
    ui::TTreeNode* node = Root()->Item(i);
    SCOPED_TRACE(node->Text());
    EXPECT_EQ(node->ImageIndex(), 2);
    // Asserted, not just expected, because the next line reads the first field.
    ASSERT_EQ(node->Count(), branch.fieldCount);
    EXPECT_EQ(node->Item(0)->Text(), "dwSize = " + std::to_string(branch.dwSize));
    for (int f = 0; f < node->Count(); ++f) {
      EXPECT_EQ(node->Item(f)->ImageIndex(), 1) << f;
      EXPECT_FALSE(node->Item(f)->HasChildren()) << f;
    }
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_P(BothBranches, FileNamePartOfTheName) {
  struct Case {
    std::string name, node;
  };
  // The name begins after the last backslash or colon, whichever comes later, so "a\b:c.exe" gives
  // "c.exe". A slash does not separate, and a name that ends in a separator leaves an empty text.
  const std::vector<Case> cases{
      {"notepad.exe", "notepad.exe"},
      {"C:\\Windows\\System32\\notepad.exe", "notepad.exe"},
      {"C:notepad.exe", "notepad.exe"},
      {"\\\\server\\share\\tool.exe", "tool.exe"},
      {"a:b\\c.exe", "c.exe"},
      {"a\\b:c.exe", "c.exe"},
      {"C:\\Program Files\\", ""},
      {"D:", ""},
      {"", ""},
      {"with space / and slash.exe", "with space / and slash.exe"},
  };
  Strings names, expected;
  for (const auto& c : cases) {
    names.push_back(c.name);
    expected.push_back(c.node);
  }
  branch.setRecords(sim.snapshots, names);
  Start();
  Update();
  EXPECT_EQ(ChildTexts(Root()), expected);
}

TEST_P(BothBranches, NoRecordLeavesAnEmptyClosedFolderAndNoMessage) {
  struct Case {
    const char* fault;
    bool missing, failed, empty;
    // Tells which handle the failed step must give: 0 when the functions are missing, the invalid
    // value when the snapshot is refused, and neither of the two for an empty snapshot.
    bool Expect(os::SnapshotHandle h) const {
      if (missing) return h == 0;
      if (failed) return h == os::kInvalidSnapshot;
      return h != 0 && h != os::kInvalidSnapshot;
    }
  };
  const Case cases[] = {
      {"functions missing", true, false, false},
      {"snapshot refused", false, true, false},
      {"empty snapshot", false, false, true},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // A fresh object clears the records, the fault and the call log of the case before.
    sim.snapshots = os::sim::SimSnapshots{};
    // In the two fault cases there are records to be found, so an empty branch can only come from
    // the fault.
    branch.setRecords(sim.snapshots, c.empty ? Strings{} : Strings{"there.exe", "but unreachable"});
    sim.snapshots.functionsMissing = c.missing;
    sim.snapshots.failSnapshot = c.failed;
    // Starts from a cursor that is neither the hourglass nor the default, so the default seen at
    // the end must have been set by the program. It sets the default and does not bring the former
    // cursor back.
    app->Screen().SetCursor(-21);
    ui.cursors.clear();
    Update();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->Text(), branch.root);
    EXPECT_EQ(Root()->Count(), 0);
    EXPECT_EQ(Root()->ImageIndex(), 1);
    const auto calls = BranchCalls();
    // The program does not check the handle first: it asks for the first record, gets none, and
    // closes.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(c.Expect(calls[0].handle)) << calls[0].handle;
    EXPECT_EQ(calls[1].name, branch.first);
    EXPECT_FALSE(calls[1].result);
    EXPECT_EQ(calls[2].name, "CloseHandle");
    EXPECT_EQ(calls[2].handle, calls[0].handle);  // closed whatever value it has
    ASSERT_FALSE(ui.cursors.empty());
    EXPECT_EQ(ui.cursors.back(), ui::crDefault);
    EXPECT_EQ(app->Screen().Cursor(), ui::crDefault);
    EXPECT_TRUE(ui.messages.empty());
    // The rebuilt roots keep this order and none appears twice.
    EXPECT_EQ(RootTexts(), (Strings{"Modules", "Windows", "Processes"}));
  }
}

TEST_P(BothBranches, QueryFailingPartWayKeepsTheNodesAddedSoFar) {
  branch.setRecords(sim.snapshots, {"a.exe", "b.exe", "c.exe", "d.exe"});
  // Two records get through and the query for the third fails, which ends the walk just as the end
  // of the snapshot would.
  sim.snapshots.failAfterRecords = 2;
  Start();
  Update();
  EXPECT_EQ(ChildTexts(Root()), (Strings{"a.exe", "b.exe"}));
  EXPECT_EQ(Root()->ImageIndex(), 2);
  // The last node added before the failure is complete, with all of its fields.
  EXPECT_EQ(Root()->Item(1)->Count(), branch.fieldCount);
  EXPECT_EQ(BranchCalls().back().name, "CloseHandle");
  EXPECT_EQ(sim.snapshots.OpenSnapshots(), 0u);
  EXPECT_TRUE(ui.messages.empty());
}

// An error while the branch is filled (the tree view's, in the real program) ends the rebuild;
// the snapshot is closed and the cursor comes back all the same.
TEST_P(BothBranches, ErrorDuringTheWalkStillClosesTheSnapshotAndRestoresTheCursor) {
  branch.setRecords(sim.snapshots, {"a.exe", "b.exe", "c.exe"});
  int nexts = 0;
  sim.snapshots.beforeCall = [&](const char* call) {
    // First delivers a.exe and the first Next b.exe, so throwing at the second Next stops the walk
    // just before c.exe. Comparing through string_view compares the characters and not the
    // pointers.
    if (call == std::string_view(branch.next) && ++nexts == 2)
      throw std::runtime_error("Out of system resources");
  };
  Start();
  Update();
  // The error surfaces as a message with its own text, and the test can go on after Update.
  EXPECT_EQ(ui.messages, (Strings{"Out of system resources"}));
  EXPECT_EQ(ChildTexts(Root()), (Strings{"a.exe", "b.exe"}));
  const auto calls = BranchCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().name, "CloseHandle");
  // The handle that was opened is the one that gets closed, even when the exception leaves the
  // walk early.
  EXPECT_EQ(calls.back().handle, calls.front().handle);
  EXPECT_EQ(sim.snapshots.OpenSnapshots(), 0u);
  EXPECT_EQ(ui.cursors.back(), ui::crDefault);
}

TEST_P(BothBranches, HourglassWhileRebuildingThenDefault) {
  branch.setRecords(sim.snapshots, {"a.exe", "b.exe"});
  Start();
  std::vector<int> seen;
  // Runs before each snapshot call and notes the cursor at that moment.
  sim.snapshots.beforeCall = [&](const char*) { seen.push_back(app->Screen().Cursor()); };
  app->Screen().SetCursor(-21);
  ui.cursors.clear();
  Rebuild();
  // Two records take five calls, so five entries mean the hourglass was up from taking the
  // snapshot to closing it.
  EXPECT_EQ(seen, std::vector<int>(5, ui::crHourGlass));
  // The log was cleared after the test set its own cursor, which leaves just the two changes the
  // rebuild makes.
  EXPECT_EQ(ui.cursors, (std::vector<int>{ui::crHourGlass, ui::crDefault}));
}

TEST_P(BothBranches, SecondUpdateReplacesTheWholeBranch) {
  branch.setRecords(sim.snapshots, {"old1.exe", "old2.exe"});
  Start();
  Update();
  ASSERT_EQ(Root()->Count(), 2);
  branch.setRecords(sim.snapshots, {"new.exe"});
  Update();
  EXPECT_EQ(RootTexts(), (Strings{"Modules", "Windows", "Processes"}));
  EXPECT_EQ(ChildTexts(Root()), (Strings{"new.exe"}));
  const auto all = Items().PreOrder();
  // Reaching as many nodes from the roots as the tree counts shows that no node of the first
  // branch was left behind.
  EXPECT_EQ(static_cast<int>(all.size()), Items().Count());
  for (auto* node : all) EXPECT_EQ(node->Text().find("old"), std::string::npos) << node->Text();
  EXPECT_EQ(sim.snapshots.OpenSnapshots(), 0u);
  EXPECT_EQ(sim.snapshots.Closed().size(), 4u);  // two rebuilds of each branch
}

class ProcessList : public AppTest {
 protected:
  static Strings Fields(ui::TTreeNode* node) { return ChildTexts(node); }
};

TEST_F(ProcessList, TenFieldNodesInTheirOrder) {
  // The numbers set below differ from one another, so two fields that were swapped would be
  // noticed.
  os::ProcessEntry32 e = Process("C:\\Windows\\explorer.exe");
  e.cntUsage = 1;
  e.th32ProcessID = 1508;
  e.th32DefaultHeapID = 3;
  e.th32ModuleID = 4;
  e.cntThreads = 27;
  e.th32ParentProcessID = 1420;
  e.pcPriClassBase = 8;
  e.dwFlags = 9;
  e.dwSize = 12345;  // what the caller sets is shown, not what the system held
  sim.snapshots.processes = {e};
  Start();
  Update();
  ASSERT_EQ(ProcessesNode->Count(), 1);
  EXPECT_EQ(ProcessesNode->Item(0)->Text(), "explorer.exe");
  // The order shown is fixed by the program and is not the order in which the test sets the
  // fields.
  EXPECT_EQ(Fields(ProcessesNode->Item(0)),
            (Strings{"dwSize = 296", "dwFlags = 9", "cntUsage = 1", "cntThreads = 27",
                   "th32ModuleID = 4", "th32ProcessID = 1508", "pcPriClassBase = 8",
                   "th32DefaultHeapID = 3", "th32ParentProcessID = 1420",
                   "C:\\Windows\\explorer.exe"}));
}

// Puts the same 32 bits in each number and expects two readings: 0x80000000 is 2147483648 where
// the field is unsigned and -2147483648 for the base priority.
TEST_F(ProcessList, UnsignedFormsEverywhereButTheBasePriority) {
  struct Case {
    std::uint32_t bits;
    std::string asUnsigned, asSigned;
  };
  const std::vector<Case> cases{
      {0, "0", "0"},
      {1, "1", "1"},
      {0x7FFFFFFFu, "2147483647", "2147483647"},
      {0x80000000u, "2147483648", "-2147483648"},
      {0x80000001u, "2147483649", "-2147483647"},
      {0xFFFFFFFFu, "4294967295", "-1"},
  };
  for (const Case& c : cases) {
    os::ProcessEntry32 e = Process("p.exe");
    e.cntUsage = e.th32ProcessID = e.th32DefaultHeapID = e.th32ModuleID = e.cntThreads =
        e.th32ParentProcessID = e.dwFlags = c.bits;
    // The cast keeps the bits, so 0xFFFFFFFF becomes -1 here while the other fields show
    // 4294967295.
    e.pcPriClassBase = static_cast<std::int32_t>(c.bits);
    sim.snapshots.processes.push_back(e);
  }
  Start();
  Update();
  ASSERT_EQ(ProcessesNode->Count(), static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.bits);
    const std::string& u = c.asUnsigned;
    EXPECT_EQ(Fields(ProcessesNode->Item(static_cast<int>(i))),
              (Strings{"dwSize = 296", "dwFlags = " + u, "cntUsage = " + u, "cntThreads = " + u,
                     "th32ModuleID = " + u, "th32ProcessID = " + u,
                     "pcPriClassBase = " + c.asSigned, "th32DefaultHeapID = " + u,
                     "th32ParentProcessID = " + u, "p.exe"}));
  }
}

TEST_F(ProcessList, LastFieldIsTheWholeExeFile) {
  // The third name ends in a backslash: its node has an empty text, yet the last field still shows
  // the whole path.
  sim.snapshots.processes = {Process("notepad.exe"), Process("C:\\Windows\\notepad.exe"),
                             Process("C:\\tools\\")};
  Start();
  Update();
  ASSERT_EQ(ProcessesNode->Count(), 3);
  EXPECT_EQ(ProcessesNode->Item(0)->Item(9)->Text(), ProcessesNode->Item(0)->Text());
  EXPECT_EQ(ProcessesNode->Item(1)->Item(9)->Text(), "C:\\Windows\\notepad.exe");
  EXPECT_EQ(ProcessesNode->Item(2)->Text(), "");
  EXPECT_EQ(ProcessesNode->Item(2)->Item(9)->Text(), "C:\\tools\\");
}

// The record is handed on by value: reading a name past its field would run off the copy.
TEST_F(ProcessList, ExeFileIsReadUpToItsNulAndNeverPastTheRecord) {
  os::ProcessEntry32 full = Process(std::string(260, 'x'));  // no NUL anywhere in the field
  // One character shorter than the field, so exactly one NUL is left at its end.
  os::ProcessEntry32 longest = Process(std::string(259, 'y'));
  os::ProcessEntry32 cut = Process("C:\\a.exe");
  // "C:\a.exe" takes bytes 0 to 7 and its NUL byte 8, so this text starts right behind it. Reading
  // on past the NUL would name the node b.exe.
  std::memcpy(cut.szExeFile + 9, "\\b.exe", 6);  // text behind the first NUL is not the name
  sim.snapshots.processes = {full, longest, cut};
  Start();
  Update();
  ASSERT_EQ(ProcessesNode->Count(), 3);
  EXPECT_EQ(ProcessesNode->Item(0)->Text(), std::string(260, 'x'));
  EXPECT_EQ(ProcessesNode->Item(0)->Item(9)->Text(), std::string(260, 'x'));
  EXPECT_EQ(ProcessesNode->Item(1)->Text(), std::string(259, 'y'));
  EXPECT_EQ(ProcessesNode->Item(2)->Text(), "a.exe");
  EXPECT_EQ(ProcessesNode->Item(2)->Item(9)->Text(), "C:\\a.exe");
}

class ModuleList : public AppTest {};

// Checks that the load address and the handle appear nowhere in the branch, and that the other
// numbers are shown unsigned.
TEST_F(ModuleList, SevenFieldNodesWithoutLoadAddressOrHandle) {
  os::ModuleEntry32 e = Module("kestrova.exe", "C:\\Program Files\\Kestrova\\kestrova.exe");
  e.th32ModuleID = 1;
  e.th32ProcessID = 1508;
  e.GlblcntUsage = 65535;
  e.ProccntUsage = 0xFFFFFFFFu;
  e.modBaseAddr = 0x00400000u;  // 4194304
  // 0x2F000 is 192512, the decimal form expected in the field.
  e.modBaseSize = 0x2F000u;
  e.hModule = 0x7FFE0000u;  // 2147352576
  os::ModuleEntry32 lib = Module("KERNEL32.dll", "C:\\Windows\\system32\\KERNEL32.dll");
  lib.th32ProcessID = 1508;
  // Address and handle get the same value here, so a single number to search for covers both.
  lib.modBaseAddr = lib.hModule = 0x7B600000u;  // 2070937600
  sim.snapshots.modules = {e, lib};
  Start();
  Update();
  ASSERT_EQ(ModulesNode->Count(), 2);
  EXPECT_EQ(ChildTexts(ModulesNode), (Strings{"kestrova.exe", "KERNEL32.dll"}));
  EXPECT_EQ(ChildTexts(ModulesNode->Item(0)),
            (Strings{"dwSize = 548", "th32ModuleID = 1", "th32ProcessID = 1508",
                   "GlblcntUsage = 65535", "ProccntUsage = 4294967295", "modBaseSize = 192512",
                   "C:\\Program Files\\Kestrova\\kestrova.exe"}));
  EXPECT_EQ(ModulesNode->Item(1)->Item(6)->Text(), "C:\\Windows\\system32\\KERNEL32.dll");
  for (auto* node : Items().PreOrder()) {
    // Looks at the modules branch only, since the same digits could turn up by chance in another
    // one.
    if (form->GetRootNode(node) != ModulesNode) continue;
    // Searches for the numbers as well as the field names, so a value shown under another label
    // would be found too.
    for (const char* hidden : {"4194304", "2147352576", "2070937600", "modBaseAddr", "hModule"})
      EXPECT_EQ(node->Text().find(hidden), std::string::npos) << node->Text();
  }
}

TEST_F(ModuleList, NamesAreReadUpToTheirNulAndNeverPastTheirField) {
  // A name that fills its field runs straight into the path behind it in the record.
  os::ModuleEntry32 full = Module(std::string(256, 'm'), "C:\\lib\\p.dll");
  // This path fills its field to the last byte, so the reader has to stop at the field's length
  // because there is no NUL to stop it.
  os::ModuleEntry32 longPath = Module("q.dll", std::string(260, 'p'));
  sim.snapshots.modules = {full, longPath};
  Start();
  Update();
  ASSERT_EQ(ModulesNode->Count(), 2);
  EXPECT_EQ(ModulesNode->Item(0)->Text(), std::string(256, 'm'));
  EXPECT_EQ(ModulesNode->Item(0)->Item(6)->Text(), "C:\\lib\\p.dll");
  EXPECT_EQ(ModulesNode->Item(1)->Item(6)->Text(), std::string(260, 'p'));
}

TEST_F(ModuleList, NodeTextComesFromTheNameAndTheLastFieldFromThePath) {
  // In the second record the name and the path point to different folders. The node takes only the
  // file name from the first, and the last field shows the second unchanged.
  sim.snapshots.modules = {Module("ntdll.dll", "C:\\Windows\\system32\\ntdll.dll"),
                           Module("C:\\odd\\place.dll", "D:\\elsewhere\\place.dll")};
  Start();
  Update();
  EXPECT_EQ(ChildTexts(ModulesNode), (Strings{"ntdll.dll", "place.dll"}));
  EXPECT_EQ(ModulesNode->Item(0)->Item(6)->Text(), "C:\\Windows\\system32\\ntdll.dll");
  EXPECT_EQ(ModulesNode->Item(1)->Item(6)->Text(), "D:\\elsewhere\\place.dll");
}

}  // namespace
