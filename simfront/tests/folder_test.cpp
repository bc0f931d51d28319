// The data folder on a shared machine: one front per folder whatever is deleted in it, a folder
// (or a file in it) another user could have planted refused with what to do, and ctl talking only
// to its own user's front. Ownership cases need another user's files: they run as root, which can
// give a file away (chown), and are skipped otherwise.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "simfront/base/private_files.h"
#include "simfront/tests/harness.h"

namespace orvex::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

bool CanGiveAway() { return ::geteuid() == 0; }

void Give(const std::string& path) { ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path; }

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A listening socket at `path`, as one planted there would be.
class Listener {
 public:
  explicit Listener(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof(a.sun_path) - 1);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  ~Listener() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    ::close(fd_);
  }
  bool Listen() { return bound_ && ::listen(fd_, 8) == 0; }
  // Listens from a child process of another user: the socket is then served by that user.
  bool ListenAs(uid_t uid) {
    int ready[2];
    if (!bound_ || ::pipe(ready) != 0) return false;
    child_ = ::fork();
    if (child_ == 0) {
      if (::setgid(uid) != 0 || ::setuid(uid) != 0 || ::listen(fd_, 8) != 0) _exit(1);
      [[maybe_unused]] ssize_t w = ::write(ready[1], "x", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char b = 0;
    const bool ok = ::read(ready[0], &b, 1) == 1;
    ::close(ready[0]);
    return ok;
  }
  // Bytes sent by whoever connected (nothing when nobody did).
  std::string Received() {
    std::string got;
    for (;;) {
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return got;
      char buf[4096];
      pollfd p{c, POLLIN, 0};
      while (::poll(&p, 1, 1000) > 0) {
        const ssize_t n = ::recv(c, buf, sizeof(buf), 0);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
      }
      ::close(c);
    }
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
  pid_t child_ = -1;
};

class FolderTest : public ::testing::Test {
 protected:
  // A folder a front has run on, stopped.
  void SetUp() override {
    ASSERT_TRUE(front_.Start());
    front_.Stop();
  }
  std::string In(const std::string& name) const { return front_.data_dir() + "/" + name; }

  TempDir dir_;
  SimFront front_{dir_.Sub("data")};
};

// With a front running, every file of its folder deleted (its lock file, the database's shared
// memory, the control socket: anything that could serve as a lock): a second front on the folder
// is still refused, and the first goes on serving.
TEST_F(FolderTest, ASecondFrontIsRefusedWhateverIsDeletedInTheFolder) {
  ASSERT_TRUE(front_.Start());
  for (const auto& e : fs::directory_iterator(front_.data_dir())) fs::remove_all(e.path());
  SimFront second(front_.data_dir());
  EXPECT_FALSE(second.Start());
  EXPECT_NE(second.ErrorText().find("is used by another running front"), std::string::npos) << second.ErrorText();
  Client c(front_.address(), dir_.Sub("flow"));
  EXPECT_TRUE(c.Open()) << "the first front goes on";
}

// What another user could have planted or could change is refused at the start, naming it and
// saying how to fix it; the front starts once it is fixed.
TEST_F(FolderTest, AFolderOrFileAnotherUserControlsIsRefusedWithTheFix) {
  const struct {
    const char* what;
    bool root_only;
    std::function<void()> plant;
    std::vector<std::string> says;
    std::function<void()> fix;
  } cases[] = {
      {"the folder writable by others", false, [&] { fs::permissions(front_.data_dir(), fs::perms(0777)); },
       {front_.data_dir() + " is writable by others (mode 0777)", "chmod go-w"},
       [&] { fs::permissions(front_.data_dir(), fs::perms(0700)); }},
      {"the folder writable by its group", false, [&] { fs::permissions(front_.data_dir(), fs::perms(0770)); },
       {"is writable by its group (mode 0770)"}, [&] { fs::permissions(front_.data_dir(), fs::perms(0700)); }},
      {"a file writable by others", false, [&] { fs::permissions(In("simfront.db"), fs::perms(0606)); },
       {In("simfront.db") + " is writable by others"}, [&] { fs::permissions(In("simfront.db"), fs::perms(0600)); }},
      {"the log a symlink", false,
       [&] {
         fs::remove(In("simfront.log"));
         fs::create_symlink(dir_.Sub("elsewhere"), In("simfront.log"));
       },
       {In("simfront.log") + " is a symlink: remove it"}, [&] { fs::remove(In("simfront.log")); }},
      {"the log with a second name", false,
       [&] {
         fs::remove(In("simfront.log"));
         fs::create_hard_link(dir_.Sub("elsewhere"), In("simfront.log"));
       },
       {In("simfront.log") + " has another name"}, [&] { fs::remove(In("simfront.log")); }},
      {"the folder of another user", true, [&] { Give(front_.data_dir()); },
       {front_.data_dir() + " is owned by uid 65534", "another user may have planted it"},
       [&] { ASSERT_EQ(::chown(front_.data_dir().c_str(), 0, 0), 0); }},
      {"a file of another user", true,
       [&] {
         Write(In("notes.txt"), "planted");
         Give(In("notes.txt"));
       },
       {In("notes.txt") + " is owned by uid 65534"}, [&] { fs::remove(In("notes.txt")); }},
      {"a symlink of another user", true,
       [&] {
         fs::remove(In("simfront.log"));
         fs::create_symlink("/etc/shadow", In("simfront.log"));
         Give(In("simfront.log"));
       },
       {In("simfront.log") + " is owned by uid 65534"}, [&] { fs::remove(In("simfront.log")); }},
      {"the control folder of another user", true, [&] { Give(In("control")); },
       {In("control") + " is owned by uid 65534"}, [&] { fs::remove_all(In("control")); }},
  };
  Write(dir_.Sub("elsewhere"), "untouched\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.root_only && !CanGiveAway()) continue;
    c.plant();
    EXPECT_FALSE(front_.Start()) << "started on a planted folder";
    for (const std::string& words : c.says)
      EXPECT_NE(front_.ErrorText().find(words), std::string::npos) << front_.ErrorText();
    c.fix();
    EXPECT_TRUE(front_.Start()) << front_.ErrorText();
    front_.Stop();
  }
  EXPECT_EQ(ReadFile(dir_.Sub("elsewhere")), "untouched\n") << "the log went through a link";
}

// ctl sends a command (and the password it read) only to a socket of its own user, in a folder
// only that user can enter, served by a process of that user. Sockets are planted where the
// front's is and where older fronts had it; none of them hears anything.
TEST_F(FolderTest, CtlTalksOnlyToItsOwnUsersFront) {
  const struct {
    const char* what;
    bool root_only;
    std::function<void()> plant;  // the control folder made, the socket bound in it
    const char* says;
  } cases[] = {
      {"the folder open to others", false, [&] { fs::permissions(In("control"), fs::perms(0755)); },
       "is open to other users (mode 0755)"},
      {"the folder of another user", true, [&] { Give(In("control")); }, "is owned by uid 65534"},
      {"the socket of another user", true, [&] { Give(In("control/control.sock")); }, "is owned by uid 65534"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.root_only && !CanGiveAway()) continue;
    fs::remove_all(In("control"));
    fs::create_directory(In("control"));
    fs::permissions(In("control"), fs::perms(0700));
    Listener planted(In("control/control.sock"));
    Listener older(In("control.sock"));
    ASSERT_TRUE(planted.Listen() && older.Listen());
    c.plant();
    const CtlResult r = front_.Ctl({"reset-password", "--investor", "100001"}, "planted-pass-1\n");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("not talking to"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(planted.Received(), "");
    EXPECT_EQ(older.Received(), "");
    fs::remove(In("control.sock"));
  }
  // A socket of this user in a private folder, served by another user's process.
  if (!CanGiveAway()) return;
  fs::remove_all(In("control"));
  fs::create_directory(In("control"));
  fs::permissions(In("control"), fs::perms(0700));
  Listener planted(In("control/control.sock"));
  ASSERT_TRUE(planted.ListenAs(kOtherUser));
  const CtlResult r = front_.Ctl({"reset-password", "--investor", "100001"}, "planted-pass-1\n");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("served by a process of uid 65534"), std::string::npos) << r.err;
  EXPECT_EQ(planted.Received(), "");
}

// Whether `uid` may run the front's program (every folder on its way open to that user).
bool RunsAs(uid_t uid, const char* program) {
  const pid_t child = ::fork();
  if (child == 0) _exit(::setgid(uid) == 0 && ::setuid(uid) == 0 && ::access(program, X_OK) == 0 ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder made by root in a folder only root may change (as /var/lib/private holds a service's
// own), removed with what is in it; empty when this machine has none to offer.
class RootsFolder {
 public:
  RootsFolder() {
    for (const char* base : {"/run", "/var/lib"}) {
      const std::string path = std::string(base) + "/orvex-folder-test-" + std::to_string(::getpid());
      if (::mkdir(path.c_str(), 0755) != 0) continue;
      if (orvex::sim::NotRootsAloneAbove(path + "/.").empty()) {
        path_ = path;
        return;
      }
      ::rmdir(path.c_str());
    }
  }
  ~RootsFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The front as a service of its own user (DynamicUser), administered by root: root's ctl talks to
// a front of another user in that user's folder when nothing above the folder is anybody's but
// root's, so that only that user could have made it; the front takes root's ctl. Anywhere another
// user could have put the folder (the temporary folders above), root refuses it as before.
TEST_F(FolderTest, RootAdministersAServiceUsersFrontWhereOnlyRootCouldHavePutItsFolder) {
  if (!CanGiveAway()) GTEST_SKIP() << "needs root, to run a front as another user";
  if (!RunsAs(kOtherUser, ORVEX_SIMFRONT_BIN)) GTEST_SKIP() << "uid 65534 cannot run " << ORVEX_SIMFRONT_BIN;
  RootsFolder base;
  if (base.path().empty()) GTEST_SKIP() << "no folder under /run or /var/lib whose parents are root's alone";
  const std::string data = base.path() + "/data";
  ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
  Give(data);
  SimFront service(data);
  service.set_user(kOtherUser);
  ASSERT_TRUE(service.Start()) << service.ErrorText();
  const CtlResult r = service.Ctl({"list-sessions"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("not talking to"), std::string::npos) << r.err;
  service.Stop();
}

}  // namespace
}  // namespace orvex::test
