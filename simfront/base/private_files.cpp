/*
 * Checks on who can change the files and folders the front relies on, reported as text for the
 * operator. NotAloneOf holds the ownership and mode rule, and the folder walk, MakePrivateFolder
 * and OpenPrivateAppend reach it through NotOursAlone, which fills in the process's effective
 * user. An empty string means no problem; otherwise the first problem found comes back and the
 * checking stops. NotRootsAloneAbove applies its own stricter rule to parent folders.
 */
#include "simfront/base/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvex::sim {
namespace {

// A failed lookup, an unknown uid or an entry too long for the buffer leaves just the number, so a
// message can still be built.
std::string UserName(uid_t uid) {
  std::string name = "uid " + std::to_string(uid);
  passwd pw{};
  passwd* found = nullptr;
  char buf[1024];
  if (getpwuid_r(uid, &pw, buf, sizeof(buf), &found) == 0 && found != nullptr) name += std::string(" (") + pw.pw_name + ")";
  return name;
}

std::string Octal(mode_t mode) {
  char buf[8];
  // The mask drops the file type bits, leaving at most four octal digits: a folder's 040775 prints
  // as 0775.
  std::snprintf(buf, sizeof(buf), "%04o", static_cast<unsigned>(mode & 07777));
  return buf;
}

// Folders inside the data folder are the front's own (the control socket's): one level is all
// it makes, a few are allowed for what an operator keeps there.
constexpr int kCheckedDepth = 4;

// Depth 1 is the data folder itself. Folders down to depth 4 are read; a folder found at depth 4
// is checked as an entry but not opened.
std::string CheckEntries(const std::string& dir, int depth) {
  // Only the top folder may be a symlink. Below it O_NOFOLLOW refuses an entry swapped for a
  // symlink after its check.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (depth > 1 ? O_NOFOLLOW : 0));
  if (fd < 0) return "cannot read the folder " + dir + ": " + std::strerror(errno);
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return "cannot read the folder " + dir + ": " + std::strerror(errno);
  }
  std::string problem;
  while (problem.empty()) {
    const dirent* e = ::readdir(d);
    if (e == nullptr) break;
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const std::string path = dir + "/" + name;
    // Looking up by descriptor keeps the check on the folder that was opened, even if its path is
    // renamed meanwhile.
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    problem = NotOursAlone(path, st);
    if (problem.empty() && S_ISDIR(st.st_mode) && depth < kCheckedDepth) problem = CheckEntries(path, depth + 1);
  }
  ::closedir(d);
  return problem;
}

}  // namespace

std::string NotOursAlone(const std::string& path, const struct stat& st) { return NotAloneOf(::geteuid(), path, st); }

std::string NotAloneOf(uid_t me, const std::string& path, const struct stat& st) {
  if (st.st_uid != me)
    return path + " is owned by " + UserName(st.st_uid) + ", not by " + UserName(me) +
           " who runs the front: another user may have planted it. Remove it (or, if it is yours, chown it to " +
           UserName(me) + "), then start again";
  // Mode 0644 passes, 0664 is reported for its group and 0666 for others. Read permission is not
  // judged.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return path + " is writable by " + ((st.st_mode & S_IWOTH) ? "others" : "its group") + " (mode " +
           Octal(st.st_mode) + "): another user could plant or change files there. Run chmod go-w '" + path +
           "', then start again";
  return {};
}

std::string NotRootsAloneAbove(const std::string& dir) {
  char* real = ::realpath(dir.c_str(), nullptr);
  if (real == nullptr) return "cannot find the folder " + dir + ": " + std::strerror(errno);
  std::string path = real;
  std::free(real);
  // The path is shortened before each check, so `dir` itself is not judged: for /srv/a/b the loop
  // looks at /srv/a, /srv and /.
  while (path != "/") {
    const std::size_t cut = path.rfind('/');
    path = cut == 0 ? "/" : path.substr(0, cut);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "cannot read the folder " + path + ": " + std::strerror(errno);
    if (st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
      return path + " (above " + dir + ") is not root's alone (owner " + UserName(st.st_uid) + ", mode " +
             Octal(st.st_mode) + ")";
  }
  return {};
}

std::string CheckDataFolder(const std::string& dir) {
  // The folder itself may be reached through a symlink of the operator's; what counts is the folder.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return "cannot read the folder " + dir + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return dir + " is not a folder";
  if (std::string problem = NotOursAlone(dir, st); !problem.empty()) return problem;
  return CheckEntries(dir, 1);
}

bool MakePrivateFolder(const std::string& path, std::string* error) {
  // An existing name is no failure here; the checks below decide whether what stands there will
  // do.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot make the folder " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // lstat does not follow a final symlink, so a link to a folder fails the S_ISDIR test.
  if (::lstat(path.c_str(), &st) != 0) {
    *error = "cannot read the folder " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = path + " is not a folder (a symlink or a file took its place): remove it, then start again";
    return false;
  }
  if (std::string problem = NotOursAlone(path, st); !problem.empty()) {
    *error = problem;
    return false;
  }
  // Only extra read or search bits get this far: 0755 is narrowed to 0700, while 0775 was already
  // refused above.
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
    *error = "cannot make " + path + " private (chmod 700): " + std::strerror(errno);
    return false;
  }
  return true;
}

int OpenPrivateAppend(const std::string& path, std::string* error) {
  // The mode 0600 counts only when this call creates the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    *error = errno == ELOOP ? path + " is a symlink: remove it, then start again"
                            : "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  std::string problem;
  // Checking the open descriptor ties the answer to the file that will be written, whatever
  // happens to the path.
  if (::fstat(fd, &st) != 0) problem = "cannot read " + path + ": " + std::strerror(errno);
  else if (!S_ISREG(st.st_mode)) problem = path + " is not a plain file: remove it, then start again";
  else if (st.st_nlink != 1) problem = path + " has another name (a hard link): remove it, then start again";
  else problem = NotOursAlone(path, st);
  // The caller owns the descriptor and closes it.
  if (problem.empty()) return fd;
  ::close(fd);
  *error = problem;
  return -1;
}

}  // namespace orvex::sim
