// The two jobs of vela-pgx. Paths are the system's (UTF-8). Each job
// reports its own errors on stderr and returns false on failure. The
// decoders come from the loader module, which must be loaded.
#pragma once

#include <string>

struct PgxBuildOptions {
  std::string layout;   // the layout file, or empty for none
  bool store = false;   // pixels stored as they are, not LZSS-coded
  bool opaque = false;  // alpha dropped: the picture is opaque
};

// Makes a PGX file from a picture file (PNG, or BMP, JPEG, PGX).
bool BuildPgx(const std::string& input, const std::string& output, const PgxBuildOptions& options);

// Prints the size, pixel format, coding, frames and layers of a PGX file.
bool PrintPgxInfo(const std::string& path);
