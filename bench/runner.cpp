// The benchmark's runner: builds heavy desktops with bench_desktop.exe and measures, in one run
// and against floors measured beside them, the real kestrova.exe: "Update", opening a window
// node, memory and object counts, start-up and size. Prints one table and the other ratios.
//
//   bench_runner.exe --kestrova=EXE --floor=EXE --minimal=EXE --desktop=EXE
//                    [--sizes=250,1000,4000] [--presses=7] [--opens=5] [--starts=15]
//                    [--stripped=BYTES]
//
// A time runs from the input (the button's BM_CLICK, the tree's "+" key) to the program being
// idle again: the input is sent, so its reply comes only when the handler has returned, also
// when the handler dispatches messages meanwhile (a posted click followed by WM_NULL could be
// answered from inside the rebuild's own message processing); then what the handler left to
// paint is painted (RedrawWindow with RDW_UPDATENOW sends the paints and waits for them), and a
// few WM_NULL round trips let anything posted run too.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "bench_shape.h"
#include "start_marks.h"
#include "driver.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::DriverError;

constexpr DWORD kTimeoutMs = 600000;  // a rebuild on a desktop at the window system's limit

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }


double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of the ratios of the pairs, each taken back to back: a machine whose speed shifts
// between presses moves both of a pair alike, where the medians of the two may fall on either
// side of the shift.
double PairedRatio(const std::vector<double>& k, const std::vector<double>& f) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < k.size() && i < f.size(); ++i)
    if (f[i] > 0) ratios.push_back(k[i] / f[i]);
  return Median(ratios);
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kTimeoutMs, &result))
    throw DriverError("no answer to message " + std::to_string(message));
  return static_cast<LRESULT>(result);
}

