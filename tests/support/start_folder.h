// A game folder with what the game's start needs: the project table with a
// one-page story, and the pictures the start cannot do without (plain grey
// pictures); with every_file, also the files it does without (the same
// pictures, and files that only stand there for the fonts and sounds).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/start_check.h"
#include "storage/pgx_format.h"

namespace vela_test {

inline void WriteStartFolder(const std::string& root, bool every_file = false) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(root) / "scenario");
  std::ofstream(fs::path(root) / "scenario/_project.csv", std::ios::binary) << "%filename%\r\nmain\r\n";
  std::ofstream(fs::path(root) / "scenario/main.csv", std::ios::binary)
      << "%line%,%seq%,%text%\r\n1,@start,\r\n2,,page\r\n";
  const uint32_t width = 8, height = 8;
  std::vector<uint32_t> pixels(width * height, 0xFF808080u);
  std::vector<uint8_t> pgx;
  VelaPgxEncode(pixels.data(), width, height, width * 4, 1, nullptr, kPgxStored, &pgx);
  for (const VelaNeededFile& file : VelaStartFiles()) {
    if (file.need != VelaFileNeed::kRequired && !every_file) continue;
    // "parts/..." and "pic/parts/..." are the same folder of the game: pic/parts.
    std::string path = file.name;
    if (path.rfind("parts/", 0) == 0) path = "pic/" + path;
    fs::create_directories((fs::path(root) / path).parent_path());
    std::ofstream out(fs::path(root) / path, std::ios::binary);
    if (path.ends_with(".pgx"))
      out.write(reinterpret_cast<const char*>(pgx.data()), static_cast<std::streamsize>(pgx.size()));
    else
      out << "stands in";
  }
}

}  // namespace vela_test
