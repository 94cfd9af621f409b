// What the script check does not report but real spreadsheet exports get
// wrong: text the engine reads as a number, a comma after a quoted command
// parameter, a carriage return left inside a cell, an effect command that
// nobody knows, a tenth event picture of a decade (the gallery holds nine),
// and labels that nothing jumps to.
#pragma once

#include <string>
#include <vector>

class VelaScenario;

struct VelaCheckWarning {
  std::string file;     // the scenario file or table ("common", "_cg")
  int row = 0;          // as a spreadsheet shows it (the header is row 1); 0: none
  int column = 0;       // from 1; 0: none
  std::string header;   // the column's header cell ("%text%"), when known
  std::string message;  // program text (CP932)
};

// The warnings of the loaded story and tables, by file, then row; a new
// game starts at start_label (the game's identity), which nothing else
// needs to jump to.
std::vector<VelaCheckWarning> VelaFindCheckWarnings(const VelaScenario& engine, const std::string& start_label);

// "A" for column 1, "AA" for 27.
std::string VelaColumnLetters(int column);