BOOL CALLBACK ChildNeedsPaint(HWND child, LPARAM found) {
  if (GetUpdateRect(child, nullptr, FALSE)) *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

// Whether the window or any window inside it has a region left to paint.
bool NeedsPaint(HWND main) {
  bool found = GetUpdateRect(main, nullptr, FALSE) != FALSE;
  EnumChildWindows(main, ChildNeedsPaint, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Lets the program run what was sent and posted to it, and paint, until two such rounds in a
// row leave nothing to paint: it is idle and painted after this. The program paints of itself,
// as it does for a user; a paint forced from here (RDW_UPDATENOW) raced with its own and, when it
// came second, painted the whole tree once more, in some openings and not in others. One quiet
// round is no proof: a paint the program has begun has no region left that shows.
void Settle(HWND main) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
  for (int quiet = 0; quiet < 2;) {
    for (int round = 0; round < 3; ++round) Send(main, WM_NULL, 0, 0);
    quiet = NeedsPaint(main) ? 0 : quiet + 1;
    if (Clock::now() > deadline) throw DriverError("the program never finished painting");
  }
}

HWND Control(HWND main, int id) {
  HWND found = e2e::FindControl(main, id);
  if (!found) throw DriverError("no control " + std::to_string(id));
  return found;
}

// A visible top-level window of the class that belongs to the process, or null.
HWND WindowOf(DWORD processId, const char* className) {
  for (HWND w = FindWindowExA(nullptr, nullptr, className, nullptr); w;
       w = FindWindowExA(nullptr, w, className, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == processId && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// One of the measured programs, started in a folder of its own: kestrova.exe keeps its
// settings beside itself, and every start must find none.
class Subject {
 public:
  Subject(const std::string& exe, const char* className) : className_(className) {
    folder_ = TempFolder();
    copy_ = folder_ + "\\" + exe.substr(exe.find_last_of("\\/") + 1);
    if (!CopyFileA(exe.c_str(), copy_.c_str(), FALSE)) throw DriverError("cannot copy " + exe);
  }
  ~Subject() {
    Stop();
    RemoveAll();
  }
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  // Starts the program; gives the time to its idle main form.
  double Start() {
    RemoveSettings();
    startCounter_ = bench::CounterMicros();
    const auto t0 = Clock::now();
    process_.emplace("\"" + copy_ + "\"", folder_);
    const auto deadline = t0 + std::chrono::seconds(60);
    while (!(main_ = WindowOf(process_->Id(), className_))) {
      if (!process_->Running()) throw DriverError(copy_ + " ended at start");
      if (Clock::now() > deadline) throw DriverError(copy_ + " showed no window");
      Sleep(1);
    }
    Settle(main_);
    return Millis(Clock::now() - t0);
  }
  void Stop() {
    if (!process_ || !process_->Running()) return;
    PostMessageA(main_, WM_CLOSE, 0, 0);
    if (!process_->WaitForExit(std::chrono::seconds(30))) process_->Terminate();
    process_.reset();
  }

  HANDLE Process() const { return process_->Handle(); }

  // "Update", from the press to idle.
  double Press() {
    HWND button = Control(main_, IDC_BITBTN1);
    const auto t0 = Clock::now();
    Send(button, BM_CLICK, 0, 0);
    Settle(main_);
    return Millis(Clock::now() - t0);
  }
  // Opening a node with the "+" key, from the key to idle; the node is selected first, and
  // that is not timed. Its parts: the key handled (the expanding event, the loading, the
  // control's insertions), then the painting and what was posted meanwhile.
  struct Opening {
    double key, paint;
    double Total() const { return key + paint; }
  };
  Opening Open(HTREEITEM item) {
    HWND tree = Control(main_, IDC_TV);
    Send(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    Settle(main_);
    const LPARAM numpadPlus = 1 | (0x4E << 16);
    const auto t0 = Clock::now();
    Send(tree, WM_KEYDOWN, VK_ADD, numpadPlus);
    const auto t1 = Clock::now();
    Settle(main_);
    const auto t2 = Clock::now();
    return {Millis(t1 - t0), Millis(t2 - t1)};
  }
  // The floor's own account of its last rebuild, from its title: delete, calls, insert (ms).
  std::vector<double> Phases() const {
    char title[128] = {};
    GetWindowTextA(main_, title, sizeof title);
    double d = 0, c = 0, i = 0;
    if (std::sscanf(title, "delete %lf calls %lf insert %lf", &d, &c, &i) != 3) return {};
    return {d, c, i};
  }
  // A floor's account of its start, from its marks (ms): the time from here to its entry, then
  // the parts it gives after it (0 where it gives none).
  std::vector<double> StartPhases() const {
    std::vector<double> out;
    for (const char* name : bench::kStartMarks) {
      const auto mark =
          static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(GetPropA(main_, name)));
      out.push_back((out.empty() ? mark - startCounter_ : mark) / 1000.0);
    }
    return out;
  }
  int TreeCount() { return static_cast<int>(Send(Control(main_, IDC_TV), TVM_GETCOUNT, 0, 0)); }

  // The floor: every level loaded, from the request to the message box that says that nothing
  // was found, as from kestrova's "Find Next" to its box.
  double LoadEverything();
  // Kestrova: a search for a text no node has, from the Find dialog's "Find Next" to the
  // message box that says so; the dialog is opened before and closed after, untimed.
  double FindNothing();
  // Kestrova: picking a window by pointing at it, from the click to the panel showing it
  // and the program idle and painted; the pick is started and the pointer moved before.
  double Pick(HWND window, const std::string& title);
  // Kestrova: the properties dialog's finder dragged onto a window, from the release to the
  // panel showing it and the program idle and painted; the dialog is opened (once) and the
  // drag made up to the window before, untimed.
  double Drag(HWND window, const std::string& title);

  // The node of each window among the children of the "Windows" root (null where none is).
  std::vector<HTREEITEM> WindowNodes(const std::vector<HWND>& windows);
  // An item of the tree: the next one (TVGN_*), its text, whether it is open.
  HTREEITEM Next(HTREEITEM item, WPARAM how) {
    return reinterpret_cast<HTREEITEM>(
        Send(Control(main_, IDC_TV), TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
  }
  std::string ItemText(HTREEITEM item);
  bool IsOpen(HTREEITEM item) {
    return Send(Control(main_, IDC_TV), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item),
                TVIS_EXPANDED) & TVIS_EXPANDED;
  }
  HTREEITEM Root(const char* text) {
    HTREEITEM root = Next(nullptr, TVGN_ROOT);
    while (root && ItemText(root) != text) root = Next(root, TVGN_NEXT);
    return root;
  }
  HWND Main() const { return main_; }

  static std::string TempFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    std::string path = std::string(temp) + "kestrova-bench-" + std::to_string(GetCurrentProcessId()) +
                       "-" + std::to_string(++counter);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
  }

 private:
  // Whether the panel's caption label shows the title: the test of an end the runner waits for.
  std::function<bool()> CaptionIs(const std::string& title) {
    return [caption = Control(main_, IDC_CAPTIONLABEL), shown = "Caption = " + title] {
      char label[300] = {};
      DWORD_PTR n = 0;
      SendMessageTimeoutA(caption, WM_GETTEXT, sizeof label, reinterpret_cast<LPARAM>(label),
                          SMTO_NORMAL, kTimeoutMs, &n);
      return shown == label;
    };
  }
  std::string Settings() const { return copy_.substr(0, copy_.find_last_of('.')) + ".ini"; }
  void RemoveSettings() const { DeleteFileA(Settings().c_str()); }
  void RemoveAll() const {
    RemoveSettings();
    for (int attempt = 0; attempt < 50 && !DeleteFileA(copy_.c_str()); ++attempt) Sleep(20);
    RemoveDirectoryA(folder_.c_str());
  }

  const char* className_;
  std::uint32_t startCounter_ = 0;  // the counter when the last start began (us)
  std::string folder_, copy_;
  std::optional<e2e::Process> process_;
  HWND main_ = nullptr;
};

// A visible dialog of the process: the Find dialog (it has the text to find) or a message box.
HWND DialogOf(DWORD processId, bool find) {
  for (HWND w : e2e::WindowsOfProcess(processId, "#32770")) {
    if (IsWindowVisible(w) && (GetDlgItem(w, 0x480) != nullptr) == find) return w;  // edt1
  }
  return nullptr;
}

// A visible message box of the process, found with a few calls.
HWND MessageBoxOf(DWORD processId) {
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w;
       w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == processId && IsWindowVisible(w) && !GetDlgItem(w, 0x480)) return w;  // no edt1
  }
  return nullptr;
}

template <class Condition>
void WaitFor(Condition condition, const char* what) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
  while (!condition()) {
    if (Clock::now() > deadline) throw DriverError(std::string("timed out waiting for ") + what);
    Sleep(0);
  }
}

// From t0 to a message box of the process over one of `owners`, shown. A box disables its owner
// as it is made: that is watched first, with one question a millisecond that no walk of the windows
// answers, and only then is the box looked for among the top-level windows. A poll that walked
// them all the while would load the window server that the measured program's calls go through,
// more the more windows there are.
double WaitForBox(DWORD processId, std::initializer_list<HWND> owners, Clock::time_point t0,
                  HWND& box) {
  const auto deadline = t0 + std::chrono::milliseconds(kTimeoutMs);
  auto waitFor = [&](auto shown) {
    while (!shown()) {
      if (Clock::now() > deadline) throw DriverError("timed out waiting for the message box");
      Sleep(1);
    }
  };
  waitFor([&] {
    return std::any_of(owners.begin(), owners.end(), [](HWND w) { return !IsWindowEnabled(w); });
  });
  waitFor([&] { return (box = MessageBoxOf(processId)) != nullptr; });
  return Millis(Clock::now() - t0);
}

void CloseBox(HWND box) {
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  WaitFor([&] { return !IsWindow(box); }, "the message box to close");
}

double Subject::FindNothing() {
  const DWORD id = process_->Id();
  e2e::SendKeys(main_, {VK_CONTROL, 'F'});
  HWND dialog = nullptr;
  WaitFor([&] { return (dialog = DialogOf(id, true)) != nullptr; }, "the Find dialog");
  Send(GetDlgItem(dialog, 0x480), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("no node holds this"));
  const auto t0 = Clock::now();
  PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);  // "Find Next"
  HWND box = nullptr;
  // The box that says so is the dialog's, or the form's when the dialog was not the active window.
  const double ms = WaitForBox(id, {dialog, main_}, t0, box);
  CloseBox(box);
  PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  WaitFor([&] { return !IsWindow(dialog); }, "the Find dialog to close");
  Settle(main_);
  return ms;
}

double Subject::LoadEverything() {
  const auto t0 = Clock::now();
  PostMessageA(main_, bench::kLoadEverything, 0, 0);
  HWND box = nullptr;
  const double ms = WaitForBox(process_->Id(), {main_}, t0, box);
  CloseBox(box);
  Settle(main_);
  return ms;
}

double Subject::Pick(HWND window, const std::string& title) {
  RECT r{};
  GetWindowRect(window, &r);
  const POINT middle = e2e::Middle(r);
  e2e::SendKeys(main_, {VK_CONTROL, 'P'});
  Settle(main_);
  e2e::SendPointerMove(middle);
  // The frame's window is made once and hidden between picks.
  WaitFor([&] {
    for (HWND w : e2e::WindowsOfProcess(process_->Id(), "KestrovaFrame")) {
      if (IsWindowVisible(w)) return true;
    }
    return false;
  }, "the frame of the window pointed at");
  auto captionIs = CaptionIs(title);
  const auto t0 = Clock::now();
  e2e::SendClick(middle);
  WaitFor(captionIs, "the panel to show the window picked");
  Settle(main_);
  return Millis(Clock::now() - t0);
}

double Subject::Drag(HWND window, const std::string& title) {
  HWND dialog = nullptr;
  for (HWND w : e2e::WindowsOfProcess(process_->Id(), "TPropertiesForm")) {
    if (IsWindowVisible(w)) dialog = w;
  }
  if (!dialog) {
    HWND tree = Control(main_, IDC_TV);
    Send(tree, TVM_SELECTITEM, TVGN_CARET,
         reinterpret_cast<LPARAM>(Next(Root("Windows"), TVGN_CHILD)));
    Settle(main_);
    e2e::SendKeys(main_, {VK_MENU, VK_RETURN});
    WaitFor([&] {
      for (HWND w : e2e::WindowsOfProcess(process_->Id(), "TPropertiesForm")) {
        if (IsWindowVisible(w)) dialog = w;
      }
      return dialog != nullptr;
    }, "the properties dialog");
    // Opened over the main form, which stands at the screen's corner: on the screen, clear
    // of the target.
    SetWindowPos(dialog, nullptr, 100, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle(dialog);
  }
  HWND finder = GetDlgItem(GetDlgItem(dialog, IDC_FINDERPANEL), IDC_FINDER);
  if (!finder) throw DriverError("the properties dialog has no finder");
  RECT f{}, r{};
  GetWindowRect(finder, &f);
  GetWindowRect(window, &r);
  const POINT from = e2e::Middle(f), to = e2e::Middle(r);
  e2e::SendButton(from, true);
  // A move sent before the program has taken the press goes to the window under the pointer.
  WaitFor([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(finder, nullptr), &info) &&
           info.hwndCapture == finder;
  }, "the finder to take the capture");
  e2e::SendPointerMove({(from.x + to.x) / 2, (from.y + to.y) / 2});
  const std::string reading = "Properties of " + title + " \\";
  char text[300] = {};
  auto framed = [&] {
    for (HWND w : e2e::WindowsOfProcess(process_->Id(), "KestrovaFrame")) {
      RECT shown{};
      if (IsWindowVisible(w) && GetWindowRect(w, &shown) && EqualRect(&shown, &r)) return true;
    }
    return false;
  };
  // Held over the window until the dialog, idle, shows it: under this Wine the display's echo
  // of an earlier move can come after a later one and take the pointer back, and the dialog may
  // name the window already (the last drag's). The frame goes onto the window as the finder
  // enters it, before the window is read.
  auto shows = [&] {
    DWORD_PTR n = 0;
    SendMessageTimeoutA(dialog, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_NORMAL, kTimeoutMs, &n);
    POINT at{};
    return GetCursorPos(&at) && at.x == to.x && at.y == to.y && framed() &&
           std::string(text).rfind(reading, 0) == 0;
  };
  for (int attempt = 0;; ++attempt) {
    e2e::SendPointerMove(to);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!framed() && Clock::now() < deadline) Sleep(1);
    Settle(dialog);
    if (shows()) break;
    if (attempt == 10) {
      throw DriverError(std::string("the dialog did not show the window under the finder (it "
                                    "shows \"") + text + "\")");
    }
  }
  auto captionIs = CaptionIs(title);
  const auto t0 = Clock::now();
  e2e::SendButton(to, false);
  WaitFor(captionIs, "the panel to show the window the finder was let go over");
  Settle(main_);
  return Millis(Clock::now() - t0);
}

