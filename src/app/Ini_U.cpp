#include "app/Ini_U.h"

#include <cstdint>
#include <exception>

namespace Ini_U {
namespace {

using ui::TWindowState;

// The executable's path with its extension, the text from a last "." that stands after the
// last "\" and ":", replaced by ".ini"; without one, ".ini" is appended.
std::string IniFileName(const std::string& exe) {
  const std::size_t dot = exe.rfind('.');
  const std::size_t separator = exe.find_last_of("\\:");
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
    return exe.substr(0, dot) + ".ini";
  return exe + ".ini";
}

std::string SectionOf(const ui::TForm& form) { return "WindowPos\\" + BaseFormName(form.Name()); }

}  // namespace

bool OpenIni(std::unique_ptr<ui::TIniFile>& Ini) {
  try {
    const std::string exe = ui::Application->ExeName();
    if (exe.empty()) return false;  // the system could not name the executable
    auto ini = std::make_unique<ui::TIniFile>(IniFileName(exe));
    Ini = std::move(ini);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string BaseFormName(const std::string& name) {
  if (name.empty() || name.back() < '1' || name.back() > '9') return name;
  std::string result = name;
  for (std::size_t i = result.size(); i-- > 0;) {
    const char c = result[i];
    if (c == '_') {
      result.erase(i, 1);
      break;
    }
    if (c >= '1' && c <= '9') result.erase(i, 1);
  }
  return result;
}

void SaveWindowPos(ui::TForm& form, bool WithSize) {
  std::unique_ptr<ui::TIniFile> Ini;
  if (!OpenIni(Ini)) return;
  const std::string section = SectionOf(form);
  Ini->WriteBool(section, "Visible", form.Visible());
  Ini->WriteBool(section, "Max", form.WindowState() == TWindowState::wsMaximized);
  if (form.WindowState() != TWindowState::wsNormal) form.SetWindowState(TWindowState::wsNormal);
  form.Show();
  // Handlers run here, a second close request among them: it saves on its own object.
  ui::Application->ProcessMessages();
  // The normal bounds also when the state did not get there: under Wine a window minimized
  // from the maximized state is restored maximized.
  const ui::Bounds normal = form.NormalBounds();
  Ini->WriteInteger(section, "Top", normal.top);
  Ini->WriteInteger(section, "Left", normal.left);
  if (WithSize) {
    Ini->WriteInteger(section, "Width", normal.width);
    Ini->WriteInteger(section, "Height", normal.height);
  }
}

void LoadWindowPos(ui::TForm& form, bool WithSize) {
  std::unique_ptr<ui::TIniFile> Ini;
  if (!OpenIni(Ini)) return;
  const std::string section = SectionOf(form);
  ui::TScreen& screen = ui::Application->Screen();
  form.SetTop(Ini->ReadInteger(section, "Top", form.Top()));
  form.SetLeft(Ini->ReadInteger(section, "Left", form.Left()));
  if (WithSize) {
    form.SetWidth(Ini->ReadInteger(section, "Width", form.Width()));
    form.SetHeight(Ini->ReadInteger(section, "Height", form.Height()));
    if (screen.Width() < form.Width()) form.SetWidth(screen.Width());
    if (screen.Height() < form.Height()) form.SetHeight(screen.Height());
    if (Ini->ReadBool(section, "Max", false)) form.SetWindowState(TWindowState::wsMaximized);
  }
  // In 64 bits: a size read from the file may be any 32-bit value. When a comparison holds,
  // the new edge lies between the old one and the screen's size, so it fits in 32 bits.
  const std::int64_t bottomRoom = std::int64_t{screen.Height()} - form.Height();
  if (bottomRoom < form.Top()) form.SetTop(static_cast<int>(bottomRoom));
  if (form.Top() < 0) form.SetTop(0);
  const std::int64_t rightRoom = std::int64_t{screen.Width()} - form.Width();
  if (rightRoom < form.Left()) form.SetLeft(static_cast<int>(rightRoom));
  if (form.Left() < 0) form.SetLeft(0);
}

}  // namespace Ini_U
