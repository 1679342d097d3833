#pragma once
// Acting on a window: bring it to the front, keep it on top, enable or disable it, minimize,
// maximize or restore it, give it a title, move and size it, change its styles, close it, end
// its process. Each asks the window's thread and waits on it a fifth of a second at most: a
// program that does not answer gets the change when it answers again.
#include "app/KestrovaUnit.h"
#include "app/Properties.h"
#include "ui/menus.h"

namespace WindowActions {

constexpr unsigned kActWaitMs = 200;

// The commands, inserted into the menu at index, acting on what target gives when one runs.
void Insert(ui::TPopupMenu& menu, int index, KestrovaUnit::PropertiesTarget (*target)());
// Into the tree's menu after "Show" and "Hide fff", for the selected node.
void AddToForm(KestrovaUnit::TKestrovaWindow& form);
// A "Window" button of the properties dialog with a menu of them, for what the dialog shows;
// their shortcuts work there too.
void AddToProperties(KestrovaUnit::TPropertiesForm& dialog);

// The question asked before the process is ended; says so when it is the program's own.
std::string EndProcessQuestion(const std::string& exeName, std::uint32_t processId, bool own);

}  // namespace WindowActions
