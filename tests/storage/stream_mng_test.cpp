// The stream manager: folder tables, the disk walk, archives in folders and in
// archives, the archive cache, add-on archives and names that try to leave the
// game's folders. Each test runs in a game folder of its own (the current
// folder), with a file outside it that names must not reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "framework/component/guids.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "storage/archive_format.h"
#include "storage/archive_support.h"
#include "storage/file_stream.h"
#include "storage/stream_setup.h"
#include "support/captured_output.h"

namespace {

namespace fs = std::filesystem;
using archive_test::BuildArchive;
using archive_test::Bytes;
using archive_test::TextBytes;
using archive_test::WriteArchiveFile;

// The fixture makes a fresh "game" folder under a temporary root and makes it the current folder,
// so relative names resolve inside it. It puts secret.txt one level above as the file that
// escaping names aim at. Each test builds its own VelaStreamMng rather than using the process-wide
// one, so folder tables and the archive cache start empty.
class StreamMngTest : public archive_test::SecureFixture {
 protected:
  void SetUp() override {
    archive_test::SecureFixture::SetUp();
    // A skipped fixture leaves previous_ empty, so TearDown then leaves the current folder as it
    // is.
    if (IsSkipped()) return;
    // Saved so TearDown can step back out of the temporary folder before root_ is destroyed along
    // with the fixture.
    previous_ = fs::current_path();
    game_ = root_.Path() / "game";
    fs::create_directories(game_);
    fs::current_path(game_);
    // Outside game_, so a name must climb out of the current folder to reach it.
    WriteFile(root_.Path() / "secret.txt", "secret");
  }
  void TearDown() override {
    if (!previous_.empty()) fs::current_path(previous_);
  }

  static void WriteFile(const fs::path& path, const std::string& text) {
    // Creating parents lets a test write a deep name such as base/pic/bg/a.txt in one call; a bare
    // name has no parent and lands in the current folder.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    stream_test::WriteFileBytes(path, TextBytes(text));
  }
  // Replaces a file the way an installer would: a new file renamed over it.
  static void ReplaceArchive(const fs::path& path, const archive_test::Entries& entries) {
    // The new file sits beside the target, so the rename stays within one folder and swaps the
    // whole file at once.
    fs::path fresh = path.string() + ".new";
    WriteArchiveFile(fresh, entries);
    fs::rename(fresh, path);
  }
  // The content of a resource, or "<none>".
  std::string Read(std::string_view name) {
    IGStream* raw = nullptr;
    if (Failed(manager_->OpenStream(name, &raw))) {
      EXPECT_EQ(raw, nullptr);
      return "<none>";
    }
    ref_ptr<IGStream> stream = ref_ptr<IGStream>::Adopt(raw);
    Bytes bytes = stream_test::ReadAll(stream.get());
    return std::string(bytes.begin(), bytes.end());
  }
  bool Cached(const std::string& key) {
    // Looks the key up in the manager's archive cache directly, so asking opens nothing; keys are
    // archive names as the tests spell them, such as "data/pic.arc".
    return static_cast<bool>(VelaIfCashFind<IGArchive>(manager_->GetArchiveCache(), key));
  }
  uint32_t CachedCount() {
    VelaIfCashStatistics stats;
    manager_->GetArchiveCache()->GetStatistics(&stats);
    // count is the number of archives held right now, compared against kArchiveCacheSize when the
    // cache is filled past its limit.
    return stats.count;
  }

