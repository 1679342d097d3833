// End to end: the real program used for long, on a desktop that changes under it, and with
// input that piles up while it rebuilds. It must stay up, stay exact and leak nothing.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "churn_control.h"
#include "driver.h"

namespace {

using namespace std::chrono_literals;
using e2e::DriverError;
using e2e::Program;
using e2e::Tree;
using e2e::TreeNode;
using Texts = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using e2e::kLabelIds;

const Texts kRootsAfterUpdate{"Modules", "Windows", "Processes"};

// A count from the environment, for longer or shorter runs by hand; the default otherwise.
int CountFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 && value < 1000000 ? static_cast<int>(value) : fallback;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The folder of this test binary, where the build puts churn.exe too.
std::string OwnFolder() {
  char path[MAX_PATH * 2] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) throw DriverError("GetModuleFileNameA failed");
  std::string text(path, n);
  return text.substr(0, text.find_last_of("\\/"));
}

Texts NodeTexts(const std::vector<HWND>& windows) {
  Texts out;
  for (HWND w : windows) out.push_back(e2e::NodeText(w));
  return out;
}

Texts Reversed(Texts texts) { return Texts(texts.rbegin(), texts.rend()); }

const TreeNode& WindowsRoot(const Tree& tree) {
  const TreeNode* root = tree.Root("Windows");
  if (!root) throw DriverError("the tree has no \"Windows\" root");
  return *root;
}

const TreeNode& Root(const Tree& tree, const char* text) {
  const TreeNode* root = tree.Root(text);
  if (!root) throw DriverError(std::string("the tree has no \"") + text + "\" root");
  return *root;
}

// The top-level node of a window.
const TreeNode& NodeOf(const Tree& tree, HWND window) {
  const TreeNode* node = WindowsRoot(tree).ChildFor(window);
  if (!node) throw DriverError("no node for " + e2e::NodeText(window));
  return *node;
}

// The handle written at the end of a node text, 0 when there is none.
HWND HandleOf(const std::string& text) {
  const std::size_t blank = text.rfind(' ');
  const std::string token = blank == std::string::npos ? text : text.substr(blank + 1);
  char* end = nullptr;
  const long long value = std::strtoll(token.c_str(), &end, 10);
  if (token.empty() || *end != '\0') return nullptr;
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value)));
}

DWORD OwnerOf(HWND window) {
  DWORD process = 0;
  if (!window || !GetWindowThreadProcessId(window, &process)) return 0;
  return process;
}

// What the desktop looked like right after an "Update": the node texts of the top-level
// windows in Z order and, for each, those of its direct children.
struct Desktop {
  Texts topLevel;
  std::vector<Texts> children;
};

Desktop ReadDesktop() {
  Desktop desktop;
  for (HWND top : e2e::TopLevelWindows()) {
    desktop.topLevel.push_back(e2e::NodeText(top));
    desktop.children.push_back(NodeTexts(e2e::ChildWindows(top)));
  }
  return desktop;
}

// The "Windows" branch against the desktop: the top-level nodes in Z order, and under each the
// nodes of its direct children in the reverse of it.
void ExpectBranchMatches(const Tree& tree, const Desktop& desktop, const char* when) {
  SCOPED_TRACE(when);
  ASSERT_EQ(tree.RootTexts(), kRootsAfterUpdate);
  const TreeNode& root = WindowsRoot(tree);
  const Texts listed = root.ChildTexts();
  EXPECT_EQ(listed, desktop.topLevel);
  if (listed != desktop.topLevel) {
    const std::size_t n = std::min(listed.size(), desktop.topLevel.size());
    const auto first = std::mismatch(listed.begin(), listed.begin() + n, desktop.topLevel.begin());
    ADD_FAILURE() << "first difference at " << (first.first - listed.begin()) << " of "
                  << listed.size() << " listed and " << desktop.topLevel.size() << " on the desktop";
    return;
  }
  for (std::size_t i = 0; i < root.children.size(); ++i)
    EXPECT_EQ(root.children[i].ChildTexts(), Reversed(desktop.children[i])) << listed[i];
}

// A node text taken apart from the right, as titles may hold " \ " themselves: the title, the
// class name and the handle; or why it is not of the form "title \ class \ handle" with a
// non-empty title and the handle in signed decimal.
struct NodeTextParts {
  std::string title, className, handle;
  std::optional<std::string> fault;
};

