// The STX tool (vela-stx): its description read and checked, the tree it
// writes (the literal "%%set", faces found under their names), and the tool
// run as an author runs it: layer pictures packed into a character that
// composes, listed, and refused when a picture does not fit its rectangle.
#include <gtest/gtest.h>

#include "presentation/stx_sprite.h"
#include "storage/cdb_access.h"
#include "storage/file_stream.h"
#include "support/run_command.h"
#include "support/stx_files.h"
#include "support/temp_folder.h"
#include "tools/stx_tool/stx_description.h"

namespace {

using vela_test::Pixels;
using vela_test::Solid;

// Each layer line is a name, a file and L T R B: the bodies are 8 x 8 at 2 3, and the eye parts
// are 2 x 2 at 5 6. A face line is an id, a body, a name and its parts. "set" replaces "rect" as
// the character's rectangle when it is not empty.
const char kCharacter[] =
    "# a test character\n"
    "rect 0 0 12 14\n"
    "set 1 1 11 13\n"
    "layer body body.png 2 3 10 11\n"
    "layer body_b body_b.png 2 3 10 11\n"
    "layer open open.png 5 6 7 8\n"
    "layer half half.png 5 6 7 8\n"
    "layer shut shut.png 5 6 7 8\n"
    "layer grin grin.png 4 4 6 6\n"
    "cloth 0 casual body\n"
    "cloth 1 casual body_b\n"
    "face 1 0 eye open half shut\n"
    "face 2 0 still grin\n"
    "face 3 1 eye open half shut\n";

// Only the first error is checked, as a prefix. Errors found line by line carry "line N:". Errors
// that need the whole text, such as a missing layer or body, no rect or no face, carry no line
// number.
TEST(StxDescriptionTest, MistakesAreNamedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"rect 0 0 1\nface 1 0 a b\nlayer b b.png 0 0 1 1\ncloth 0 c b", "line 1: rect takes four integers: L T R B"},
      {"rect 0 0 1 1\nshape 3", "line 2: unknown statement \"shape\""},
      {"rect 0 0 1 1\nlayer b b.png 0 0 1 1\nlayer b c.png 0 0 1 1", "line 3: layer \"b\" is defined twice"},
      {"rect 0 0 1 1\nlayer a/b b.png 0 0 1 1", "line 2: \"a/b\" cannot be a name"},
      {"rect 0 0 1 1\nlayer b b.png 0 0 1 x", "line 2: layer takes NAME FILE L T R B"},
      {"rect 0 0 1 1\ncloth 0 casual b\nface 1 0 eye", "line 3: face takes FACE BODY NAME PART..."},
      {"rect 0 0 1 1\nlayer b b.png 0 0 1 1\ncloth 0 c b\nface 1 0 a b\nface 1 0 a b",
       "line 5: face 1 is defined twice"},
      {"rect 0 0 1 1\nlayer b b.png 0 0 1 1\ncloth 0 c nobody\nface 1 0 a b", "cloth c: no layer \"nobody\""},
      {"rect 0 0 1 1\nlayer b b.png 0 0 1 1\ncloth 0 c b\nface 1 7 a b", "face 1: body 7 has no clothes"},
      {"layer b b.png 0 0 1 1\ncloth 0 c b\nface 1 0 a b", "no rect: the character's rectangle is required"},
      {"rect 0 0 1 1", "no face: a character needs at least one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StxDescriptionResult result = ReadStxDescription(c.text);
    ASSERT_FALSE(result.errors.empty());
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(result.errors[0].rfind(c.error, 0), 0u) << result.errors[0];
  }
  // The shared description must read with no errors, since the tree and tool tests rely on it.
  EXPECT_TRUE(ReadStxDescription(kCharacter).errors.empty());
}

