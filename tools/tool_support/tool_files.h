// Files for the authors' tools: paths come from the command line in UTF-8
// and are converted once here; errors come back as messages for the tool
// to print under its own name.
#pragma once

#include <initializer_list>
#include <string>

#include "framework/component/ref_ptr.h"
#include "framework/module_api/picture.h"
#include "storage/stream.h"

namespace vela_tools {

// A file opened for reading, or null.
ref_ptr<IGStream> OpenInputFile(const std::string& path);

// The whole file as bytes in a string; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes);

// The picture of a file, decoded by the first picture decoder that knows its
// start (PNG, PGX, BMP or JPEG); null with *error set when it cannot be.
ref_ptr<IGBg> DecodePictureFile(const std::string& path, std::string* error);

// Loads the named engine modules ("graph_mmx.so", ...) from a folder; false
// with *error naming the first that does not load.
bool LoadToolModules(const std::string& folder, std::initializer_list<const char*> names, std::string* error);

}  // namespace vela_tools
