#include "platform/files/LocalStateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <utility>

#include "core/StateFolder.h"
#include "platform/files/RegularFile.h"

namespace rv {

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A hard link, which refuses an existing name. NFS may call a link failed when only its answer
// was lost and the request sent again; the temporary's link count of 2 tells that it was made.
int linkNoReplace(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return 0;
  const int error = errno;
  struct stat info {};
  if (::lstat(from.c_str(), &info) == 0 && info.st_nlink == 2) return 0;
  return error;
}

// The name made as an empty file with O_EXCL, which only one program can do, and the temporary
// renamed over that file of its own.
int renameOverReservation(const std::string& from, const std::string& to) {
  RegularFile reserved = RegularFile::openForWriting(to, O_EXCL | O_NOFOLLOW);
  if (!reserved.isOpen()) return reserved.error() != 0 ? reserved.error() : EEXIST;
  reserved.close();
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  const int error = errno;
  ::unlink(to.c_str());
  return error;
}

bool refusedByTheFileSystem(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Gives the finished temporary `from` the name `to` unless something has that name already
// (EEXIST then): 0 or the errno. Each way that the file system refuses hands over to the next.
int publishNoReplace(const std::string& from, const std::string& to, Publishing way) {
  if (way == Publishing::noReplaceRename) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (!refusedByTheFileSystem(errno)) return errno;
    way = Publishing::hardLink;
  }
  if (way == Publishing::hardLink) {
    const int error = linkNoReplace(from, to);
    if (error == 0) ::unlink(from.c_str());
    if (error != EPERM && error != EMLINK && !refusedByTheFileSystem(error)) return error;
  }
  return renameOverReservation(from, to);
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The record: its name was taken by an empty file of its own, and each line makes a whole new
// version of it, written beside it and renamed over it, so a reader sees whole lines only.
class LocalLineFile : public LineFile {
 public:
  explicit LocalLineFile(std::string path) : path_(std::move(path)) {}
  LocalLineFile(const LocalLineFile&) = delete;
  LocalLineFile& operator=(const LocalLineFile&) = delete;
  ~LocalLineFile() override {
    if (text_.empty()) ::unlink(path_.c_str());
  }

  bool writeLine(std::string_view line) override {
    std::string next = text_;
    next += line;
    next += '\n';
    int error = 0;
    const std::string temporary = writeTemporary(path_ + ".XXXXXX", next, error);
    if (!temporary.empty() && ::rename(temporary.c_str(), path_.c_str()) != 0) {
      error = errno;
      ::unlink(temporary.c_str());
    }
    if (error != 0) {
      problem_ = errorText(error);
      return false;
    }
    syncFolder(folderOf(path_));
    text_ = std::move(next);
    problem_.clear();
    return true;
  }
  std::string problem() const override { return problem_; }

 private:
  std::string path_;
  std::string text_;  // what the file holds
  std::string problem_;
};

// How much older than this run a temporary must be to count as a killed run's: in a folder that
// several benches share, another bench's temporary being written now may carry a time of the
// file server's clock that lags this bench's by a little.
constexpr std::int64_t leftoverAge = 10 * 60;  // seconds

}  // namespace

LocalStateFiles::LocalStateFiles(Publishing way)
    : way_(way), runStart_(static_cast<std::int64_t>(std::time(nullptr))) {}

void LocalStateFiles::removeLeftovers(const std::string& folder) {
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return;
  while (const dirent* entry = ::readdir(entries)) {
    if (!isTemporaryName(entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_mtime >= runStart_ - leftoverAge) continue;
    ::unlinkat(::dirfd(entries), entry->d_name, 0);
  }
  ::closedir(entries);
}

std::string LocalStateFiles::makeFolders(const std::string& folder) {
  for (std::size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return errorText(errno);
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errorText(errno);
  if (!S_ISDIR(info.st_mode)) return errorText(ENOTDIR);
  return {};
}

bool LocalStateFiles::exists(const std::string& path) {
  struct stat info {};
  // A name that cannot be looked at for another reason counts as taken: it is never written over.
  return ::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

NewFileResult LocalStateFiles::writeNew(const std::string& path, std::string_view contents) {
  int error = 0;
  const std::string temporary = writeTemporary(path + ".XXXXXX", contents, error);
  if (error == 0) error = publishNoReplace(temporary, path, way_);
  if (error != 0) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    if (error == EEXIST) return {NewFileStatus::nameTaken, {}};
    return {NewFileStatus::failed, errorText(error)};
  }
  syncFolder(folderOf(path));
  return {NewFileStatus::ok, {}};
}

NewFileResult LocalStateFiles::writeOver(const std::string& path, std::string_view contents) {
  int error = 0;
  const std::string temporary = writeTemporary(path + ".XXXXXX", contents, error);
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return {NewFileStatus::failed, errorText(error)};
  }
  syncFolder(folderOf(path));
  return {NewFileStatus::ok, {}};
}

std::unique_ptr<LineFile> LocalStateFiles::createLines(const std::string& path,
                                                       std::string& problem) {
  // Only ever a new file: O_EXCL refuses any name that exists, a FIFO or a link included.
  RegularFile file = RegularFile::openForWriting(path, O_EXCL | O_NOFOLLOW);
  if (!file.isOpen()) {
    problem = file.error() != 0 ? errorText(file.error()) : "not a regular file";
    return nullptr;
  }
  problem.clear();
  return std::make_unique<LocalLineFile>(path);
}

}  // namespace rv
