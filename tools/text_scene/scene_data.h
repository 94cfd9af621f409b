// The game files vela-text-scene needs, made on the spot: the message and
// name fonts baked from an installed font, and the pictographs drawn in code,
// laid out as a game folder lays them out (pic/font, pic/parts/gaiji).
#pragma once

#include <string>

// Bakes FOLDER/pic/font/text.ft (24 pixels) and name.ft (20 pixels) from
// the font behind the face "ＭＳ Ｐ明朝", with ASCII and every character of
// text (Shift-JIS), and writes the pictographs of the start-up table as PGX
// pictures under FOLDER/pic/parts/gaiji. False with a message in *error.
bool MakeSceneData(const std::string& folder, const std::string& text, std::string* error);
