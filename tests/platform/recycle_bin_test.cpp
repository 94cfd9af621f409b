// The desktop trash: files moved there with their record, names that are
// taken already, and what is refused.
#include "platform/recycle_bin.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as text; a missing file gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "YYYY-MM-DDThh:mm:ss": digits, and the separators in their places.
bool IsLocalTime(const std::string& text) {
  // A '0' in the pattern stands for any digit and every other character must match exactly, so the
  // text must be exactly 19 characters long.
  const std::string pattern = "0000-00-00T00:00:00";
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == '0' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
  return true;
}

// XDG_DATA_HOME points into the temporary folder, so the trash lands under data/Trash there.
// data_home_ is declared after folder_ because it reads folder_.Path() while it is built.
class RecycleBinTest : public testing::Test {
 protected:
  fs::path Trash() const { return fs::path(folder_.Path()) / "data/Trash"; }
  // The files sit in "game save", whose space is needed to check the escaping in the record.
  std::string MakeFile(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(folder_.Path()) / "game save");
    fs::path path = fs::path(folder_.Path()) / "game save" / name;
    std::ofstream(path) << text;
    return path.string();
  }

  vela_test::TempFolder folder_;
  vela_test::ScopedEnv data_home_{"XDG_DATA_HOME", (folder_.Path() + "/data").c_str()};
};

TEST_F(RecycleBinTest, MovesTheFileWithARecordOfWhereItCameFrom) {
  std::string path = MakeFile("ss1.sav", "first");
  ASSERT_TRUE(platform::MoveToTrash(path));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(ReadText(Trash() / "files/ss1.sav"), "first");
  std::string record = ReadText(Trash() / "info/ss1.sav.trashinfo");
  // The path escaped as a URL: the space in "game save" becomes %20.
  std::string expected_path = fs::canonical(folder_.Path()).string() + "/game%20save/ss1.sav";
  // The record must start with this header and the escaped canonical path, then the deletion time
  // and a final newline.
  const std::string head = "[Trash Info]\nPath=" + expected_path + "\nDeletionDate=";
  ASSERT_EQ(record.substr(0, head.size()), head);
  // The time is whatever lies between the head and the last character.
  EXPECT_TRUE(IsLocalTime(record.substr(head.size(), record.size() - head.size() - 1))) << record;
  EXPECT_EQ(record.back(), '\n');
  // The trash's files folder is open to its owner only: mode 0700.
  EXPECT_EQ(fs::status(Trash() / "files").permissions() & fs::perms::all, fs::perms::owner_all);
}

// The first file keeps its name; later ones get .2 and .3 before the extension, and each record is
// named after the numbered file.
TEST_F(RecycleBinTest, ANameTakenInTheTrashGetsANumber) {
  for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(platform::MoveToTrash(MakeFile("a.sav", text)));
  EXPECT_EQ(ReadText(Trash() / "files/a.sav"), "one");
  EXPECT_EQ(ReadText(Trash() / "files/a.2.sav"), "two");
  EXPECT_EQ(ReadText(Trash() / "files/a.3.sav"), "three");
  EXPECT_TRUE(fs::exists(Trash() / "info/a.3.sav.trashinfo"));
}

// A folder is refused and left in place, and so is a missing file. DisposeOfFile reports kFailed
// for the missing file and kTrashed for a real one.
TEST_F(RecycleBinTest, FoldersAndMissingFilesAreRefused) {
  fs::create_directories(fs::path(folder_.Path()) / "a folder");
  EXPECT_FALSE(platform::MoveToTrash(folder_.Path() + "/a folder"));
  EXPECT_FALSE(platform::MoveToTrash(folder_.Path() + "/missing.sav"));
  EXPECT_TRUE(fs::exists(fs::path(folder_.Path()) / "a folder"));
  EXPECT_EQ(platform::DisposeOfFile(folder_.Path() + "/missing.sav"), platform::DisposeResult::kFailed);
  EXPECT_EQ(platform::DisposeOfFile(MakeFile("b.sav", "b")), platform::DisposeResult::kTrashed);
}

}  // namespace
