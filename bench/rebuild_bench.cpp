// The rebuild of the "Windows" branch and the opening of a node, on the simulated desktop with
// the in-memory window system: the system's own code with no Wine around it, so that a change
// that slows it shows even where the noise of the Wine runs hides it. The desktop has the shape
// that bench_desktop.exe gives the real one.
//
// BM_Update     "Update" pressed on a desktop of N top-level windows; per_node is the time
//               for each node of the tree after it.
// BM_SimCalls   the same window-manager calls on the same simulated desktop and nothing else:
//               the simulator's share of BM_Update.
// BM_Open       opening one wide window node (its children get their own); per_node is the
//               time for each node it adds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/KestrovaUnit.h"
#include "allocations.h"
#include "bench_shape.h"
#include "os/sim/platform.h"
#include "ui/headless/backend.h"

namespace {

using os::Hwnd;

using bench::Outside;

// The simulated desktop, with its own allocations left uncounted; the system's enumeration
// callback is counted again while it runs.
class UncountedDesktop final : public os::WindowManager {
 public:
  explicit UncountedDesktop(os::sim::Desktop& d) : d_(d) {}
  // The guard is a named local in each forwarder, so it lives until the returned value has been
  // built: the string that WindowText returns, for example, is allocated while counting is off. An
  // unnamed temporary would end before the call began.
  Hwnd GetWindow(Hwnd w, unsigned cmd) override { Outside o; return d_.GetWindow(w, cmd); }
  bool IsWindow(Hwnd w) override { Outside o; return d_.IsWindow(w); }
  std::string WindowText(Hwnd w, int n) override { Outside o; return d_.WindowText(w, n); }
  std::string ClassName(Hwnd w, int n) override { Outside o; return d_.ClassName(w, n); }
  bool EnumChildWindows(Hwnd parent, os::EnumProc proc, std::intptr_t value) override {
    Outside o;
    // The caller's procedure and value travel together in this local, and the desktop gets its
    // address as the context. The pointer is good only while this call is running, so the
    // enumeration must finish before it returns.
    Callback callback{proc, value};
    // The desktop is handed the static Inside instead of the caller's procedure. Its result comes
    // back unchanged, so the caller sees the same outcome as without the wrapper.
    return d_.EnumChildWindows(parent, Inside, reinterpret_cast<std::intptr_t>(&callback));
  }
  Hwnd GetParent(Hwnd w) override { Outside o; return d_.GetParent(w); }
  bool GetWindowRect(Hwnd w, os::Rect* r) override { Outside o; return d_.GetWindowRect(w, r); }
  bool IsZoomed(Hwnd w) override { Outside o; return d_.IsZoomed(w); }
  bool IsWindowVisible(Hwnd w) override { Outside o; return d_.IsWindowVisible(w); }
  bool IsWindowEnabled(Hwnd w) override { Outside o; return d_.IsWindowEnabled(w); }
  void ShowWindow(Hwnd w, int cmd) override { Outside o; d_.ShowWindow(w, cmd); }
  std::uint32_t GetWindowThreadProcessId(Hwnd w, std::uint32_t* p) override {
    Outside o;
    return d_.GetWindowThreadProcessId(w, p);
  }
  std::uint32_t GetWindowLongA(Hwnd w, int i) override { Outside o; return d_.GetWindowLongA(w, i); }
  bool GetClientRect(Hwnd w, os::Rect* r) override { Outside o; return d_.GetClientRect(w, r); }
  Hwnd GetAncestor(Hwnd w, unsigned f) override { Outside o; return d_.GetAncestor(w, f); }
  bool IsIconic(Hwnd w) override { Outside o; return d_.IsIconic(w); }
  bool IsWindowUnicode(Hwnd w) override { Outside o; return d_.IsWindowUnicode(w); }
  bool GetTextTimeout(Hwnd w, unsigned t, int n, std::string& s) override {
    Outside o;
    return d_.GetTextTimeout(w, t, n, s);
  }
  unsigned GetDpiForWindow(Hwnd w) override { Outside o; return d_.GetDpiForWindow(w); }
  std::uint32_t GetWindowLongW(Hwnd w, int i) override { Outside o; return d_.GetWindowLongW(w, i); }
  std::uint32_t GetClassLongA(Hwnd w, int i) override { Outside o; return d_.GetClassLongA(w, i); }
  std::uint32_t GetClassLongW(Hwnd w, int i) override { Outside o; return d_.GetClassLongW(w, i); }
  std::vector<os::WindowProp> GetProps(Hwnd w) override { Outside o; return d_.GetProps(w); }
  os::SendResult SendMessageWithin(Hwnd w, unsigned m, std::uint32_t wp, std::uint32_t lp,
                                   unsigned t, std::uint32_t* r) override {
    Outside o;
    return d_.SendMessageWithin(w, m, wp, lp, t, r);
  }
  bool GetFontInfo(std::uint32_t f, os::FontInfo* i) override { Outside o; return d_.GetFontInfo(f, i); }
  std::string LowerCase(std::string_view t) override { Outside o; return d_.LowerCase(t); }
  bool GetCursorPos(os::Point* p) override { Outside o; return d_.GetCursorPos(p); }
  Hwnd WindowFromPoint(os::Point p) override { Outside o; return d_.WindowFromPoint(p); }
  Hwnd ChildWindowFromPointEx(Hwnd w, os::Point p, unsigned f) override {
    Outside o;
    return d_.ChildWindowFromPointEx(w, p, f);
  }
  bool ScreenToClient(Hwnd w, os::Point* p) override { Outside o; return d_.ScreenToClient(w, p); }
  os::Outcome Change(Hwnd w, const os::WindowChange& c, unsigned t) override {
    Outside o;
    return d_.Change(w, c, t);
  }
  os::Outcome EndProcess(std::uint32_t id) override { Outside o; return d_.EndProcess(id); }
  std::string ErrorMessage(std::uint32_t e) override { Outside o; return d_.ErrorMessage(e); }
  Hwnd GetTopWindow() override { Outside o; return d_.GetTopWindow(); }
  std::string GetWindowTextUtf8(Hwnd w) override { Outside o; return d_.GetWindowTextUtf8(w); }
  std::string GetClassNameUtf8(Hwnd w) override { Outside o; return d_.GetClassNameUtf8(w); }

