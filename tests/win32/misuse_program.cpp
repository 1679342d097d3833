// A program of the class library linked as kestrova.exe is, with the C++ runtime's
// replacements: every press of its one button misuses a container inside the click handler,
// each press the next misuse of the table (test_runtime.cpp knows their texts).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/win32/platform.h"
#include "ui/forms.h"
#include "ui/win32/backend.h"

namespace {

// Unknown to the compiler, so that it warns of no misuse it could see coming.
volatile std::size_t five = 5, ten = 10, huge = SIZE_MAX / 2, large = PTRDIFF_MAX / 4 + 1;
const char* volatile none = nullptr;

void Misuse(int press) {
  switch (press) {
    case 0:
      (void)std::vector<int>(3).at(five);  // std::__throw_out_of_range_fmt
      break;
    case 1:
      (void)std::string("abc").substr(ten);  // std::__throw_out_of_range_fmt
      break;
    case 2:
      std::vector<int>().reserve(huge);  // std::__throw_length_error
      break;
    case 3:
      (void)std::string(none);  // std::__throw_logic_error
      break;
    case 4:
      (void)std::allocator<int>().allocate(huge);  // std::__throw_bad_array_new_length
      break;
    case 5:
      (void)std::allocator<int>().allocate(large);  // std::__throw_bad_alloc
      break;
    default:
      break;
  }
}

class TMisuseForm final : public ui::TForm {
 public:
  TMisuseForm()
      : TForm({.name = "MisuseForm", .caption = "Misuse", .clientWidth = 200, .clientHeight = 60}) {
    auto* button = new ui::TBitBtn(this, this, {.name = "Press", .left = 10, .top = 10,
                                                .width = 100, .height = 25, .caption = "Misuse",
                                                .tabOrder = 0, .id = 100});
    button->OnClick = [this](ui::TComponent*) { Misuse(presses_++); };
  }

 private:
  int presses_ = 0;
};

TMisuseForm* MisuseForm = nullptr;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  ui::win32::Win32Backend backend(instance);
  ui::TApplication application(backend, os::win32::RealPlatform());
  return application.Execute(MisuseForm);
}
