// The two jobs of vela-stx. Paths are the system's (UTF-8). Each job
// reports its own errors on stderr and returns false on failure. The
// graphics, loader and secure modules must be loaded.
#pragma once

#include <string>

// Packs the character file output from a description (stx_description.h)
// and the layer pictures it names.
bool PackStx(const std::string& description, const std::string& output);

// Prints the character's rectangle, bodies and clothes, faces and layers,
// and composes every face in every clothes of its body: false when the file
// does not open or a face does not compose.
bool ListStx(const std::string& path);