// Reads item texts across the process boundary, one item at a time: few are needed.
std::string Subject::ItemText(HTREEITEM item) {
  struct Slot {
    TVITEMA item;
    char text[512];
  };
  // A slot in the program's memory for the control to answer into, freed on every way out.
  struct Remote {
    HANDLE process;
    void* address;
    ~Remote() { VirtualFreeEx(process, address, 0, MEM_RELEASE); }
  } slotMemory{Process(), VirtualAllocEx(Process(), nullptr, sizeof(Slot),
                                         MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)};
  void* remote = slotMemory.address;
  if (!remote) throw DriverError("VirtualAllocEx failed");
  Slot slot{};
  slot.item.mask = TVIF_TEXT | TVIF_HANDLE;
  slot.item.hItem = item;
  slot.item.pszText = static_cast<Slot*>(remote)->text;
  slot.item.cchTextMax = sizeof slot.text;
  SIZE_T done = 0;
  WriteProcessMemory(Process(), remote, &slot, sizeof slot, &done);
  Send(Control(main_, IDC_TV), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote));
  ReadProcessMemory(Process(), remote, &slot, sizeof slot, &done);
  char answer[512] = {};
  ReadProcessMemory(Process(), slot.item.pszText, answer, sizeof answer - 1, &done);
  return answer;
}

std::vector<HTREEITEM> Subject::WindowNodes(const std::vector<HWND>& windows) {
  std::vector<HTREEITEM> found(windows.size(), nullptr);
  HTREEITEM root = Root("Windows");
  std::size_t left = windows.size();
  // The wanted windows stand near the top of the Z order; the walk stops once all are found.
  for (HTREEITEM item = root ? Next(root, TVGN_CHILD) : nullptr; item && left;
       item = Next(item, TVGN_NEXT)) {
    const std::string t = ItemText(item);
    for (std::size_t k = 0; k < windows.size(); ++k) {
      const std::string suffix = " \\ " + e2e::HandleText(windows[k]);
      if (!found[k] && t.size() >= suffix.size() &&
          t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0) {
        found[k] = item;
        --left;
      }
    }
  }
  return found;
}

// "Update" keeping the place (Shift+F5, real key input) with nodes open: against a plain
// "Update" followed by opening the same nodes by hand, each with its "+" key.
struct KeepingPlace {
  double keepMs = 0, updateMs = 0, opensMs = 0;
  int opened = 0, openAfter = 0;
};