NodeTextParts SplitNodeText(const std::string& text) {
  const std::string separator = " \\ ";
  NodeTextParts parts;
  const std::size_t last = text.rfind(separator);
  if (last == std::string::npos || last == 0) {
    parts.fault = "no \" \\ \" before the handle";
    return parts;
  }
  const std::size_t before = text.rfind(separator, last - 1);
  if (before == std::string::npos) {
    parts.fault = "no \" \\ \" before the class name";
    return parts;
  }
  parts.title = text.substr(0, before);
  parts.className = text.substr(before + separator.size(), last - before - separator.size());
  parts.handle = text.substr(last + separator.size());
  const std::string& h = parts.handle;
  const std::size_t sign = h.size() > 1 && h[0] == '-' ? 1 : 0;
  const bool digits = h.size() > sign && std::all_of(h.begin() + static_cast<std::ptrdiff_t>(sign),
                                                     h.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (parts.title.empty()) {
    parts.fault = "an empty title";
  } else if (!digits || (h.size() > sign + 1 && h[sign] == '0') || h == "0" ||
             std::strtoll(h.c_str(), nullptr, 10) < INT32_MIN ||
             std::strtoll(h.c_str(), nullptr, 10) > INT32_MAX) {
    parts.fault = "the handle \"" + h + "\" is no signed 32-bit decimal";
  } else if (parts.className.size() > 78) {
    parts.fault = "a class name over 78 characters";
  }
  return parts;
}

// Every node below the "Windows" root, at every depth.
struct FormTally {
  std::size_t nodes = 0;
  std::size_t withoutClass = 0;  // windows that went before they were named
  std::size_t faults = 0;
};

void CheckNodeTexts(const TreeNode& node, FormTally& tally) {
  for (const TreeNode& child : node.children) {
    ++tally.nodes;
    const NodeTextParts parts = SplitNodeText(child.text);
    if (parts.fault) {
      // A few reports show it; the tally counts them all.
      if (tally.faults++ < 5) ADD_FAILURE() << "node \"" << child.text << "\": " << *parts.fault;
    } else if (parts.className.empty()) {
      ++tally.withoutClass;
    }
    CheckNodeTexts(child, tally);
  }
}

void DismissAll(Program& program, std::optional<e2e::MessageBoxInfo> box) {
  for (int i = 0; box && i < 10; ++i) box = program.Dismiss(*box);
}

// What a user action gave: a message box is a fault here, dismissed so that the run goes on.
void ExpectNoBox(Program& program, std::optional<e2e::MessageBoxInfo> box, const char* action) {
  EXPECT_FALSE(box) << action << " showed \"" << box->text << "\"";
  DismissAll(program, std::move(box));
}

// Room for many rows of the tree, so that a node can be clicked where a user would click it.
void Enlarge(Program& program) {
  SetWindowPos(program.MainWindow(), nullptr, 20, 20, 700, 900, SWP_NOZORDER | SWP_NOACTIVATE);
  program.WaitIdle();
}

// ---- Long use ----

// What the system reports of the program's resources, and where each figure came from.
struct Usage {
  DWORD handles = 0;
  DWORD userObjects = 0;
  DWORD gdiObjects = 0;
  SIZE_T privateBytes = 0;
  std::size_t windows = 0;  // its windows at every depth, counted from outside
  const char* handlesFrom = "GetProcessHandleCount";
  const char* privateFrom = "PrivateUsage";
};

BOOL CALLBACK CountOne(HWND, LPARAM count) {
  ++*reinterpret_cast<std::size_t*>(count);
  return TRUE;
}

// The handle count that the system's process list gives a process, 0 when it gives none.
// (Wine 8 answers GetProcessHandleCount with 0, but fills this list from its server.)
DWORD HandlesInProcessList(DWORD processId) {
  using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return 0;
  std::vector<unsigned char> buffer(1 << 16);
  ULONG needed = 0;
  constexpr LONG kTooSmall = static_cast<LONG>(0xC0000004);  // STATUS_INFO_LENGTH_MISMATCH
  LONG status;
  while ((status = query(5 /* SystemProcessInformation */, buffer.data(),
                         static_cast<ULONG>(buffer.size()), &needed)) == kTooSmall)
    buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
  if (status < 0) return 0;
  for (std::size_t offset = 0;;) {
    SYSTEM_PROCESS_INFORMATION entry;
    std::memcpy(&entry, buffer.data() + offset, sizeof entry);
    if (static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(entry.UniqueProcessId)) == processId)
      return entry.HandleCount;
    if (!entry.NextEntryOffset) return 0;
    offset += entry.NextEntryOffset;
  }
}

