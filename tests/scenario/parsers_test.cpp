// The command-cell and effect-cell parsers and field splitting.
#include <gtest/gtest.h>

#include "scenario/command_parser.h"
#include "scenario/effect_parser.h"

namespace {

using Params = std::vector<std::string>;

TEST(CommandParser, Cases) {
  // Each case gives a cell, the name and parameters expected and whether the cell is well formed;
  // a malformed cell still yields the parameters read before the fault, as "$x a, b\"c" keeps "a".
  struct Case {
    const char* cell;
    const char* name;
    Params params;
    bool well_formed;
  };
  const Case cases[] = {
      {"$go", "$go", {}, true},
      {"$go   ", "$go", {}, true},
      {"$go label", "$go", {"label"}, true},
      {"$stand a,,b", "$stand", {"a", "", "b"}, true},
      {"$fset a , 5", "$fset", {"a ", "5"}, true},  // unquoted parameters keep trailing blanks
      {"$exit \"a, b\"", "$exit", {"a, b"}, true},
      {"$x \"a\", b", "$x", {"a", "", "b"}, true},
      {"$x \"a\" b", "$x", {"a", "b"}, true},
      {"$x a\\,b, c\\\"d", "$x", {"a,b", "c\"d"}, true},
      {"$x 表\\示,ソ", "$x", {"表示", "ソ"}, true},  // 0x5C trail bytes are not escapes
      {"$x a,", "$x", {"a", ""}, true},
      {"$go \"abc", "$go", {}, false},
      {"$x a, b\"c", "$x", {"a"}, false},
      {"$x a\\", "$x", {}, false},
      {"$Go_Upper x", "$Go_Upper", {"x"}, true},
  };
  for (const Case& c : cases) {
    VelaCommandLine line = ParseCommandCell(c.cell);
    EXPECT_EQ(line.name, c.name) << c.cell;
    EXPECT_EQ(line.params, c.params) << c.cell;
    EXPECT_EQ(line.well_formed, c.well_formed) << c.cell;
  }
}

TEST(SplitFields, KeepsEmptyFields) {
  // A third argument caps the number of fields: the last one keeps the rest, commas included, as
  // "a,b,c,d" in 2 gives "b,c,d"; an empty string is one empty field.
  EXPECT_EQ(SplitFields("a,,b", ','), (Params{"a", "", "b"}));
  EXPECT_EQ(SplitFields(",cloth", ',', 2), (Params{"", "cloth"}));
  EXPECT_EQ(SplitFields("a,b,c,d", ',', 2), (Params{"a", "b,c,d"}));
  EXPECT_EQ(SplitFields("1,2,3,4,5,6,7,8,9,10", ',', 9).back(), "9,10");
  EXPECT_EQ(SplitFields("", ','), (Params{""}));
}

TEST(EffectParser, Commands) {
  // One cell covers tags with and without blanks between them, double and single quotes, backslash
  // escapes in quoted and bare values, and a bare key, which reads as "true".
  VelaEffectParse parsed = ParseEffectCell(
      "  <se file=\"a b.wav\" vol=-100 id='x\\'y' loop>  <shake time=\"1,2,3\"><hide> <s_fade param=k\\ v>");
  // -1 is the error value when nothing failed, for this cell and for an empty one.
  ASSERT_EQ(parsed.error, -1);
  ASSERT_EQ(parsed.commands.size(), 4u);
  EXPECT_EQ(parsed.commands[0].command, "se");
  EXPECT_EQ(parsed.commands[0].params.at("file"), "a b.wav");
  EXPECT_EQ(parsed.commands[0].params.at("vol"), "-100");
  EXPECT_EQ(parsed.commands[0].params.at("id"), "x'y");
  EXPECT_EQ(parsed.commands[0].params.at("loop"), "true");
  EXPECT_EQ(parsed.commands[1].params.at("time"), "1,2,3");
  EXPECT_TRUE(parsed.commands[2].params.empty());
  EXPECT_EQ(parsed.commands[3].params.at("param"), "k v");
  EXPECT_TRUE(ParseEffectCell("").commands.empty());
  EXPECT_EQ(ParseEffectCell("").error, -1);
}

TEST(EffectParser, ErrorsDropTheWholeCell) {
  struct Case {
    const char* cell;
    int error;
  };
  const Case cases[] = {
      {"<se> x", 0},    {"<>", 1},       {"<se", 2},        {"<", 2},           {"<se a=1 ", 3},
      {"<se abc", 4},   {"<se a=", 12},  {"<se a=\"x", 6},  {"<se a=\"x\\", 7}, {"<se a='x", 8},
      {"<se a='\\", 9}, {"<se a=x", 10}, {"<se a=x\\", 11},
  };
  for (const Case& c : cases) {
    // Each bad cell follows a good "<hide>", so an empty result shows that the error drops the
    // commands parsed before it as well, not only the bad tag.
    VelaEffectParse parsed = ParseEffectCell(std::string("<hide> ") + c.cell);
    EXPECT_EQ(parsed.error, c.error) << c.cell;
    EXPECT_TRUE(parsed.commands.empty()) << c.cell;
  }
}

}  // namespace
