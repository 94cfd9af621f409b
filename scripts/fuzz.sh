#!/usr/bin/env bash
# Builds one fuzz target (tests/fuzz/fuzz_<name>.cpp) for AFL++ and fuzzes it.
#
#   scripts/fuzz.sh <name> [seconds]        (default 600 seconds)
#
# The target and the sources it names on lines "// fuzz-sources: a.cpp b/*.cpp"
# (paths from the repository root; the pkg-config packages it links named on
# lines "// fuzz-libs: sdl2 vorbisfile") are compiled with AFL++'s classic GCC
# instrumentation into one driver that feeds standard input to
# LLVMFuzzerTestOneInput; everything else comes from an uninstrumented
# vela_core built from the last commit (so that unfinished work in the tree
# cannot break the link) in $VELA_FUZZ_CORE (default /tmp/vela-fuzz-core),
# or taken from VELA_FUZZ_CORE_LIB (a directory holding libvela_core.so).
# Work, findings and the driver go to $VELA_FUZZ_WORK (default
# /tmp/vela-fuzz-<name>); the seeds are tests/fuzz/corpus/<name>/.
# AFL_USE_ASAN=1 builds the driver with AddressSanitizer; VELA_FUZZ_RESUME=1
# continues an earlier run instead of starting from the seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

name=${1:?usage: scripts/fuzz.sh <name> [seconds]}
seconds=${2:-600}
target=tests/fuzz/fuzz_${name}.cpp
seeds=tests/fuzz/corpus/${name}
core=${VELA_FUZZ_CORE:-/tmp/vela-fuzz-core}
work=${VELA_FUZZ_WORK:-/tmp/vela-fuzz-${name}}
[ -f "$target" ] || { echo "no fuzz target $target" >&2; exit 1; }
[ -d "$seeds" ] && [ -n "$(ls -A "$seeds")" ] || { echo "no seeds in $seeds" >&2; exit 1; }

mkdir -p "$work/lib"
if [ -n "${VELA_FUZZ_CORE_LIB:-}" ]; then
  # A vela_core that is already built (a directory holding libvela_core.so).
  echo "== vela_core (uninstrumented) from $VELA_FUZZ_CORE_LIB"
  cp "$VELA_FUZZ_CORE_LIB/libvela_core.so" "$work/lib/"
else
  commit=$(git rev-parse HEAD)
  echo "== vela_core (uninstrumented) of ${commit:0:10} in $core"
  if [ "$(cat "$core/commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$core/src"
    mkdir -p "$core/src"
    git archive "$commit" | tar -x -C "$core/src"
    echo "$commit" >"$core/commit"
  fi
  cmake -S "$core/src" -B "$core/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELA_BUILD_TESTS=OFF >/dev/null
  ninja -C "$core/build" -j 2 vela_core
  cp "$core/build/lib/libvela_core.so" "$work/lib/"
fi

echo "== instrumented driver in $work"
mkdir -p "$work"
sources=("$target")
# The sources: the "fuzz-sources:" line and the comment lines that go on
# from it up to the next line that is not a plain list of .cpp paths.
for pattern in $(awk '/^\/\/ fuzz-sources:/ { sub(/^\/\/ fuzz-sources:/, ""); print; more = 1; next }
                     more && /^\/\/ [^ :]+\.cpp( [^ :]+\.cpp)*$/ { sub(/^\/\/ /, ""); print; next }
                     { more = 0 }' "$target"); do
  for file in $pattern; do sources+=("$file"); done
done
# Libraries the target needs besides vela_core: "// fuzz-link: -lpng16".
read -r -a libraries <<<"$(sed -n 's|^// fuzz-link:||p' "$target")"
cat >"$work/afl_main.cpp" <<'EOF'
// Feeds standard input (or the file named first) to the fuzz target once.
#include <cstdint>
#include <cstdio>
#include <vector>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
int main(int argc, char** argv) {
  FILE* in = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
  if (!in) return 1;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return 0;
}
EOF
packages=(sdl2 $(sed -n 's|^// fuzz-libs:||p' "$target"))
# shellcheck disable=SC2046
AFL_CC_COMPILER=GCC afl-g++ -std=c++20 -O2 -g -Wall -Wextra -fexec-charset=CP932 \
  -I"$repo" $(pkg-config --cflags "${packages[@]}") \
  "$work/afl_main.cpp" "${sources[@]}" \
  -L"$work/lib" -lvela_core $(pkg-config --libs "${packages[@]}") -Wl,-rpath,"$work/lib" -o "$work/driver"

echo "== fuzzing $name for $seconds s (sources: ${sources[*]})"
export AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export VELA_NO_MESSAGE_BOX=1
input=("-i" "$seeds")
# VELA_FUZZ_RESUME=1 goes on from the queue of an earlier run.
[ "${VELA_FUZZ_RESUME:-0}" = 1 ] && [ -d "$work/out/default/queue" ] && input=("-i" "-")
[ "${input[1]}" = "-" ] || rm -rf "$work/out"
afl-fuzz "${input[@]}" -o "$work/out" -V "$seconds" -m none -t 1000 -- "$work/driver" \
  >"$work/afl.log" 2>&1 || true
tail -n 25 "$work/afl.log"

stats=$work/out/default/fuzzer_stats
[ -f "$stats" ] && grep -E '^(run_time|execs_done|execs_per_sec|corpus_count|saved_crashes|saved_hangs|bitmap_cvg)' "$stats"
echo "== findings"
ls -1 "$work/out/default/crashes" "$work/out/default/hangs" 2>/dev/null | grep -v README || true