  stream_test::TempDir root_;
  fs::path game_;
  fs::path previous_;
  ref_ptr<VelaStreamMng> manager_{new VelaStreamMng()};
};

TEST_F(StreamMngTest, PlacesAreSearchedInOrder) {
  WriteFile("base/pic/a.txt", "base-a");
  WriteFile("extra/pic/a.txt", "extra-a");
  WriteFile("extra/pic/b.txt", "extra-b");
  // SetFolder starts the list for "pic" and AddFolder appends to it; GetFolder shows the backslash
  // stored as "/" and each place ending in "/".
  EXPECT_EQ(manager_->SetFolder("pic", "base/pic"), S_OK);
  EXPECT_EQ(manager_->AddFolder("pic", "extra\\pic"), S_OK);
  EXPECT_EQ(manager_->GetFolder("pic"), (std::vector<std::string>{"base/pic/", "extra/pic/"}));
  // a.txt exists in both places, so the first place wins; b.txt exists only in the second, so the
  // search falls through to it.
  EXPECT_EQ(Read("pic/a.txt"), "base-a");
  EXPECT_EQ(Read("pic/b.txt"), "extra-b");
  EXPECT_EQ(Read("pic/c.txt"), "<none>");
  EXPECT_EQ(manager_->Query("pic/c.txt"), kVelaResolveNotFound);
  manager_->SetFolder("pic", "extra/pic");  // replaces the list
  EXPECT_EQ(Read("pic/a.txt"), "extra-a");
  // With a null out pointer the open fails even though the file exists.
  EXPECT_EQ(manager_->OpenStream("pic/a.txt", nullptr), E_FAIL);
}

TEST_F(StreamMngTest, AnUnmappedLogicalFolderIsADiskFolder) {
  WriteFile("se/click.wav", "click");
  EXPECT_EQ(Read("se/click.wav"), "click");
  EXPECT_EQ(manager_->Query("se/click.wav"), kVelaResolveDiskFile);
  // A trailing separator asks for a folder; "se" without it asks for a file, and there is none.
  EXPECT_EQ(manager_->Query("se/"), kVelaResolveDiskFolder);
  EXPECT_EQ(manager_->Query("se"), kVelaResolveNotFound);  // a folder is not a file
  EXPECT_EQ(manager_->Query("voice/none.ogg"), kVelaResolveNotFound);
  // An empty place maps nothing, so the name stays a disk name.
  manager_->SetFolder("se", "");
  EXPECT_TRUE(manager_->GetFolder("se").empty());
  EXPECT_EQ(Read("se/click.wav"), "click");
}

TEST_F(StreamMngTest, NameFormsResolveAlike) {
  WriteFile("base/pic/bg/a.txt", "A");
  manager_->SetFolder("pic", "base/pic");
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"pic/bg/a.txt", "A"},     {"pic\\bg\\a.txt", "A"},     {"pic//bg\\\\a.txt", "A"}, {"skipped|pic/bg/a.txt", "A"},
      {"a|b|pic/bg/a.txt", "A"}, {"pic/bg/a.txt|", "<none>"}, {"pic/bg/./a.txt", "A"},   {"pic/bg/a.txt/", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.name), c.expected) << c.name;
}

TEST_F(StreamMngTest, ProgramNamesAreShiftJisAndDiskNamesUtf8) {
  WriteFile(fs::path(u8"base/pic/背景/表.txt"), "sjis");  // 表 ends in the byte of "\"
  manager_->SetFolder("pic", "base/pic");
  EXPECT_EQ(Read("pic/背景/表.txt"), "sjis");
  // The backslash form must reach the same UTF-8 file on disk, so the byte of 表 noted above must
  // stay part of the character instead of starting a new folder.
  EXPECT_EQ(Read("pic\\背景\\表.txt"), "sjis");
}

TEST_F(StreamMngTest, DiskNamesDifferingOnlyInCaseAreFound) {
  WriteFile("base/pic/BG/Bg01.PGX", "bg01");
  WriteFile("base/pic/x.txt", "lower");
  WriteFile("base/pic/X.txt", "upper");
  manager_->SetFolder("Pic", "base/pic");
  // Neither BG nor Bg01.PGX matches in exact case, so each level of the path falls back to a match
  // that ignores case.
  EXPECT_EQ(Read("Pic/bg/bg01.pgx"), "bg01");
  EXPECT_EQ(Read("Pic/BG/Bg01.PGX"), "bg01");
  EXPECT_EQ(Read("Pic/x.txt"), "lower");  // an exact name is taken first
  EXPECT_EQ(Read("Pic/X.txt"), "upper");
  EXPECT_EQ(Read("pic/x.txt"), "<none>");  // logical folder names are exact
}

// A name missing in its exact case makes the folder be listed; the listing
// is kept (a voice folder may hold ten thousand files), so a file another
// program drops in later is seen only once the program itself writes into
// that folder.
TEST_F(StreamMngTest, AFolderIsListedOnceUntilTheProgramWritesThere) {
  // Each writer is a different way the program itself creates a file, and each must make the
  // manager drop the folder's kept listing.
  struct Writer {
    const char* name;
    std::function<bool(const std::string&)> write;
  };
  const Writer writers[] = {
      {"file stream",
       [](const std::string& path) {
         ref_ptr<VelaFileStream> file(new VelaFileStream());
         return file->Open(path.c_str(), "wb");
       }},
      {"atomic replace", [](const std::string& path) { return platform::WriteFileAtomically(path, "x"); }},
  };
  // round gives each writer a folder of its own, so a listing kept in one round cannot affect the
  // next.
  int round = 0;
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.name);
    const std::string folder = "voice" + std::to_string(round++);
    WriteFile(folder + "/Known.WAV", "known");
    manager_->SetFolder("v", folder);
    // The lower-case name misses in exact case, so the folder is listed and the listing kept.
    EXPECT_EQ(Read("v/known.wav"), "known");
    WriteFile(folder + "/Late.WAV", "late");  // written behind the program's back
    // The kept listing was taken before Late.WAV existed, so the case-ignoring match cannot find
    // it.
    EXPECT_EQ(Read("v/late.wav"), "<none>");
    EXPECT_EQ(Read("v/Late.WAV"), "late");  // an exact name never needs the listing
    // Any file the program writes into the folder drops the kept listing, so the next miss lists
    // the folder again and finds Late.WAV.
    ASSERT_TRUE(writer.write(folder + "/saved.dat"));
    EXPECT_EQ(Read("v/late.wav"), "late");
  }
}

