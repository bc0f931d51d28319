#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/tests/access_testing.h"
#include "sdk/tests/temp_dir.h"

namespace orvex::platform {
namespace {

using orvex::test::ReadFile;
using orvex::test::TempDir;

bool Put(const std::string& path, const std::string& text) {
  File f = Open(path, OpenMode::kWrite);
  return f && Truncate(f, 0) && WriteAt(f, text.data(), text.size(), 0) && f.Close();
}

// '\' separates on Windows only; '/' everywhere.
const bool kBackslashSeparates = IsPathSeparator('\\');

TEST(Paths, JoinAndParent) {
  const struct {
    const char* dir;
    const char* joined;  // with "f"
    const char* joinedHere;  // where '\' is a separator, when it differs
  } joins[] = {
      {"d", "d?f", nullptr},
      {"d/", "d/f", nullptr},
      {"d\\", "d\\?f", "d\\f"},
      {"", "f", nullptr},
  };
  const std::string separator(1, PathSeparator());
  for (const auto& c : joins) {
    std::string want = kBackslashSeparates && c.joinedHere ? c.joinedHere : c.joined;
    if (const auto at = want.find('?'); at != std::string::npos) want.replace(at, 1, separator);
    EXPECT_EQ(JoinPath(c.dir, "f"), want) << c.dir;
  }
  const struct {
    const char* path;
    const char* parent;
    const char* parentHere;  // where '\' is a separator, when it differs
  } parents[] = {
      {"a/b/c", "a/b", nullptr}, {"a//c", "a", nullptr},   {"/c", "/", nullptr},
      {"c", ".", nullptr},       {"a\\b", ".", "a"},       {"C:\\d\\DSS.dat", ".", "C:\\d"},
  };
  for (const auto& c : parents)
    EXPECT_EQ(ParentDirectory(c.path), kBackslashSeparates && c.parentHere ? c.parentHere : c.parent) << c.path;
}

TEST(Folders, CreatedLevelByLevelOwnerOnly) {
  TempDir dir;
  bool created = false;
  // Mixed separators: on Windows a/b\c is three levels, elsewhere "b\c" is one name.
  const std::string nested = dir.Sub("a/b\\c");
  {
    testing::OthersMayRead shared;
    ASSERT_TRUE(CreateDirectories(nested, &created));
  }
  EXPECT_TRUE(created);
  EXPECT_TRUE(IsDirectory(nested));
  EXPECT_EQ(IsDirectory(dir.Sub("a/b")), kBackslashSeparates);
  EXPECT_TRUE(testing::OwnerOnly(dir.Sub("a")));
  EXPECT_TRUE(testing::OwnerOnly(nested));
  ASSERT_TRUE(CreateDirectories(nested + "/", &created)) << "a trailing separator";
  EXPECT_FALSE(created) << "it was there";
  EXPECT_FALSE(MakeDirectory(nested));
  EXPECT_EQ(errno, EEXIST);
}

TEST(Folders, AGbkNameIsTheSameNameOnDisk) {
  TempDir dir;
  const std::string gbk = "\xCA\xFD\xBE\xDD";  // 数据 in GBK
  ASSERT_TRUE(MakeDirectory(dir.Sub(gbk)));
  ASSERT_TRUE(Put(dir.Sub(gbk) + "/x", "y"));
  File f = Open(dir.Sub(gbk) + "/x", OpenMode::kRead);
  std::string back;
  ASSERT_TRUE(f && ReadAll(f, back));
  EXPECT_EQ(back, "y");
  // Windows names it in UTF-16 from GBK, whatever its ANSI code page; POSIX keeps the bytes.
  const auto entry = *std::filesystem::directory_iterator(dir.path());
  const std::u8string name = entry.path().filename().u8string();
  const std::string native = entry.path().filename().string();
  EXPECT_TRUE(name == u8"数据" || native == gbk);
}

TEST(Files, OpenModes) {
  TempDir dir;
  const std::string path = dir.Sub("f");
  EXPECT_FALSE(Open(path, OpenMode::kRead));
  EXPECT_EQ(errno, ENOENT);
  {
    File a = Open(path, OpenMode::kAppend);
    File b = Open(path, OpenMode::kAppend);
    ASSERT_TRUE(a && b);
    // Appends of two openers follow each other; none overwrites the other.
    EXPECT_TRUE(WriteAll(a, "1", 1));
    EXPECT_TRUE(WriteAll(b, "22", 2));
    EXPECT_TRUE(WriteAll(a, "333", 3));
    EXPECT_EQ(FileSize(b), 6);
  }
  EXPECT_EQ(ReadFile(path), "122333");
  EXPECT_FALSE(Open(path, OpenMode::kCreateNew));
  EXPECT_EQ(errno, EEXIST);
  File rw = Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(rw);
  EXPECT_TRUE(WriteAt(rw, "x", 1, 10)) << "past the end";
  EXPECT_EQ(FileSize(rw), 11);
  EXPECT_TRUE(Truncate(rw, 3));
  char buf[8];
  EXPECT_EQ(ReadAt(rw, buf, sizeof buf, 1), 2u);
  EXPECT_EQ(std::string(buf, 2), "22");
  EXPECT_TRUE(Sync(rw));
}

TEST(Files, RenameOverReplacesInOneStepAndNeverMixes) {
  TempDir dir;
  const std::string target = dir.Sub("t"), temp = dir.Sub("t.tmp");
  ASSERT_TRUE(Put(target, "old"));
  ASSERT_TRUE(Put(temp, "new!"));
  FileIdentity before, after;
  {
    File reader = Open(target, OpenMode::kRead);
    ASSERT_TRUE(reader && Identify(reader, &before));
    // POSIX replaces it under the reader; Windows keeps the name while the reader holds it.
    EXPECT_EQ(RenameOver(temp, target), ReplacesOpenFiles());
    char buf[8];
    EXPECT_EQ(std::string(buf, ReadAt(reader, buf, sizeof buf, 0)), "old") << "the reader's file is whole";
  }
  if (!ReplacesOpenFiles()) {
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadFile(target), "old");
    ASSERT_TRUE(RenameOver(temp, target)) << "once the reader is gone";
  }
  EXPECT_EQ(ReadFile(target), "new!");
  EXPECT_FALSE(PathExists(temp));
  File now = Open(target, OpenMode::kRead);
  ASSERT_TRUE(now && Identify(now, &after));
  EXPECT_FALSE(before == after) << "another file";
  FileIdentity again;
  ASSERT_TRUE(Identify(Open(target, OpenMode::kRead), &again));
  EXPECT_TRUE(after == again) << "the same file";
}

TEST(Files, ALinkNeverReplacesWhatIsThere) {
  TempDir dir;
  ASSERT_TRUE(Put(dir.Sub("a"), "a"));
  ASSERT_TRUE(Put(dir.Sub("b"), "b"));
  EXPECT_FALSE(LinkFile(dir.Sub("a"), dir.Sub("b")));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadFile(dir.Sub("b")), "b");
  EXPECT_TRUE(LinkFile(dir.Sub("a"), dir.Sub("c")));
  EXPECT_EQ(ReadFile(dir.Sub("c")), "a");
  EXPECT_TRUE(RemoveFile(dir.Sub("a")));
  EXPECT_EQ(ReadFile(dir.Sub("c")), "a");
}

