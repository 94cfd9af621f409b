// The notes a load of the story leaves for its author: which file could not
// be found or read, and where it was looked for. A missing table or file is
// no error by itself (a game may lack its gallery table); the notes explain
// a load that failed or brought no story.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using VelaLoadNotes = std::vector<std::string>;

// base is the name without its form: "scenario/_cg" for "scenario/_cg.csv"
// and "scenario/_cg.bcs"; the note names both and the places searched.
std::string VelaNotFoundNote(std::string_view base);
// A file that is neither a compiled table nor CSV text.
std::string VelaUnreadableNote(std::string_view file);
// A file that was read but failed to load (its error was reported).
std::string VelaFailedNote(std::string_view file);
