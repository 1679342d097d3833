#pragma once
// The settings-file object: reads and writes keys of an INI file, each at once.
#include <string>

namespace ui {

class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};

}  // namespace ui
