#pragma once
// What the properties dialog adds to a window's own lines: its class and its hidden state; to
// a process or module node: the module's base address and handle; and what it keeps of a
// reading once its window (process, module) has gone.
#include <cstdint>
#include <string>

#include "app/PropertyReaders.h"
#include "os/snapshots.h"
#include "os/system.h"

namespace KestrovaUnit {

// The class style, atom and procedure, the window's procedure, instance, user data, window
// properties, font, menu (a top-level window's), icons and Z-order neighbours. Each message is
// sent with a wait of at most waitMs; once one goes unanswered, or when responding is false,
// the rest are not sent and read "(not responding)".
// Each is added to the end of list.
void AddClassProperties(PropertyList& list, os::Hwnd window, bool responding, unsigned waitMs);
// The base address and handle of a process's executable module, from a module snapshot of it.
void AddProcessModule(PropertyList& list, std::uint32_t processId);
// The base address and handle of a module record.
void AddModuleHandle(PropertyList& list, const os::ModuleEntry32& module);

// The last reading of a target that found it, and when it was made. A reading of one line
// (the target has gone) shows that line, marked with when the last reading was made, above
// the last reading's lines.
class KeptReading {
 public:
  PropertyList Show(const PropertiesTarget& target, PropertyList reading,
                    const os::LocalTime& now);

 private:
  PropertiesTarget target_;
  PropertyList lines_;
  os::LocalTime at_;
};

}  // namespace KestrovaUnit