TEST_F(StreamMngTest, ArchivesServeAsPlaces) {
  WriteArchiveFile("data/pic.arc", {{"bg/a.txt", TextBytes("in-archive")}, {"sys/b.txt", TextBytes("b")}});
  // old.arc is written in the 2.0 format, while pic.arc uses the helper's default, whose names are
  // matched upper-cased.
  WriteArchiveFile("data/old.arc", {{"bg/a.txt", TextBytes("old")}}, VelaArchiveFormat::k20);
  manager_->SetFolder("pic", "data/pic.arc");
  manager_->SetFolder("old", "data/old.arc");
  EXPECT_EQ(manager_->Query("pic/bg/a.txt"), kVelaResolveArchiveFile);
  EXPECT_EQ(Read("pic/bg/a.txt"), "in-archive");
  EXPECT_EQ(Read("pic/BG/A.TXT"), "in-archive");  // 2.1 names are upper-cased
  EXPECT_EQ(Read("old/bg/a.txt"), "old");
  EXPECT_EQ(Read("old/BG/a.txt"), "<none>");  // 2.0 names are exact
  EXPECT_EQ(manager_->Query("data/pic.arc/bg/"), kVelaResolveArchiveFolder);
  // Inside an archive a folder resolves with or without the trailing "/", unlike the disk folder
  // "se" earlier.
  EXPECT_EQ(manager_->Query("data/pic.arc/bg"), kVelaResolveArchiveFolder);
  EXPECT_EQ(Read("data/pic.arc/bg"), "<none>");                 // a folder inside an archive has no stream
  EXPECT_EQ(manager_->Query("pic/bg/"), kVelaResolveNotFound);  // places answer files only
  EXPECT_EQ(manager_->Query("pic/none.txt"), kVelaResolveNotFound);
  EXPECT_EQ(manager_->Query("pic/bg/a.txt/more"), kVelaResolveNotFound);  // not an archive
  // A disk path running through the archive file reaches its entries with no logical folder
  // mapped.
  EXPECT_EQ(Read("data/pic.arc/sys/b.txt"), "b");                         // without a mapping
  // Reading through the place opened the archive and left it cached under the name as written.
  EXPECT_TRUE(Cached("data/pic.arc"));

  IGArchive* raw = nullptr;
  ASSERT_EQ(manager_->OpenArchive("data/pic.arc", &raw), S_OK);
  ref_ptr<IGArchive> archive = ref_ptr<IGArchive>::Adopt(raw);
  EXPECT_TRUE(archive_test::OpenEntry(archive.get(), "sys/b.txt"));
  // A missing archive file and a name that resolves to a file inside an archive both fail to open
  // as archives.
  EXPECT_EQ(manager_->OpenArchive("data/none.arc", &raw), E_FAIL);
  EXPECT_EQ(manager_->OpenArchive("pic/bg/a.txt", &raw), E_FAIL);
}

