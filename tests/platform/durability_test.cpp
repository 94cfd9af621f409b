// What survives a crash or a power cut: each replaced or moved file's folder
// reaches the disk after the rename, the temporary files a crash leaves are
// swept, and a replaced file keeps its permissions.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/recycle_bin.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// What fsync was called on while a test listens: the paths of the files
// and folders, in order.
std::vector<std::string>* g_synced = nullptr;

}  // namespace

// Every fsync of the program (this test's own definition comes first) is
// noted, then done.
extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (g_synced) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = readlink(link.c_str(), target, sizeof(target) - 1);
    g_synced->push_back(size > 0 ? std::string(target, static_cast<size_t>(size)) : std::string());
  }
  return real(fd);
}

namespace {

class DurabilityTest : public testing::Test {
 protected:
  void SetUp() override { g_synced = &synced_; }
  void TearDown() override { g_synced = nullptr; }

  std::string Folder(const std::string& name) {
    fs::create_directories(fs::path(folder_.Path()) / name);
    return fs::canonical(fs::path(folder_.Path()) / name).string();
  }
  bool Synced(const std::string& path) const {
    for (const std::string& synced : synced_)
      if (synced == path) return true;
    return false;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  vela_test::TempFolder folder_;
  vela_test::ScopedEnv data_home_{"XDG_DATA_HOME", (folder_.Path() + "/data").c_str()};
  std::vector<std::string> synced_;
};

TEST_F(DurabilityTest, EachNewNameReachesTheDiskWithItsFolder) {
  const std::string saves = Folder("save");
  struct Case {
    const char* what;
    std::function<bool()> write;
    std::vector<std::string> folders;
  } cases[] = {
      {"a replaced file", [&] { return platform::WriteFileAtomically(saves + "/data001.sav", "one"); }, {saves}},
      {"a new file", [&] { return platform::WriteNewFileAtomically(saves + "/ss1.sav", "two"); }, {saves}},
      {"a file put in the trash",
       [&] { return platform::MoveToTrash(saves + "/ss1.sav"); },
       {saves, Folder("data/Trash/files"), Folder("data/Trash/info")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    synced_.clear();
    ASSERT_TRUE(c.write());
    for (const std::string& folder : c.folders) EXPECT_TRUE(Synced(folder)) << folder;
  }
}

TEST_F(DurabilityTest, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
  const std::string saves = Folder("save");
  const std::string kept = saves + "/private.sav";
  std::ofstream(kept) << "old";
  ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
  ASSERT_TRUE(platform::WriteFileAtomically(kept, "new"));
  EXPECT_EQ(ModeOf(kept), 0600u);

  const mode_t before = umask(0);
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    umask(mask);
    const std::string fresh = saves + "/fresh" + std::to_string(mask) + ".sav";
    ASSERT_TRUE(platform::WriteFileAtomically(fresh, "bytes"));
    EXPECT_EQ(ModeOf(fresh), 0666u & ~mask) << std::oct << mask;
    const std::string other = saves + "/new" + std::to_string(mask) + ".sav";
    ASSERT_TRUE(platform::WriteNewFileAtomically(other, "bytes"));
    EXPECT_EQ(ModeOf(other), 0666u & ~mask) << std::oct << mask;
  }
  umask(before);
}

// Only the temporary files of an earlier run go: not this run's, not other
// names, not what is not a plain file.
TEST_F(DurabilityTest, TheTemporaryFilesOfAnEarlierRunAreSwept) {
  const std::string saves = Folder("save");
  const auto make = [&](const std::string& name, bool old) {
    const std::string path = saves + "/" + name;
    std::ofstream(path) << "left";
    if (old) fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  make("data001.sav.tmpAb3dE9", true);
  make("data0000.sav.tmpZZZZZZ", true);
  make("data002.sav.tmpAb3dE9", false);  // written by this run
  make("data003.sav.tmpAb3d", true);     // not the pattern
  make("data004.sav.tmpAb3d-9", true);
  make(".tmpAb3dE9", true);  // no name before the mark
  make("data005.sav", true);
  fs::create_directories(saves + "/folder.tmpAb3dE9");
  EXPECT_EQ(platform::RemoveStaleTemporaryFiles(saves), 2);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(saves)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".tmpAb3dE9", "data002.sav.tmpAb3dE9", "data003.sav.tmpAb3d",
                                            "data004.sav.tmpAb3d-9", "data005.sav", "folder.tmpAb3dE9"}));
}

}  // namespace