Usage UsageOf(const Program& program) {
  Usage usage;
  HANDLE process = program.ProcessHandle();
  if (!GetProcessHandleCount(process, &usage.handles) || usage.handles == 0) {
    usage.handles = HandlesInProcessList(program.ProcessId());
    usage.handlesFrom = "the system's process list";
  }
  usage.userObjects = GetGuiResources(process, GR_USEROBJECTS);
  usage.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory)) {
    usage.privateBytes = memory.PrivateUsage;
    if (usage.privateBytes == 0) {
      // Wine 8 leaves PrivateUsage at 0 and gives the process's anonymous memory, resident
      // and swapped, as the page-file usage, which is what Windows counts there too.
      usage.privateBytes = memory.PagefileUsage;
      usage.privateFrom = "PagefileUsage";
    }
  }
  for (HWND top : e2e::WindowsOfProcess(program.ProcessId())) {
    ++usage.windows;
    EnumChildWindows(top, CountOne, reinterpret_cast<LPARAM>(&usage.windows));
  }
  return usage;
}

std::string Describe(const Usage& u) {
  return "handles " + std::to_string(u.handles) + ", USER " + std::to_string(u.userObjects) +
         ", GDI " + std::to_string(u.gdiObjects) + ", private " +
         std::to_string(u.privateBytes / 1024) + " KiB, windows " + std::to_string(u.windows);
}

// Opens the program's own node, whose children are its panel and tree, and selects one of
// them, as a user looking at the program itself would; checks what the panel then shows.
void OpenAndSelectOwnNode(Program& program, int round) {
  const HWND main = program.MainWindow();
  const Tree tree = program.ReadTree();
  const TreeNode* own = WindowsRoot(tree).ChildFor(main);
  ASSERT_NE(own, nullptr) << "no node for the program's own form";
  ExpectNoBox(program, program.Open(own->item), "opening the program's own node");
  const Tree opened = program.ReadTree();
  const TreeNode* node = opened.Find(own->item);
  ASSERT_NE(node, nullptr);
  ASSERT_FALSE(node->children.empty());
  const TreeNode& child = node->children[static_cast<std::size_t>(round) % node->children.size()];
  ExpectNoBox(program, program.Select(child.item), "selecting a child of the program's own node");
  const std::string title = e2e::WindowTitle(HandleOf(child.text));
  EXPECT_EQ(program.Text(IDC_CAPTIONLABEL), "Caption = " + (title.empty() ? "No Title" : title))
      << child.text;
}