 private:
  struct Callback {
    os::EnumProc proc;
    std::intptr_t value;
  };
  // Runs once for each window enumerated, in the middle of the Outside guard of EnumChildWindows.
  // It unpacks the pair, turns counting on for the length of the real callback and passes its
  // answer back, so the callback still decides whether the walk goes on. If the callback calls
  // this desktop again, that call puts its own Outside on top, so the guards must nest.
  static std::int32_t Inside(Hwnd w, std::intptr_t context) {
    const auto* c = reinterpret_cast<const Callback*>(context);
    // The qualification is needed: within this class the plain name Inside means the function
    // itself.
    bench::Inside inside;
    return c->proc(w, c->value);
  }
  // Not owned. The simulated desktop has to outlive this wrapper, which the order of the members
  // in Program ensures.
  os::sim::Desktop& d_;
};

// The in-memory tree control, with its allocations for its items left uncounted.
class UncountedTree final : public ui::TreePeer {
 public:
  // Takes over the wrapped peer, which is then destroyed together with this object.
  explicit UncountedTree(std::unique_ptr<ui::TreePeer> t) : t_(std::move(t)) {}
  std::uintptr_t Handle() const override { return t_->Handle(); }
  void SetText(const std::string& text) override { t_->SetText(text); }
  void SetEnabled(bool enabled) override { t_->SetEnabled(enabled); }
  void SetBounds(const ui::Bounds& b) override { t_->SetBounds(b); }
  ui::TreeItem InsertItem(ui::TreeItem parent, ui::TTreeNode* node, const char* text,
                          int image) override {
    // Inserting and deleting are the two calls made under the guard, since they create and drop
    // the control's own items. The other methods forward with counting as it stands, so an
    // allocation made within them is charged to the measured code.
    Outside o;
    return t_->InsertItem(parent, node, text, image);
  }
  void SetItem(ui::TreeItem item, ui::TTreeNode* node, const char* text) override {
    t_->SetItem(item, node, text);
  }
  void DeleteItem(ui::TreeItem item) override {
    Outside o;
    t_->DeleteItem(item);
  }
  void SetImageIndex(ui::TreeItem item, int index) override { t_->SetImageIndex(item, index); }
  void SelectItem(ui::TreeItem item) override { t_->SelectItem(item); }
  ui::TTreeNode* SelectedNode() override { return t_->SelectedNode(); }
  bool IsExpanded(ui::TreeItem item) override { return t_->IsExpanded(item); }
  void Expand(ui::TreeItem item) override { t_->Expand(item); }
  void SetRedraw(bool on) override { t_->SetRedraw(on); }
  void SetImages(std::uintptr_t list) override { t_->SetImages(list); }
  void MakeVisible(ui::TreeItem item) override { t_->MakeVisible(item); }
  ui::Bounds ItemScreenRect(ui::TreeItem item) override { return t_->ItemScreenRect(item); }