KeepingPlace MeasureKeepingPlace(Subject& kestrova, int wanted) {
  KeepingPlace m;
  m.updateMs = kestrova.Press();
  HTREEITEM root = kestrova.Root("Windows");
  if (!root) throw DriverError("no \"Windows\" root");
  m.opensMs = kestrova.Open(root).Total();
  m.opened = 1;
  std::vector<std::string> texts;
  for (HTREEITEM item = kestrova.Next(root, TVGN_CHILD); item && m.opened < wanted;
       item = kestrova.Next(item, TVGN_NEXT)) {
    if (!kestrova.Next(item, TVGN_CHILD)) continue;  // nothing to open
    m.opensMs += kestrova.Open(item).Total();  // which also selects it
    texts.push_back(kestrova.ItemText(item));
    ++m.opened;
  }
  // Done when the node selected last is selected again: during the rebuild no node of that
  // text is. The queries are answered whenever the program looks at its messages.
  const std::string selected = texts.empty() ? "Windows" : texts.back();
  const auto t0 = Clock::now();
  e2e::SendKeys(kestrova.Main(), {VK_SHIFT, VK_F5});
  for (;;) {
    HTREEITEM now = kestrova.Next(nullptr, TVGN_CARET);
    if (now && kestrova.ItemText(now) == selected) break;
    if (Clock::now() - t0 > std::chrono::milliseconds(kTimeoutMs))
      throw DriverError("Shift+F5 did not select the node again");
    Sleep(0);
  }
  Settle(kestrova.Main());
  m.keepMs = Millis(Clock::now() - t0);
  root = kestrova.Root("Windows");
  m.openAfter = root && kestrova.IsOpen(root) ? 1 : 0;
  for (HTREEITEM item = root ? kestrova.Next(root, TVGN_CHILD) : nullptr; item;
       item = kestrova.Next(item, TVGN_NEXT)) {
    if (kestrova.IsOpen(item)) ++m.openAfter;
  }
  return m;
}

struct Memory {
  double privateBytes = 0;
  DWORD user = 0, gdi = 0;
  bool guiKnown = false;  // GetGuiResources gave anything at all
};

Memory Measure(HANDLE process) {
  Memory m;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof counters)) {
    m.privateBytes = static_cast<double>(counters.PrivateUsage ? counters.PrivateUsage
                                                               : counters.PagefileUsage);
  }
  m.user = GetGuiResources(process, GR_USEROBJECTS);
  m.gdi = GetGuiResources(process, GR_GDIOBJECTS);
  m.guiKnown = m.user != 0 || m.gdi != 0;
  return m;
}

// The generator of one desktop; gone with the object.
class Desktop {
 public:
  Desktop(const std::string& exe, const std::string& argument) {
    process_.emplace("\"" + exe + "\" " + argument);
    const auto deadline = Clock::now() + std::chrono::seconds(900);
    for (;;) {
      control_ = nullptr;
      for (HWND w = FindWindowExA(HWND_MESSAGE, nullptr, bench::kDesktopControlClass, nullptr); w;
           w = FindWindowExA(HWND_MESSAGE, w, bench::kDesktopControlClass, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == process_->Id()) control_ = w;
      }
      if (control_) {
        char status[96] = {};
        GetWindowTextA(control_, status, sizeof status);
        if (std::strncmp(status, "ready", 5) == 0 || std::strncmp(status, "stopped", 7) == 0) {
          status_ = status;
          break;
        }
      }
      if (!process_->Running()) throw DriverError("the desktop generator ended");
      if (Clock::now() > deadline) throw DriverError("the desktop generator did not finish");
      Sleep(20);
    }
  }
  ~Desktop() {
    if (control_) PostMessageA(control_, WM_CLOSE, 0, 0);
    if (!process_->WaitForExit(std::chrono::seconds(120))) process_->Terminate();
  }
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  const std::string& Status() const { return status_; }
  void DropWide() const {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(control_, bench::kDropWide, 0, 0, SMTO_NORMAL, kTimeoutMs, &result);
  }
  bool Whole() const { return status_.rfind("ready", 0) == 0; }
  int TopLevel() const { return std::atoi(status_.c_str() + status_.find(' ') + 1); }
  std::vector<HWND> WideWindows() const {
    std::vector<HWND> out;
    for (int k = 0; k < bench::kWideWindows; ++k) {
      const std::string title = bench::kWideTitlePrefix + std::to_string(k);
      if (HWND w = FindWindowA(nullptr, title.c_str())) out.push_back(w);
    }
    return out;
  }

 private:
  std::optional<e2e::Process> process_;
  HWND control_ = nullptr;
  std::string status_;
};

// What the window manager charges for each call the rebuild makes, measured from here over the
// whole desktop (the calls cost the same from any process but the windows' own).
struct CallCosts {
  double next = 0, isWindow = 0, text = 0, className = 0, enumPerTop = 0, parent = 0;  // us
};

BOOL CALLBACK Gather(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

CallCosts MeasureCalls() {
  auto perCall = [](Clock::time_point t0, std::size_t calls) {
    return calls ? Millis(Clock::now() - t0) * 1000 / static_cast<double>(calls) : 0;
  };
  CallCosts c;
  std::vector<HWND> tops, all;
  auto t0 = Clock::now();
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    tops.push_back(w);
  c.next = perCall(t0, tops.size());
  t0 = Clock::now();
  for (HWND w : tops) IsWindow(w);
  c.isWindow = perCall(t0, tops.size());
  char buffer[256];
  t0 = Clock::now();
  for (HWND w : tops) GetWindowTextA(w, buffer, 256);
  c.text = perCall(t0, tops.size());
  t0 = Clock::now();
  for (HWND w : tops) GetClassNameA(w, buffer, 79);
  c.className = perCall(t0, tops.size());
  t0 = Clock::now();
  for (HWND w : tops) EnumChildWindows(w, Gather, reinterpret_cast<LPARAM>(&all));
  c.enumPerTop = perCall(t0, tops.size());
  t0 = Clock::now();
  for (HWND w : all) GetParent(w);
  c.parent = perCall(t0, all.size());
  return c;
}

// The single times, rounded to whole milliseconds, for the log.
std::string Join(const std::vector<double>& values) {
  std::string out;
  for (double v : values) {
    if (!out.empty()) out += ' ';
    out += std::to_string(static_cast<long>(v + 0.5));
  }
  return out;
}

// A window three levels deep for the pick, above every other window: a top-level window with
// a child that has a child.
constexpr char kPickTitle[] = "Kestrova bench pick target";
struct PickTarget {
  e2e::WindowThread thread;
  HWND top = thread.Create({.title = "Kestrova bench pick top", .style = WS_POPUP | WS_VISIBLE,
                            .x = 700, .y = 300, .width = 300, .height = 300});
  HWND child = thread.Create({.title = "Kestrova bench pick child",
                              .style = WS_CHILD | WS_VISIBLE, .x = 20, .y = 20, .width = 250,
                              .height = 250, .parent = top, .id = 1});
  HWND deep = thread.Create({.title = kPickTitle, .style = WS_CHILD | WS_VISIBLE, .x = 20,
                             .y = 20, .width = 150, .height = 150, .parent = child, .id = 1});
  PickTarget() {
    thread.Run([&] { SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); });
  }
};