TEST(LongUse, AThousandUpdatesLeaveTheProgramAliveExactAndNoLarger) {
  const int presses = CountFromEnvironment("KESTROVA_E2E_PRESSES", 1000);
  constexpr int kFirstMeasure = 10;
  ASSERT_GT(presses, kFirstMeasure);
  Program program(e2e::KestrovaPath());
  Enlarge(program);

  const auto start = Clock::now();
  Usage afterTenth;
  std::vector<std::pair<int, Usage>> trend;
  for (int press = 1; press <= presses; ++press) {
    auto box = program.Press(IDC_BITBTN1);
    ASSERT_FALSE(box) << "press " << press << " showed \"" << box->text << "\"";
    if (press % 50 == 25) {
      OpenAndSelectOwnNode(program, press / 50);
      if (HasFatalFailure()) return;
    }
    if (press == kFirstMeasure) afterTenth = UsageOf(program);
    if (press == kFirstMeasure || press % 250 == 0) trend.emplace_back(press, UsageOf(program));
  }
  const double seconds = SecondsSince(start);
  const Usage afterLast = UsageOf(program);

  // Alive, answering and exact after all of it.
  ASSERT_TRUE(program.Running());
  program.WaitIdle();
  const Desktop desktop = ReadDesktop();
  const Tree tree = program.ReadTree();
  ExpectBranchMatches(tree, desktop, "after the last press");
  for (const char* root : {"Modules", "Processes"})
    EXPECT_FALSE(Root(tree, root).children.empty()) << root;
  ExpectNoBox(program, program.Select(NodeOf(tree, program.MainWindow()).item),
              "selecting the program's own node");
  EXPECT_EQ(program.Text(IDC_CAPTIONLABEL), "Caption = Kestrova");

  for (const auto& [press, usage] : trend)
    std::printf("[figures] long use: after press %d: %s\n", press, Describe(usage).c_str());
  std::printf("[figures] long use: %d presses of \"Update\" in %.1f s (%.1f ms each); after the "
              "10th: %s; after the last: %s\n",
              presses, seconds, 1000 * seconds / presses, Describe(afterTenth).c_str(),
              Describe(afterLast).c_str());
  std::printf("[figures] long use: handle count from %s, private memory from %s\n",
              afterLast.handlesFrom, afterLast.privateFrom);
  if (afterTenth.userObjects == 0 && afterLast.userObjects == 0)
    std::printf("[figures] long use: GetGuiResources reports no USER objects here (Wine's is a "
                "stub); the program's window count stands in for them\n");
  if (afterTenth.gdiObjects == 0 && afterLast.gdiObjects == 0)
    std::printf("[figures] long use: GetGuiResources reports no GDI objects here; nothing else "
                "reads them from outside\n");
  RecordProperty("presses", presses);
  RecordProperty("handles_after_10th", static_cast<int>(afterTenth.handles));
  RecordProperty("handles_after_last", static_cast<int>(afterLast.handles));
  RecordProperty("private_kib_after_10th", static_cast<int>(afterTenth.privateBytes / 1024));
  RecordProperty("private_kib_after_last", static_cast<int>(afterLast.privateBytes / 1024));

  // A leak of one handle, one window or one object per press would show as hundreds; a few
  // are the system's own caches. Memory: well under half a kilobyte per press.
  EXPECT_NE(afterLast.handles, 0u) << "no handle count at all";
  EXPECT_LE(afterLast.handles, afterTenth.handles + 4);
  EXPECT_LE(afterLast.userObjects, afterTenth.userObjects + 4);
  EXPECT_LE(afterLast.gdiObjects, afterTenth.gdiObjects + 4);
  EXPECT_EQ(afterLast.windows, afterTenth.windows);
  EXPECT_NE(afterLast.privateBytes, 0u) << "no private memory figure at all";
  EXPECT_LE(afterLast.privateBytes, afterTenth.privateBytes + 384 * 1024);

  EXPECT_EQ(program.Close(), 0u);
}

// ---- A desktop that changes ----

// churn.exe, started with a control block of ours; asked to end, and ended in any case, when
// this goes.
class Churn {
 public:
  explicit Churn(std::uint32_t seed) {
    name_ = "KestrovaChurn-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount());
    mapping_ = e2e::UniqueHandle(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                                    0, sizeof(ChurnControl), name_.c_str()));
    if (!mapping_) throw DriverError("CreateFileMappingA failed");
    control_ = static_cast<ChurnControl*>(
        MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ChurnControl)));
    if (!control_) throw DriverError("MapViewOfFile failed");
    InterlockedExchange(&control_->ownerProcessId, static_cast<LONG>(GetCurrentProcessId()));
    const std::string exe = OwnFolder() + "\\churn.exe";
    process_ = e2e::Process('"' + exe + "\" " + name_ + " " + std::to_string(seed));
  }
  Churn(const Churn&) = delete;
  Churn& operator=(const Churn&) = delete;
  ~Churn() {
    if (process_.Running()) {
      Command(kChurnQuit);
      process_.WaitForExit(10s);
    }
    // Ended if it did not quit, before the block it reads goes.
    process_.Terminate();
    UnmapViewOfFile(control_);
  }

  DWORD Id() const { return process_.Id(); }
  LONG Read(LONG ChurnControl::*field) const {
    return InterlockedCompareExchange(&(control_->*field), 0, 0);
  }
  void Command(LONG command) { InterlockedExchange(&control_->command, command); }

  // Waits until churn reports the state, pumping our own messages meanwhile.
  void WaitFor(LONG state, const char* what) const {
    const auto deadline = Clock::now() + 20s;
    while (Read(&ChurnControl::state) != state) {
      if (!process_.Running()) throw DriverError(std::string("churn ended while ") + what);
      if (Clock::now() > deadline) throw DriverError(std::string("churn timed out ") + what);
      e2e::PumpFor(2ms);
    }
  }
  void WaitForOperations(LONG count) const {
    const auto deadline = Clock::now() + 20s;
    while (Read(&ChurnControl::operations) < count) {
      if (!process_.Running()) throw DriverError("churn ended before it had churned");
      if (Clock::now() > deadline) throw DriverError("churn did not get going");
      e2e::PumpFor(2ms);
    }
  }
  // Asks it to destroy its windows and end; its exit code.
  std::optional<DWORD> Quit() {
    Command(kChurnQuit);
    return process_.WaitForExit(20s);
  }
  std::string Figures() const {
    return std::to_string(Read(&ChurnControl::operations)) + " operations: " +
           std::to_string(Read(&ChurnControl::created)) + " windows created, " +
           std::to_string(Read(&ChurnControl::destroyed)) + " destroyed, " +
           std::to_string(Read(&ChurnControl::retitled)) + " retitled, " +
           std::to_string(Read(&ChurnControl::reparented)) + " reparented";
  }

 private:
  std::string name_;
  e2e::UniqueHandle mapping_;
  ChurnControl* control_ = nullptr;
  e2e::Process process_;
};

