#include "platform/files/LocalStateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/files/RegularFile.h"

namespace rv {

namespace {

std::string problemOf(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Gives `from` the name `to` unless `to` exists. A file system without the no-replace rename
// gets a hard link, which refuses an existing name just the same.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class LocalLineFile : public LineFile {
 public:
  LocalLineFile(RegularFile file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}
  LocalLineFile(const LocalLineFile&) = delete;
  LocalLineFile& operator=(const LocalLineFile&) = delete;
  ~LocalLineFile() override {
    file_.close();
    if (size_ == 0) ::unlink(path_.c_str());
  }

  bool writeLine(std::string_view line) override {
    std::string text(line);
    text += '\n';
    if (file_.writeAll(text) && ::fdatasync(file_.fd()) == 0) {
      size_ += static_cast<off_t>(text.size());
      problem_.clear();
      return true;
    }
    problem_ = problemOf(errno);
    // Whatever part of the line went in is cut off again, and the next line starts after the
    // last whole one.
    if (::ftruncate(file_.fd(), size_) == 0) ::lseek(file_.fd(), size_, SEEK_SET);
    return false;
  }
  std::string problem() const override { return problem_; }

 private:
  RegularFile file_;
  std::string path_;
  off_t size_ = 0;
  std::string problem_;
};

constexpr std::string_view temporaryEnding = ".dat.";
constexpr std::size_t temporaryMarkLength = 6;  // the XXXXXX of mkostemp

bool isTemporaryName(std::string_view name) {
  if (name.size() < temporaryEnding.size() + temporaryMarkLength + 1) return false;
  const std::string_view mark = name.substr(name.size() - temporaryMarkLength);
  const std::string_view ending = name.substr(
      name.size() - temporaryMarkLength - temporaryEnding.size(), temporaryEnding.size());
  return ending == temporaryEnding && std::all_of(mark.begin(), mark.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) != 0;
         });
}

}  // namespace

LocalStateFiles::LocalStateFiles() : runStart_(static_cast<std::int64_t>(std::time(nullptr))) {}

void LocalStateFiles::removeLeftovers(const std::string& folder) {
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return;
  while (const dirent* entry = ::readdir(entries)) {
    if (!isTemporaryName(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_mtime >= runStart_) continue;
    ::unlinkat(::dirfd(entries), entry->d_name, 0);
  }
  ::closedir(entries);
}

std::string LocalStateFiles::makeFolders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return problemOf(errno);
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return problemOf(errno);
  if (!S_ISDIR(info.st_mode)) return problemOf(ENOTDIR);
  return {};
}

bool LocalStateFiles::exists(const std::string& path) {
  struct stat info {};
  // A name that cannot be looked at for another reason counts as taken: it is never written over.
  return ::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

NewFileResult LocalStateFiles::writeNew(const std::string& path, std::string_view contents) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return {NewFileStatus::failed, problemOf(errno)};
  int error = 0;
  if (::fchmod(fd, 0644) != 0 || !writeAll(fd, contents) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) error = renameNoReplace(temporary, path);
  if (error != 0) {
    ::unlink(temporary.c_str());
    if (error == EEXIST) return {NewFileStatus::nameTaken, {}};
    return {NewFileStatus::failed, problemOf(error)};
  }
  syncFolder(folderOf(path));
  return {NewFileStatus::ok, {}};
}

std::unique_ptr<LineFile> LocalStateFiles::createLines(const std::string& path,
                                                       std::string& problem) {
  // Only ever a new file: O_EXCL refuses any name that exists, a FIFO or a link included.
  RegularFile file = RegularFile::openForWriting(path, O_EXCL | O_NOFOLLOW);
  if (!file.isOpen()) {
    problem = file.error() != 0 ? problemOf(file.error()) : "not a regular file";
    return nullptr;
  }
  problem.clear();
  return std::make_unique<LocalLineFile>(std::move(file), path);
}

}  // namespace rv
