// churn.exe: a desktop that will not hold still, for the end-to-end tests. As fast as it can,
// it creates and destroys top-level and child windows, retitles them, reparents children,
// hides, shows and restacks them, while it keeps answering every message sent to its windows
// (the program under test reads their titles and shows or hides them).
//
//   churn.exe NAME SEED
//
// NAME is a file mapping that the test has made, holding a ChurnControl (churn_control.h).
// The test writes its command there and reads churn's counters. Churn also ends when the
// process that made the mapping ends, and after a few minutes in any case, so that a test that
// died never leaves it running.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "churn_control.h"

namespace {

constexpr char kTopClass[] = "KestrovaChurnTop";
constexpr char kChildClass[] = "KestrovaChurnChild";
constexpr std::size_t kMaxWindows = 120;    // a bounded desktop: "Update" stays quick
constexpr std::size_t kMaxTopLevel = 30;
constexpr DWORD kLifetimeMs = 5 * 60 * 1000;

// A small deterministic generator, so that a run can be repeated with its seed.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed ? seed : 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  std::size_t Below(std::size_t n) { return n ? Next() % n : 0; }

 private:
  std::uint32_t state_;
};

// Titles that a node text has to carry as they are: empty ones, the separator itself, blanks
// at either end, digits at the end, and more than the 255 characters that are read.
std::string Title(Random& random) {
  switch (random.Below(10)) {
    case 0: return "";
    case 1: return " \\ ";
    case 2: return "churn \\ Fake \\ 12345";
    case 3: return "trailing blank ";
    case 4: return std::string(300, 'L');
    case 5: return std::string(255, 'M');
    case 6: return "ends in a number " + std::to_string(random.Next());
    default: return "churn " + std::to_string(random.Below(100000));
  }
}

// Lets every message waiting for this thread through: sent ones are answered inside Peek.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

class Churn {
 public:
  Churn(ChurnControl& control, std::uint32_t seed) : control_(control), random_(seed) {}

  void Step() {
    Prune();
    switch (random_.Below(12)) {
      case 0:
      case 1: CreateTopLevel(); break;
      case 2:
      case 3: CreateChild(); break;
      case 4: Destroy(); break;
      case 5: Destroy(); break;
      case 6:
      case 7: Retitle(); break;
      case 8: Reparent(); break;
      case 9: ShowOrHide(); break;
      case 10: Restack(); break;
      default: Move(); break;
    }
    InterlockedIncrement(&control_.operations);
  }

  void DestroyAll() {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
    windows_.clear();
  }

 private:
  HWND Any() { return windows_.empty() ? nullptr : windows_[random_.Below(windows_.size())]; }

  // Destroying a window destroys its descendants: forget every handle that has gone.
  void Prune() {
    std::erase_if(windows_, [](HWND w) { return !IsWindow(w); });
  }

  std::size_t TopLevelCount() const {
    std::size_t n = 0;
    for (HWND w : windows_) n += GetAncestor(w, GA_PARENT) == GetDesktopWindow();
    return n;
  }

  void Created(HWND w) {
    if (!w) return;
    windows_.push_back(w);
    InterlockedIncrement(&control_.created);
  }

  void CreateTopLevel() {
    if (windows_.size() >= kMaxWindows || TopLevelCount() >= kMaxTopLevel) return Destroy();
    // Some appear at once and take the activation, some appear without it, some stay hidden.
    const std::size_t how = random_.Below(3);
    const DWORD style = WS_OVERLAPPEDWINDOW | (how == 0 ? WS_VISIBLE : 0);
    HWND w = CreateWindowExA(0, kTopClass, Title(random_).c_str(), style,
                             static_cast<int>(random_.Below(900)), static_cast<int>(random_.Below(700)),
                             80 + static_cast<int>(random_.Below(300)), 60 + static_cast<int>(random_.Below(200)),
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (w && how == 1) ShowWindow(w, SW_SHOWNA);
    Created(w);
  }

  void CreateChild() {
    HWND parent = Any();
    if (!parent || windows_.size() >= kMaxWindows) return Destroy();
    HWND w = CreateWindowExA(0, kChildClass, Title(random_).c_str(), WS_CHILD | WS_VISIBLE,
                             static_cast<int>(random_.Below(100)), static_cast<int>(random_.Below(100)),
                             20 + static_cast<int>(random_.Below(80)), 20 + static_cast<int>(random_.Below(80)),
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(random_.Below(1000))),
                             GetModuleHandleA(nullptr), nullptr);
    Created(w);
  }

  void Destroy() {
    if (HWND w = Any(); w && DestroyWindow(w)) InterlockedIncrement(&control_.destroyed);
  }

  void Retitle() {
    if (HWND w = Any(); w && SetWindowTextA(w, Title(random_).c_str()))
      InterlockedIncrement(&control_.retitled);
  }

  // A child moves to another of our windows (never into its own subtree, which the system
  // refuses anyway), now and then to the desktop, where it becomes a top-level window.
  void Reparent() {
    HWND child = Any();
    if (!child || !(GetWindowLongA(child, GWL_STYLE) & WS_CHILD)) return;
    HWND parent = random_.Below(8) == 0 ? nullptr : Any();
    if (parent == child || (parent && IsChild(child, parent))) return;
    if (!parent && TopLevelCount() >= kMaxTopLevel) return;
    if (SetParent(child, parent)) InterlockedIncrement(&control_.reparented);
  }

  void ShowOrHide() {
    if (HWND w = Any()) ShowWindow(w, IsWindowVisible(w) ? SW_HIDE : SW_SHOWNA);
  }

  void Restack() {
    if (HWND w = Any())
      SetWindowPos(w, random_.Below(2) ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  void Move() {
    if (HWND w = Any())
      SetWindowPos(w, nullptr, static_cast<int>(random_.Below(800)), static_cast<int>(random_.Below(600)),
                   30 + static_cast<int>(random_.Below(300)), 30 + static_cast<int>(random_.Below(200)),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }

  ChurnControl& control_;
  Random random_;
  std::vector<HWND> windows_;  // ours, top-level and children, in the order made
};

void Register(const char* name) {
  WNDCLASSA cls = {};
  cls.lpfnWndProc = DefWindowProcA;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  cls.lpszClassName = name;
  RegisterClassA(&cls);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, argv[1]);
  if (!mapping) return 3;
  auto* control = static_cast<ChurnControl*>(
      MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ChurnControl)));
  if (!control) {
    CloseHandle(mapping);
    return 3;
  }
  HANDLE owner = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(control->ownerProcessId));
  Register(kTopClass);
  Register(kChildClass);

  Churn churn(*control, static_cast<std::uint32_t>(std::stoul(argv[2])));
  const DWORD start = GetTickCount();
  InterlockedExchange(&control->state, kChurnRunning);
  for (;;) {
    const LONG command = InterlockedCompareExchange(&control->command, 0, 0);
    if (command == kChurnQuit) break;
    if (GetTickCount() - start > kLifetimeMs) break;
    if (owner && WaitForSingleObject(owner, 0) != WAIT_TIMEOUT) break;
    if (command == kChurnPause) {
      // Still: its windows stay as they are and keep answering.
      InterlockedExchange(&control->state, kChurnPaused);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } else {
      InterlockedExchange(&control->state, kChurnRunning);
      churn.Step();
    }
    Pump();
  }
  churn.DestroyAll();
  Pump();
  InterlockedExchange(&control->state, kChurnEnded);
  if (owner) CloseHandle(owner);
  UnmapViewOfFile(control);
  CloseHandle(mapping);
  return 0;
}