struct Row {
  int n = 0;          // top-level windows asked for
  int made = 0;       // made by the generator
  int nodes = 0;      // in kestrova's tree after "Update"
  int floorNodes = 0;
  double floorMs = 0, updateMs = 0, updatePaired = 0;
  double floorOpenMs = 0, openMs = 0, openPaired = 0;
  double floorOpenKey = 0, openKey = 0, floorOpenPaint = 0, openPaint = 0;  // their parts
  double floorEverythingMs = 0, findMs = 0;  // every level loaded; a search matching nothing
  int floorEverythingNodes = 0, findNodes = 0;
  double pickMs = 0;        // a window three levels deep, after an "Update"
  double pickUpdateMs = 0;  // those "Update"s, on the same desktop
  double dragMs = 0;        // the finder let go over the same window, after an "Update"
  double dragUpdateMs = 0;
  double floorDelete = 0, floorCalls = 0, floorInsert = 0;  // the floor's parts, medians
  CallCosts calls;
  Memory kEmpty, kFull, fEmpty, fFull;
  double keepMs = 0, byHandMs = 0;  // medians: Shift+F5; "Update" and the opens by hand
  int keepOpened = 0, keepOpenAfter = 0;
  double dumpMs = 0, dumpFloorMs = 0;  // medians, from the start to the end of each program
  double markMs = 0, markFloorMs = 0;  // medians: Ctrl+M, then Ctrl+Shift+C, to the copy
  double changesMs = 0;                // "Refresh" of Changes Since Mark after the churn
  std::string changesCounts;           // what it then showed
};

struct Options {
  std::string kestrova, floor, minimal, desktop;
  std::vector<int> sizes{250, 1000, 4000};
  int presses = 7, opens = 5, starts = 15, finds = 3;
  int keepOpen = 100, keepRounds = 3;  // nodes open for Shift+F5, and its rounds
  long long stripped = -1;
};

// A program run to its end in a folder; the time from its start to its end (ms).
double RunToEnd(const std::string& commandLine, const std::string& folder) {
  const auto t0 = Clock::now();
  e2e::Process process(commandLine, folder);
  const auto code = process.WaitForExit(std::chrono::milliseconds(kTimeoutMs));
  if (!code || *code != 0) throw DriverError(commandLine + " failed");
  return Millis(Clock::now() - t0);
}

// The dump to a file against its floor, in turn, each in a fresh folder.
void MeasureDump(const Options& o, int runs, Row& row) {
  const std::string folder = Subject::TempFolder();
  const std::string floor =
      o.floor.substr(0, o.floor.find_last_of("\\/") + 1) + "bench_dump_floor.exe";
  std::vector<double> k, f;
  for (int i = 0; i < runs; ++i) {
    k.push_back(RunToEnd("\"" + o.kestrova + "\" --dump dump.json", folder));
    f.push_back(RunToEnd("\"" + floor + "\" floor.txt", folder));
  }
  DeleteFileA((folder + "\\dump.json").c_str());
  DeleteFileA((folder + "\\floor.txt").c_str());
  RemoveDirectoryA(folder.c_str());
  row.dumpMs = Median(k);
  row.dumpFloorMs = Median(f);
}

