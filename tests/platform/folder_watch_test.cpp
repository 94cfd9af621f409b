// Watching a folder: files written, moved in and removed are named once
// each; other folders' files and reads are not.
#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace {

// The watch starts only after old.csv and the inner folder exist, so nothing is pending yet; the
// steps below write a.csv twice, save beside.tmp and rename it to b.csv, remove old.csv, write one
// folder down and read a.csv.
TEST(FolderWatch, NamesEachChangedFileOnce) {
  vela_test::TempFolder folder;
  const std::filesystem::path root = folder.Path();
  std::filesystem::create_directory(root / "inner");
  std::ofstream(root / "old.csv") << "old";
  platform::FolderWatch watch;
  std::string error;
  ASSERT_TRUE(watch.Watch(root.string(), &error)) << error;
  EXPECT_TRUE(watch.TakeChanges().empty());

  std::ofstream(root / "a.csv") << "written";
  std::ofstream(root / "a.csv", std::ios::app) << " twice";
  std::ofstream(root / "beside.tmp") << "saved beside";
  std::filesystem::rename(root / "beside.tmp", root / "b.csv");
  std::filesystem::remove(root / "old.csv");
  std::ofstream(root / "inner" / "c.csv") << "another folder";
  std::ifstream(root / "a.csv").get();

  // a.csv appears once despite two writes, and the rename gives both of its names; inner/c.csv and
  // the read give nothing. The list is sorted because its order is not part of what is checked,
  // and a second take is empty because taking clears it.
  std::vector<std::string> changes = watch.TakeChanges();
  std::sort(changes.begin(), changes.end());
  EXPECT_EQ(changes, (std::vector<std::string>{"a.csv", "b.csv", "beside.tmp", "old.csv"}));
  EXPECT_TRUE(watch.TakeChanges().empty());
}

// The error text must name the folder that was asked for.
TEST(FolderWatch, AMissingFolderIsAnError) {
  platform::FolderWatch watch;
  std::string error;
  EXPECT_FALSE(watch.Watch("/nonexistent/folder", &error));
  EXPECT_NE(error.find("/nonexistent/folder"), std::string::npos) << error;
}

}  // namespace
