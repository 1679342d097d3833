#pragma once
// The program's main form on a simulated desktop, made once per fuzzing process, and the window
// that one input describes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "app/KestrovaUnit.h"
#include "os/sim/platform.h"
#include "ui/headless/backend.h"

namespace fuzz {

class DesktopApp {
 public:
  DesktopApp() {
    app_ = std::make_unique<ui::TApplication>(ui_, sim_.platform());
    app_->CreateForm(KestrovaUnit::KestrovaWindow);
  }
  ~DesktopApp() {
    app_.reset();
  }
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  static DesktopApp& Get() {
    static DesktopApp app;
    return app;
  }
  os::sim::Desktop& Desktop() { return sim_.desktop; }
  KestrovaUnit::TKestrovaWindow& Form() { return *KestrovaUnit::KestrovaWindow; }

 private:
  os::sim::SimPlatform sim_;
  ui::headless::HeadlessBackend ui_{&sim_.desktop};
  std::unique_ptr<ui::TApplication> app_;
};

// What a window changes between the two reads that name it.
enum class Race : std::uint8_t { none, destroyedBeforeTitle, destroyedBeforeClass, retitled };

// An input read as: the handle (4 bytes, little-endian), the race (1 byte), the title's length
// (2 bytes, little-endian) and the title, the class name's length (1 byte) and the class name,
// then whatever is left, the title given by a retitle. Lengths are cut to what the input holds.
struct WindowInput {
  os::Hwnd handle = 0;
  Race race = Race::none;
  std::string title, className, newTitle;

  static WindowInput Read(std::string_view data) {
    WindowInput w;
    auto take = [&data](std::size_t n) {
      const std::string_view part = data.substr(0, n);
      data.remove_prefix(part.size());
      return part;
    };
    auto number = [&take](std::size_t bytes) {
      const std::string_view part = take(bytes);
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < part.size(); ++i)
        value |= std::uint32_t{static_cast<unsigned char>(part[i])} << (8 * i);
      return value;
    };
    w.handle = number(4);
    w.race = static_cast<Race>(number(1) % 4);
    w.title = std::string(take(number(2)));
    w.className = std::string(take(number(1)));
    w.newTitle = std::string(data);
    return w;
  }
};

}  // namespace fuzz