TEST(StxDescriptionTest, TheTreeFindsEachFacesPartsUnderItsNameAndIndex) {
  StxDescriptionResult read = ReadStxDescription(kCharacter);
  ASSERT_TRUE(read.errors.empty());
  StxInfoResult built = BuildStxInfo(read.description);
  ASSERT_TRUE(built.errors.empty());
  IGCDBNode* info = built.info.get();
  // The helper gives an empty list when the path is missing or holds no string array.
  auto strings = [info](const char* path) {
    std::vector<std::string> out;
    auto* array = dynamic_cast<IGCDBDataStringArray*>(info->FindData(path));
    for (int32_t i = 0; array && i < array->GetCount(); ++i) out.push_back(array->GetAt(i));
    return out;
  };
  // The face's name takes the place of its first part. "eye open half shut" is stored as eye,
  // half, shut, and LayerInfo/eye/1 points at open.pgx.
  EXPECT_EQ(strings("StxInfo/base/0/face/1"), (std::vector<std::string>{"eye", "half", "shut"}));
  EXPECT_EQ(strings("StxInfo/base/1/face/3"), (std::vector<std::string>{"eye", "half", "shut"}));
  EXPECT_EQ(strings("StxInfo/base/0/face/2"), std::vector<std::string>{"still"});
  EXPECT_EQ(strings("StxInfo/base/1/cloth/casual"), std::vector<std::string>{"body_b"});
  // StxInfo/face/3 holds the body of face 3, which is 1.
  EXPECT_EQ(vela_cdb::ReadLong(info, "StxInfo/face/3"), 1);
  EXPECT_EQ(vela_cdb::ReadString(info, "LayerInfo/eye/1/filename"), "open.pgx");
  EXPECT_EQ(vela_cdb::ReadString(info, "LayerInfo/eye/3/filename"), "open.pgx");
  EXPECT_EQ(vela_cdb::ReadString(info, "LayerInfo/still/2/filename"), "grin.pgx");
  EXPECT_EQ(vela_cdb::ReadString(info, "LayerInfo/body_b/1/filename"), "body_b.pgx");
  // The set rectangle is stored under the literal name "%%set".
  EXPECT_TRUE(info->FindNode("LayerInfo/%%set/0"));
  // open.png serves faces 1 and 3 but is packed once, so the six layer files give six entries.
  EXPECT_EQ(built.entries.size(), 6u);  // each picture once
}

#ifdef VELA_STX_TOOL

// The STX tool runs at the path VELA_STX_TOOL with the argument string as given.
vela_test::CommandRun RunTool(const std::string& arguments) { return vela_test::RunProgram(VELA_STX_TOOL, arguments); }

