// Fuzz target: the table reader on arbitrary bytes, as CSV text or as a
// compiled table; a parsed table must survive a compile/read round trip.
// fuzz-sources: scenario/csv_read.cpp scenario/command_parser.cpp
// fuzz-sources: scenario/effect_parser.cpp scenario/sealed_area.cpp
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scenario/command_parser.h"
#include "scenario/csv_read.h"
#include "scenario/effect_parser.h"
#include "storage/mem_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VelaCsvRead table;
  if (!table.ReadBytes(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  for (int row = 0; row < table.GetRowCount(); ++row) {
    for (int column = 0; column < table.GetColumnCount(row); ++column) {
      std::string text = table.GetString(column, row);
      (void)table.GetInt(column, row);
      if (row < 8 && column < 4) {
        (void)ParseCommandCell(text);
        (void)ParseEffectCell(text);
      }
    }
  }
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  if (!table.WriteCompiled(stream.get())) return 0;
  VelaCsvRead back;
  if (!back.ReadStream(stream.get()) || back.GetRowCount() != table.GetRowCount() + 1 ||
      back.GetCellCount() != table.GetCellCount())
    std::abort();
  for (int row = 0; row < table.GetRowCount(); ++row)
    for (int column = 0; column < table.GetColumnCount(row); ++column)
      if (back.GetString(column, row) != table.GetString(column, row)) std::abort();
  return 0;
}
