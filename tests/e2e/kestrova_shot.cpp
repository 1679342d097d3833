// kestrova_shot.exe PATH-OF-kestrova.exe: starts the program where it is, presses "Update",
// opens the "Windows" branch and the program's own window in it, selects that node so that
// the panel shows it, waits until the program is idle and its window drawn, and exits 0
// leaving it running, so that a script can take a screenshot of the display.
#include <cstdio>

#include "driver.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrova_shot PATH-OF-kestrova.exe\n");
    return 2;
  }
  try {
    e2e::Program program(argv[1], {.freshFolder = false});
    if (auto box = program.Press(IDC_BITBTN1)) {
      std::fprintf(stderr, "\"Update\" showed a message box: %s\n", box->text.c_str());
      return 1;
    }
    SetWindowPos(program.MainWindow(), nullptr, 0, 0, 560, 420, SWP_NOZORDER);
    const e2e::Tree tree = program.ReadTree();
    if (const e2e::TreeNode* windows = tree.Root("Windows")) {
      program.Open(windows->item);
      if (const e2e::TreeNode* own = windows->ChildFor(program.MainWindow())) {
        program.Open(own->item);
        program.Click(own->item);
      }
    }
    // The screenshot should show the rebuilt tree, not what was there before it.
    RedrawWindow(program.MainWindow(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    program.WaitIdle();
    program.Detach();
    return 0;
  } catch (const e2e::DriverError& error) {
    std::fprintf(stderr, "kestrova_shot: %s\n", error.what());
    return 1;
  }
}
