// The PGX tool (vela-pgx) run as an author runs it: a PNG and a layout file
// made into a PGX whose pixels and information read back, its info output,
// and the errors for bad layouts, files and command lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "framework/component/interface_mng.h"
#include "game/program_classes.h"
#include "storage/file_stream.h"
#include "storage/pgx_format.h"
#include "support/picture_files.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#ifdef VELA_PGX_TOOL

namespace {

using vela_test::Pixels;

// The tool runs at the path VELA_PGX_TOOL with the argument string as given. The result carries
// the exit status and the output the tests search.
vela_test::CommandRun RunTool(const std::string& arguments) { return vela_test::RunProgram(VELA_PGX_TOOL, arguments); }

// A picture of three frames of 20 x 10, each of one colour, with alpha.
Pixels Frames() {
  // The picture is 60 x 10 words, row by row: columns 0-19, 20-39 and 40-59 each hold one value,
  // so each 20 x 10 frame is uniform. The build test expects exactly these 600 words back.
  Pixels p{60, 10, {}};
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 60; ++x) p.words.push_back(x < 20 ? 0xFFFF0000u : x < 40 ? 0x8000FF00u : 0x000000FFu);
  return p;
}

class PgxToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both pictures hold the same pixels: frames.png keeps alpha and flat.png is written as plain
    // RGB, which lets a test tell how the tool decides between alpha and opaque.
    vela_test::WriteFile(folder.File("frames.png"), vela_test::EncodePng(Frames()));
    vela_test::WriteFile(folder.File("flat.png"), vela_test::EncodePng(Frames(), vela_test::PngKind::kRgb));
  }
  // Paths are wrapped in single quotes so a temporary folder name with spaces stays one argument.
  std::string Path(const std::string& name) const { return "'" + folder.File(name) + "'"; }
  // Each call overwrites layout.txt, so a test can try a second layout in the same folder.
  void Layout(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    vela_test::WriteFile(folder.File("layout.txt"), bytes);
  }

  vela_test::TempFolder folder;
};

TEST_F(PgxToolTest, BuildsAPictureWithFramesAndLayersThatReadsBack) {
  // The comment line, the trailing blanks after the second layer and the fifth field "true;false"
  // are all accepted. The info output shows that the blanks are dropped and the option is kept
  // whole.
  Layout(
      "# three frames of a button\n"
      "frames 3\n"
      "layer %parts 0 0 20 10\n"
      "layer %parts 20 0 40 10   \n"
      "layer %zoom 4 4 16 6 true;false\n");
  vela_test::CommandRun build =
      RunTool("build --layout " + Path("layout.txt") + " " + Path("frames.png") + " " + Path("out.pgx"));
  // A successful build prints nothing.
  ASSERT_EQ(build.status, 0) << build.output;
  EXPECT_EQ(build.output, "");

  // The program classes are registered so the file stream and the info tree can be created in this
  // process.
  VelaInterfaceMngScope scope(VelaRegisterProgramClasses);
  ref_ptr<VelaFileStream> file(new VelaFileStream());
  ASSERT_TRUE(file->Open(folder.File("out.pgx").c_str(), "rb"));
  VelaPgxHeader header;
  ASSERT_TRUE(VelaPgxReadHeader(*file, &header));
  EXPECT_EQ(header.format, 1u);
  // Without --store, the pixels are coded with LZSS.
  EXPECT_EQ(header.coding, uint32_t{kPgxLzss});
  std::vector<uint32_t> pixels(60 * 10);
  ASSERT_TRUE(VelaPgxReadPixels(*file, header, reinterpret_cast<uint8_t*>(pixels.data())));
  EXPECT_EQ(pixels, Frames().words);
  bool ok = false;
  // PgxInfo/width is the frame width, 60 / 3 = 20. The layer rectangles are kept per name in the
  // order written, so %parts/1 is the second %parts line, and element 2 is its right edge, 40.
  ref_ptr<IGCDBNode> info = VelaPgxReadInfo(*file, header, &ok);
  ASSERT_TRUE(ok && info);
  EXPECT_EQ(info->GetLong("PgxInfo/num")->Get(), 3);
  EXPECT_EQ(info->GetLong("PgxInfo/width")->Get(), 20);
  EXPECT_EQ(info->GetLongArray("LayerInfo/%parts/1/rect")->GetAt(2), 40);
  EXPECT_STREQ(info->GetString("LayerInfo/%zoom/0/option")->Get(), "true;false");

  vela_test::CommandRun shown = RunTool("info " + Path("out.pgx"));
  EXPECT_EQ(shown.status, 0);
  std::string name = folder.File("out.pgx");
  EXPECT_EQ(shown.output.substr(shown.output.find('\n') + 1),
            "frames: 3 of 20 x 10\n"
            "layer %parts 0: 0 0 20 10\n"
            "layer %parts 1: 20 0 40 10\n"
            "layer %zoom 0: 4 4 16 6 true;false\n");
  // rfind with position 0 can only match at the start, so this is a starts-with test.
  EXPECT_EQ(shown.output.rfind(name + ": 60 x 10, alpha, LZSS (", 0), 0u) << shown.output;
}

