// Parts of the GNU C++ library that kestrova.exe and the benchmark's floor replace, to stay
// small: linked in statically (MinGW, -static), the library's own versions bring about 159 KB
// that a windowed program has no use for. Built by KESTROVA_LEAN_RUNTIME only, as objects of
// the program: in a library of our own they would come after the C++ library's references to
// them and not replace anything.
//
// A link error "multiple definition of `std::__throw_...'" means that code linked into the
// program now calls one of the library's misuse reports that is not replaced here. All of
// them are in one object of the library (functexcept.o), so that one call brings the whole
// object, and with it a second definition of each function below. Add the function named
// (its declaration is in <bits/functexcept.h>) beside the others here, raising Misuse with
// its text, or configure with -DKESTROVA_LEAN_RUNTIME=OFF.

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>

#ifndef __GLIBCXX__
#error "These replace parts of the GNU C++ library: configure with -DKESTROVA_LEAN_RUNTIME=OFF"
#endif

// An exception that escapes every handler ends the program. The library's default handler
// names it on the console first, which a windowed program has none of; its demangler and the
// printf that brings made a fifth of the file.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
int __snprintf_lite(char* buffer, std::size_t size, const char* format, va_list arguments);
}  // namespace __gnu_cxx

namespace {

// What a container's misuse raises. The library's own versions raise std::logic_error and its
// kind, which keep their text in the library's old string, and bring every member of that
// string with them: a quarter of the file. The programs catch no such error by its type, only
// std::exception, and show what() as they do any other.
class Misuse final : public std::exception {
 public:
  Misuse() = default;
  explicit Misuse(const char* what) {
    std::size_t i = 0;
    for (; what && what[i] && i + 1 < sizeof text_; ++i) text_[i] = what[i];
    text_[i] = '\0';
  }
  const char* what() const noexcept override { return text_; }
  char text_[512] = {};
};

}  // namespace

namespace std {
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_length_error(const char* what) { throw Misuse(what); }
void __throw_logic_error(const char* what) { throw Misuse(what); }
void __throw_out_of_range_fmt(const char* format, ...) {
  Misuse misuse;
  va_list arguments;
  va_start(arguments, format);
  __gnu_cxx::__snprintf_lite(misuse.text_, sizeof misuse.text_, format, arguments);  // the library's own
  va_end(arguments);
  throw misuse;
}
}  // namespace std
