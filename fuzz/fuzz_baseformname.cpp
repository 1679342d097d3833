// The section name of a form, BaseFormName, on arbitrary names. A name that does not end in a
// digit from 1 to 9 comes back unchanged. One that does loses its last "_" and every digit from 1
// to 9 after it (in the whole name when there is no "_"), and nothing else: so it never grows,
// the text before that "_" stays as it was, and what came after it holds no digit 1 to 9.
// Applying it twice is not the same as once ("A_1_2" gives "A_1", then "A"), so that is not
// asserted.
#include <cstdint>
#include <string>

#include "app/Ini_U.h"
#include "check.h"

namespace {

bool Removable(char c) { return c >= '1' && c <= '9'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string result = Ini_U::BaseFormName(name);
  const std::string shown = "'" + fuzz::Shown(name) + "' gave '" + fuzz::Shown(result) + "'";

  FUZZ_CHECK(result.size() <= name.size(), shown);
  if (name.empty() || !Removable(name.back())) {
    FUZZ_CHECK(result == name, shown);
    return 0;
  }

  const std::size_t underscore = name.rfind('_');
  const std::string head = underscore == std::string::npos ? "" : name.substr(0, underscore);
  const std::string tail = underscore == std::string::npos ? name : name.substr(underscore + 1);
  FUZZ_CHECK(result.compare(0, head.size(), head) == 0 && result.size() >= head.size(), shown);

  const std::string rest = result.substr(head.size());
  for (char c : rest) FUZZ_CHECK(!Removable(c), shown);
  // What remains of the tail is the tail with those digits taken out, in order.
  std::string kept;
  for (char c : tail) {
    if (!Removable(c)) kept += c;
  }
  FUZZ_CHECK(rest == kept, shown);
  return 0;
}
