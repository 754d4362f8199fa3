// The slowest images the banner decoder accepts: a decode holds up quitting (the web thread's
// decoders are joined), so the worst accepted file must decode in well under a second.
//   BM_DecodeLargestScanCount: a 4096 x 4096 progressive JPEG of the most scans allowed, whose
//                              every scan is a pass over all its blocks
//   BM_DecodeLargestPng:       a 4096 x 4096 PNG, decoded in full
#include <benchmark/benchmark.h>

#include "engine/image/decoders.h"
#include "support/test_images.h"

namespace {

using namespace bl;

void BM_DecodeLargestScanCount(benchmark::State& state) {
  const int side = kMaxImageSide;
  std::vector<std::uint8_t> jpeg = test::jpeg_scan_bomb(side, side, 0);
  const int base_scans = count_jpeg_scans(jpeg);
  jpeg = test::jpeg_scan_bomb(side, side, kMaxJpegScans - base_scans);
  if (count_jpeg_scans(jpeg) != kMaxJpegScans) state.SkipWithError("not at the scan limit");
  for (auto _ : state) {
    TexturePtr t = decode_image(jpeg, static_cast<int>(state.range(0)));
    if (!t) state.SkipWithError("refused");
    benchmark::DoNotOptimize(t);
  }
  state.counters["scans"] = kMaxJpegScans;
}
// At full size and at the banners' 1024 (scaled while decoding).
BENCHMARK(BM_DecodeLargestScanCount)->Arg(kMaxImageSide)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_DecodeLargestPng(benchmark::State& state) {
  const std::vector<std::uint8_t> png = test::make_png(kMaxImageSide, kMaxImageSide);
  for (auto _ : state) {
    TexturePtr t = decode_image(png);
    if (!t) state.SkipWithError("refused");
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_DecodeLargestPng)->Unit(benchmark::kMillisecond);

}  // namespace
