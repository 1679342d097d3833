#pragma once
// The names of the standard window classes' own style bits (the low word of a window's style)
// and of class styles: one table per class, holding the system headers' numbers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace KestrovaUnit {

// A name that holds when the style's bits under mask equal value, and, where whenMask is not
// 0, its bits under whenMask equal whenValue (a bit whose meaning depends on another). A name
// of a value (a button's type, a list view's view) has the value's field as its mask; a
// value of 0 is named only where it is a type.
struct StyleName {
  std::uint32_t mask, value;
  const char* name;
  std::uint32_t whenMask = 0, whenValue = 0;
};

struct ClassStyleTable {
  const char* className;  // as the system spells it; a dialog's is "#32770"
  std::span<const StyleName> names;
};

// Every standard class with a table.
std::span<const ClassStyleTable> StandardClassStyles();
// The table of a class, its name matched without regard to case as the system matches class
// names; empty for a class without one.
std::span<const StyleName> ClassStyleNames(std::string_view className);
// Names the bits of the style that the class's table names, each once, in the table's order,
// appending them to out with " | " between names, and clears them from bits.
void NameClassStyles(std::string_view className, std::uint32_t style, std::uint32_t& bits,
                     std::string& out);
// The CS_* bits of a class style.
std::span<const StyleName> ClassStyleBits();
// "CS_VREDRAW | CS_HREDRAW", and the bits without a name as one hexadecimal number at the end.
std::string ClassStyleText(std::uint32_t classStyle);

}  // namespace KestrovaUnit
