// The node-text builder, WindowNodeText, for a window of any title, class name and handle on a
// simulated desktop, also one destroyed or retitled between the reads that name it: the text is
// exactly title, " \ ", class name, " \ ", handle, with the title cut to 255 UTF-16 units and at
// its first NUL ("No Title" when that leaves nothing), the class name cut to 78 and at its first
// NUL, never inside a surrogate pair, and the handle in signed decimal; and GetHandle reads the
// handle back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "desktop_app.h"

namespace {

// The input's bytes as characters: a byte below 0x80 is itself, and a higher one takes the
// next two bytes into a character of any plane (a surrogate's value gives U+FFFD, as the
// system's conversion does).
std::u32string Characters(std::string_view bytes) {
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80 || i + 2 >= bytes.size()) {
      out += static_cast<char32_t>(b < 0x80 ? b : 0xFFFD);
      ++i;
      continue;
    }
    char32_t c = (char32_t{b} & 0x7F) << 16 | char32_t{static_cast<unsigned char>(bytes[i + 1])} << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    c %= 0x110000;
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    out += c;
    i += 3;
  }
  return out;
}

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// What a buffer of size UTF-16 units holds after a read of text: at most size - 1 units, a
// character of two (a surrogate pair) whole or not at all, and a C string, so it ends at the
// first NUL.
std::string Read(const std::u32string& text, std::size_t size) {
  std::u32string copied;
  std::size_t units = 0;
  for (char32_t c : text) {
    units += c >= 0x10000 ? 2 : 1;
    if (units > size - 1 || c == 0) break;
    copied += c;
  }
  return Utf8(copied);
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

  const std::u32string titleCharacters = Characters(input.title);
  const std::u32string classCharacters = Characters(input.className);
  os::sim::WindowParams params;
  params.title = Utf8(titleCharacters);
  params.className = Utf8(classCharacters);
  params.handle = input.handle;
  desktop.Create(0, params);

  std::u32string title = titleCharacters, className = classCharacters;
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
      desktop.SetTitle(window, Utf8(Characters(input.newTitle)));  // too late for this text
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
  FUZZ_CHECK(text.size() <= 3 * 255 + 3 * 78 + 6 + 11, fuzz::Shown(text));

  const os::Hwnd back = app.Form().GetHandle(text);
  FUZZ_CHECK(back == input.handle, "GetHandle gave " + std::to_string(back) + " for '" +
                                       fuzz::Shown(text) + "'");
  return 0;
}
