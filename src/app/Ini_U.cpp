#include "app/Ini_U.h"

namespace Ini_U {

std::string BaseFormName(const std::string& name) { return name; }
void SaveWindowPos(ui::TForm&, bool) {}
void LoadWindowPos(ui::TForm&, bool) {}

}  // namespace Ini_U
