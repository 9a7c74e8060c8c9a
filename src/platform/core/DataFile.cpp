#include "platform/core/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace rv {
namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens a new temporary, never one that exists: whatever stands at that name (a link to a file
// elsewhere above all) is not ours to write through.
int CreateTemporary(const std::string& temporary, std::string& problem) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(temporary.c_str(), kFlags, 0644);
  if (fd >= 0 || errno != EEXIST) {
    if (fd < 0) {
      problem = "cannot create " + temporary + ": " + Reason(errno);
    }
    return fd;
  }
  struct stat info {};
  if (lstat(temporary.c_str(), &info) != 0) {
    problem = "cannot create " + temporary + ": " + Reason(errno);
    return -1;
  }
  if (S_ISLNK(info.st_mode)) {
    problem = temporary + " is a symbolic link; it is left alone and nothing is written through it";
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = temporary + " is in the way and is not a regular file; it is left alone";
    return -1;
  }
  // A temporary a crash left behind: it never replaced anything, so it holds nothing worth keeping.
  if (unlink(temporary.c_str()) != 0) {
    problem = "cannot remove the stale " + temporary + ": " + Reason(errno);
    return -1;
  }
  fd = open(temporary.c_str(), kFlags, 0644);
  if (fd < 0) {
    problem = "cannot create " + temporary + ": " + Reason(errno);
  }
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

}  // namespace

std::string DataFile::Replace(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  std::string problem;
  int fd = CreateTemporary(temporary, problem);
  if (fd < 0) {
    return problem;
  }
  bool ok = WriteAll(fd, bytes);
  int error = errno;
  if (ok && fsync(fd) != 0) {
    ok = false;
    error = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return "cannot write " + temporary + ": " + Reason(error);
  }
  // rename replaces a link at `path` itself, never the file it points at.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    unlink(temporary.c_str());
    return "cannot replace " + path + ": " + Reason(error);
  }
  // The new name is durable once the directory is; a failure here only risks the old file coming back.
  int dir = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

std::string DataFile::UnusedAsideName(const std::string& path, std::string_view tag) {
  const std::string base = path + "." + std::string(tag) + "-" + LocalStamp();
  std::string name = base;
  for (int n = 2; n <= 100; ++n) {
    struct stat info {};
    if (lstat(name.c_str(), &info) != 0) {
      return errno == ENOENT ? name : std::string();
    }
    name = base + "-" + std::to_string(n);
  }
  return {};
}

}  // namespace rv
