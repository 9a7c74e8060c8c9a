#include "platform/core/DataFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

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

std::string TemporaryFor(const std::string& path) {
  return path + "." + std::to_string(static_cast<long>(getpid())) + ".tmp";
}

// Writes the whole temporary and syncs it; removes it on failure. "" or what went wrong.
std::string WriteTemporary(const std::string& temporary, std::string_view bytes) {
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
  return {};
}

void SyncDirectoryOf(const std::string& path) {
  // The new name is durable once the directory is; a failure here only risks the old file coming back.
  int dir = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// Gives `from` the name `to` unless something already has it (false, errno EEXIST then). Kept to this
// one function because how that is done atomically depends on the system and its file system.
bool RenameWithoutReplacing(const char* from, const char* to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return true;
  }
  // A file system without the flag says EINVAL; everything else is the answer.
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
#endif
  // A hard link fails with EEXIST when the name is taken, atomically, like the rename above.
  if (link(from, to) == 0) {
    unlink(from);
    return true;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EOPNOTSUPP) {
    return false;
  }
  // No hard links here either (some in-memory and FAT-like file systems): look, then rename. Only a
  // writer in the same instant can slip between the two, and only where nothing better exists.
  struct stat info {};
  if (lstat(to, &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from, to) == 0;
}

}  // namespace

std::string DataFile::Replace(const std::string& path, std::string_view bytes) {
  const std::string temporary = TemporaryFor(path);
  if (std::string problem = WriteTemporary(temporary, bytes); !problem.empty()) {
    return problem;
  }
  // rename replaces a link at `path` itself, never the file it points at.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return "cannot replace " + path + ": " + Reason(error);
  }
  SyncDirectoryOf(path);
  return {};
}

std::string DataFile::CreateNew(const std::string& path, std::string_view bytes, bool& taken) {
  taken = false;
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    taken = true;
    return path + " exists";
  }
  const std::string temporary = TemporaryFor(path);
  if (std::string problem = WriteTemporary(temporary, bytes); !problem.empty()) {
    return problem;
  }
  if (!RenameWithoutReplacing(temporary.c_str(), path.c_str())) {
    const int error = errno;
    unlink(temporary.c_str());
    taken = error == EEXIST;
    return "cannot create " + path + ": " + Reason(error);
  }
  SyncDirectoryOf(path);
  return {};
}

int DataFile::RemoveStaleTemporaries(const std::string& directory, long seconds) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    return 0;
  }
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) {
      continue;
    }
    const std::string path = directory + "/" + std::string(name);
    struct stat info {};
    // Regular files only, never through a link; a temporary touched lately may be a live writer's.
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || now - info.st_mtime < seconds) {
      continue;
    }
    if (unlink(path.c_str()) == 0) {
      ++removed;
    }
  }
  closedir(dir);
  return removed;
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