// "Mark" (Ctrl+M) has no effect of its own to wait for, so it is followed by "Copy Details"
// (Ctrl+Shift+C), which the program takes only after it: from the keys to the clipboard holding
// text and the program idle. Both keys are the form's, whatever has the focus; a window node is
// selected first, untimed. The floor makes Mark's calls on the same keys, and puts its selected
// node's text on the clipboard.
double MarkAndCopy(Subject& s) {
  HWND tree = Control(s.Main(), IDC_TV);
  HTREEITEM node = s.Next(s.Root("Windows"), TVGN_CHILD);
  if (!node) {  // a floor not updated yet
    s.Press();
    node = s.Next(s.Root("Windows"), TVGN_CHILD);
  }
  if (!node) throw DriverError("no window node to select");
  Send(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
  Settle(s.Main());
  if (!OpenClipboard(nullptr)) throw DriverError("the clipboard could not be opened");
  EmptyClipboard();
  CloseClipboard();
  const auto t0 = Clock::now();
  e2e::SendKeys(s.Main(), {VK_CONTROL, 'M'});
  e2e::SendKeys(s.Main(), {VK_CONTROL, VK_SHIFT, 'C'});
  WaitFor([] { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }, "the copy after Mark");
  Settle(s.Main());
  return Millis(Clock::now() - t0);
}

void MeasureMark(Subject& kestrova, Subject& floor, int runs, Row& row) {
  std::vector<double> k, f;
  for (int i = 0; i < runs; ++i) {
    k.push_back(MarkAndCopy(kestrova));
    f.push_back(MarkAndCopy(floor));
  }
  row.markMs = Median(k);
  row.markFloorMs = Median(f);
}

// Mark, then 100 windows made and 100 destroyed, then "Refresh" of Changes Since Mark: from
// the press to idle, as "Update" is timed.
void MeasureChanges(Subject& kestrova, DWORD processId, Row& row) {
  auto make = [] {
    std::vector<HWND> out;
    for (int i = 0; i < 100; ++i) {
      out.push_back(CreateWindowExA(0, "STATIC", "churned", WS_POPUP, 0, 0, 10, 10, nullptr,
                                    nullptr, nullptr, nullptr));
    }
    return out;
  };
  std::vector<HWND> before = make();
  e2e::SendKeys(kestrova.Main(), {VK_CONTROL, 'M'});
  e2e::SendKeys(kestrova.Main(), {VK_CONTROL, VK_SHIFT, 'M'});
  HWND dialog = nullptr, counts = nullptr;
  auto text = [](HWND w) {
    char buffer[128] = {};
    Send(w, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return std::string(buffer);
  };
  const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
  while (!counts || text(counts) != "0 appeared, 0 vanished, 0 changed") {
    if (Clock::now() > deadline) throw DriverError("Changes Since Mark did not open");
    dialog = WindowOf(processId, "TChangesForm");
    counts = dialog ? e2e::FindControl(dialog, IDC_CHANGESLABEL) : nullptr;
    Sleep(1);
  }
  for (HWND w : before) DestroyWindow(w);
  std::vector<HWND> after = make();
  const auto t0 = Clock::now();
  Send(Control(dialog, IDC_REFRESHBTN), BM_CLICK, 0, 0);
  Settle(dialog);
  row.changesMs = Millis(Clock::now() - t0);
  row.changesCounts = text(counts);
  Send(Control(dialog, IDC_CLOSEBTN), BM_CLICK, 0, 0);
  for (HWND w : after) DestroyWindow(w);
}

Row MeasureSize(const Options& o, int n) {
  Row row;
  row.n = n;
  Desktop desktop(o.desktop, std::to_string(n));
  PickTarget target;
  row.made = desktop.TopLevel();
  if (!desktop.Whole()) std::printf("  note: the desktop for N=%d %s\n", n, desktop.Status().c_str());

  // Both programs run side by side and are pressed in turn, so that the machine's noise falls
  // on both alike; each sees the other's few windows.
  row.calls = MeasureCalls();
  Subject kestrova(o.kestrova, "TKestrovaWindow");
  Subject floor(o.floor, "TKestrovaBenchFloor");
  kestrova.Start();
  floor.Start();
  row.kEmpty = Measure(kestrova.Process());
  row.fEmpty = Measure(floor.Process());
  std::vector<double> k, f, phases[3];
  auto pressFloor = [&] {
    f.push_back(floor.Press());
    const std::vector<double> parts = floor.Phases();
    for (std::size_t p = 0; p < parts.size(); ++p) phases[p].push_back(parts[p]);
  };
  for (int i = 0; i < o.presses; ++i) {
    if (i % 2) {
      k.push_back(kestrova.Press());
      pressFloor();
    } else {
      pressFloor();
      k.push_back(kestrova.Press());
    }
  }
  row.updateMs = Median(k);
  row.floorMs = Median(f);
  row.updatePaired = PairedRatio(k, f);
  row.floorDelete = Median(phases[0]);
  row.floorCalls = Median(phases[1]);
  row.floorInsert = Median(phases[2]);
  row.nodes = kestrova.TreeCount();
  row.floorNodes = floor.TreeCount();
  row.kFull = Measure(kestrova.Process());
  row.fFull = Measure(floor.Process());

  // Each wide window is opened once in each program a round: a node opens fully only the first
  // time, so each round after the first starts from trees made anew by "Update" (untimed). The
  // two programs take turns at opening first, as at the presses.
  const std::vector<HWND> wide = desktop.WideWindows();
  std::vector<double> ko, fo, koKey, foKey, koPaint, foPaint;
  auto open = [](Subject& subject, HTREEITEM node, std::vector<double>& total,
                 std::vector<double>& key, std::vector<double>& paint) {
    const Subject::Opening parts = subject.Open(node);
    total.push_back(parts.Total());
    key.push_back(parts.key);
    paint.push_back(parts.paint);
  };
  const std::size_t rounds = wide.empty() ? 0 : (o.opens + wide.size() - 1) / wide.size();
  for (std::size_t round = 0; round < rounds; ++round) {
    if (round) {
      kestrova.Press();
      floor.Press();
    }
    const std::vector<HTREEITEM> kNodes = kestrova.WindowNodes(wide);
    const std::vector<HTREEITEM> fNodes = floor.WindowNodes(wide);
    for (std::size_t i = 0; i < wide.size() && static_cast<int>(ko.size()) < o.opens; ++i) {
      if (!kNodes[i] || !fNodes[i]) continue;
      if ((round + i) % 2) {
        open(floor, fNodes[i], fo, foKey, foPaint);
        open(kestrova, kNodes[i], ko, koKey, koPaint);
      } else {
        open(kestrova, kNodes[i], ko, koKey, koPaint);
        open(floor, fNodes[i], fo, foKey, foPaint);
      }
    }
  }
  row.openMs = Median(ko);
  row.floorOpenMs = Median(fo);
  row.openPaired = PairedRatio(ko, fo);
  row.openKey = Median(koKey);
  row.floorOpenKey = Median(foKey);
  row.openPaint = Median(koPaint);
  row.floorOpenPaint = Median(foPaint);

  std::vector<double> keep, byHand;
  for (int round = 0; round < o.keepRounds; ++round) {
    const KeepingPlace m = MeasureKeepingPlace(kestrova, o.keepOpen);
    keep.push_back(m.keepMs);
    byHand.push_back(m.updateMs + m.opensMs);
    row.keepOpened = m.opened;
    row.keepOpenAfter = m.openAfter;
  }
  row.keepMs = Median(keep);
  row.byHandMs = Median(byHand);

  // After an "Update" each time: a search that matches nothing reaches every window, and the
  // floor loads every level; then a pick three levels deep. The wide windows go first, to
  // leave the window system room for the Find dialog.
  std::vector<double> kf, ff, picks, updates;
  desktop.DropWide();
  for (int i = 0; i < o.finds; ++i) {
    kestrova.Press();
    floor.Press();
    kf.push_back(kestrova.FindNothing());
    ff.push_back(floor.LoadEverything());
  }
  row.findMs = Median(kf);
  row.floorEverythingMs = Median(ff);
  row.findNodes = kestrova.TreeCount();
  row.floorEverythingNodes = floor.TreeCount();
  for (int i = 0; i < o.finds; ++i) {
    updates.push_back(kestrova.Press());
    picks.push_back(kestrova.Pick(target.deep, kPickTitle));
  }
  row.pickMs = Median(picks);
  row.pickUpdateMs = Median(updates);
  std::vector<double> drags, dragUpdates;
  for (int i = 0; i < o.finds; ++i) {
    dragUpdates.push_back(kestrova.Press());
    drags.push_back(kestrova.Drag(target.deep, kPickTitle));
  }
  row.dragMs = Median(drags);
  row.dragUpdateMs = Median(dragUpdates);
  // Also without the wide windows: 100 more windows, and the Changes dialog, would take the
  // window system past its limit at N=4000.
  MeasureDump(o, 3, row);
  MeasureMark(kestrova, floor, 5, row);
  MeasureChanges(kestrova, GetProcessId(kestrova.Process()), row);

  std::printf("  N=%d: %d top-level windows made; Update %s ms; floor %s ms\n", n, row.made,
              Join(k).c_str(), Join(f).c_str());
  std::printf("  N=%d: open %s ms; floor %s ms\n", n, Join(ko).c_str(), Join(fo).c_str());
  std::printf("  N=%d: open's key %s ms; floor's %s ms\n", n, Join(koKey).c_str(),
              Join(foKey).c_str());
  std::fflush(stdout);
  return row;
}

std::vector<int> ParseSizes(const char* text) {
  std::vector<int> out;
  for (const char* p = text; *p;) {
    out.push_back(std::atoi(p));
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
  }
  return out;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const std::size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    const char* v = eq == std::string::npos ? "" : argv[i] + eq + 1;
    if (name == "--kestrova") o.kestrova = e2e::WindowsPath(v);
    else if (name == "--floor") o.floor = e2e::WindowsPath(v);
    else if (name == "--minimal") o.minimal = e2e::WindowsPath(v);
    else if (name == "--desktop") o.desktop = e2e::WindowsPath(v);
    else if (name == "--sizes") o.sizes = ParseSizes(v);
    else if (name == "--presses") o.presses = std::max(1, std::atoi(v));
    else if (name == "--opens") o.opens = std::max(1, std::atoi(v));
    else if (name == "--starts") o.starts = std::max(1, std::atoi(v));
    else if (name == "--finds") o.finds = std::max(1, std::atoi(v));
    else if (name == "--keep-open") o.keepOpen = std::max(1, std::atoi(v));
    else if (name == "--keep-rounds") o.keepRounds = std::max(0, std::atoi(v));  // 0: none
    else if (name == "--stripped") o.stripped = std::atoll(v);
    else throw DriverError("unknown argument " + a);
  }
  if (o.kestrova.empty() || o.floor.empty() || o.minimal.empty() || o.desktop.empty())
    throw DriverError("--kestrova, --floor, --minimal and --desktop are needed");
  return o;
}

std::string Gui(const Memory& m) {
  if (!m.guiKnown) return "n/a";
  return std::to_string(m.user) + "/" + std::to_string(m.gdi);
}

// The starts of the three programs, taken in turn, and the parts the floors report.
struct Starts {
  std::vector<double> minimal, floor, kestrova;
  std::vector<double> minimalEntry;  // from the start to the minimal program's entry
  std::vector<double> floorParts[bench::kStartMarkCount];  // to its entry, then its parts
};

// The three start in turn, the order reversed every other round, so that the machine's noise
// falls on all alike.
Starts MeasureStarts(const Options& o) {
  Starts s;
  Subject m(o.minimal, "TKestrovaBenchMinimal");
  Subject f(o.floor, "TKestrovaBenchFloor");
  Subject k(o.kestrova, "TKestrovaWindow");
  auto minimal = [&] {
    s.minimal.push_back(m.Start());
    s.minimalEntry.push_back(m.StartPhases()[0]);
    m.Stop();
  };
  auto floor = [&] {
    s.floor.push_back(f.Start());
    const std::vector<double> parts = f.StartPhases();
    for (int p = 0; p < bench::kStartMarkCount; ++p) s.floorParts[p].push_back(parts[p]);
    f.Stop();
  };
  auto kestrova = [&] {
    s.kestrova.push_back(k.Start());
    k.Stop();
  };
  for (int i = 0; i < o.starts; ++i) {
    if (i % 2) {
      kestrova();
      floor();
      minimal();
    } else {
      minimal();
      floor();
      kestrova();
    }
  }
  return s;
}

void ReportStarts(const Options& o, const Starts& s) {
  const double m = Median(s.minimal), f = Median(s.floor), k = Median(s.kestrova);
  std::printf("\nStart-up to an idle main form (median of %d; ms)\n", o.starts);
  std::printf("%18s %9s %14s %12s   %s\n", "", "start", "kestrova/this", "to its entry",
              "all");
  const struct {
    const char* name;
    double median;
    const std::vector<double>& all;
    const std::vector<double>* entry;
  } lines[] = {{"minimal program", m, s.minimal, &s.minimalEntry},
               {"same-window floor", f, s.floor, &s.floorParts[0]},
               {"kestrova.exe", k, s.kestrova, nullptr}};
  for (const auto& line : lines) {
    char entry[16] = "-";
    if (line.entry && !line.entry->empty())
      std::snprintf(entry, sizeof entry, "%.1f", Median(*line.entry));
    std::printf("%18s %9.1f %14.2f %12s   %s\n", line.name, line.median,
                line.median > 0 ? k / line.median : 0, entry, Join(line.all).c_str());
  }
  std::printf("\nWhere the floor's start goes (medians, ms): to its entry (the process, its\n"
              "libraries and runtime), common controls and window classes, the controls and\n"
              "fonts, the pictures, the settings file, the first paint, and the rest (till idle)\n");
  double parts[bench::kStartMarkCount] = {};
  double sum = 0;
  for (int p = 0; p < bench::kStartMarkCount; ++p) {
    parts[p] = Median(s.floorParts[p]);
    sum += parts[p];
  }
  std::printf("%9s %9s %9s %9s %9s %9s %9s\n", "entry", "classes", "controls", "pictures",
              "settings", "paint", "rest");
  std::printf("%9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", parts[0], parts[1], parts[2],
              parts[3], parts[4], parts[5], f - sum);
}

void Report(const Options& o, const std::vector<Row>& rows, const Starts& starts) {
  std::printf("\n\"Update\" (median of %d presses; times in ms, from the press to idle; paired: the\n"
              "median of the ratios of the two programs' presses taken one after the other)\n",
              o.presses);
  std::printf("%6s %7s %9s %9s %6s %7s %8s %9s %8s %8s\n", "N", "nodes", "floor", "Update",
              "ratio", "paired", "us/node", "B/node", "growth", "nodes x");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const double perNode = r.nodes ? r.updateMs * 1000 / r.nodes : 0;
    const double bytes = r.nodes ? (r.kFull.privateBytes - r.kEmpty.privateBytes) / r.nodes : 0;
    char growth[16] = "-", nodesGrowth[16] = "-";
    if (i > 0 && rows[i - 1].updateMs > 0) {
      std::snprintf(growth, sizeof growth, "%.2fx", r.updateMs / rows[i - 1].updateMs);
      std::snprintf(nodesGrowth, sizeof nodesGrowth, "%.2fx",
                    static_cast<double>(r.nodes) / std::max(1, rows[i - 1].nodes));
    }
    std::printf("%6d %7d %9.1f %9.1f %6.2f %7.2f %8.1f %9.0f %8s %8s\n", r.made, r.nodes,
                r.floorMs, r.updateMs, r.floorMs > 0 ? r.updateMs / r.floorMs : 0, r.updatePaired,
                perNode, bytes, growth, nodesGrowth);
  }

  std::printf("\nWhere the floor's time goes (medians, ms): deleting the old items, the system's\n"
              "calls (windows and snapshots), inserting the items, and the rest (painting, messages)\n");
  std::printf("%6s %7s %9s %9s %9s %9s %10s %10s\n", "N", "nodes", "delete", "calls", "insert",
              "rest", "calls/node", "ins/node");
  for (const Row& r : rows) {
    const double rest = r.floorMs - r.floorDelete - r.floorCalls - r.floorInsert;
    std::printf("%6d %7d %9.1f %9.1f %9.1f %9.1f %8.1fus %8.1fus\n", r.made, r.floorNodes,
                r.floorDelete, r.floorCalls, r.floorInsert, rest,
                r.floorNodes ? r.floorCalls * 1000 / r.floorNodes : 0,
                r.floorNodes ? r.floorInsert * 1000 / r.floorNodes : 0);
  }

  std::printf("\nThe window manager's price per call (us), over the whole desktop\n");
  std::printf("%6s %11s %9s %14s %13s %13s %10s\n", "N", "GetWindow", "IsWindow", "GetWindowText",
              "GetClassName", "EnumChild/top", "GetParent");
  for (const Row& r : rows)
    std::printf("%6d %11.1f %9.1f %14.1f %13.1f %13.1f %10.1f\n", r.made, r.calls.next,
                r.calls.isWindow, r.calls.text, r.calls.className, r.calls.enumPerTop,
                r.calls.parent);

  std::printf("\nOpening a wide window node (%d children, each with %d; median of %d; paired, as\n"
              "above, of the two programs' openings of one window); its parts, the floor's and\n"
              "kestrova's medians: the key handled (the expanding, the loading, the insertions),\n"
              "then the painting\n",
              bench::kWideChildren, bench::kWideGrandchildren, o.opens);
  std::printf("%6s %9s %9s %6s %7s %13s %15s\n", "N", "floor", "open", "ratio", "paired", "key",
              "paint");
  for (const Row& r : rows)
    std::printf("%6d %9.2f %9.2f %6.2f %7.2f %6.2f %6.2f %7.2f %7.2f\n", r.made, r.floorOpenMs,
                r.openMs, r.floorOpenMs > 0 ? r.openMs / r.floorOpenMs : 0, r.openPaired,
                r.floorOpenKey, r.openKey, r.floorOpenPaint, r.openPaint);

  std::printf("\nA search that matches nothing, reaching every window, against a floor that loads\n"
              "every level reading each window's title and class once, each to its message box\n"
              "saying so; the wide windows destroyed first (median of %d; ms)\n",
              o.finds);
  std::printf("%6s %7s %12s %9s %9s %6s\n", "N", "nodes", "floor nodes", "floor", "Find",
              "ratio");
  for (const Row& r : rows)
    std::printf("%6d %7d %12d %9.1f %9.1f %6.2f\n", r.made, r.findNodes, r.floorEverythingNodes,
                r.floorEverythingMs, r.findMs,
                r.floorEverythingMs > 0 ? r.findMs / r.floorEverythingMs : 0);
  std::printf("\nPicking a window three levels deep after an \"Update\", from the click to the\n"
              "panel showing it, painted, against those \"Update\"s (median of %d; ms)\n", o.finds);
  std::printf("%6s %9s %9s %6s\n", "N", "Update", "pick", "ratio");
  for (const Row& r : rows)
    std::printf("%6d %9.1f %9.1f %6.3f\n", r.made, r.pickUpdateMs, r.pickMs,
                r.pickUpdateMs > 0 ? r.pickMs / r.pickUpdateMs : 0);
  std::printf("\nThe properties dialog's finder dragged onto that window after an \"Update\", from\n"
              "the release to the panel showing it, painted, against those \"Update\"s (median\n"
              "of %d; ms)\n", o.finds);
  std::printf("%6s %9s %9s %6s\n", "N", "Update", "drag", "ratio");
  for (const Row& r : rows)
    std::printf("%6d %9.1f %9.1f %6.3f\n", r.made, r.dragUpdateMs, r.dragMs,
                r.dragUpdateMs > 0 ? r.dragMs / r.dragUpdateMs : 0);

  std::printf("\n\"Update\" keeping the place (Shift+F5) with nodes open, against \"Update\" and\n"
              "opening them by hand with \"+\" (median of %d rounds; ms)\n", o.keepRounds);
  std::printf("%6s %7s %11s %9s %6s %11s\n", "N", "opened", "by hand", "Shift+F5", "ratio",
              "open after");
  for (const Row& r : rows)
    std::printf("%6d %7d %11.1f %9.1f %6.2f %11d\n", r.made, r.keepOpened, r.byHandMs, r.keepMs,
                r.byHandMs > 0 ? r.keepMs / r.byHandMs : 0, r.keepOpenAfter);

  std::printf("\nMemory (private bytes, MB) and USER/GDI objects, empty tree -> after \"Update\"\n");
  std::printf("%6s %7s %20s %13s %20s %10s\n", "N", "nodes", "kestrova MB", "objects",
              "floor MB", "B/node");
  for (const Row& r : rows) {
    char k[40], f[40], objects[40];
    std::snprintf(k, sizeof k, "%.1f -> %.1f", r.kEmpty.privateBytes / 1048576,
                  r.kFull.privateBytes / 1048576);
    std::snprintf(f, sizeof f, "%.1f -> %.1f", r.fEmpty.privateBytes / 1048576,
                  r.fFull.privateBytes / 1048576);
    std::snprintf(objects, sizeof objects, "%s -> %s", Gui(r.kEmpty).c_str(), Gui(r.kFull).c_str());
    std::printf("%6d %7d %20s %13s %20s %10.0f\n", r.made, r.nodes, k, objects, f,
                r.floorNodes ? (r.fFull.privateBytes - r.fEmpty.privateBytes) / r.floorNodes : 0);
  }
  if (!rows.empty() && !rows[0].kFull.guiKnown)
    std::printf("  USER/GDI: GetGuiResources gives 0 for every process here (Wine does not count).\n");
  std::printf("  (floor's B/node: the tree control's own cost per item)\n");

  std::printf("\nThe dump to a file (kestrova.exe --dump FILE) against a floor making the same\n"
              "calls for every window and process, each from its start to its end (median of 3;\n"
              "ms); \"Refresh\" of Changes Since Mark after 100 windows made and 100 destroyed,\n"
              "against the \"Update\"s of the pick row; all after the wide windows are destroyed\n");
  std::printf("%6s %9s %9s %6s %9s %9s %6s   %s\n", "N", "floor", "dump", "ratio", "Update",
              "changes", "ratio", "shown");
  for (const Row& r : rows)
    std::printf("%6d %9.1f %9.1f %6.2f %9.1f %9.1f %6.3f   %s\n", r.made, r.dumpFloorMs, r.dumpMs,
                r.dumpFloorMs > 0 ? r.dumpMs / r.dumpFloorMs : 0, r.pickUpdateMs, r.changesMs,
                r.pickUpdateMs > 0 ? r.changesMs / r.pickUpdateMs : 0, r.changesCounts.c_str());
  std::printf("\n\"Mark\" (Ctrl+M, then Ctrl+Shift+C: from the keys to the copy on the clipboard\n"
              "and idle) against the floor making Mark's calls for every window on the same keys\n"
              "(median of 5; ms), after the wide windows are destroyed\n");
  std::printf("%6s %9s %9s %6s\n", "N", "floor", "Mark", "ratio");
  for (const Row& r : rows)
    std::printf("%6d %9.1f %9.1f %6.2f\n", r.made, r.markFloorMs, r.markMs,
                r.markFloorMs > 0 ? r.markMs / r.markFloorMs : 0);

  ReportStarts(o, starts);
  if (o.stripped >= 0)
    std::printf("\nkestrova.exe stripped: %lld bytes (%.1f KiB)\n", o.stripped, o.stripped / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = Parse(argc, argv);

    // Start-up first, on the quiet desktop; the three programs in turn.
    const Starts starts = MeasureStarts(o);
    std::printf("start-up measured\n");
    std::fflush(stdout);

    std::vector<Row> rows;
    for (int n : o.sizes) rows.push_back(MeasureSize(o, n));
    Report(o, rows, starts);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_runner: %s\n", e.what());
    return 1;
  }
}