TEST_F(StreamMngTest, AnArchiveInsideAnArchiveIsCachedUnderItsCompositeKey) {
  const Bytes inner = BuildArchive({{"deep/x.txt", TextBytes("nested")}});
  WriteArchiveFile("data/outer.arc", {{"plain.txt", TextBytes("plain")}, {"inner.arc", inner}});
  // The place is the outer archive, so "pic/inner.arc/..." passes through it into the nested
  // archive.
  manager_->SetFolder("pic", "data/outer.arc/");
  EXPECT_EQ(Read("pic/plain.txt"), "plain");
  EXPECT_EQ(Read("pic/inner.arc/deep/x.txt"), "nested");
  EXPECT_EQ(manager_->Query("data/outer.arc/inner.arc/deep/"), kVelaResolveArchiveFolder);
  ASSERT_TRUE(Cached("data/outer.arc"));
  // The nested key joins the outer archive's name and the inner entry's name with a backslash, the
  // inner part upper-cased; the outer part keeps its case.
  ASSERT_TRUE(Cached("data/outer.arc\\INNER.ARC"));
  ref_ptr<IGArchive> before = VelaIfCashFind<IGArchive>(manager_->GetArchiveCache(), "data/outer.arc\\INNER.ARC");

  // A new file in its place is not read: both archives come from the cache.
  ReplaceArchive("data/outer.arc", {{"inner.arc", BuildArchive({{"deep/x.txt", TextBytes("changed")}})}});
  // Still the old text, because both archives are served from the cache and the new file is never
  // opened.
  EXPECT_EQ(Read("pic/inner.arc/deep/x.txt"), "nested");
  EXPECT_EQ(VelaIfCashFind<IGArchive>(manager_->GetArchiveCache(), "data/outer.arc\\INNER.ARC"), before);
  // Exactly two entries: the outer archive and the nested one, nothing added for the replaced
  // file.
  EXPECT_EQ(CachedCount(), 2u);
}

TEST_F(StreamMngTest, TheArchiveCacheKeepsTwentyArchives) {
  // Gives a100.arc to a120.arc: 21 archives, one more than the twenty the cache keeps.
  auto name = [](int i) { return "arc/a" + std::to_string(100 + i) + ".arc"; };
  for (int i = 0; i <= 20; ++i) WriteArchiveFile(name(i), {{"x.txt", TextBytes("old")}});
  // Each read opens and caches one archive, so the 21st read pushes out name(0), the oldest, while
  // name(1) stays.
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(Read(name(i) + "/x.txt"), "old");
  EXPECT_EQ(CachedCount(), VelaStreamMng::kArchiveCacheSize);
  EXPECT_FALSE(Cached(name(0)));
  EXPECT_TRUE(Cached(name(1)));

  // Both files change on disk, but only the archive that left the cache is read again.
  ReplaceArchive(name(0), {{"x.txt", TextBytes("new")}});
  ReplaceArchive(name(20), {{"x.txt", TextBytes("new")}});
  EXPECT_EQ(Read(name(0) + "/x.txt"), "new");   // dropped, so opened again
  EXPECT_EQ(Read(name(20) + "/x.txt"), "old");  // still cached
  // Reopening name(0) pushes another entry out, so the count stays at the limit.
  EXPECT_EQ(CachedCount(), VelaStreamMng::kArchiveCacheSize);
}

TEST_F(StreamMngTest, AnArchiveThatFailsIsNotCachedAndIsTriedAgain) {
  WriteFile("data/bad.arc", "not an archive at all, not even close to one");
  // A file that fails to open as an archive answers not found and leaves nothing in the cache.
  EXPECT_EQ(manager_->Query("data/bad.arc/x.txt"), kVelaResolveNotFound);
  EXPECT_EQ(CachedCount(), 0u);
  ReplaceArchive("data/bad.arc", {{"x.txt", TextBytes("fixed")}});
  // Because the failure was not cached, the repaired file is opened on this read.
  EXPECT_EQ(Read("data/bad.arc/x.txt"), "fixed");
}

TEST_F(StreamMngTest, NamesFromGameDataStayInsideTheGame) {
  WriteFile("base/pic/a.txt", "a");
  manager_->SetFolder("pic", "base/pic");
  const std::string secret = (root_.Path() / "secret.txt").string();
  // Each name tries a different way out: climbing with "/" or "\", climbing after a "|" prefix,
  // the absolute path, the absolute path behind a leading "/", a start of two backslashes
  // replacing the first character, and climbing from below a file name.
  const std::string names[] = {
      "../secret.txt", "pic/../../../secret.txt", "pic\\..\\..\\..\\secret.txt",      "x|../secret.txt", secret,
      "/" + secret,    "\\\\" + secret.substr(1), "pic/a.txt/../../../../secret.txt",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read(name), "<none>");
    EXPECT_EQ(manager_->Query(name), kVelaResolveNotFound);
  }
  // The file is there: trusted names (settings) may name it.
  IGStream* raw = nullptr;
  // Resolve reaches the file through the climbing name that Read refused above and fills raw,
  // which is adopted so the file is closed at the end.
  EXPECT_EQ(manager_->Resolve("../secret.txt", &raw, true), kVelaResolveDiskFile);
  ref_ptr<IGStream> held = ref_ptr<IGStream>::Adopt(raw);
  // The absolute path also resolves here, with a null stream pointer, so only the kind of result
  // is returned.
  EXPECT_EQ(manager_->Resolve(secret, nullptr, false), kVelaResolveDiskFile);
}

