// The way back from a node text to its window, GetHandle, on a simulated desktop.
// - Any text: the result is the signed 32-bit reading of what follows the last blank, bit for
//   bit; when that cannot be read, the conversion error naming it.
// - Round trip: for a window of any title, class name and handle, GetHandle of the text that
//   WindowNodeText builds gives back that handle; as it does for the same handle once the
//   window is gone.
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "desktop_app.h"
#include "ui/sysutils.h"

namespace {

void CheckAnyText(KestrovaUnit::TKestrovaWindow& form, const std::string& text) {
  const std::size_t blank = text.rfind(' ');
  const std::string token = blank == std::string::npos ? text : text.substr(blank + 1);
  const auto expected = ui::TryStrToInt(token);
  try {
    const os::Hwnd handle = form.GetHandle(text);
    FUZZ_CHECK(expected && handle == static_cast<os::Hwnd>(*expected),
               "'" + fuzz::Shown(text) + "' gave " + std::to_string(handle));
  } catch (const ui::EConvertError& error) {
    FUZZ_CHECK(!expected, "'" + fuzz::Shown(text) + "' raised " + fuzz::Shown(error.Message()));
    FUZZ_CHECK(error.Message() == "'" + token + "' is not a valid integer value",
               fuzz::Shown(error.Message()));
  }
}

void CheckRoundTrip(KestrovaUnit::TKestrovaWindow& form, os::Hwnd handle) {
  const std::string text = KestrovaUnit::WindowNodeText(handle);
  const os::Hwnd back = form.GetHandle(text);
  FUZZ_CHECK(back == handle, "'" + fuzz::Shown(text) + "' gave " + std::to_string(back) +
                                 ", not " + std::to_string(handle));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& app = fuzz::DesktopApp::Get();
  auto& desktop = app.Desktop();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckAnyText(app.Form(), std::string(bytes));

  const auto input = fuzz::WindowInput::Read(bytes);
  if (input.handle == 0 || desktop.IsWindow(input.handle)) {
    CheckRoundTrip(app.Form(), input.handle);  // no window, or one of the form's own
    return 0;
  }
  os::sim::WindowParams params;
  params.title = input.title;
  params.className = input.className;
  params.handle = input.handle;
  desktop.Create(0, params);
  CheckRoundTrip(app.Form(), input.handle);
  desktop.Destroy(input.handle);
  CheckRoundTrip(app.Form(), input.handle);
  return 0;
}
