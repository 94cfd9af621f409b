// Loading scenario files: header keywords, labels and the load errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenario/story_support.h"
#include "storage/mem_stream.h"

namespace {

using namespace scenario_test;

class ScenarioLoadTest : public StoryTest {};

struct LoadCase {
  const char* what;
  std::vector<std::string> rows;
  VelaResult result;
  const char* message;
};

TEST_F(ScenarioLoadTest, LoadErrors) {
  const LoadCase cases[] = {
      {"no seq column", {CsvRow({"%line%", "%text%"}), CsvRow({"1", "a"})}, E_FAIL, "seqは必須です"},
      {"no line column", {CsvRow({"%seq%", "%text%"}), CsvRow({"@a", ""})}, E_FAIL, "lineは必須です"},
      {"label on a continuation row",
       {Header(), Row("1", "@a"), Row("↓", "@b")},
       S_OK,
       "行番号行以外でのラベルは不正です [3]"},  // the spreadsheet's row
      {"label without line number",
       {Header(), Row("1", "@a"), Row("", "@b")},
       E_FAIL,
       "行番号が指定されていません At #"},
      {"orphan minor label", {Header(), Row("1", "*a")}, E_FAIL, "不正な小ラベルです [*a]"},
      {"duplicate label",
       {Header(), Row("1", "@a"), Row("2", "*b"), Row("3", "@a")},
       E_FAIL,
       "同名のラベルが存在します[@a]"},
      {"content without line number",
       {Header(), Row("1", "@a"), Row("", "", "text")},
       E_FAIL,
       "行番号が指定されていません At #"},
      {"bad sequence cell",
       {Header(), Row("1", "@a"), Row("2", "x")},
       E_FAIL,
       "シーケンス行に不正な文字列があります。[x]"},
      {"unreadable stream", {Header(), Row("1", "\"@a")}, E_FAIL, "VelaScenario::AppendFile　ストリームが異常です"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    output_.texts.clear();
    std::string text;
    for (const std::string& row : c.rows) text += row;
    if (std::string(c.what) == "unreadable stream") text = Header() + "1,\"@a\r\n";
    ref_ptr<VelaMemStream> stream(new VelaMemStream(text.data(), static_cast<uint32_t>(text.size())));
    engine_->ClearFiles();
    EXPECT_EQ(engine_->AppendFile(stream.get(), "main"), c.result);
    EXPECT_TRUE(HasMessage(c.message)) << AllMessages();
  }
}

// Spreadsheets on Linux and macOS save CSV with LF line ends, which the
// reading rules make one row: a story of a header and nothing else. Such a
// file (no carriage return at all, but line feeds) fails the load, naming
// the file.
TEST_F(ScenarioLoadTest, LfOnlyFilesFailNamingTheFile) {
  const std::string lf_story = "%line%,%seq%,%text%\n1,@start,\n2,,hello\n";
  const struct {
    const char* what;
    const char* file;
  } cases[] = {{"scenario file", "main.csv"}, {"table", "_cg.csv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    output_.texts.clear();
    std::filesystem::remove_all(root_ / "scenario");
    std::filesystem::create_directories(root_ / "scenario");
    WriteFile("_project.csv", {CsvRow({"%filename%"}), CsvRow({"main"})});
    WriteFile("main.csv", {Header(), Row("1", "@start"), Row("2", "", "hello")});
    WriteBytes(c.file, std::string(c.file) == "main.csv" ? lf_story : "%no%,%filename%,%thumbnail%\n1,a,b\n");
    engine_ = ref_ptr<VelaScenario>(new VelaScenario());
    EXPECT_EQ(engine_->Initialize(nullptr, true), E_FAIL);
    EXPECT_TRUE(
        HasMessage(std::string("scenario/") + c.file + " は改行コードが LF だけです。CRLF で保存し直してください"))
        << AllMessages();
  }
  // A file with carriage returns keeps the reading rules: line feeds alone
  // are cell text.
  output_.texts.clear();
  WriteBytes("_cg.csv", "%no%,%filename%,%thumbnail%\r\n1,\"a\nb\",c\r\n");
  WriteBytes("main.csv", Header() + Row("1", "@start"));
  engine_ = ref_ptr<VelaScenario>(new VelaScenario());
  EXPECT_EQ(engine_->Initialize(nullptr, true), S_OK) << AllMessages();
  EXPECT_EQ(vela_cdb::ReadString(engine_->GetTableCDB(), "cg/1/filename"), "a\nb");
}

// A load that fails, or loads nothing, says what: the file, and where it
// was looked for. Missing tables and files are no errors (a game may lack
// its gallery table): they are only noted for the author.
TEST_F(ScenarioLoadTest, FailedLoadsNameTheFileAndThePlacesSearched) {
  const std::string places = (root_ / "scenario").string() + "/";
  auto noted = [this](std::string_view text) {
    for (const std::string& note : engine_->LoadNotes())
      if (note.find(text) != std::string::npos) return true;
    return false;
  };
  auto all_notes = [this] {
    std::string all;
    for (const std::string& note : engine_->LoadNotes()) all += note + "\n";
    return all;
  };
  // No tables at all.
  EXPECT_EQ(engine_->Initialize(nullptr, true), S_OK);
  EXPECT_EQ(engine_->FileCount(), 0);
  EXPECT_TRUE(noted("scenario/_project.csv も scenario/_project.bcs も見つかりません（探した場所: " + places + "）"))
      << all_notes();
  EXPECT_TRUE(output_.texts.empty()) << AllMessages();

  // A project entry in neither form; one that fails to load.
  WriteFile("_project.csv", {CsvRow({"%filename%"}), CsvRow({"gone"}), CsvRow({"broken"})});
  WriteFile("broken.csv", {CsvRow({"%line%", "%text%"}), CsvRow({"1", "x"})});
  EXPECT_EQ(engine_->Initialize(nullptr, true), E_FAIL);
  EXPECT_TRUE(noted("scenario/gone.csv も scenario/gone.bcs も見つかりません（探した場所: " + places + "）"))
      << all_notes();
  EXPECT_TRUE(noted("scenario/broken.csv の読み込みに失敗しました")) << all_notes();
  EXPECT_FALSE(noted("_project")) << all_notes();  // the notes are those of this load

  // A table that fails.
  WriteFile("_cg.csv", {CsvRow({"%no%"}), CsvRow({"1"})});
  EXPECT_EQ(engine_->Initialize(nullptr, true), E_FAIL);
  EXPECT_TRUE(noted("scenario/_cg.csv の読み込みに失敗しました")) << all_notes();
  // A table that is no table.
  WriteBytes("_cg.csv", "%no%,\"%filename%\r\n");
  WriteFile("broken.csv", {Header(), Row("1", "@start")});
  EXPECT_EQ(engine_->Initialize(nullptr, true), S_OK);
  EXPECT_TRUE(noted("scenario/_cg.csv は表として読めません")) << all_notes();
}

TEST_F(ScenarioLoadTest, LabelsKeysAndKinds) {
  ASSERT_EQ(Load({{"one",
                   {Header(), Row("1", "@a"), Row("2", "*b"), Row("3", "&s"), Row("4", "*t"), Row("5", "@c"),
                    Row("↓", "*b")}},
                  {"two", {CsvRow({"%LINE%", "%Seq%"}), CsvRow({"1", "@d"}), CsvRow({"2", "*b"})}}}),
            S_OK)
      << AllMessages();
  struct Expect {
    const char* key;
    int kind;
    int row;
    int file;
  };
  const Expect expected[] = {
      {"a", kLabelMajor, 1, 0},           {"a.b", kLabelMinor, 2, 0},        {"s", kLabelSub, 3, 0},
      {"s.t", kLabelSubMinor, 4, 0},      {"c.b", kLabelMinor, 6, 0},        {"d.b", kLabelMinor, 2, 1},
      {"__label_0__", kLabelMajor, 0, 0}, {"__label_1__", kLabelMajor, 0, 1}};
  for (const Expect& e : expected) {
    const LabelEntry* label = engine_->FindLabel(e.key);
    ASSERT_NE(label, nullptr) << e.key;
    EXPECT_EQ(label->kind, e.kind) << e.key;
    EXPECT_EQ(label->row, e.row) << e.key;
    EXPECT_EQ(label->file, e.file) << e.key;
  }
  EXPECT_EQ(engine_->FindLabel("A"), nullptr);  // keys are case-sensitive
  EXPECT_EQ(engine_->FindLabel("a.b")->minor, "*b");
}

TEST_F(ScenarioLoadTest, CompiledEntryAndCsvPreference) {
  VelaCsvRead compiled_source;
  std::string text = Header() + Row("1", "@from_bcs");
  ASSERT_TRUE(compiled_source.ParseCsv(text.c_str()));
  ref_ptr<VelaMemStream> out(new VelaMemStream());
  ASSERT_TRUE(compiled_source.WriteCompiled(out.get()));
  std::string bytes(out->GetSize(), '\0');
  out->Seek(0);
  out->Read(bytes.data(), out->GetSize());
  WriteBytes("only.bcs", bytes);
  WriteBytes("both.bcs", bytes);
  WriteFile("both.csv", {Header(), Row("1", "@from_csv")});
  WriteFile("_project.csv", {CsvRow({"%filename%"}), CsvRow({"only"}), CsvRow({"missing"}), CsvRow({"both"})});
  ASSERT_EQ(engine_->Initialize(nullptr, true), S_OK) << AllMessages();
  EXPECT_NE(engine_->FindLabel("from_bcs"), nullptr);
  EXPECT_NE(engine_->FindLabel("from_csv"), nullptr);
  EXPECT_EQ(engine_->FileCount(), 2);
  // Three rows of text (the last one empty) and the extra empty row.
  EXPECT_EQ(engine_->FindFile(0)->RowCount(), 4);
}

TEST_F(ScenarioLoadTest, ColumnsPast127KeepTheirIndex) {
  std::string header, row;
  for (int i = 0; i < 150; ++i) {
    header += "x,";
    row += ",";
  }
  header += "%line%,%seq%\r\n";
  row += "1,@far\r\n";
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  std::string text = header + row;
  stream->Write(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_EQ(engine_->AppendFile(stream.get(), "wide"), S_OK) << AllMessages();
  EXPECT_EQ(engine_->FindFile(0)->columns[kColSeq], 151);
  EXPECT_NE(engine_->FindLabel("far"), nullptr);
}

TEST_F(ScenarioLoadTest, RemoveFileAndCounter) {
  ASSERT_EQ(Load({{"one", {Header(), Row("1", "@a")}}, {"two", {Header(), Row("1", "@b")}}}), S_OK);
  EXPECT_EQ(engine_->RemoveFile("ONE"), S_OK);
  EXPECT_EQ(engine_->FindLabel("a"), nullptr);
  EXPECT_EQ(engine_->FindLabel("__label_0__"), nullptr);
  EXPECT_NE(engine_->FindLabel("b"), nullptr);
  EXPECT_EQ(engine_->RemoveFile("one"), E_FAIL);
  engine_->ClearFiles();
  std::string text = Header() + Row("1", "@c");
  ref_ptr<VelaMemStream> stream(new VelaMemStream(text.data(), static_cast<uint32_t>(text.size())));
  ASSERT_EQ(engine_->AppendFile(stream.get(), "three"), S_OK);
  EXPECT_EQ(engine_->FindLabel("c")->file, 2);  // numbers are never reused
}

}  // namespace
