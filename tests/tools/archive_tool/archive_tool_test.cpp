// The archive tool (vela-archive) run as a game author runs it: pack a folder,
// list and extract the archive, and the errors for bad files and options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "storage/archive_support.h"
#include "storage/file_stream.h"
#include "support/run_command.h"

#ifdef VELA_ARCHIVE_TOOL

namespace {

namespace fs = std::filesystem;
using archive_test::Bytes;

vela_test::CommandRun RunTool(const std::string& arguments) {
  return vela_test::RunProgram(VELA_ARCHIVE_TOOL, arguments);
}

std::string Quote(const fs::path& path) { return vela_test::ShellQuote(path.string()); }

// Every file under a folder: relative path -> bytes.
std::map<std::string, Bytes> Tree(const fs::path& folder) {
  // Keys are forward-slash paths relative to the folder, so two trees compare equal only when they
  // hold the same relative names with the same bytes, wherever the folders sit. Folders
  // themselves, empty ones included, are not recorded.
  std::map<std::string, Bytes> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      tree[entry.path().lexically_relative(folder).generic_string()] = stream_test::ReadFileBytes(entry.path());
  return tree;
}

// Only ASCII a to z change, so "data/chunk.bin" becomes "DATA/CHUNK.BIN" and the UTF-8 bytes of
// the Japanese name are left as they are.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Each test gets a source folder of five files whose sizes sit around the archive chunk size:
// empty, one byte, exactly one chunk, two chunks plus one byte, and a file under a Japanese folder
// name.
class ArchiveToolTest : public archive_test::SecureFixture {
 protected:
  void SetUp() override {
    archive_test::SecureFixture::SetUp();
    // If the base fixture skipped the test, no source files are made.
    if (IsSkipped()) return;
    source_ = dir_.Path() / "source";
    // The sizes sit on chunk boundaries. The listing test below shows kVelaArchiveChunkSize as
    // 131072, so big.bin is 262145 bytes, one byte into a third chunk.
    const std::pair<std::string, size_t> files[] = {
        {"empty.bin", 0},
        {"one.bin", 1},
        {"data/chunk.bin", kVelaArchiveChunkSize},
        {"data/deep/big.bin", 2 * kVelaArchiveChunkSize + 1},
        {reinterpret_cast<const char*>(u8"背景/絵.txt"), 5},
    };
    for (const auto& [name, size] : files) {
      // Nested names such as data/deep/big.bin need their parent folders before the file can be
      // written.
      fs::create_directories((source_ / name).parent_path());
      stream_test::WriteFileBytes(source_ / name, stream_test::RandomBytes(size, static_cast<uint32_t>(size)));
    }
  }

