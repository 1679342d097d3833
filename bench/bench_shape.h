#pragma once
// The shape of the benchmark's desktop, shared by the generator, the runner and the native
// micro-benchmark, so that all three measure the same hierarchy.
namespace bench {

// Every regular top-level window has three children; the first two of them have one child
// each. Loading one level ahead, the rebuild reads the top-level windows and their children.
inline constexpr int kChildrenPerTop = 3;
inline constexpr int kChildrenWithGrandchild = 2;

// A few wide windows, made last so that they stand at the top of the Z order: opening one of
// their nodes loads many children at once.
inline constexpr int kWideWindows = 5;
inline constexpr int kWideChildren = 40;
inline constexpr int kWideGrandchildren = 2;
inline constexpr char kWideTitlePrefix[] = "Kestrova bench wide ";

// Where the probe for the window system's limit gives up if nothing stops it first.
inline constexpr int kProbeLimit = 40000;

inline constexpr char kDesktopControlClass[] = "KestrovaBenchControl";

// Posted to the floor (WM_APP + 1): load every level of the "Windows" branch, then say in a
// message box that nothing was found.
inline constexpr unsigned kLoadEverything = 0x8001;
// Sent to the generator's control window (WM_APP + 2): destroy the wide windows. At N = 4000 the
// desktop is a few windows short of what Wine's server holds (it crashes beyond), and the Find
// dialog with its message box are more than that.
inline constexpr unsigned kDropWide = 0x8002;

}  // namespace bench
