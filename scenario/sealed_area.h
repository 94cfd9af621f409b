// The string area of a compiled table travels in the sealed format.
#pragma once

#include <cstdint>
#include <vector>

// Appends the sealed form of the area to out.
bool SealStringArea(const std::vector<char>& area, std::vector<uint8_t>* out);
// Unseals size bytes into the first area_size bytes of *area. False when the
// block is damaged or unseals to fewer bytes. An empty block stands for an
// empty area.
bool UnsealStringArea(const uint8_t* sealed, uint32_t size, uint32_t area_size, std::vector<char>* area);
