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

// Names of a folder to look at, kept end to end in one buffer so that a long listing makes no
// string of each.
struct NamesToLook {
  std::string text;                 // each name followed by a NUL
  std::vector<std::size_t> starts;  // where each begins in `text`
  std::vector<char> stamped;        // 1 where its size and time are wanted
  void add(const char* name, bool wanted) {
    starts.push_back(text.size());
    text.append(name);
    text += '\0';
    stamped.push_back(wanted ? 1 : 0);
  }
  std::size_t size() const { return starts.size(); }
  const char* name(std::size_t at) const { return text.data() + starts[at]; }
  void clear() {
    text.clear();
    starts.clear();
    stamped.clear();
  }
};

// What a look at a name found: regular tells that it is a regular file.
struct Look {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  bool regular = false;
};

// Looks at each of `names` in the folder that `dirs` are openings of: into `looks`, whether it is
// a regular file, and its size and time where they are asked for.
void lookAt(const NamesToLook& names, std::vector<int>& dirs, std::vector<Look>& looks) {
  looks.assign(names.size(), Look{});
  const auto look = [&names, &looks](int dir, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) {
      struct stat info {};
      if (::fstatat(dir, names.name(at), &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
      looks[at].regular = true;
      if (!names.stamped[at]) continue;
      looks[at].size = info.st_size;
      looks[at].modified =
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
  };
  // The looks are what a long listing costs: a few threads share them, each in its own part of
  // the names and through its own opening of the folder, so that they do not all count their
  // uses of one open file in the kernel.
  const std::size_t threads = names.size() < 256 ? 1 : dirs.size();
  std::vector<std::thread> helpers;
  for (std::size_t part = 1; part < threads; ++part)
    helpers.emplace_back(look, dirs[part], names.size() * part / threads,
                         names.size() * (part + 1) / threads);
  look(dirs[0], 0, names.size() / threads);
  for (std::thread& helper : helpers) helper.join();
}

// The folder `first` and as many more openings of the same folder as there are threads to look.
std::vector<int> openingsOf(int first) {
  constexpr std::size_t threads = 8;
  std::vector<int> dirs{first};
  while (dirs.size() < threads) {
    const int dir = ::openat(first, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) break;
    dirs.push_back(dir);
  }
  return dirs;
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
  constexpr std::size_t batch = 32768;
  std::vector<int> dirs;
  NamesToLook unseen;
  std::vector<Look> looks;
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
    if (entry != nullptr) unseen.add(entry->d_name, wanted);
    if ((entry == nullptr && unseen.size() > 0) || unseen.size() == batch) {
      if (dirs.empty()) dirs = openingsOf(::dirfd(entries));
      lookAt(unseen, dirs, looks);
      for (std::size_t at = 0; at < unseen.size(); ++at) {
        if (!looks[at].regular) continue;
        facts.name = unseen.name(at);
        facts.size = looks[at].size;
        facts.modified = looks[at].modified;
        each(facts);
      }
      facts.size = facts.modified = 0;
      unseen.clear();
    }
    if (entry == nullptr) break;
  }
  for (std::size_t at = 1; at < dirs.size(); ++at) ::close(dirs[at]);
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