std::vector<std::string> Labels(const Program& program) {
  std::vector<std::string> out;
  for (int id : kLabelIds) out.push_back(program.Text(id));
  return out;
}

// "Show" or "Hide fff", whichever is enabled, on the selected node's window when that is one
// of churn's or is gone (its handle then names no window at all): never on a window of the
// test's or of the system's. On a window that is gone, the command changes nothing and the
// panel says so in its caption alone.
struct Commands {
  int pressed = 0;
  int onWindowsGone = 0;
};

void ShowOrHide(Program& program, HWND window, DWORD churnId, Commands& commands) {
  const bool gone = !IsWindow(window);
  if (!gone && OwnerOf(window) != churnId) return;
  const int button = program.IsEnabled(IDC_HIDEWINDOWBTN)   ? IDC_HIDEWINDOWBTN
                     : program.IsEnabled(IDC_SHOWWINDOWBTN) ? IDC_SHOWWINDOWBTN
                                                             : 0;
  if (!button) return;
  std::vector<std::string> expected = Labels(program);
  const auto caption = std::find(std::begin(kLabelIds), std::end(kLabelIds), IDC_CAPTIONLABEL);
  expected[static_cast<std::size_t>(caption - std::begin(kLabelIds))] = "Caption Not Available";
  ExpectNoBox(program, program.Press(button), "pressing \"Show\" or \"Hide fff\"");
  ++commands.pressed;
  if (gone) {
    EXPECT_EQ(Labels(program), expected) << "a command on a window that is gone";
    ++commands.onWindowsGone;
  }
}

