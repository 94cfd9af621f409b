// vela-bcs: compiles CSV tables (scenario files and definition tables) into
// the compiled BCS form the engine reads when no CSV is present.
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenario/csv_read.h"
#include "storage/mem_stream.h"

namespace {

// Written to stdout for --help.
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

// Binary mode passes line ends to the table reader unchanged, and the reader rejects LF-only
// files.
bool ReadAll(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string CompiledName(const std::string& input) {
  std::string base = input;
  // The size > 4 check keeps a file named just ".csv" whole, so it becomes ".csv.bcs". Only ".csv"
  // and ".CSV" are stripped: "a.Csv" becomes "a.Csv.bcs".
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
    // Only the LF-only failure has its own message. Every other read failure is reported as an
    // unclosed quote.
    if (table.LastFailure() == VelaCsvRead::Failure::kLfOnly)
      std::fprintf(stderr, "vela-bcs: '%s' has LF line ends only; save it with CRLF line ends\n", input.c_str());
    else
      std::fprintf(stderr, "vela-bcs: '%s' is not a well-formed table (unclosed quote)\n", input.c_str());
    return false;
  }
  // Compiling into memory first means nothing is written to the output when compilation fails.
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  if (!table.WriteCompiled(stream.get())) {
    std::fprintf(stderr, "vela-bcs: cannot compile '%s'\n", input.c_str());
    return false;
  }
  std::vector<char> compiled(stream->GetSize());
  // Writing left the position at the end, so it is rewound before the whole stream is copied out.
  stream->Seek(0);
  stream->Read(compiled.data(), stream->GetSize());
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(compiled.data(), static_cast<std::streamsize>(compiled.size()));
  // A failed open or write makes the flush fail too, so one check covers both.
  if (!out.flush()) {
    std::fprintf(stderr, "vela-bcs: cannot write '%s'\n", output.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // 256 lies outside the char range, so this id cannot clash with a short option.
  enum { kVersion = 256 };
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, kVersion},
                                    {nullptr, 0, nullptr, 0}};
  std::string output;
  int choice;
  // In "o:h" the colon makes -o take an argument.
  while ((choice = getopt_long(argc, argv, "o:h", kOptions, nullptr)) != -1) {
    switch (choice) {
      case 'o':
        output = optarg;
        break;
      case 'h':
        Usage(stdout);
        return 0;
      case kVersion:
        std::printf("vela-bcs %s\n", VELA_VERSION);
        return 0;
      // Covers '?', which getopt_long returns for an unknown option or a missing argument after
      // printing its own message.
      default:
        std::fprintf(stderr, "Try 'vela-bcs --help' for more information.\n");
        return 2;
    }
  }
  std::vector<std::string> inputs(argv + optind, argv + argc);
  // With --output, several inputs would all be written to the same file, so only one is accepted.
  if (inputs.empty() || (!output.empty() && inputs.size() != 1)) {
    std::fprintf(stderr, "vela-bcs: %s\nTry 'vela-bcs --help' for more information.\n",
                 inputs.empty() ? "missing file operand" : "--output takes exactly one input");
    return 2;
  }
  bool ok = true;
  // Compile runs before && ok, so every file is tried even after one fails. For example, with
  // a.csv failing and b.csv succeeding, ok ends false and both are attempted.
  for (const std::string& input : inputs) ok = Compile(input, output.empty() ? CompiledName(input) : output) && ok;
  return ok ? 0 : 1;
}
