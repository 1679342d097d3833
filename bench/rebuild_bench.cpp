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
#include "bench_shape.h"
#include "os/sim/platform.h"
#include "ui/headless/backend.h"

namespace {

using os::Hwnd;

void BuildDesktop(os::sim::Desktop& desktop, int n, std::vector<Hwnd>& wide) {
  for (int i = 0; i < n; ++i) {
    os::sim::WindowSpec top;
    top.title = (i / 2) % 2 == 0 ? "Bench window " + std::to_string(i) : "";
    top.className = "KestrovaBenchTop";
    top.visible = i % 2 == 0;
    const Hwnd t = desktop.Create(0, top);
    for (int k = 0; k < bench::kChildrenPerTop; ++k) {
      const std::string title =
          k == bench::kChildrenPerTop - 1 ? "" : "Child " + std::to_string(i) + "." + std::to_string(k);
      const Hwnd c = desktop.Create(t, title, "KestrovaBenchChild");
      if (k < bench::kChildrenWithGrandchild) desktop.Create(c, "Grandchild", "KestrovaBenchChild");
    }
  }
  for (int k = 0; k < bench::kWideWindows; ++k) {
    const Hwnd t = desktop.Create(0, bench::kWideTitlePrefix + std::to_string(k), "KestrovaBenchTop");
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
  os::sim::SimPlatform sim;
  ui::headless::HeadlessBackend ui{&sim.desktop};
  std::unique_ptr<ui::TApplication> app;
  KestrovaUnit::TKestrovaWindow* form = nullptr;
  std::vector<Hwnd> wide;

  explicit Program(int n) {
    BuildDesktop(sim.desktop, n, wide);
    app = std::make_unique<ui::TApplication>(ui, sim.platform());
    app->CreateForm(KestrovaUnit::KestrovaWindow);
    form = KestrovaUnit::KestrovaWindow;
  }
  ~Program() {
    app.reset();
    KestrovaUnit::KestrovaWindow = nullptr;
    KestrovaUnit::WindowsNode = KestrovaUnit::ProcessesNode = KestrovaUnit::ModulesNode = nullptr;
  }
  void Update() { ui.PressButton(*form->BitBtn1); }
  int Nodes() { return form->TV->Items().Count(); }
  ui::TTreeNode* NodeOf(Hwnd window) {
    const std::string suffix = " \\ " + std::to_string(static_cast<std::int32_t>(window));
    ui::TTreeNode* root = KestrovaUnit::WindowsNode;
    for (int i = 0; i < root->Count(); ++i) {
      const std::string& t = root->Item(i)->Text();
      if (t.size() >= suffix.size() && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0)
        return root->Item(i);
    }
    return nullptr;
  }
};

void BM_Update(benchmark::State& state) {
  Program program(static_cast<int>(state.range(0)));
  program.Update();
  for (auto _ : state) program.Update();
  const double nodes = program.Nodes();
  state.counters["nodes"] = nodes;
  state.counters["per_node"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::int32_t CountProc(Hwnd, std::intptr_t value) {
  reinterpret_cast<std::vector<Hwnd>*>(value)->push_back(0);
  return -1;
}

// The calls of the rebuild, made straight on the desktop: the top-level walk with the two
// reads, and the enumeration with GetParent and the reads for every child found.
void BM_SimCalls(benchmark::State& state) {
  Program program(static_cast<int>(state.range(0)));
  os::sim::Desktop& d = program.sim.desktop;
  const Hwnd form = static_cast<Hwnd>(program.form->Handle());
  std::vector<Hwnd> seen;
  char title[256], className[80];
  for (auto _ : state) {
    for (Hwnd w = d.GetWindow(form, os::kHwndFirst); w; w = d.GetWindow(w, os::kHwndNext)) {
      if (!d.IsWindow(w)) continue;
      d.GetWindowTextA(w, title, 256);
      d.GetClassNameA(w, className, 79);
      seen.clear();
      d.EnumChildWindows(w, CountProc, reinterpret_cast<std::intptr_t>(&seen));
      for (Hwnd c : program.sim.desktop.Children(w)) {
        d.GetParent(c);
        d.GetWindowTextA(c, title, 256);
        d.GetClassNameA(c, className, 79);
      }
      benchmark::DoNotOptimize(title);
    }
  }
}

void BM_Open(benchmark::State& state) {
  Program program(static_cast<int>(state.range(0)));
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
    ui::TTreeNode* node = program.NodeOf(program.wide[next++]);
    const int before = program.Nodes();
    program.ui.ExpandNode(*program.form->TV, node);
    added = program.Nodes() - before;
  }
  state.counters["added"] = added;
  state.counters["per_node"] =
      benchmark::Counter(added, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {250, 1000, 4000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Update)->Apply(Sizes);
BENCHMARK(BM_SimCalls)->Apply(Sizes);
BENCHMARK(BM_Open)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
