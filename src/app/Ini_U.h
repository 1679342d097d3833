#pragma once
// The placement of a form, kept in the settings file beside the executable.
#include <memory>
#include <string>

#include "ui/forms.h"
#include "ui/inifiles.h"

namespace Ini_U {

// Creates the settings-file object for the running executable's path with its extension
// replaced by ".ini"; false, with Ini unchanged, when it cannot be created.
bool OpenIni(std::unique_ptr<ui::TIniFile>& Ini);
// The name without its trailing number: the section name of a form.
std::string BaseFormName(const std::string& name);
// Writes Visible, Max, Top, Left and, WithSize, Width and Height; the bounds are those of the
// normal state, so the form is restored and shown first. A refused write raises
// ui::EIniFileException and ends the save there.
void SaveWindowPos(ui::TForm& form, bool WithSize);
// Reads Top, Left and, WithSize, Width, Height and Max back, then fits the form to the screen.
void LoadWindowPos(ui::TForm& form, bool WithSize);

}  // namespace Ini_U
