#include "platform/files/LocalFolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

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

bool LocalFolderFiles::isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The regular files among `names` in the folder `dir`, with their sizes and times where `stamps`
// asks for them; a name that is no regular file (any more) is left out.
std::vector<FileFacts> lookedAt(int dir, std::vector<FileFacts> names,
                                const std::vector<char>& stamps) {
  // The looks are what a long listing costs: a few threads share them.
  constexpr std::size_t threads = 8;
  std::vector<char> regular(names.size(), 0);
  const auto look = [&](std::size_t from) {
    for (std::size_t at = from; at < names.size(); at += threads) {
      struct stat info {};
      if (::fstatat(dir, names[at].name.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
      regular[at] = 1;
      if (!stamps[at]) continue;
      names[at].size = info.st_size;
      names[at].modified =
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
  };
  std::vector<std::thread> helpers;
  if (names.size() >= 64) {
    for (std::size_t from = 1; from < threads; ++from) helpers.emplace_back(look, from);
  }
  look(0);
  if (helpers.empty()) {
    for (std::size_t from = 1; from < threads; ++from) look(from);
  }
  for (std::thread& helper : helpers) helper.join();
  std::vector<FileFacts> files;
  for (std::size_t at = 0; at < names.size(); ++at) {
    if (regular[at]) files.push_back(std::move(names[at]));
  }
  return files;
}

}  // namespace

void LocalFolderFiles::eachFile(const std::string& folder, const StampsFor& stamps,
                                const std::function<void(const FileFacts&)>& each,
                                std::string& problem) {
  problem.clear();
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) {
    if (errno != ENOENT) problem = errorText(errno);
    return;
  }
  // Read in batches: a name the folder's entry shows to be a regular file needs no look unless
  // its size and time are asked for.
  constexpr std::size_t batch = 4096;
  std::vector<FileFacts> unseen;
  std::vector<char> stamped;
  FileFacts facts;
  for (;;) {
    const dirent* entry = ::readdir(entries);
    if (entry != nullptr && entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN &&
        entry->d_type != DT_LNK)
      continue;
    const bool wanted = entry != nullptr && stamps && stamps(entry->d_name);
    if (entry != nullptr && entry->d_type == DT_REG && !wanted) {
      facts.name = entry->d_name;
      each(facts);
      continue;
    }
    if (entry != nullptr) {
      unseen.push_back({entry->d_name, 0, 0});
      stamped.push_back(wanted ? 1 : 0);
    }
    if (entry == nullptr || unseen.size() == batch) {
      for (const FileFacts& file : lookedAt(::dirfd(entries), std::move(unseen), stamped))
        each(file);
      unseen.clear();
      stamped.clear();
    }
    if (entry == nullptr) break;
  }
  ::closedir(entries);
}

bool LocalFolderFiles::readStart(const std::string& path, std::size_t most, std::string& contents,
                                 std::string& problem) {
  contents.clear();
  const RegularFile file = RegularFile::openForReading(path);
  if (!file.isOpen()) {
    problem = openProblem(file);
    return false;
  }
  std::array<char, 65536> buffer;
  while (contents.size() < most) {
    const std::size_t wanted = std::min(buffer.size(), most - contents.size());
    const ssize_t got = ::read(file.fd(), buffer.data(), wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = errorText(errno);
      contents.clear();
      return false;
    }
    if (got == 0) return true;
    contents.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return true;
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

std::string LocalFolderFiles::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errorText(errno);
  return {};
}

std::string LocalFolderFiles::makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0 && !(errno == EEXIST && isFolder(path)))
    return errorText(errno);
  return {};
}

namespace {

class FlockHeld : public FolderLock {
 public:
  explicit FlockHeld(RegularFile file) : file_(std::move(file)) {}

 private:
  RegularFile file_;  // the lock goes with the descriptor
};

}  // namespace

std::unique_ptr<FolderLock> LocalFolderFiles::lock(const std::string& path, std::string& problem) {
  RegularFile file = RegularFile::openForWriting(path, 0);
  if (!file.isOpen()) {
    problem = openProblem(file);
    return nullptr;
  }
  while (::flock(file.fd(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      problem = errorText(errno);
      return nullptr;
    }
  }
  return std::make_unique<FlockHeld>(std::move(file));
}

}  // namespace rv