class StxToolTest : public stxtest::StxTest {
 protected:
  // Each of the six pictures named in kCharacter is written here. The parts are the 2 x 2 pictures
  // stxtest::Part gives, matching rectangles such as 5 6 7 8.
  StxToolTest() {
    using vela_test::EncodePng;
    vela_test::WriteFile(folder.File("body.png"), EncodePng(vela_test::Pattern(8, 8)));
    vela_test::WriteFile(folder.File("body_b.png"), EncodePng(Solid(8, 8, 0xFF203040u)));
    vela_test::WriteFile(folder.File("open.png"), EncodePng(stxtest::Part(stxtest::kRed)));
    vela_test::WriteFile(folder.File("half.png"), EncodePng(stxtest::Part(stxtest::kGreen)));
    vela_test::WriteFile(folder.File("shut.png"), EncodePng(stxtest::Part(stxtest::kBlue)));
    vela_test::WriteFile(folder.File("grin.png"), EncodePng(stxtest::Part(stxtest::kRed)));
  }
  void Describe(const std::string& text) {
    vela_test::WriteFile(folder.File("nanami.txt"), std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string Path(const std::string& name) const { return "'" + folder.File(name) + "'"; }

  vela_test::TempFolder folder;
};

TEST_F(StxToolTest, PackedLayersComposeAsTheyWereDrawn) {
  Describe(kCharacter);
  vela_test::CommandRun packed = RunTool("pack " + Path("nanami.txt") + " " + Path("nanami.stx"));
  ASSERT_EQ(packed.status, 0) << packed.output;
  ref_ptr<VelaFileStream> stream(new VelaFileStream());
  ASSERT_TRUE(stream->Open(folder.File("nanami.stx").c_str(), "rb"));
  ref_ptr<VelaStxFile> file(new VelaStxFile());
  // The stream is opened under a logical game path rather than the temporary file name.
  ASSERT_EQ(file->Open(stream.get(), "pic/st/nanami.stx"), S_OK);
  // The set rectangle 1 1 11 13 is returned, not rect 0 0 12 14.
  EXPECT_EQ(file->GetRect(), (VelaRect{1, 1, 11, 13}));
  VelaStxCharacter character;
  // Face 1 has three parts and blinks. Part 2 is "shut" (blue), drawn over the body cut at 5-2,
  // 6-3 = 3, 3, two pixels each way.
  ASSERT_EQ(file->Compose("casual", 1, &character, false), S_OK);
  EXPECT_EQ(character.face_name, kVelaStxBlinkFace);
  ASSERT_EQ(character.parts.size(), 3u);
  EXPECT_EQ(vela_test::PixelsOf(character.parts[2].picture.get()),
            stxtest::Over(stxtest::Cut(vela_test::Pattern(8, 8), 3, 3, 2, 2), stxtest::Part(stxtest::kBlue), 0, 0));
  // Face 2 has one part: grin is drawn into the body picture at 4-2, 4-3 = 2, 1.
  ASSERT_EQ(file->Compose("casual", 2, &character, false), S_OK);
  EXPECT_EQ(vela_test::PixelsOf(character.body.picture.get()),
            stxtest::Over(vela_test::Pattern(8, 8), stxtest::Part(stxtest::kRed), 2, 1));
  // Face 3 uses body 1, whose casual clothes are the plain body_b. The body picture holds body_b
  // alone, with no part drawn into it.
  ASSERT_EQ(file->Compose("casual", 3, &character, false), S_OK);
  EXPECT_EQ(vela_test::PixelsOf(character.body.picture.get()), Solid(8, 8, 0xFF203040u));
  // A blinking sprite of it.
  ref_ptr<VelaStxSprite> sprite(new VelaStxSprite());
  sprite->SetStx(file.get());
  ASSERT_EQ(sprite->SetFace("casual", 1), S_OK);
  // A blinking face gives the sprite a schedule of nonzero length.
  EXPECT_GT(sprite->Schedule().Total(), 0);

  vela_test::CommandRun listed = RunTool("list " + Path("nanami.stx"));
  EXPECT_EQ(listed.status, 0) << listed.output;
  // The list shows each layer's size worked out from its rectangle: 5 6 7 8 gives 2 x 2.
  for (const char* line : {": rect 0 0 12 14\n", "set (replaces the rectangle when not empty): 1 1 11 13\n",
                           "body 1, clothes casual: body_b\n", "face 1, body 0: eye half shut (blinks)\n",
                           "face 2, body 0: still\n", "layer eye 3: open.pgx 5 6 7 8 (2 x 2)\n"}) {
    EXPECT_NE(listed.output.find(line), std::string::npos) << line << listed.output;
  }
}

TEST_F(StxToolTest, AuthorsAreToldWhatIsWrong) {
  // The rectangle 0 0 3 2 is 3 x 2 but grin.png is 2 x 2. The pack fails and writes no out.stx.
  Describe(std::string(kCharacter) + "layer wide grin.png 0 0 3 2\nface 4 0 still wide\n");
  vela_test::CommandRun wrong_size = RunTool("pack " + Path("nanami.txt") + " " + Path("out.stx"));
  EXPECT_EQ(wrong_size.status, 1);
  EXPECT_NE(wrong_size.output.find("is 2 x 2, its rectangle 3 x 2"), std::string::npos) << wrong_size.output;
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.stx")));

  // Errors in the description carry its file name as well as the line.
  Describe("rect 0 0 1 1\nfold 3\n");
  vela_test::CommandRun bad = RunTool("pack " + Path("nanami.txt") + " " + Path("out.stx"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("nanami.txt: line 2: unknown statement \"fold\""), std::string::npos) << bad.output;

  // gone.png is never written, so the picture cannot be opened.
  Describe(std::string(kCharacter) + "layer gone gone.png 0 0 1 1\nface 5 0 still gone\n");
  vela_test::CommandRun missing = RunTool("pack " + Path("nanami.txt") + " " + Path("out.stx"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot open"), std::string::npos) << missing.output;

  // A character file with a face that does not compose is listed, and fails.
  vela_test::StxBuilder broken = stxtest::StandardCharacter();
  // The broken character is still listed in full. The face that does not compose is marked, and
  // the exit status becomes 1.
  vela_test::WriteFile(folder.File("broken.stx"), broken.Bytes());
  vela_test::CommandRun listed = RunTool("list " + Path("broken.stx"));
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.output.find("face 4, body 0: eye nothing (blinks)\n  does not compose in the clothes casual"),
            std::string::npos)
      << listed.output;
  // A PNG is no character, so listing it fails with 1. A pack with only one path is a misused
  // command line and exits with 2.
  EXPECT_EQ(RunTool("list " + Path("body.png")).status, 1);
  EXPECT_EQ(RunTool("pack " + Path("nanami.txt")).status, 2);
}

#endif  // VELA_STX_TOOL

}  // namespace
