#pragma once
// A window's, a process's and a module's properties as "name: value" lines, read now from the
// system, and the names of a window's style bits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Nodes.h"

namespace KestrovaUnit {

struct Property {
  std::string name, value;
  bool operator==(const Property&) const = default;
};
using PropertyList = std::vector<Property>;
// A new line at the end of the list, its value empty, to be written in place (until the next
// line is added).
std::string& AddLine(PropertyList& list, const char* name);
// A line naming a window by its node's text, "(none)" for none.
void AddNodeLine(PropertyList& list, const char* name, os::Hwnd window);

// The lines' numbers, each written onto the end of a text, which is given back.
// "0x" and the value's last digits in upper-case hexadecimal, leading zeros included.
std::string& AppendHex(std::string& text, std::uint32_t value, int digits = 8);
std::string& AppendDecimal(std::string& text, std::uint32_t value, bool isSigned);
// "-2 (0xFFFFFFFE)": the value in decimal, signed or not, then in hexadecimal.
std::string& AppendNumber(std::string& text, std::uint32_t value, bool isSigned = false);

// The names of the set bits of a window's styles ("WS_CHILD | WS_VISIBLE"), with those of its
// class's own bits where the class is a standard one, the bits that have none as one
// hexadecimal number at the end; "" for no bits.
std::string StyleNames(std::uint32_t style, std::string_view className = {});
std::string ExStyleNames(std::uint32_t exStyle);
// Each bit (or group of bits) those names give, in their order, and whether it is named in the
// value; a bit with no name is in none of the masks.
struct NamedBits {
  std::uint32_t mask;
  const char* name;
  bool set;
};
std::vector<NamedBits> StyleBits(std::uint32_t style);
std::vector<NamedBits> ExStyleBits(std::uint32_t exStyle);

// The properties of what a node names (TargetOf), read now from the system.
PropertyList ReadProperties(const PropertiesTarget& target);
// One "name: value" line each, each ended by CR LF.
std::string PropertiesText(const PropertyList& properties);

}  // namespace KestrovaUnit
