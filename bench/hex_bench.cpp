// Throughput of the text-area conversions: hex rendering of received bytes,
// a full 1 MiB area converted to hex, and a full 3 MiB hex area read back.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "linkbench/panes/textarea_model.h"

using namespace panes;

namespace {

std::vector<uint8_t> RandomBytes(size_t n) {
    std::mt19937 rng(1);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

void BM_FormatHexBytes(benchmark::State& state) {
    const auto data = RandomBytes(static_cast<size_t>(state.range(0)));
    std::string out(3 * data.size(), ' ');
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatHexBytes(data.data(), data.size(), &out[0]));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FormatHexBytes)->Arg(2048)->Arg(4096)->Arg(1 << 20);

// A full text area (1 MiB, a zero byte every 64 bytes) converted to hex.
void BM_ConvertAreaToHex(benchmark::State& state) {
    auto data = RandomBytes(kTextLimit);
    for (size_t i = 0; i < data.size(); i += 64) data[i] = 0;
    TextAreaModel filled;
    filled.AppendReceived(data.data(), data.size(), false, nullptr);
    size_t out = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TextAreaModel m = filled;
        state.ResumeTiming();
        m.ConvertToHex([&](const char*, size_t n) { out += n; });
        benchmark::DoNotOptimize(m.Bytes().data());
    }
    benchmark::DoNotOptimize(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextLimit));
}
BENCHMARK(BM_ConvertAreaToHex)->Unit(benchmark::kMillisecond);

// A full hex area (3 MiB) read back to text.
void BM_ConvertAreaToText(benchmark::State& state) {
    auto data = RandomBytes(kTextLimit);
    TextAreaModel filled;
    filled.SetLimit(kHexLimit);
    filled.AppendReceived(data.data(), data.size(), true, nullptr);
    size_t out = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TextAreaModel m = filled;
        state.ResumeTiming();
        m.ConvertToText([&](const char*, size_t n) { out += n; });
        benchmark::DoNotOptimize(m.Bytes().data());
    }
    benchmark::DoNotOptimize(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kHexLimit));
}
BENCHMARK(BM_ConvertAreaToText)->Unit(benchmark::kMillisecond);

// Parsing a full hex send area into the bytes to transmit.
void BM_ParseHexSend(benchmark::State& state) {
    auto data = RandomBytes(kTextLimit);
    const std::string hex = FormatHexBytes(data.data(), data.size());
    std::string work;
    for (auto _ : state) {
        state.PauseTiming();
        work = hex;
        state.ResumeTiming();
        bool flag = false;
        benchmark::DoNotOptimize(ParseHexSend(&work[0], work.size(), &flag));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(hex.size()));
}
BENCHMARK(BM_ParseHexSend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