 private:
  std::unique_ptr<ui::TreePeer> t_;
};

// The headless window system, its trees wrapped.
class Backend final : public ui::Backend {
 public:
  explicit Backend(ui::headless::HeadlessBackend& b) : b_(b) {}
  int Dpi() override { return b_.Dpi(); }
  std::unique_ptr<ui::FormPeer> CreateForm(ui::TForm& f) override { return b_.CreateForm(f); }
  std::unique_ptr<ui::WindowPeer> CreatePanel(ui::TControl& c, ui::WindowPeer& p) override {
    return b_.CreatePanel(c, p);
  }
  std::unique_ptr<ui::WindowPeer> CreateLabel(ui::TControl& c, ui::WindowPeer& p) override {
    return b_.CreateLabel(c, p);
  }
  std::unique_ptr<ui::WindowPeer> CreateButton(ui::TBitBtn& c, ui::WindowPeer& p) override {
    return b_.CreateButton(c, p);
  }
  std::unique_ptr<ui::WindowPeer> CreateMemo(ui::TControl& m, ui::WindowPeer& p) override {
    return b_.CreateMemo(m, p);
  }
  std::unique_ptr<ui::TreePeer> CreateTree(ui::TTreeView& t, ui::WindowPeer& p) override {
    // The one peer that is replaced on its way out: the program receives the wrapper and reaches
    // the headless tree only through it. The other peers are handed on as the headless backend
    // makes them.
    return std::make_unique<UncountedTree>(b_.CreateTree(t, p));
  }
  std::uintptr_t CreateImageList(const std::vector<int>& ids, int size) override {
    return b_.CreateImageList(ids, size);
  }
  void DestroyImageList(std::uintptr_t list) override { b_.DestroyImageList(list); }
  void SetTabOrder(const std::vector<ui::WindowPeer*>& controls) override { b_.SetTabOrder(controls); }
  // The only call of this class that runs with counting off; the rest forward with counting as it
  // stands.
  void SetCursor(int cursor) override { Outside o; b_.SetCursor(cursor); }
  void ShowMessage(const std::string& text) override { b_.ShowMessage(text); }
  bool ProcessMessages() override { return b_.ProcessMessages(); }
  void RunMessageLoop() override { b_.RunMessageLoop(); }
  void Terminate() override { b_.Terminate(); }
  void PostClose(ui::TForm& form) override { b_.PostClose(form); }
  int TrackPopupMenu(const std::vector<ui::MenuLine>& l, int x, int y) override {
    return b_.TrackPopupMenu(l, x, y);
  }
  void SetClipboardText(const std::string& text) override { b_.SetClipboardText(text); }
  std::string ClipboardText() override { return b_.ClipboardText(); }
  std::unique_ptr<ui::Peer> StartTimer(int ms, os::Callback<void()> tick) override {
    return b_.StartTimer(ms, tick);
  }
  std::unique_ptr<ui::FramePeer> CreateFrame() override { return b_.CreateFrame(); }
  void BeginCapture(ui::TForm& f, ui::CaptureSink& s) override { b_.BeginCapture(f, s); }
  void EndCapture() override { b_.EndCapture(); }
  void BeginDrag(ui::TControl& c, ui::CaptureSink& s) override { b_.BeginDrag(c, s); }
  std::unique_ptr<ui::WindowPeer> CreateFinder(ui::TFinder& f, ui::WindowPeer& p) override {
    return b_.CreateFinder(f, p);
  }
  void Focus(ui::TControl& c) override { b_.Focus(c); }
  std::unique_ptr<ui::FindPeer> ShowFindDialog(ui::TFindDialog& d, ui::TForm& f) override {
    return b_.ShowFindDialog(d, f);
  }
  void ShowNotice(const std::string& text) override { b_.ShowNotice(text); }
  bool AskYesNo(const std::string& text) override { return b_.AskYesNo(text); }
  bool EditFields(const std::string& title, std::vector<ui::DialogField>& fields) override {
    return b_.EditFields(title, fields);
  }
  bool AskSavePath(ui::TForm& f, const char* k, const char* p, std::string& path) override {
    return b_.AskSavePath(f, k, p, path);
  }

