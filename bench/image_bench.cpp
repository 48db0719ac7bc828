// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the executable image: loading, writing back and inserting
// paragraphs for a file of the size of the largest supported games.

#include <benchmark/benchmark.h>

#include <memory>

#include "image/executable.h"
#include "stream/memory_stream.h"
#include "support/mz_writer.h"

namespace velkorn {
namespace {

constexpr std::size_t ImageBytes = 600 * 1024;
// The step between relocations is ImageBytes / RelocationCount, cut to a whole number: 614400 /
// 6000 gives 102. The last one lies at 5999 * 102 = 611898, so its two-byte word still ends inside
// the image.
constexpr int RelocationCount = 6000;

std::vector<std::uint8_t> GameLikeFile() {
  test::TMzLayout layout;
  layout.image = test::PatternImage(ImageBytes);
  for (int i = 0; i < RelocationCount; ++i) {
    const auto r = static_cast<std::int32_t>(i * (ImageBytes / RelocationCount));
    // The word is little-endian, so setting its high byte to 0x10 bounds it to 0x1000 to 0x10FF
    // whatever the pattern holds.
    layout.image[static_cast<std::size_t>(r) + 1] = 0x10;  // segment words well below 0xA000
    // Splits the linear position into offset and segment: 102 becomes 6:6, as 6 * 16 + 6 = 102.
    layout.relocations.push_back({static_cast<std::uint16_t>(r & 15), static_cast<std::uint16_t>(r >> 4)});
  }
  return test::BuildMz(layout);
}

std::shared_ptr<TMemoryStream> StreamOf(const std::vector<std::uint8_t>& bytes) {
  auto stream = CreateMemoryStream(static_cast<std::int32_t>(bytes.size()));
  stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Writing leaves the position at the end; a reader has to start at the MZ header.
  stream->Seek(0);
  return stream;
}

void BM_LoadExecutable(benchmark::State& state) {
  const auto stream = StreamOf(GameLikeFile());
  for (auto _ : state) benchmark::DoNotOptimize(TExecutable::LoadFile(stream));
  // The rate counts load image bytes only, not the header or relocation table.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(ImageBytes));
}
BENCHMARK(BM_LoadExecutable);

void BM_WriteExecutable(benchmark::State& state) {
  const auto image = TExecutable::LoadFile(StreamOf(GameLikeFile()));
  const auto out = CreateMemoryStream(2 * static_cast<std::int32_t>(ImageBytes));
  for (auto _ : state) {
    // Rewinds so that each pass overwrites the last one instead of appending to it.
    out->Seek(0);
    benchmark::DoNotOptimize(image->Write(out));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(ImageBytes));
}
BENCHMARK(BM_WriteExecutable);

void BM_InsertParagraphs(benchmark::State& state) {
  const auto loaded = TExecutable::LoadFile(StreamOf(GameLikeFile()));
  for (auto _ : state) {
    state.PauseTiming();
    // Inserting changes the image, so every pass starts from a new copy, made off the clock;
    // otherwise each would work on the result of the one before.
    TExecutable image = *loaded;
    state.ResumeTiming();
    benchmark::DoNotOptimize(image.InsertParagraphs(0x100));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(ImageBytes));
}
BENCHMARK(BM_InsertParagraphs);

void BM_PatchBytes(benchmark::State& state) {
  const auto image = TExecutable::LoadFile(StreamOf(GameLikeFile()));
  std::uint8_t value = 0;
  for (auto _ : state) {
    for (std::int32_t offset = 0; offset < 65536; ++offset) image->PatchByte(offset, value);
    // A new value for the next pass, wrapping from 255 to 0. The messages are drained within the
    // timed loop, so none pile up across passes.
    ++value;
    while (image->HasMessage()) benchmark::DoNotOptimize(image->GetMessage());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 65536);
}
BENCHMARK(BM_PatchBytes);

}  // namespace
}  // namespace velkorn
