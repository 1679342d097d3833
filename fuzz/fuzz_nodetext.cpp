// The node-text builder, WindowNodeText, for a window of any title, class name and handle on a
// simulated desktop, also one destroyed or retitled between the reads that name it: the text is
// exactly title, " \ ", class name, " \ ", handle, with the title cut to 255 characters and at
// its first NUL ("No Title" when that leaves nothing), the class name cut to 78 and at its first
// NUL, and the handle in signed decimal; and GetHandle reads the handle back.
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "desktop_app.h"

namespace {

// What a buffer of the given size holds after a read of text: at most size - 1 characters,
// and a C string, so it ends at the first NUL.
std::string Read(const std::string& text, std::size_t size) {
  const std::string copied = text.substr(0, size - 1);
  return copied.substr(0, copied.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Race;
  auto& app = fuzz::DesktopApp::Get();
  auto& desktop = app.Desktop();
  const auto input =
      fuzz::WindowInput::Read(std::string_view(reinterpret_cast<const char*>(data), size));
  // The handle of a window of the form itself is left alone; 0 names no window.
  if (input.handle == 0 || desktop.IsWindow(input.handle)) return 0;

  os::sim::WindowParams params;
  params.title = input.title;
  params.className = input.className;
  params.handle = input.handle;
  desktop.Create(0, params);

  std::string title = input.title, className = input.className;
  desktop.beforeCall = [&](const char* call, os::Hwnd window) {
    if (window != input.handle) return;
    const std::string_view name(call);
    if (input.race == Race::destroyedBeforeTitle && name == "WindowText") {
      desktop.Destroy(window);
      title.clear();
      className.clear();
    } else if (input.race == Race::destroyedBeforeClass && name == "ClassName") {
      desktop.Destroy(window);
      className.clear();
    } else if (input.race == Race::retitled && name == "ClassName") {
      desktop.SetTitle(window, input.newTitle);  // too late for this text
    }
  };
  const std::string text = KestrovaUnit::WindowNodeText(input.handle);
  desktop.beforeCall = nullptr;
  desktop.Destroy(input.handle);

  std::string titlePart = Read(title, 256);
  if (titlePart.empty()) titlePart = "No Title";
  const std::string expected = titlePart + " \\ " + Read(className, 79) + " \\ " +
                               std::to_string(static_cast<std::int32_t>(input.handle));
  FUZZ_CHECK(text == expected, "'" + fuzz::Shown(text) + "', not '" + fuzz::Shown(expected) + "'");
  FUZZ_CHECK(text.size() <= 255 + 78 + 6 + 11, fuzz::Shown(text));

  const os::Hwnd back = app.Form().GetHandle(text);
  FUZZ_CHECK(back == input.handle, "GetHandle gave " + std::to_string(back) + " for '" +
                                       fuzz::Shown(text) + "'");
  return 0;
}
