// The "CDBD" stored form of a CDB subtree and its readable text dump.
//
// Form: a 16-byte header ("CDBD", entry count, index size, data size), one
// 24-byte entry per node and value in pre-order (name offset, reserved,
// parent index, type, data offset, data size), the name area (NUL-ended
// names) and the data area. All integers are 32-bit little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/stream.h"

class VelaCDBNode;

inline constexpr uint32_t kCDBHeaderSize = 16;
inline constexpr uint32_t kCDBEntrySize = 24;

// Appends the stored form of the subtree rooted at root to *form. False when
// the form would not fit 32-bit sizes.
bool VelaCDBEncode(VelaCDBNode& root, std::vector<uint8_t>* form);

// One subtree of a composed form: its stored form, and the names of the
// nodes from the composed root down to it, the last one its own name.
struct VelaCDBFormPart {
  std::vector<std::string> path;
  const uint8_t* form = nullptr;
  size_t size = 0;
};

// The stored form of a tree that holds each part at its path, made from the
// parts' forms without building the tree: the nodes on the paths are added
// once each, the parts' entries renumbered and their areas appended. False
// when a part is not a stored form, a path is empty, or the result would not
// fit 32-bit sizes.
bool VelaCDBComposeForm(const std::vector<VelaCDBFormPart>& parts, std::vector<uint8_t>* form);

// Rebuilds the form found at the start of bytes beneath target, which must be
// empty. Returns the length of the form (16 + index size + data size), or 0
// when the form is malformed; target may then hold part of it.
uint32_t VelaCDBDecode(const uint8_t* bytes, size_t size, VelaCDBNode* target);

// As VelaCDBDecode, for the form at the stream's position; on success the
// stream is left at the end of the form.
uint32_t VelaCDBDecodeStream(IGStream& stream, VelaCDBNode* target);

// Writes the text form of node and its subtree: one Write per node, values
// and children in ascending byte order of their names; depth 0 counts as 1.
void VelaCDBDump(VelaCDBNode& node, IGStream& stream, int32_t depth);
