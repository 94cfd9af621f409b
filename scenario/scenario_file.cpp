/*
 * Reads a scenario file's cells through its column map, by column role rather than by column
 * index. A role the file lacks reads as "", 0 or empty, so callers never check the map themselves.
 */
#include "scenario/scenario_file.h"

const char kVelaContinueMark[] = "↓";

std::string ScenarioFile::Cell(int role, int row) const {
  int column = columns[role];
  if (column < 0) return {};
  // A cell typed as a string is returned as its raw text, and any other cell goes through
  // GetString.
  if (table->GetCellType(column, row) == VelaCsvRead::kString) return std::string(table->GetText(column, row));
  return table->GetString(column, row);
}

int ScenarioFile::CellInt(int role, int row) const {
  int column = columns[role];
  return column < 0 ? 0 : table->GetInt(column, row);
}

bool ScenarioFile::CellEmpty(int role, int row) const {
  int column = columns[role];
  return column < 0 || table->IsEmpty(column, row);
}

bool ScenarioFile::IsContinuation(int row) const {
  int column = columns[kColLine];
  return column >= 0 && table->GetText(column, row) == kVelaContinueMark;
}
