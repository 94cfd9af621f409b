// The layout file of vela-pgx: the frames and named layers of a picture, one
// statement a line, read into the picture's information tree.
//
//   # a comment; blank lines are skipped
//   frames N               N frames of equal width side by side
//   frame_size W H         the size of one frame (default: the picture's
//                          width / N and its height)
//   layer NAME L T R B [OPTION]
//                          the next entry of layer NAME: the rectangle
//                          left, top, right, bottom (right and bottom
//                          exclusive) and an optional option text (the rest
//                          of the line)
//
// The file is UTF-8; names and options are stored in the program's code
// page (CP932).
#pragma once

#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "storage/cdb.h"

struct PgxLayoutResult {
  ref_ptr<IGCDBNode> info;          // null when the file says nothing
  std::vector<std::string> errors;  // "line N: ..." (UTF-8); empty on success
};

// Reads a layout for a picture of the given size.
PgxLayoutResult ReadPgxLayout(const std::string& text, int32_t picture_width, int32_t picture_height);
