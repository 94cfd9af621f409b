// vela-bcs: compiles CSV tables (scenario files and definition tables) into
// the compiled BCS form the engine reads when no CSV is present.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenario/csv_read.h"
#include "storage/mem_stream.h"

namespace {

void Usage(std::FILE* out) {
  std::fputs(
      "Usage: vela-bcs [OPTION]... FILE.csv...\n"
      "Compile scenario CSV tables (Shift-JIS) into the BCS form.\n"
      "\n"
      "Each FILE.csv is written as FILE.bcs next to it.\n"
      "\n"
      "  -o, --output FILE  write the (single) input to FILE\n"
      "  -h, --help         display this help and exit\n"
      "      --version      output version information and exit\n"
      "\n"
      "Exit status: 0 when every file compiled, 1 when one could not be read or\n"
      "written, 2 on a usage error.\n",
      out);
}

bool ReadAll(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string CompiledName(const std::string& input) {
  std::string base = input;
  if (base.size() > 4 && (base.ends_with(".csv") || base.ends_with(".CSV"))) base.resize(base.size() - 4);
  return base + ".bcs";
}

bool Compile(const std::string& input, const std::string& output) {
  std::string bytes;
  if (!ReadAll(input, &bytes)) {
    std::fprintf(stderr, "vela-bcs: cannot read '%s'\n", input.c_str());
    return false;
  }
  VelaCsvRead table;
  if (!table.ReadBytes(bytes)) {
    std::fprintf(stderr, "vela-bcs: '%s' is not a well-formed table (unclosed quote)\n", input.c_str());
    return false;
  }
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  if (!table.WriteCompiled(stream.get())) {
    std::fprintf(stderr, "vela-bcs: cannot compile '%s'\n", input.c_str());
    return false;
  }
  std::vector<char> compiled(stream->GetSize());
  stream->Seek(0);
  stream->Read(compiled.data(), stream->GetSize());
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(compiled.data(), static_cast<std::streamsize>(compiled.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "vela-bcs: cannot write '%s'\n", output.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("vela-bcs %s\n", VELA_VERSION);
      return 0;
    }
    if (arg == "-o" || arg == "--output") {
      if (++i >= argc) {
        std::fprintf(stderr, "vela-bcs: option '%s' requires an argument\n", arg.c_str());
        return 2;
      }
      output = argv[i];
      continue;
    }
    if (arg.starts_with("--output=")) {
      output = arg.substr(9);
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vela-bcs: unrecognized option '%s'\nTry 'vela-bcs --help' for more information.\n",
                   arg.c_str());
      return 2;
    }
    inputs.push_back(arg);
  }
  if (inputs.empty() || (!output.empty() && inputs.size() != 1)) {
    std::fprintf(stderr, "vela-bcs: %s\nTry 'vela-bcs --help' for more information.\n",
                 inputs.empty() ? "missing file operand" : "--output takes exactly one input");
    return 2;
  }
  bool ok = true;
  for (const std::string& input : inputs) ok = Compile(input, output.empty() ? CompiledName(input) : output) && ok;
  return ok ? 0 : 1;
}
