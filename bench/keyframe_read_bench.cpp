// The keyframe read at a capture start: the literal search of the whole file's
// hex dump against ours, on the largest replay of the corpus and on a
// generated 64 MiB file with markers at byte boundaries, in the middle of
// bytes and overlapping. Both start from the file (in the page cache): the
// literal read takes it whole, ours streams it in chunks as ReadKeyframes does.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/registration.h"
#include "capture/keyframe_search.h"
#include "tests/support/corpus.h"
#include "tests/support/keyframe_reference.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t GeneratedSize = std::size_t{64} << 20;

struct Input {
    std::string name;
    std::filesystem::path file;
    std::size_t size = 0;
    bool generated = false;
    bool prepared = false;
};

// Random bytes, and every 256 KiB a marker on a byte boundary, one shifted by
// a nibble, and two overlapping ones (the zero ending the first begins the second).
Bytes GeneratedExport() {
    Bytes bytes(GeneratedSize);
    std::mt19937_64 random(20240617);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = random();
        for (std::size_t b = 0; b < 8; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    const std::uint8_t marker[] = {0x00, 0x55, 0x73, 0x65, 0x72, 0x00};
    const std::uint8_t shifted[] = {0x05, 0x57, 0x36, 0x57, 0x20};
    const std::uint8_t overlapping[] = {0x00, 0x55, 0x73, 0x65, 0x72, 0x00, 0x55, 0x73, 0x65, 0x72, 0x00};
    for (std::size_t at = 1000; at + 4096 < bytes.size(); at += std::size_t{256} << 10) {
        std::copy(std::begin(marker), std::end(marker), bytes.begin() + static_cast<long>(at));
        const std::size_t odd = at + 1001;
        bytes[odd] &= 0xF0;
        std::copy(std::begin(shifted), std::end(shifted), bytes.begin() + static_cast<long>(odd + 1));
        bytes[odd + 6] &= 0x0F;
        std::copy(std::begin(overlapping), std::end(overlapping), bytes.begin() + static_cast<long>(at + 3001));
    }
    return bytes;
}

// One read of the whole file into a buffer of its size: the literal read
// pays for its text, not for a slow way of reading.
Bytes ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    Bytes bytes(std::filesystem::file_size(file));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The literal read: the whole file in memory, then its hex dump searched.
std::vector<std::int32_t> LiteralRead(const std::filesystem::path& file) {
    const Bytes bytes = ReadWholeFile(file);
    return seatswap::test::ReferenceKeyframes(bytes);
}

// Ours, as ReadKeyframes does it: the file streamed chunk by chunk.
std::vector<std::int32_t> StreamedRead(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return FindKeyframes(in);
}

// The benchmarks measure nothing unless both reads agree on the input.
void RequireSameKeyframes(const Input& input) {
    const auto literal = LiteralRead(input.file);
    const auto streamed = StreamedRead(input.file);
    const auto inMemory = FindKeyframes(ReadWholeFile(input.file));
    if (literal == streamed && literal == inMemory) {
        std::fprintf(stderr, "keyframe read %s: %zu keyframes, the same from both reads\n", input.name.c_str(),
                     literal.size());
        return;
    }
    std::fprintf(stderr, "keyframe read %s: the reads disagree (literal %zu keyframes, ours %zu streamed, %zu in memory)\n",
                 input.name.c_str(), literal.size(), streamed.size(), inMemory.size());
    std::abort();
}

// Made and checked when a benchmark of the input first runs, so that a
// filtered run pays only for what it measures.
void Prepare(Input& input) {
    if (input.prepared) return;
    if (input.generated) {
        const Bytes bytes = GeneratedExport();
        std::ofstream out(input.file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    RequireSameKeyframes(input);
    input.prepared = true;
}

// Heap counters of one read: allocations and the most held at once beyond
// what was held before, also as a share of the file's size.
void ReportHeap(benchmark::State& state, const Input& input, const bench::HeapWatch& watch) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(watch.allocations()) / iterations;
    state.counters["peak_extra_B"] = static_cast<double>(watch.peakExtraBytes());
    state.counters["peak_per_file"] = static_cast<double>(watch.peakExtraBytes()) / static_cast<double>(input.size);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size));
}

void Literal(benchmark::State& state, Input& input) {
    Prepare(input);
    const bench::HeapWatch watch;
    for (auto _ : state) benchmark::DoNotOptimize(LiteralRead(input.file));
    ReportHeap(state, input, watch);
}

void Ours(benchmark::State& state, Input& input) {
    Prepare(input);
    const bench::HeapWatch watch;
    for (auto _ : state) benchmark::DoNotOptimize(StreamedRead(input.file));
    ReportHeap(state, input, watch);
}

// The search alone, on bytes already in memory (not what the plugin does).
void OursInMemory(benchmark::State& state, Input& input) {
    Prepare(input);
    const Bytes bytes = ReadWholeFile(input.file);
    const bench::HeapWatch watch;
    for (auto _ : state) benchmark::DoNotOptimize(FindKeyframes(bytes));
    ReportHeap(state, input, watch);
}

std::filesystem::path LargestCorpusReplay() {
    std::filesystem::path largest;
    if (!seatswap::test::HaveReplayCorpus()) return largest;
    for (const auto& entry : std::filesystem::directory_iterator(seatswap::test::ReplayCorpus()))
        if (entry.path().extension() == ".replay" &&
            (largest.empty() || entry.file_size() > std::filesystem::file_size(largest)))
            largest = entry.path();
    return largest;
}

}  // namespace

void RegisterKeyframeReadBenchmarks() {
    // For the whole run, at stable addresses (each benchmark keeps a reference
    // to its input); the generated file is removed at the end.
    struct Inputs {
        std::vector<Input> list;
        ~Inputs() {
            std::error_code ignored;
            for (const Input& input : list)
                if (input.generated) std::filesystem::remove(input.file, ignored);
        }
    };
    static Inputs inputs;
    inputs.list.reserve(2);
    if (const auto corpus = LargestCorpusReplay(); !corpus.empty()) {
        inputs.list.push_back({corpus.filename().string(), corpus, std::filesystem::file_size(corpus)});
    } else {
        std::fprintf(stderr, "keyframe read: replay corpus not found at %s (set SEATSWAP_REPLAY_CORPUS)\n",
                     seatswap::test::ReplayCorpus().string().c_str());
    }
    inputs.list.push_back({"generated-64MiB",
                           std::filesystem::temp_directory_path() /
                               ("seatswap-bench-keyframes-" + std::to_string(::getpid()) + ".replay"),
                           GeneratedSize, true});
    for (Input& input : inputs.list) {
        benchmark::RegisterBenchmark(("BM_KeyframeRead_Literal/" + input.name).c_str(), Literal, std::ref(input))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_KeyframeRead/" + input.name).c_str(), Ours, std::ref(input))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_KeyframeRead_InMemory/" + input.name).c_str(), OursInMemory,
                                     std::ref(input))
            ->Unit(benchmark::kMillisecond);
    }
}
