#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace rv::test {

// A folder of its own under the temporary folder, removed with everything in it afterwards.
struct TempDir {
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rv-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path path;  // empty when no folder could be made
};

}  // namespace rv::test
