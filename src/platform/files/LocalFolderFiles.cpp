#include "platform/files/LocalFolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/RegularFile.h"

namespace rv {

namespace {

std::string openProblem(const RegularFile& file) {
  switch (file.problem()) {
    case RegularFile::Problem::notRegular:
      return "not a regular file";
    case RegularFile::Problem::directory:
      return "a folder, not a file";
    default:
      return errorText(file.error());
  }
}

}  // namespace

std::vector<std::string> LocalFolderFiles::fileNames(const std::string& folder,
                                                     std::string& problem) {
  problem.clear();
  std::vector<std::string> names;
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) {
    if (errno != ENOENT) problem = errorText(errno);
    return names;
  }
  while (const dirent* entry = ::readdir(entries)) {
    struct stat info {};
    if (::fstatat(::dirfd(entries), entry->d_name, &info, 0) != 0) continue;
    if (S_ISREG(info.st_mode)) names.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  std::sort(names.begin(), names.end());
  return names;
}

bool LocalFolderFiles::readWhole(const std::string& path, std::string& contents,
                                 std::string& problem) {
  contents.clear();
  const RegularFile file = RegularFile::openForReading(path);
  if (!file.isOpen()) {
    problem = openProblem(file);
    return false;
  }
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(file.fd(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = errorText(errno);
      contents.clear();
      return false;
    }
    if (got == 0) return true;
    if (contents.size() + static_cast<std::size_t>(got) > sizeLimit) {
      problem = "larger than " + std::to_string(sizeLimit / (1024 * 1024)) + " MiB";
      contents.clear();
      return false;
    }
    contents.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

std::string LocalFolderFiles::replaceWhole(const std::string& path, std::string_view contents) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  int error = 0;
  const std::string temporary = writeTemporary(
      path.substr(0, nameAt) + "." + path.substr(nameAt) + ".XXXXXX", contents, error);
  if (error != 0) return errorText(error);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return errorText(error);
  }
  return {};
}

}  // namespace rv