TEST(ChangingDesktop, UpdateOpenSelectShowAndHideStayExactWhileWindowsComeAndGo) {
  const int rounds = CountFromEnvironment("KESTROVA_E2E_CHURN_ROUNDS", 20);
  Program program(e2e::KestrovaPath());
  Enlarge(program);
  Churn churn(20240611);
  churn.WaitForOperations(500);

  const auto start = Clock::now();
  FormTally tally;
  int opened = 0, selected = 0, vanished = 0, missedClicks = 0;
  Commands commands;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectNoBox(program, program.Press(IDC_BITBTN1), "pressing \"Update\"");
    const Tree built = program.ReadTree();
    ASSERT_EQ(built.RootTexts(), kRootsAfterUpdate);

    // churn's top-level nodes, those with children first: opening them loads their children's.
    std::vector<const TreeNode*> ofChurn;
    for (const TreeNode& top : WindowsRoot(built).children)
      if (OwnerOf(HandleOf(top.text)) == churn.Id()) ofChurn.push_back(&top);
    std::stable_partition(ofChurn.begin(), ofChurn.end(),
                          [](const TreeNode* n) { return !n->children.empty(); });
    for (std::size_t k = 0; k < std::min<std::size_t>(ofChurn.size(), 2); ++k) {
      const TreeNode& top = *ofChurn[(k + static_cast<std::size_t>(round)) % ofChurn.size()];
      ExpectNoBox(program, program.Open(top.item), "opening a node of churn's");
      ++opened;
      const Tree now = program.ReadTree();
      const TreeNode* node = now.Find(top.item);
      ASSERT_NE(node, nullptr) << "the opened node is gone: " << top.text;
      // Its child, or the node itself when churn left it none; by selection and by a click.
      const TreeNode& target = node->children.empty()
                                   ? *node
                                   : node->children[static_cast<std::size_t>(round) % node->children.size()];
      const bool click = (round + k) % 2 == 0;
      ExpectNoBox(program, click ? program.Click(target.item) : program.Select(target.item),
                  "selecting or clicking a node of churn's");
      if (click && program.ReadTree().selected != target.item) {
        // The driver clicks the middle of the node's text, which for a title of 255
        // characters lies past the tree's right edge: the click meets no node there.
        ++missedClicks;
        ExpectNoBox(program, program.Select(target.item), "selecting a node of churn's");
      }
      ++selected;
      ASSERT_EQ(program.ReadTree().selected, target.item) << target.text;
      const std::string caption = program.Text(IDC_CAPTIONLABEL);
      EXPECT_TRUE(caption.rfind("Caption = ", 0) == 0 || caption == "Caption Not Available")
          << "panel of " << target.text << ": \"" << caption << "\"";
      vanished += caption == "Caption Not Available";
      ShowOrHide(program, HandleOf(target.text), churn.Id(), commands);
    }
    CheckNodeTexts(WindowsRoot(program.ReadTree()), tally);
    ASSERT_TRUE(program.Running());
  }
  const double seconds = SecondsSince(start);

  // Held still, the desktop is listed exactly. A press on the form that churn's windows had
  // deactivated activates it again, and under Wine the form rises in the Z order only when the
  // program next reads its X events, in the middle of the rebuild after the walk: the first
  // press lets that happen, the second is the one compared.
  churn.Command(kChurnPause);
  churn.WaitFor(kChurnPaused, "pausing");
  ExpectNoBox(program, program.Press(IDC_BITBTN1), "pressing \"Update\"");
  ExpectNoBox(program, program.Press(IDC_BITBTN1), "pressing \"Update\"");
  const Desktop desktop = ReadDesktop();
  const Tree tree = program.ReadTree();
  ExpectBranchMatches(tree, desktop, "after churn stopped");
  std::size_t churnNodes = 0;
  for (const TreeNode& top : WindowsRoot(tree).children)
    churnNodes += OwnerOf(HandleOf(top.text)) == churn.Id();
  EXPECT_GT(churnNodes, 0u) << "churn's windows never made it into the tree";

  const std::string figures = churn.Figures();
  EXPECT_EQ(churn.Quit(), 0u) << "churn itself failed";
  std::printf("[figures] changing desktop: %d rounds in %.1f s: %d nodes opened, %d selected or "
              "clicked (%d of a window already gone, %d clicks past the tree's edge), %d presses of \"Show\"/\"Hide fff\" (%d on "
              "a window gone); %zu "
              "node texts checked (%zu of a window gone before it was named), %zu faults; churn: "
              "%s; %zu of its top-level windows listed when it stopped\n",
              rounds, seconds, opened, selected, vanished, missedClicks, commands.pressed, commands.onWindowsGone,
              tally.nodes,
              tally.withoutClass, tally.faults, figures.c_str(), churnNodes);
  EXPECT_EQ(tally.faults, 0u);
  EXPECT_GT(commands.pressed, 0) << "no \"Show\" or \"Hide fff\" was pressed";
  EXPECT_EQ(program.Close(), 0u);
}

// ---- Impatient users ----

// The centre of a node's text in the tree's client area, where a click lands on the node.
POINT ItemCentre(const Program& program, HTREEITEM item) {
  HWND tree = program.Control(IDC_TV);
  HANDLE process = program.ProcessHandle();
  void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote) throw DriverError("VirtualAllocEx failed");
  struct Free {
    HANDLE process;
    void* address;
    ~Free() { VirtualFreeEx(process, address, 0, MEM_RELEASE); }
  } free{process, remote};
  // TVM_GETITEMRECT takes the item in the rectangle that it fills.
  RECT rect{};
  static_assert(sizeof item <= sizeof rect);
  std::memcpy(&rect, &item, sizeof item);
  DWORD_PTR shown = 0;
  if (!WriteProcessMemory(process, remote, &rect, sizeof rect, nullptr) ||
      !SendMessageTimeoutA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote),
                           SMTO_NORMAL, 20000, &shown) ||
      !shown || !ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr))
    throw DriverError("the node is not shown in the tree");
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Holds the program's thread while the test queues its input, so that all of it is waiting
// when the first message is handled: the rest then runs inside that handler.
class Frozen {
 public:
  explicit Frozen(const Program& program) {
    const DWORD threadId = GetWindowThreadProcessId(program.MainWindow(), nullptr);
    thread_ = e2e::UniqueHandle(OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId));
    if (!thread_ || SuspendThread(thread_.Get()) == static_cast<DWORD>(-1))
      throw DriverError("the program's thread cannot be suspended");
  }
  Frozen(const Frozen&) = delete;
  Frozen& operator=(const Frozen&) = delete;
  ~Frozen() { ResumeThread(thread_.Get()); }

 private:
  e2e::UniqueHandle thread_;
};

