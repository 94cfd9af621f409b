/*
 * VelaLoadTables reads the scenario folder's tables through the resource opener that
 * GameFolderTest points at a temporary game folder. It writes each table under its own branch of
 * one tree (cg, bg, music, event, variable, define, project, stand). Header cells in % mark the
 * columns, and a missing required column fails the whole load with a message to the error output,
 * which the fixture captures. A compiled .bcs form is read when no CSV is present.
 */
#include "scenario/table_loader.h"

#include <gtest/gtest.h>

#include "scenario/csv_read.h"
#include "scenario/scenario_support.h"
#include "storage/cdb_access.h"
#include "storage/mem_stream.h"

namespace {

using scenario_test::CsvRow;
using namespace vela_cdb;

class TableLoaderTest : public scenario_test::GameFolderTest {
 protected:
  // Each call starts from a new tree and empty notes, so the second Load in
  // StandMarkersFacesAndClothes sees none of the first one's results.
  VelaResult Load() {
    tables_ = NewTree();
    notes_.clear();
    return VelaLoadTables(tables_.get(), &notes_);
  }
  ref_ptr<IGCDBNode> tables_;
  VelaLoadNotes notes_;
};

TEST_F(TableLoaderTest, PictureAndMusicTables) {
  // The %NO% header shows keywords match in upper case too. Rows "x" and "1.5" are not whole
  // numbers and add nothing. The second row with number 3 overwrites the first one's fields.
  WriteFile("_cg.csv",
            {CsvRow({"%NO%", "%filename%", "%thumbnail%", "%info%"}), CsvRow({"3", "ev03", "tn03", "海"}),
             CsvRow({"x", "skip", "skip", ""}), CsvRow({"1.5", "skip", "skip", ""}), CsvRow({"3", "", "tn03b", ""})});
  WriteFile("_bg.csv", {CsvRow({"%no%", "%filename%"}), CsvRow({"10", "bg10"})});
  WriteFile("_music.csv",
            {CsvRow({"%no%", "%filename%", "%volume%", "%loop%", "%pos%", "%title%"}),
             CsvRow({"1", "m01", "-300", "false", "200", "主題"}), CsvRow({"2", "m02", "", "0", "", ""})});
  ASSERT_EQ(Load(), S_OK);
  // Every column of the later row is written, empty ones included, so filename and info become
  // empty and only thumbnail keeps a value.
  EXPECT_EQ(ReadString(tables_.get(), "cg/3/filename"), "");  // a later row overwrites field by field
  EXPECT_EQ(ReadString(tables_.get(), "cg/3/thumbnail"), "tn03b");
  EXPECT_EQ(ReadString(tables_.get(), "cg/3/info"), "");
  EXPECT_EQ(tables_->FindData("cg/3/type"), nullptr);
  EXPECT_EQ(tables_->FindNode("cg/x"), nullptr);
  // "1.5" is not read as entry 1.
  EXPECT_EQ(tables_->FindNode("cg/1"), nullptr);
  EXPECT_EQ(ReadString(tables_.get(), "bg/10/filename"), "bg10");
  // A table without an info column writes no info field at all.
  EXPECT_EQ(tables_->FindData("bg/10/info"), nullptr);
  // The %pos% column lands in start_pos, and loop "false" gives 0.
  EXPECT_EQ(ReadLong(tables_.get(), "music/1/volume"), -300);
  EXPECT_EQ(ReadLong(tables_.get(), "music/1/loop", -1), 0);
  EXPECT_EQ(ReadLong(tables_.get(), "music/1/start_pos"), 200);
  EXPECT_EQ(ReadString(tables_.get(), "music/1/title"), "主題");
  EXPECT_EQ(ReadLong(tables_.get(), "music/2/loop", -1), 1);
}

TEST_F(TableLoaderTest, MusicWithoutLoopColumnLoops) {
  WriteFile("_music.csv", {CsvRow({"%no%", "%filename%"}), CsvRow({"4", "m04"})});
  ASSERT_EQ(Load(), S_OK);
  // Without a %loop% column, loop defaults to 1 and volume to 0.
  EXPECT_EQ(ReadLong(tables_.get(), "music/4/loop", -1), 1);
  EXPECT_EQ(ReadLong(tables_.get(), "music/4/volume", -1), 0);
}

TEST_F(TableLoaderTest, EventVariableDefineProject) {
  // The row with an empty number is dropped; nothing appears under event/0.
  WriteFile("_event.csv", {CsvRow({"%no%", "%label%", "%cg%", "%tn%"}), CsvRow({"2", "ev_a", "7", "tn_a"}),
                           CsvRow({"", "ignored", "", ""})});
  // An empty type gives a local variable, "Global" matches global in any case, and an unknown type
  // like "x" stores the variable under neither branch.
  WriteFile("_variable.csv",
            {CsvRow({"%name%", "%type%", "%default%"}), CsvRow({"score", "", "5"}), CsvRow({"clear", "Global", "1"}),
             CsvRow({"odd", "x", "1"}), CsvRow({"lv", "local", "-2"})});
  WriteFile("_define.csv", {CsvRow({"%name%", "%replace%"}), CsvRow({"hero", "太郎"})});
  // Rows with an empty filename are skipped. A TRUE macro cell puts the file in macrofiles as well
  // as in files, and "false" leaves it only in files, in table order.
  WriteFile("_project.csv", {CsvRow({"%filename%", "%macro%"}), CsvRow({"main", ""}), CsvRow({"", "TRUE"}),
                             CsvRow({"macros", "TRUE"}), CsvRow({"sub", "false"})});
  ASSERT_EQ(Load(), S_OK);
  EXPECT_EQ(ReadString(tables_.get(), "event/2/label"), "ev_a");
  EXPECT_EQ(ReadLong(tables_.get(), "event/2/cg"), 7);
  EXPECT_EQ(ReadString(tables_.get(), "event/2/tn"), "tn_a");
  EXPECT_EQ(tables_->FindNode("event/0"), nullptr);
  EXPECT_EQ(ReadLong(tables_.get(), "/variable/local/score"), 5);
  EXPECT_EQ(ReadLong(tables_.get(), "/variable/global/clear"), 1);
  EXPECT_EQ(ReadLong(tables_.get(), "/variable/local/lv"), -2);
  EXPECT_EQ(tables_->FindData("/variable/local/odd"), nullptr);
  EXPECT_EQ(tables_->FindData("/variable/global/odd"), nullptr);
  EXPECT_EQ(ReadString(tables_.get(), "define/hero"), "太郎");
  auto* files = static_cast<IGCDBDataStringArray*>(tables_->FindData("project/files"));
  ASSERT_NE(files, nullptr);
  ASSERT_EQ(files->GetCount(), 3);
  EXPECT_STREQ(files->GetAt(0), "main");
  EXPECT_STREQ(files->GetAt(1), "macros");
  EXPECT_STREQ(files->GetAt(2), "sub");
  auto* macros = static_cast<IGCDBDataStringArray*>(tables_->FindData("project/macrofiles"));
  ASSERT_NE(macros, nullptr);
  ASSERT_EQ(macros->GetCount(), 1);
  EXPECT_STREQ(macros->GetAt(0), "macros");
}

// Each table header lacks one required column. The folder is emptied for every case, so only that
// table and a valid project table exist. The message names the table that failed.
TEST_F(TableLoaderTest, MissingRequiredColumnStopsTheLoading) {
  struct Case {
    const char* file;
    std::string header;
    const char* message;
  };
  const Case cases[] = {
      {"_cg.csv", CsvRow({"%no%", "%filename%"}), "列定義が異常です（cg table)"},
      {"_bg.csv", CsvRow({"%no%"}), "列定義が異常です（bg table)"},
      {"_music.csv", CsvRow({"%filename%"}), "列定義が異常です（mu table)"},
      {"_event.csv", CsvRow({"%no%"}), "列定義が異常です（event table)"},
      {"_variable.csv", CsvRow({"%name%"}), "列定義が異常です（va table)"},
      {"_define.csv", CsvRow({"%replace%"}), "列定義が異常です（def table)"},
      {"_project.csv", CsvRow({"%macro%"}), "列定義が異常です（pj table)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(root_ / "scenario");
    std::filesystem::create_directories(root_ / "scenario");
    output_.texts.clear();
    WriteFile(c.file, {c.header});
    // A later table is not read after the failure.
    WriteFile("_project.csv", {CsvRow({"%filename%"}), CsvRow({"main"})});
    // For the project case, the valid project table just written is overwritten with the broken
    // header.
    if (std::string(c.file) == "_project.csv") WriteFile(c.file, {c.header});
    EXPECT_EQ(Load(), E_FAIL);
    EXPECT_TRUE(HasMessage(c.message)) << AllMessages();
    if (std::string(c.file) != "_project.csv") {
      // A missing project/files branch shows the project table was not loaded after the earlier
      // table failed.
      EXPECT_EQ(tables_->FindData("project/files"), nullptr);
    }
  }
}

// 100 filler cells push %no% to column 101, past the columns the header scan reads, so the
// required columns count as missing and loading fails.
TEST_F(TableLoaderTest, HeaderKeywordBeyondColumn100IsIgnored) {
  std::string header;
  for (int i = 0; i < 100; ++i) header += "x,";
  header += "%no%,%filename%\r\n";
  WriteFile("_bg.csv", {header});
  EXPECT_EQ(Load(), E_FAIL);
}

// The define table exists only in the compiled form that VelaCsvRead writes to the stream, saved
// as _define.bcs, and it loads the same as the CSV would.
TEST_F(TableLoaderTest, CompiledTableIsUsedWhenNoCsv) {
  VelaCsvRead text;
  ASSERT_TRUE(text.ParseCsv((CsvRow({"%name%", "%replace%"}) + CsvRow({"a", "b"})).c_str()));
  ref_ptr<VelaMemStream> compiled(new VelaMemStream());
  ASSERT_TRUE(text.WriteCompiled(compiled.get()));
  std::string bytes(compiled->GetSize(), '\0');
  compiled->Seek(0);
  compiled->Read(bytes.data(), compiled->GetSize());
  WriteBytes("_define.bcs", bytes);
  ASSERT_EQ(Load(), S_OK);
  EXPECT_EQ(ReadString(tables_.get(), "define/a"), "b");
}

TEST_F(TableLoaderTest, StandMarkersFacesAndClothes) {
  // %fb% to %fe% span the face columns, and %face_no% gives each column its face number. Rows from
  // %def_begin% through %def_end% define characters. A row with an empty char_id adds another
  // cloth to the last character, and a character's first cloth is its default.
  WriteFile("_stand.csv",
            {CsvRow({"%sys%", "%char_id%", "%stx%", "%cloth_id%", "%fb%", "", "", "%fe%"}),
             CsvRow({"%face_name%", "", "", "", "笑", "怒", "無", "泣"}),
             CsvRow({"%face_no%", "", "", "", "1", "2", "", "3"}),
             CsvRow({"%def_begin%", "hana", "hana.stx", "uniform", "10", "@", "99", ""}),
             CsvRow({"", "", "", "casual", "", "21", "", "@"}), CsvRow({"%def_end%", "taro", "", "", "", "", "", ""})});
  // The character without an STX file stops the loading; fix the row and retry.
  EXPECT_EQ(Load(), E_FAIL);
  // taro sits on the %def_end% row with no STX file name, which fails the load.
  EXPECT_TRUE(HasMessage("stx:キャラクター定義にファイル名がありません(taro)"));

  WriteFile("_stand.csv",
            {CsvRow({"%sys%", "%char_id%", "%stx%", "%cloth_id%", "%fb%", "", "", "%fe%"}),
             CsvRow({"%face_no%", "", "", "", "1", "2", "", "3"}),
             CsvRow({"%def_begin%", "hana", "hana.stx", "uniform", "10", "@", "99", ""}),
             CsvRow({"", "", "", "casual", "", "21", "", "@"}), CsvRow({"", "taro", "taro.stx", "", "", "", "", ""}),
             CsvRow({"%def_end%", "", "", "suit", "5", "", "", ""}),
             CsvRow({"", "ghost", "ghost.stx", "x", "1", "1", "1", "1"})});
  ASSERT_EQ(Load(), S_OK);
  IGCDBNode* t = tables_.get();
  EXPECT_EQ(ReadString(t, "stand/hana/stx"), "hana.stx");
  EXPECT_EQ(ReadString(t, "stand/hana/default_cloth"), "uniform");
  EXPECT_EQ(ReadLong(t, "stand/hana/face_map/uniform/1"), 10);
  // The third column holds no face number, so hana's 99 there is never stored. The empty last cell
  // leaves face 3 unavailable for the uniform.
  EXPECT_EQ(ReadLong(t, "stand/hana/face_map/uniform/2"), 2);        // "@" takes the face number
  EXPECT_EQ(t->FindData("stand/hana/face_map/uniform/3"), nullptr);  // empty: not available
  EXPECT_EQ(t->FindData("stand/hana/face_map/uniform/0"), nullptr);  // column without face number
  EXPECT_EQ(t->FindData("stand/hana/face_map/casual/1"), nullptr);
  EXPECT_EQ(ReadLong(t, "stand/hana/face_map/casual/2"), 21);
  EXPECT_EQ(ReadLong(t, "stand/hana/face_map/casual/3"), 3);
  // The %def_end% row still belongs to the definitions, so taro takes suit from it. The ghost row
  // after it is ignored.
  EXPECT_EQ(ReadString(t, "stand/taro/default_cloth"), "suit");
  EXPECT_EQ(ReadLong(t, "stand/taro/face_map/suit/1"), 5);
  EXPECT_EQ(t->FindNode("stand/ghost"), nullptr);  // after %def_end%
}

}  // namespace
