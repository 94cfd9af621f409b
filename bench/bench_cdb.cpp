// CDB speed on a tree of 11,111 nodes (four levels of ten children, two values
// on each leaf): path look-ups, typed getters, and the CDBD form both ways.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/component/ref_ptr.h"
#include "storage/cdb_node.h"
#include "storage/mem_stream.h"

namespace {

constexpr int kFanout = 10;
constexpr int kDepth = 4;

// The number's decimal digits, least significant first, one per level. For example, 123 gives
// "node3/node2/node1/node0/", so every number below 10^4 has its own path.
std::string LeafPath(uint32_t number) {
  std::string path;
  for (int level = 0; level < kDepth; ++level) {
    path += "node" + std::to_string(number % kFanout) + "/";
    number /= kFanout;
  }
  return path;
}

struct Tree {
  ref_ptr<VelaCDBNode> root{new VelaCDBNode()};
  std::vector<std::string> value_paths;  // one per leaf, in a scattered order
  size_t nodes = 1;

  Tree() {
    // With kFanout 10 and kDepth 4 this is 10000 leaves.
    uint32_t leaves = 1;
    for (int level = 0; level < kDepth; ++level) leaves *= kFanout;
    for (uint32_t i = 0; i < leaves; ++i) {
      std::string leaf = LeafPath(i);
      // Each leaf gets a number and a text value; only the number paths are kept for the look-ups.
      root->GetLong(leaf + "number")->Set(static_cast<int32_t>(i));
      root->GetString(leaf + "text")->Set("テキスト" + std::to_string(i));
      value_paths.push_back(leaf + "number");
    }
    // The count is 1 + 10 + 100 + 1000 + 10000 = 11111, matching the tree's nodes.
    for (uint32_t level = 1, width = kFanout; level <= kDepth; ++level, width *= kFanout) nodes += width;
    // A fixed scatter so that consecutive look-ups do not share a cache line.
    for (size_t i = 0; i < value_paths.size(); ++i)
      std::swap(value_paths[i], value_paths[(i * 7919) % value_paths.size()]);
  }
};

Tree& SharedTree() {
  static Tree tree;
  return tree;
}

void BM_FindData(benchmark::State& state) {
  Tree& tree = SharedTree();
  // The index goes round value_paths, back to 0 after the last one, so each iteration looks up a
  // different leaf.
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.root->FindData(tree.value_paths[i]));
    if (++i == tree.value_paths.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["nodes"] = static_cast<double>(tree.nodes);
}
BENCHMARK(BM_FindData);

void BM_GetLongExisting(benchmark::State& state) {
  Tree& tree = SharedTree();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.root->GetLong(tree.value_paths[i])->Get());
    if (++i == tree.value_paths.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetLongExisting);

void BM_FindNodeMissing(benchmark::State& state) {
  Tree& tree = SharedTree();
  // No node is named "missing", so the search fails after walking two levels.
  for (auto _ : state) benchmark::DoNotOptimize(tree.root->FindNode("node3/node4/missing/node1"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindNodeMissing);

void BM_Save(benchmark::State& state) {
  Tree& tree = SharedTree();
  uint32_t size = 0;
  for (auto _ : state) {
    ref_ptr<VelaMemStream> stream(new VelaMemStream());
    // The byte count that Save returns feeds both the throughput figure and the form_bytes
    // counter.
    size = tree.root->Save(stream.get());
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["form_bytes"] = size;
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  Tree& tree = SharedTree();
  ref_ptr<VelaMemStream> stream(new VelaMemStream());
  // The form is saved once outside the timed loop. Each iteration rewinds the stream and loads it
  // into the same node, and a loaded size that differs from the saved one counts as a failure.
  uint32_t size = tree.root->Save(stream.get());
  ref_ptr<VelaCDBNode> target(new VelaCDBNode());
  for (auto _ : state) {
    stream->Seek(0);
    if (target->Load(stream.get()) != size) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_CopyFrom(benchmark::State& state) {
  Tree& tree = SharedTree();
  ref_ptr<VelaCDBNode> target(new VelaCDBNode());
  for (auto _ : state) {
    // The same target is copied into on every iteration, and items count nodes: 11111 per copy.
    if (target->CopyFrom(tree.root.get()) != S_OK) state.SkipWithError("copy failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * tree.nodes);
}
BENCHMARK(BM_CopyFrom)->Unit(benchmark::kMillisecond);

}  // namespace
