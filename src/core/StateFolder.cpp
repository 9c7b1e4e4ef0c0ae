#include "core/StateFolder.h"

namespace rv {

std::string programStateFolder(const char* xdgStateHome, const char* home) {
  if (xdgStateHome != nullptr && xdgStateHome[0] == '/')
    return std::string(xdgStateHome) + "/rv2150qz";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/rv2150qz";
  return {};
}

std::string numberedName(const std::string& folder, const std::string& stem, int suffix,
                         std::string_view ending) {
  std::string path = folder + "/" + stem;
  if (suffix > 1) path += "_" + std::to_string(suffix);
  return path + std::string(ending);
}

}  // namespace rv
