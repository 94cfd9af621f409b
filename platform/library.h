// Dynamic libraries for the engine modules.
//
// Modules keep their Windows names in the program ("module/display_dib.dll");
// here a name ending in ".dll" stands for the shared library of the same stem
// ("module/display_dib.so").
#pragma once

#include <string>
#include <vector>

namespace platform {

// "x/graph_sse.dll" -> "x/graph_sse.so"; other names are left alone.
std::string MapLibraryName(const std::string& path);

void* OpenLibrary(const std::string& path);
void CloseLibrary(void* handle);
void* FindSymbol(void* handle, const char* name);

// The files matching a path whose file part may hold wildcards, in name
// order, with the pattern's folder in front. A relative folder in which
// nothing matches is also looked for next to the program itself, so that a
// game folder without modules of its own uses the ones installed with it.
std::vector<std::string> FindModuleFiles(const std::string& pattern);

// The folder of the running program, with a trailing "/".
std::string ProgramFolder();

}  // namespace platform
