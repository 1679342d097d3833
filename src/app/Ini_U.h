#pragma once
// The placement of a form, kept in the settings file beside the executable.
#include <string>

#include "ui/forms.h"

namespace Ini_U {

std::string BaseFormName(const std::string& name);
void SaveWindowPos(ui::TForm& form, bool WithSize);
void LoadWindowPos(ui::TForm& form, bool WithSize);

}  // namespace Ini_U