TEST_F(PgxToolTest, StoreAndOpaqueOptions) {
  // With --store, the pixels are kept uncoded: 60 x 10 x 4 = 2400 bytes. The match must sit right
  // after "<path>: ", which is the length of the path plus 2.
  ASSERT_EQ(RunTool("build --store --opaque " + Path("frames.png") + " " + Path("plain.pgx")).status, 0);
  EXPECT_EQ(RunTool("info " + Path("plain.pgx")).output.find("60 x 10, opaque, stored (2400 bytes of pixels"),
            folder.File("plain.pgx").size() + 2);
  // flat.png is built without --opaque and still reports opaque, so a picture without alpha is
  // made opaque on its own.
  ASSERT_EQ(RunTool("build " + Path("flat.png") + " " + Path("flat.pgx")).status, 0);
  EXPECT_NE(RunTool("info " + Path("flat.pgx")).output.find("opaque, LZSS"), std::string::npos);
}

TEST_F(PgxToolTest, LayoutErrorsNameTheirLines) {
  Layout(
      "frames 0\n"
      "layer %a 1 2 3\n"
      "layer %b 0 0 70 5\n"
      "layer %c 5 5 1 1\n"
      "shadow 1\n"
      "frame_size 30 10\n");
  vela_test::CommandRun run =
      RunTool("build -l " + Path("layout.txt") + " " + Path("frames.png") + " " + Path("bad.pgx"));
  EXPECT_EQ(run.status, 1);
  for (const char* expected : {"line 1: frames needs a count", "line 2: layer %a needs four numbers",
                               "line 3: layer %b: the rectangle leaves the picture",
                               "line 4: layer %c: right and bottom come after", "line 5: unknown statement shadow"})
    EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
  // A failed build leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.File("bad.pgx")));

  Layout("frames 4\nframe_size 20 10\n");  // 4 x 20 is wider than 60
  run = RunTool("build -l " + Path("layout.txt") + " " + Path("frames.png") + " " + Path("bad.pgx"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("do not fit in the picture"), std::string::npos) << run.output;
}

TEST_F(PgxToolTest, MissingAndDamagedFilesAndBadCommandLines) {
  // The file has a picture's extension but holds five letters, so the tool must tell from the
  // contents that it is no picture.
  vela_test::WriteFile(folder.File("text.png"), {'h', 'e', 'l', 'l', 'o'});
  // The expected statuses: 1 for a file that cannot be opened or read or is of the wrong kind, 2
  // for a command line misused, 0 for --help.
  struct Case {
    std::string arguments;
    int status;
    const char* output;
  } cases[] = {
      {"build " + Path("none.png") + " " + Path("x.pgx"), 1, "cannot open"},
      {"build " + Path("text.png") + " " + Path("x.pgx"), 1, "is not a PNG, PGX, BMP or JPEG picture"},
      {"build -l " + Path("none.txt") + " " + Path("frames.png") + " " + Path("x.pgx"), 1, "cannot read"},
      {"info " + Path("frames.png"), 1, "is not a PGX picture"},
      {"build " + Path("frames.png"), 2, "build takes an INPUT and an OUTPUT"},
      {"pack", 2, "unknown command pack"},
      {"--colour info x", 2, "unknown option"},
      {"", 2, "no command"},
      {"--modules /nowhere info x", 1, "cannot load the module"},
      {"--help", 0, "usage: vela-pgx"},
  };
  // Every case must match both its status and its substring of the output.
  for (const Case& c : cases) {
    vela_test::CommandRun run = RunTool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.output), std::string::npos) << c.arguments << "\n" << run.output;
  }
}

}  // namespace

#endif