 private:
  ui::headless::HeadlessBackend& b_;
};

// Fills the desktop with n ordinary top-level windows and then kWideWindows wide ones, which come
// on top of n. The handles of the wide ones are appended to `wide` in the order of creation, for
// BM_Open to find their nodes.
void BuildDesktop(os::sim::Desktop& desktop, int n, std::vector<Hwnd>& wide) {
  for (int i = 0; i < n; ++i) {
    os::sim::WindowParams top;
    // The title changes every two windows and the visibility every window, so four in a row cover
    // each combination: 0 is titled and visible, 1 titled and hidden, 2 untitled and visible, 3
    // untitled and hidden.
    top.title = (i / 2) % 2 == 0 ? "Bench window " + std::to_string(i) : "";
    top.className = "KestrovaBenchTop";
    top.visible = i % 2 == 0;
    const Hwnd t = desktop.Create(0, top);
    for (int k = 0; k < bench::kChildrenPerTop; ++k) {
      // The last child of each window has no title; the others carry both indexes, so the first
      // child of window 3 is "Child 3.0" unless it is also the last.
      const std::string title =
          k == bench::kChildrenPerTop - 1 ? "" : "Child " + std::to_string(i) + "." + std::to_string(k);
      const Hwnd c = desktop.Create(t, title, "KestrovaBenchChild");
      // Only the first kChildrenWithGrandchild children get a window inside them, so the tree
      // meets children with and without something to open.
      if (k < bench::kChildrenWithGrandchild) desktop.Create(c, "Grandchild", "KestrovaBenchChild");
    }
  }
  for (int k = 0; k < bench::kWideWindows; ++k) {
    const Hwnd t = desktop.Create(0, bench::kWideTitlePrefix + std::to_string(k), "KestrovaBenchTop");
    // Raised as soon as it is made, so the wide windows stand ahead of the n ordinary ones. NodeOf
    // searches from the front, and its cost within the timed part of BM_Open then stays small
    // however large n is.
    desktop.BringToTop(t);
    for (int c = 0; c < bench::kWideChildren; ++c) {
      const Hwnd child = desktop.Create(t, "Wide child", "KestrovaBenchChild");
      for (int g = 0; g < bench::kWideGrandchildren; ++g) desktop.Create(child, "", "KestrovaBenchChild");
    }
    wide.push_back(t);
  }
}

// The program on a simulated desktop, created as its start creates it.
struct Program {
  // The order of these members matters: ui and desktop refer to sim, backend refers to ui, and app
  // is given both backend and desktop. Members are built from the top down and destroyed from the
  // bottom up, so each outlives what uses it.
  os::sim::SimPlatform sim;
  ui::headless::HeadlessBackend ui{&sim.desktop};
  UncountedDesktop desktop{sim.desktop};
  Backend backend{ui};
  std::unique_ptr<ui::TApplication> app;
  KestrovaUnit::TKestrovaWindow* form = nullptr;
  std::vector<Hwnd> wide;

