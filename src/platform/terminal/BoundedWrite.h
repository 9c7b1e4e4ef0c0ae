#pragma once

#include <chrono>
#include <string_view>

namespace rv {

// Writes `bytes` to `fd` without blocking past `deadline`: a terminal whose output is stopped,
// or a pipe nobody reads, costs at most the time left. A regular file is written as usual. True
// when everything was written.
bool writeWithin(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline);

}  // namespace rv