TEST(Files, TheLockHoldsUpLockersOnlyNotReadersOrWriters) {
  TempDir dir;
  const std::string path = dir.Sub("f");
  ASSERT_TRUE(Put(path, "abc"));
  File locker = Open(path, OpenMode::kReadWrite);
  File other = Open(path, OpenMode::kReadWrite);
  ASSERT_TRUE(locker && other);
  ASSERT_TRUE(LockExclusive(locker));
  char buf[4];
  EXPECT_EQ(ReadAt(other, buf, 3, 0), 3u);
  EXPECT_TRUE(WriteAt(other, "X", 1, 0));
  Unlock(locker);
  ASSERT_TRUE(LockExclusive(other)) << "free again";
  Unlock(other);
  EXPECT_EQ(ReadFile(path), "Xbc");
}

TEST(Files, CreatedOwnerOnly) {
  TempDir dir;
  testing::OthersMayRead shared;
  for (OpenMode mode : {OpenMode::kWrite, OpenMode::kAppend, OpenMode::kCreateNew}) {
    const std::string path = dir.Sub("f" + std::to_string(static_cast<int>(mode)));
    ASSERT_TRUE(Open(path, mode));
    EXPECT_TRUE(testing::OwnerOnly(path));
  }
}

}  // namespace
}  // namespace orvex::platform

namespace orvex::platform {
namespace {

TEST(SharedMappings, TwoMappingsOfOneFileShareTheirBytes) {
  TempDir dir;
  const std::string path = dir.Sub("trace");
  constexpr std::size_t kSize = 1 << 16;
  SharedMapping writer, reader, wrongSize, missing;
  ASSERT_TRUE(writer.Create(path, kSize));
  EXPECT_EQ(static_cast<unsigned char*>(writer.data())[kSize - 1], 0) << "created zeroed";
  EXPECT_FALSE(writer.Create(path, kSize)) << "one file per mapping";
  ASSERT_TRUE(reader.Attach(path, kSize));
  static_cast<unsigned char*>(writer.data())[12345] = 0x5A;
  EXPECT_EQ(static_cast<unsigned char*>(reader.data())[12345], 0x5A);
  EXPECT_FALSE(wrongSize.Attach(path, kSize / 2)) << "a file of another size is not one of ours";
  EXPECT_FALSE(missing.Attach(dir.Sub("none"), kSize));
  EXPECT_EQ(missing.data(), nullptr);
}

}  // namespace
}  // namespace orvex::platform
