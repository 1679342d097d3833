// The end-to-end tests' entry: the path of kestrova.exe comes as --kestrova=PATH, or in the
// environment variable KESTROVA_EXE.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string path;
  if (const char* fromEnvironment = std::getenv("KESTROVA_EXE")) path = fromEnvironment;
  const std::string option = "--kestrova=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(option, 0) == 0) path = arg.substr(option.size());
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: e2e_tests --kestrova=PATH-OF-kestrova.exe [gtest options]\n");
    return 2;
  }
  try {
    e2e::SetKestrovaPath(e2e::WindowsPath(path));
  } catch (const e2e::DriverError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  return RUN_ALL_TESTS();
}
