// The frame model of a receive display beside the plain area model: the
// cost of taking received chunks into a display (frames with time and
// marker, against plain appends), re-rendering a full display on a hex
// switch, and the memory a full display's frames hold.
//
//   build/native/bin/frames_bench [--benchmark_filter=...]
//
// Memory is reported as counters of the Memory benchmarks: heap bytes of the
// area model alone (what a display without frames keeps) and of the frames
// kept beside it, for a full 1 MiB text display cut into frames of the
// given size.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "linkbench/panes/frames.h"

using namespace panes;

namespace {

std::vector<uint8_t> RandomBytes(size_t n) {
    std::mt19937 rng(7);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

const PieceSink kNoControl = [](const char*, size_t) {};
constexpr FrameStyle kTimeAndMarker{true, true};

size_t ModelHeap(const TextAreaModel& m) { return m.Bytes().capacity() + m.Nuls().capacity() * sizeof(uint32_t); }

// Chunks of range(0) bytes into an empty text display until 768 KiB came
// in (it fits with or without heads); range(1): 0 plain appends, 1 frames
// of one chunk each (gap 0), 2 frames of 16 chunks each.
void BM_ReceiveIntoDisplay(benchmark::State& state) {
    const size_t chunk = static_cast<size_t>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const auto data = RandomBytes(chunk);
    const size_t total = 768 * 1024;
    for (auto _ : state) {
        TextAreaModel area;
        FrameDisplay frames;
        uint64_t tick = 0;
        for (size_t done = 0; done < total; done += chunk) {
            if (mode == 0) {
                area.AppendReceived(data.data(), chunk, false, kNoControl);
            } else {
                tick += mode == 1 ? 1 : (done / chunk % 16 == 0 ? 100 : 1);
                frames.AddReceived(area, data.data(), chunk, FrameStamp{tick, 3600000}, mode == 1 ? 0 : 20,
                                   kTimeAndMarker, false, kNoControl);
            }
        }
        benchmark::DoNotOptimize(area.Bytes().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_ReceiveIntoDisplay)->ArgsProduct({{64, 4096}, {0, 1, 2}});

// Fills a plain area with received chunks of `data` up to the text limit, and
// a framed area with one frame per chunk (100 ms apart, beyond a 20 ms gap)
// until the display refuses a frame.
void FillDisplays(TextAreaModel& plain, TextAreaModel& framed, FrameDisplay& frames, const std::vector<uint8_t>& data) {
    while (plain.Bytes().size() + data.size() <= kTextLimit)
        plain.AppendReceived(data.data(), data.size(), false, kNoControl);
    for (uint64_t tick = 0;; tick += 100) {
        if (!frames
                 .AddReceived(framed, data.data(), data.size(), FrameStamp{tick, 0}, 20, kTimeAndMarker, false,
                              kNoControl)
                 .shown)
            break;
    }
}

// A full text display switched to hex: the plain area conversion beside a
// rendering of its frames (frames of range(0) bytes).
void BM_SwitchToHex(benchmark::State& state) {
    const size_t frameSize = static_cast<size_t>(state.range(0));
    const auto data = RandomBytes(frameSize);
    TextAreaModel plain, framed;
    FrameDisplay frames;
    FillDisplays(plain, framed, frames, data);
    for (auto _ : state) {
        if (state.range(1) == 0) {
            TextAreaModel m = plain;
            m.ConvertToHex(kNoControl);
            benchmark::DoNotOptimize(m.Bytes().data());
        } else {
            TextAreaModel m = framed;
            m.SetLimit(kHexLimit);
            FrameDisplay f = frames;
            f.Render(m, kTimeAndMarker, true, kNoControl);
            benchmark::DoNotOptimize(m.Bytes().data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextLimit));
}
BENCHMARK(BM_SwitchToHex)->ArgsProduct({{64, 4096}, {0, 1}});

// Heap bytes of a full 1 MiB text display: the area model of a display
// without frames, and the area model plus the frames of a display with time
// and marker (frames of range(0) bytes).
void BM_Memory(benchmark::State& state) {
    const size_t frameSize = static_cast<size_t>(state.range(0));
    const auto data = RandomBytes(frameSize);
    size_t plainHeap = 0, areaHeap = 0, frameHeap = 0, count = 0;
    for (auto _ : state) {
        TextAreaModel plain, framed;
        FrameDisplay frames;
        FillDisplays(plain, framed, frames, data);
        plainHeap = ModelHeap(plain);
        areaHeap = ModelHeap(framed);
        frameHeap = frames.MemoryBytes();
        count = frames.Count();
    }
    state.counters["plain_model_bytes"] = static_cast<double>(plainHeap);
    state.counters["framed_model_bytes"] = static_cast<double>(areaHeap);
    state.counters["frames_bytes"] = static_cast<double>(frameHeap);
    state.counters["frames"] = static_cast<double>(count);
    state.counters["ratio"] = static_cast<double>(areaHeap + frameHeap) / static_cast<double>(plainHeap);
}
BENCHMARK(BM_Memory)->Arg(1)->Arg(16)->Arg(64)->Arg(4096)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