  stream_test::TempDir dir_;
  fs::path source_;
};

// Only checks that each command and option word appears somewhere in the help text, not how it is
// laid out.
TEST_F(ArchiveToolTest, HelpDescribesTheCommands) {
  vela_test::CommandRun run = RunTool("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* word : {"usage:", "pack", "list", "extract", "--key", "--format"})
    EXPECT_NE(run.output.find(word), std::string::npos) << word;
}

// With --format 2.0 given, extraction must reproduce every relative path as it was written, case
// included, along with every byte.
TEST_F(ArchiveToolTest, PackedFoldersExtractToTheSameFiles) {
  fs::path archive = dir_.Path() / "game.arc";
  vela_test::CommandRun pack = RunTool("pack --format 2.0 " + Quote(source_) + " " + Quote(archive));
  ASSERT_EQ(pack.status, 0) << pack.output;
  vela_test::CommandRun extract = RunTool("extract " + Quote(archive) + " " + Quote(dir_.Path() / "out"));
  ASSERT_EQ(extract.status, 0) << extract.output;
  EXPECT_EQ(Tree(dir_.Path() / "out"), Tree(source_));
}

// Packing without --format stores upper-case names, as the listing and extraction show, yet the
// engine's own reader still finds entries by their lower-case names.
TEST_F(ArchiveToolTest, Format21StoresUpperCaseNamesThatTheEngineReads) {
  fs::path archive = dir_.Path() / "game.arc";
  ASSERT_EQ(RunTool("pack " + Quote(source_) + " " + Quote(archive)).status, 0);
  vela_test::CommandRun list = RunTool("list " + Quote(archive));
  ASSERT_EQ(list.status, 0) << list.output;
  // Each listing line pads the size to ten columns, then two spaces and the stored name: "
  // 131072" and "         0" are both ten characters.
  EXPECT_NE(list.output.find("    131072  DATA/CHUNK.BIN\n"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("         0  EMPTY.BIN\n"), std::string::npos) << list.output;

  ASSERT_EQ(RunTool("extract " + Quote(archive) + " " + Quote(dir_.Path() / "out")).status, 0);
  std::map<std::string, Bytes> upper_source;
  // The expected tree is the source with each relative path passed through Upper.
  for (const auto& [name, bytes] : Tree(source_)) upper_source[Upper(name)] = bytes;
  EXPECT_EQ(Tree(dir_.Path() / "out"), upper_source);

  // Here the archive is read through the engine's own stream and archive classes rather than the
  // tool, so the packed file must be one the game can open.
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  ASSERT_TRUE(file->Open(archive.c_str(), "rb"));
  ref_ptr<VelaArchive2> opened(new VelaArchive2());
  ASSERT_EQ(opened->Open(file.get()), S_OK);
  // Looked up by its lower-case name although the listing shows it stored in upper case.
  ref_ptr<IGStream> entry = archive_test::OpenEntry(opened.get(), "data/deep/big.bin");
  ASSERT_TRUE(entry);
  EXPECT_EQ(stream_test::ReadAll(entry.get()), stream_test::ReadFileBytes(source_ / "data/deep/big.bin"));
  EXPECT_TRUE(archive_test::OpenEntry(opened.get(), "背景/絵.txt"));  // stored in CP932
}

// The same 32-hex-digit key, in mixed case, goes to both pack and list. Listing without it exits 1
// with a message naming the header key.
TEST_F(ArchiveToolTest, AnotherHeaderKeyMustBeGivenToRead) {
  fs::path archive = dir_.Path() / "keyed.arc";
  const std::string key = "--key 0123456789abcdef0123456789ABCDEF ";
  ASSERT_EQ(RunTool(key + "pack " + Quote(source_) + " " + Quote(archive)).status, 0);
  EXPECT_EQ(RunTool(key + "list " + Quote(archive)).status, 0);
  vela_test::CommandRun without = RunTool("list " + Quote(archive));
  EXPECT_EQ(without.status, 1);
  EXPECT_NE(without.output.find("header key"), std::string::npos) << without.output;
}

// In these cases, status 2 goes only with command-line mistakes (no command, unknown command,
// operand count, format, key length). Unreadable, damaged or missing files and the module folder
// give 1, and each output must contain its message fragment.
TEST_F(ArchiveToolTest, BadFilesAndCommandLinesFailClearly) {
  stream_test::WriteFileBytes(dir_.Path() / "text.arc", archive_test::TextBytes("just some text, not an archive"));
  Bytes cut = archive_test::BuildArchive({{"a.txt", archive_test::TextBytes("a")}});
  // Dropping the last three bytes of a valid one-entry archive makes it damaged rather than not an
  // archive at all.
  cut.resize(cut.size() - 3);
  stream_test::WriteFileBytes(dir_.Path() / "cut.arc", cut);
  const struct {
    std::string arguments;
    int status;
    const char* message;
  } cases[] = {
      {"list " + Quote(dir_.Path() / "text.arc"), 1, "not an archive"},
      {"list " + Quote(dir_.Path() / "cut.arc"), 1, "damaged"},
      {"extract " + Quote(dir_.Path() / "cut.arc") + " " + Quote(dir_.Path() / "x"), 1, "damaged"},
      {"list " + Quote(dir_.Path() / "missing.arc"), 1, "cannot open"},
      {"pack " + Quote(dir_.Path() / "missing") + " " + Quote(dir_.Path() / "m.arc"), 1, "not a folder"},
      {"", 2, "no command"},
      {"frobnicate x", 2, "unknown command"},
      {"list", 2, "wrong number of operands"},
      {"--format 3.0 list x", 2, "unknown format"},
      {"--key 12 list x", 2, "32 hexadecimal digits"},
      {"--modules " + Quote(dir_.Path()) + " list x", 1, "secure module"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    vela_test::CommandRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  // The failed pack of a missing folder must leave no archive file behind.
  EXPECT_FALSE(fs::exists(dir_.Path() / "m.arc"));
}

// The entry "../evil.txt" would land beside the output folder. Extraction exits 1 and writes
// nothing outside, but still writes the other entry, upper-cased as FINE.TXT.
TEST_F(ArchiveToolTest, ExtractRefusesNamesThatLeaveTheFolder) {
  archive_test::WriteArchiveFile(dir_.Path() / "evil.arc", {{"../evil.txt", archive_test::TextBytes("evil")},
                                                            {"fine.txt", archive_test::TextBytes("fine")}});
  vela_test::CommandRun run = RunTool("extract " + Quote(dir_.Path() / "evil.arc") + " " + Quote(dir_.Path() / "out"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("leaves the output folder"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir_.Path() / "EVIL.TXT"));
  EXPECT_TRUE(fs::exists(dir_.Path() / "out" / "FINE.TXT"));
}

}  // namespace

#endif  // VELA_ARCHIVE_TOOL