  explicit Program(int n) {
    BuildDesktop(sim.desktop, n, wide);
    os::Platform platform = sim.platform();
    // Swapped in before the application is given the platform, so that the program's window calls
    // go through the uncounted wrapper.
    platform.windows = &desktop;
    app = std::make_unique<ui::TApplication>(backend, platform);
    app->CreateForm(KestrovaUnit::KestrovaWindow);
    // The form is reached through a global of KestrovaUnit, as is the "Windows" root in NodeOf.
    // Only one Program should therefore be alive at a time; each benchmark holds its own as a
    // local.
    form = KestrovaUnit::KestrovaWindow;
  }
  ~Program() {
    // The application goes first, while the backend and the desktop it works with still exist.
    app.reset();
  }
  void Update() { ui.PressButton(*form->BitBtn1); }
  int Nodes() { return form->TV->Items().Count(); }
  ui::TTreeNode* NodeOf(Hwnd window) {
    const std::string suffix = " \\ " + std::to_string(static_cast<std::int32_t>(window));
    ui::TTreeNode* root = KestrovaUnit::WindowsNode;
    for (int i = 0; i < root->Count(); ++i) {
      const std::string_view t = root->Item(i)->Text();
      // The size is tested first because the subtraction is unsigned: for a text shorter than the
      // suffix it would wrap to a huge position, and compare would throw.
      if (t.size() >= suffix.size() && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0)
        return root->Item(i);
    }
    return nullptr;
  }
};

void BM_Update(benchmark::State& state) {
  Program program(static_cast<int>(state.range(0)));
  // One rebuild before the timing, so that the first timed one also has a full tree to replace and
  // all iterations do the same work. The allocation count is read after it for the same reason.
  program.Update();
  const long long before = bench::Allocations();
  for (auto _ : state) program.Update();
  const double nodes = program.Nodes();
  state.counters["nodes"] = nodes;
  // Allocations since the warm-up, divided by the rebuilds and then by the nodes: 60000 over 3
  // rebuilds of a 10000-node tree gives 2.
  state.counters["allocs_per_node"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()) / nodes;
  // The two flags together give time / (iterations * nodes): 100 rebuilds of 10000 nodes in 2 s
  // are 500000 nodes a second, which inverted is 2 us for each node.
  state.counters["per_node"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::int32_t CountProc(Hwnd, std::intptr_t value) {
  // Stores a zero, not the handle: the list stands for the cost of gathering one entry per window,
  // and BM_SimCalls takes the handles it reads from Children.
  reinterpret_cast<std::vector<Hwnd>*>(value)->push_back(0);
  // Nonzero, which in the Win32 convention tells the enumeration to go on.
  return -1;
}

// The calls of the rebuild, made straight on the desktop: the top-level walk with the two
// reads, and the enumeration with GetParent and the reads for every child found.
void BM_SimCalls(benchmark::State& state) {
  // The whole program is created here too, although only its form's handle is used, so that the
  // desktop holds the same windows as in BM_Update.
  Program program(static_cast<int>(state.range(0)));
  // The bare desktop, not the wrapper, so no counting guard is timed with the calls.
  os::sim::Desktop& d = program.sim.desktop;
  const Hwnd form = static_cast<Hwnd>(program.form->Handle());
  // Declared outside the loop, as are the strings: clear() keeps the capacity, so after the first
  // rounds the list grows without allocating.
  std::vector<Hwnd> seen;
  std::string title, className;
  for (auto _ : state) {
    // Starts from the first window among the form's siblings and follows the order to its end,
    // where the handle is 0.
    for (Hwnd w = d.GetWindow(form, os::kHwndFirst); w; w = d.GetWindow(w, os::kHwndNext)) {
      if (!d.IsWindow(w)) continue;
      title = d.WindowText(w, 256);
      className = d.ClassName(w, 79);
      seen.clear();
      d.EnumChildWindows(w, CountProc, reinterpret_cast<std::intptr_t>(&seen));
      for (Hwnd c : program.sim.desktop.Children(w)) {
        d.GetParent(c);
        title = d.WindowText(c, 256);
        className = d.ClassName(c, 79);
      }
      // Makes the compiler treat the title as used, so that the reads into it cannot be dropped as
      // dead work.
      benchmark::DoNotOptimize(title);
    }
  }
}

void BM_Open(benchmark::State& state) {
  Program program(static_cast<int>(state.range(0)));
  // Starting at the end makes the first iteration take the rebuilding branch. With 3 wide windows,
  // iterations 0, 3 and 6 rebuild and the others go straight to opening. There must be at least
  // one wide window, or the index below would be out of range.
  std::size_t next = program.wide.size();
  int added = 0;
  for (auto _ : state) {
    if (next == program.wide.size()) {
      // Every wide node is open: a fresh tree, untimed.
      state.PauseTiming();
      program.Update();
      next = 0;
      state.ResumeTiming();
    }
    // Looked up by handle each time, since a rebuild replaces the nodes and a pointer kept from
    // before it would be stale. The lookup is part of the time measured.
    ui::TTreeNode* node = program.NodeOf(program.wide[next++]);
    const int before = program.Nodes();
    program.ui.ExpandNode(*program.form->TV, node);
    // Holds the last opening's count, which stands for all of them in per_node: BuildDesktop gives
    // every wide window the same number of children and grandchildren.
    added = program.Nodes() - before;
  }
  state.counters["added"] = added;
  state.counters["per_node"] =
      benchmark::Counter(added, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* b) {
  // These are the values of n for BuildDesktop, the same as the default sizes of the runner, so
  // the two sets of results can be set side by side.
  for (int n : {250, 1000, 4000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Update)->Apply(Sizes);
BENCHMARK(BM_SimCalls)->Apply(Sizes);
// The unit must come after Apply, since Sizes sets milliseconds and the later setting wins.
BENCHMARK(BM_Open)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace. The registrations above are
// static objects and have run by the time it starts.
BENCHMARK_MAIN();