// Input posted as it comes from the user: into the queue, handled in order.
void PostPress(const Program& program, int buttonId) {
  PostMessageA(program.Control(buttonId), BM_CLICK, 0, 0);
}
void PostClick(const Program& program, POINT at) {
  HWND tree = program.Control(IDC_TV);
  PostMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  PostMessageA(tree, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}
void PostOpenKey(const Program& program) {
  HWND tree = program.Control(IDC_TV);
  PostMessageA(tree, WM_KEYDOWN, VK_ADD, 1 | (0x4E << 16));
  PostMessageA(tree, WM_KEYUP, VK_ADD, 1 | (0x4E << 16) | (3u << 30));
}

// Posted last: once the tree takes this colour, everything posted before it has been handled.
constexpr COLORREF kMarker = RGB(1, 2, 3);
void PostMarker(const Program& program) {
  PostMessageA(program.Control(IDC_TV), TVM_SETBKCOLOR, 0, kMarker);
}

// Waits until the queued input and the rebuild it started are over. The marker says the queue
// has been worked through; questions sent meanwhile are answered whenever the program looks at
// its queue, inside a rebuild too, where the "Windows" root stands last. Once the top level
// reads as after "Update" again, the rebuild is over.
void WaitUntilQueueAndRebuildAreDone(Program& program) {
  HWND tree = program.Control(IDC_TV);
  const auto deadline = Clock::now() + 20s;
  for (;;) {
    DWORD_PTR colour = 0;
    if (SendMessageTimeoutA(tree, TVM_GETBKCOLOR, 0, 0, SMTO_NORMAL, 20000, &colour) &&
        colour == kMarker)
      break;
    if (auto box = program.FindMessageBox()) {
      ADD_FAILURE() << "a message box came up: " << box->text;
      DismissAll(program, box);
    }
    if (!program.Running()) throw DriverError("the program ended while working its queue");
    if (Clock::now() > deadline) throw DriverError("the queued input was not handled");
    e2e::PumpFor(2ms);
  }
  for (;;) {
    try {
      if (program.ReadTree().RootTexts() == kRootsAfterUpdate) break;
    } catch (const DriverError&) {
      // Read in several round trips, the tree can change between two of them.
      if (!program.Running()) throw;
    }
    if (Clock::now() > deadline) throw DriverError("the rebuild did not end");
    program.WaitIdle();
  }
  program.WaitIdle();
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(tree, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(-1), SMTO_NORMAL, 20000, &ignored);
}

std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file a save writes beside a program that had none, for a form at `placed`.
std::string PlacementFile(const RECT& placed) {
  return "[WindowPos\\KestrovaWindow]\r\nVisible=1\r\nMax=0\r\nTop=" + std::to_string(placed.top) +
         "\r\nLeft=" + std::to_string(placed.left) + "\r\nWidth=" +
         std::to_string(placed.right - placed.left) + "\r\nHeight=" +
         std::to_string(placed.bottom - placed.top) + "\r\n";
}

// Waits for the end of a program that was asked to close: exit code 0, and no message box on
// the way (one that comes up is a fault, dismissed so that the program can go on).
void ExpectEndWithoutABox(Program& program) {
  const auto deadline = Clock::now() + 20s;
  while (program.Running()) {
    if (auto box = program.FindMessageBox()) {
      ADD_FAILURE() << "a message box came up: " << box->text;
      PostMessageA(GetDlgItem(box->window, IDOK), BM_CLICK, 0, 0);
    }
    ASSERT_LT(Clock::now(), deadline) << "the program did not end after the queued close";
    e2e::PumpFor(5ms);
  }
  EXPECT_EQ(program.ExitCode(), 0u);
}

TEST(ImpatientUser, InputQueuedDuringARebuildWaitsForItAndACloseEndsTheProgramOnce) {
  Program program(e2e::KestrovaPath());
  Enlarge(program);
  const HWND main = program.MainWindow();
  ExpectNoBox(program, program.Press(IDC_BITBTN1), "pressing \"Update\"");
  ExpectNoBox(program, program.Open(WindowsRoot(program.ReadTree()).item), "opening \"Windows\"");

  // Where the user clicks: the "Windows" root, the program's own node, the first window's,
  // the "Processes" root. A rebuild moves the nodes, so the clicks land on whatever is there.
  auto targets = [&] {
    const Tree tree = program.ReadTree();
    const TreeNode& root = WindowsRoot(tree);
    return std::vector<POINT>{ItemCentre(program, root.item),
                              ItemCentre(program, NodeOf(tree, main).item),
                              ItemCentre(program, root.children.front().item),
                              ItemCentre(program, Root(tree, "Processes").item)};
  };

  {
    SCOPED_TRACE("presses and clicks queued behind a press of \"Update\"");
    const std::vector<POINT> at = targets();
    {
      Frozen frozen(program);
      PostPress(program, IDC_BITBTN1);
      PostClick(program, at[0]);
      PostOpenKey(program);
      PostPress(program, IDC_BITBTN1);
      PostClick(program, at[1]);
      PostOpenKey(program);
      PostClick(program, at[3]);
      PostPress(program, IDC_BITBTN1);
      PostClick(program, at[2]);
      PostMarker(program);
    }
    WaitUntilQueueAndRebuildAreDone(program);
    // One rebuild at a time: a second one run inside the first would list every window twice.
    const Desktop desktop = ReadDesktop();
    const Tree tree = program.ReadTree();
    ExpectBranchMatches(tree, desktop, "after the queued input");
    EXPECT_EQ(tree.roots.size(), 3u);
    for (const char* root : {"Modules", "Processes"})
      EXPECT_FALSE(Root(tree, root).children.empty()) << root;
    EXPECT_FALSE(program.FindMessageBox());
  }

  {
    SCOPED_TRACE("a close request queued behind a press of \"Update\"");
    ExpectNoBox(program, program.Open(WindowsRoot(program.ReadTree()).item), "opening \"Windows\"");
    const std::vector<POINT> at = targets();
    RECT placed{};
    GetWindowRect(main, &placed);
    const std::string ini = program.ExePath().substr(0, program.ExePath().rfind('.')) + ".ini";
    ASSERT_FALSE(ReadAll(ini)) << "a settings file before any close";
    {
      Frozen frozen(program);
      PostPress(program, IDC_BITBTN1);
      PostClick(program, at[1]);
      PostMessageA(main, WM_CLOSE, 0, 0);
      PostPress(program, IDC_BITBTN1);
      PostClick(program, at[3]);
      PostOpenKey(program);
    }
    ExpectEndWithoutABox(program);
    // Saved once, after the rebuild, where the form stood.
    EXPECT_EQ(ReadAll(ini), PlacementFile(placed));
  }
}

TEST(ImpatientUser, UpdateAndASecondCloseQueuedBehindACloseRunInsideItsSave) {
  Program program(e2e::KestrovaPath());
  Enlarge(program);
  const HWND main = program.MainWindow();
  ExpectNoBox(program, program.Press(IDC_BITBTN1), "pressing \"Update\"");
  ExpectNoBox(program, program.Open(WindowsRoot(program.ReadTree()).item), "opening \"Windows\"");
  const Tree tree = program.ReadTree();
  const POINT own = ItemCentre(program, NodeOf(tree, main).item);
  RECT placed{};
  GetWindowRect(main, &placed);
  const std::string ini = program.ExePath().substr(0, program.ExePath().rfind('.')) + ".ini";
  {
    // The save dispatches what waits: the press rebuilds the tree in the middle of the save,
    // the second close comes during that rebuild and is carried out after it, a save of its
    // own inside the first.
    Frozen frozen(program);
    PostMessageA(main, WM_CLOSE, 0, 0);
    PostPress(program, IDC_BITBTN1);
    PostClick(program, own);
    PostOpenKey(program);
    PostMessageA(main, WM_CLOSE, 0, 0);
  }
  ExpectEndWithoutABox(program);
  EXPECT_EQ(ReadAll(ini), PlacementFile(placed));
}

}  // namespace
