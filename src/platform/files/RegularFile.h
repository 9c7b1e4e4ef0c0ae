#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace rv {

// One open regular file, closed when this goes. Every file the program opens comes through here,
// so none can block it: the open never waits (O_NONBLOCK), and a name that turns out to be a
// FIFO, a device, a socket or a directory is refused at once, before a byte is read or written.
class RegularFile {
 public:
  enum class Problem {
    none,        // open
    missing,     // no such file (or, for writing, no such folder)
    notRegular,  // a FIFO, a device or a socket
    directory,   // a directory
    other,       // any other failure; see error()
  };

  // Opens `path` for reading only.
  static RegularFile openForReading(const std::string& path);
  // Opens `path` for writing, creating it with `mode` when it does not exist. `flags` adds
  // O_TRUNC, O_EXCL or O_APPEND as the caller needs.
  static RegularFile openForWriting(const std::string& path, int flags, mode_t mode = 0644);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  Problem problem() const { return problem_; }
  int error() const { return error_; }  // the errno of the failed open, 0 when open
  // Writes all of `bytes` (see writeAll below).
  bool writeAll(std::string_view bytes) const;
  void close();

 private:
  RegularFile(int fd, Problem problem, int error) : fd_(fd), problem_(problem), error_(error) {}
  static RegularFile open(const std::string& path, int flags, mode_t mode);

  int fd_ = -1;
  Problem problem_ = Problem::other;
  int error_ = 0;
};

// Writes all of `bytes` to `fd`, going on after a short write or an interrupted one. False, with
// errno set, when the file takes no more (a full disk, an input/output error).
bool writeAll(int fd, std::string_view bytes);

// Writes `contents` to a new file named after `pattern` (which ends in "XXXXXX", made unique as
// mkostemp makes it), mode 0644, and puts it on the disk. Its name, or empty with `error` set and
// nothing left behind. The caller gives it its own name.
std::string writeTemporary(std::string pattern, std::string_view contents, int& error);

// The text of errno `error` for a message that goes on after a colon: "no such file or directory".
std::string errorText(int error);

}  // namespace rv