TEST_F(StreamMngTest, AddOnArchivesSupplyWhatTheBasePlacesLack) {
  WriteFile("base/pic/bg/both.txt", "base");
  // The alias entry names the logical folder the add-on extends; the "\r\n" after it is trimmed.
  WriteArchiveFile(
      "addon.arc",
      {{"alias", TextBytes("pic\r\n")}, {"bg/both.txt", TextBytes("addon")}, {"bg/only.txt", TextBytes("addon-only")}});
  // An alias of blank space names no folder, so this archive is not counted.
  WriteArchiveFile("empty_alias.arc", {{"alias", TextBytes(" \r\n")}});
  manager_->SetFolder("pic", "base/pic");
  // The list is split at commas, and spaces after them are allowed; the missing file and the empty
  // item add nothing, so only addon.arc counts, giving 1.
  EXPECT_EQ(VelaAddOnArchives(manager_.get(), "addon.arc, missing.arc,,empty_alias.arc"), 1);
  // The add-on is appended after the base place, so base files win and the add-on only fills gaps.
  EXPECT_EQ(manager_->GetFolder("pic"), (std::vector<std::string>{"base/pic/", "addon.arc/"}));
  EXPECT_EQ(Read("pic/bg/both.txt"), "base");
  EXPECT_EQ(Read("pic/bg/only.txt"), "addon-only");
}

TEST_F(StreamMngTest, StartUpSettingsMapPicAndPartsAndTheHeaderKey) {
  WriteFile("config.cfg",
            "[setting]\nscreen=window\n[archive]\npic=base/pic\nse=se\nadd=a.arc\n"
            "header_key=00112233445566778899AABBCCDDEEFF\n");
  // Only keys of the [archive] section reach the settings; music is absent, so its field stays
  // empty.
  VelaArchiveSettings settings = VelaReadArchiveSettings("config.cfg");
  EXPECT_EQ(settings.pic, "base/pic");
  EXPECT_EQ(settings.se, "se");
  EXPECT_EQ(settings.add, "a.arc");
  EXPECT_EQ(settings.music, "");
  EXPECT_EQ(VelaApplyArchiveSettings(manager_.get(), settings), S_OK);
  EXPECT_EQ(manager_->GetFolder("pic"), std::vector<std::string>{"base/pic/"});
  // "parts" has no line in the file; it is derived from pic as its "parts" subfolder.
  EXPECT_EQ(manager_->GetFolder("parts"), std::vector<std::string>{"base/pic/parts/"});
  // The key is parsed from hex and formatted back in lower case.
  EXPECT_EQ(VelaFormatArchiveKey(VelaGetArchiveHeaderKey()), "00112233445566778899aabbccddeeff");

  settings.header_key = "not a key";
  settings.pic = "";
  vela_test::CapturedOutput output;
  // The bad key fails the whole call and shows one system error box.
  EXPECT_EQ(VelaApplyArchiveSettings(manager_.get(), settings), E_FAIL);
  EXPECT_EQ(output.boxes,
            std::vector<std::string>{"[SystemError]|VelaApplyArchiveSettings header_key の値が異常です (not a key)"});
  // The rejected key leaves the earlier one in force.
  EXPECT_EQ(VelaFormatArchiveKey(VelaGetArchiveHeaderKey()), "00112233445566778899aabbccddeeff");
  EXPECT_TRUE(manager_->GetFolder("parts").empty());  // never the root of the disk
  // Puts the process-wide key back so later tests see the default.
  VelaSetArchiveHeaderKey(kVelaArchiveDefaultHeaderKey);
}

TEST_F(StreamMngTest, TheProcessManagerIsTheRegisteredSingleton) {
  WriteFile("se/click.wav", "click");
  // This is the process-wide manager, not the fixture's, yet it still resolves relative names from
  // the fixture's game folder.
  IGStreamMng* manager = VelaGetStreamMng();
  ASSERT_TRUE(manager);
  // The registry entry under kStreamMng is that same object, and asking again returns it again.
  EXPECT_EQ(VelaGetSingleton<IGStreamMng>(vela_id::kStreamMng).get(), manager);
  EXPECT_EQ(VelaGetStreamMng(), manager);
  ref_ptr<IGStream> stream = VelaOpenStream("se/click.wav");
  ASSERT_TRUE(stream);
  // Five bytes, the length of "click".
  EXPECT_EQ(stream->GetSize(), 5u);
  EXPECT_FALSE(VelaOpenStream("se/none.wav"));
}

}  // namespace
