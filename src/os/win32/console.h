#pragma once
// The standard output and error of a windowed program: where they are redirected, or else the
// console of the program that started it, if that has one.
#include <string>

namespace os::win32 {

class StandardStreams {
 public:
  StandardStreams() = default;
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;
  // Writes UTF-8 text; to a console as its characters, elsewhere as the bytes.
  void Write(bool error, const std::string& text);

 private:
  void* Handle(bool error);
  bool attachTried_ = false;
  void* console_ = nullptr;  // the parent's console, opened when attached to it
};

}  // namespace os::win32
