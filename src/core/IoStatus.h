#pragma once

namespace rv {

// Outcome of one console, serial or file operation, as the error policy tells them apart.
enum class IoStatus {
  ok,
  deviceError,   // a device input/output error on the line (the policy may repeat the operation)
  fileNotFound,  // the defaults file does not exist
  otherError,    // every other failure: the operation counts as not done
};

}  // namespace rv
