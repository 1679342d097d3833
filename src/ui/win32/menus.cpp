// The win32 backend's popup menus.
#include <windows.h>

#include "os/win32/utf8.h"
#include "ui/sysutils.h"
#include "ui/win32/backend.h"

namespace ui::win32 {

int Win32Backend::TrackPopupMenu(const std::vector<MenuLine>& lines, int x, int y) {
  HMENU menu = CreatePopupMenu();
  if (!menu) throw Exception("Unable to create the menu");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MenuLine& line = lines[i];
    if (line.separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::string text = line.shortCut.empty() ? line.caption : line.caption + "\t" + line.shortCut;
    AppendMenuW(menu, MF_STRING | (line.enabled ? MF_ENABLED : MF_GRAYED) |
                          (line.checked ? MF_CHECKED : MF_UNCHECKED),
                i + 1, os::win32::Widen(text).c_str());
  }
  // The menu closes when the user clicks elsewhere only if its owner is in front; the
  // message posted afterwards lets the system finish closing it (documented for popups).
  SetForegroundWindow(mainWindow_);
  const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y,
                                      0, mainWindow_, nullptr);
  PostMessageW(mainWindow_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen - 1;
}

}  // namespace ui::win32
