/*
 * Opens the trace through RegularFile, turning a failed open into a short phrase for the caller,
 * then passes each line on exactly as given, adding no line end.
 */
#include "platform/serial/TraceFile.h"

#include <fcntl.h>

#include <cstring>

namespace rv {

namespace {

// Opening creates an absent file, so `missing` points to the folder.
std::string problemText(const RegularFile& file) {
  switch (file.problem()) {
    case RegularFile::Problem::missing:
      return "no such folder";
    case RegularFile::Problem::notRegular:
      return "not a regular file";
    case RegularFile::Problem::directory:
      return "a directory";
    case RegularFile::Problem::none:
    case RegularFile::Problem::other:
      break;
  }
  // For the remaining cases only the stored error number tells the cause.
  return std::strerror(file.error());
}

}  // namespace

std::unique_ptr<TraceFile> TraceFile::open(const std::string& path, std::string& problem) {
  RegularFile file = RegularFile::openForWriting(path, O_TRUNC);
  if (!file.isOpen()) {
    problem = problemText(file);
    return nullptr;
  }
  // Clears any text left from an earlier failed attempt.
  problem.clear();
  return std::make_unique<TraceFile>(std::move(file));
}

void TraceFile::writeLine(std::string_view line) {
  file_.writeAll(line);  // on a full disk the trace loses this line; the run goes on
}

}  // namespace rv
