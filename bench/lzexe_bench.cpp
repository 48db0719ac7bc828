// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacking speed of the LZEXE unpacker on a 600 KB load image, in MB/s of
// unpacked image, next to a plain copy of the same bytes as the memory
// bandwidth it is measured against.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/lzexe.h"
#include "stream/memory_stream.h"
#include "support/lzexe_packer.h"
#include "support/temp_dir.h"

namespace {

using namespace velkorn;
using namespace velkorn::test;

constexpr std::size_t ImageBytes = 600 * 1024;
constexpr std::int32_t BufferBytes = 1048576;

// Something like a game executable: code-like bytes with repeats near and
// far, text, tables of zeros; or, for the worst case, noise.
std::vector<std::uint8_t> GameLikeImage(bool noise_only) {
  std::mt19937 random(42);
  std::vector<std::uint8_t> image;
  while (image.size() < ImageBytes) {
    const unsigned pick = noise_only ? 0 : random() % 10;
    if (pick < 4) {
      for (int i = 0; i < 64; ++i)
        image.push_back(static_cast<std::uint8_t>(random() % (noise_only ? 256 : 48)));
    } else if (pick < 8 && image.size() > 9000) {
      const std::size_t back = 1 + random() % 8000;
      const std::size_t length = 3 + random() % 60;
      for (std::size_t i = 0; i < length; ++i) image.push_back(image[image.size() - back]);
    } else if (pick == 8) {
      for (const char c : std::string("Press a key to continue. "))
        image.push_back(static_cast<std::uint8_t>(c));
    } else {
      image.insert(image.end(), 16 + random() % 200, 0);
    }
  }
  image.resize(ImageBytes);
  return image;
}

std::vector<std::uint8_t> PackedFile(bool noise_only) {
  TLzexePackLayout layout;
  layout.version = TLzexeVersion::V091;
  layout.image = GameLikeImage(noise_only);
  for (std::uint16_t segment = 0; segment < 0x9000; segment += 0x17)
    layout.relocations.push_back({3, segment});
  return PackLzexe(layout).file;
}

void UnpackFromMemory(benchmark::State& state, bool noise_only) {
  const std::vector<std::uint8_t> file = PackedFile(noise_only);
  for (auto _ : state) {
    const auto target = CreateMemoryStream(BufferBytes);
    const int result = UnpackLZEXE(OpenConstMemory(file.data(), file.size()), target);
    if (result != 0) state.SkipWithError("not unpacked");
    benchmark::DoNotOptimize(target->Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ImageBytes));
  state.counters["packed_bytes"] = static_cast<double>(file.size());
}

void BM_UnpackLzexe_GameLike(benchmark::State& state) { UnpackFromMemory(state, false); }
void BM_UnpackLzexe_Incompressible(benchmark::State& state) { UnpackFromMemory(state, true); }

// The way the patcher calls it: a packed file on disk, a fresh 1 MB buffer.
void BM_UnpackLzexe_GameLikeFile(benchmark::State& state) {
  const TTempDir dir;
  const std::string path = dir.Write("GAME.EXE", PackedFile(false));
  for (auto _ : state) {
    const auto target = CreateMemoryStream(BufferBytes);
    if (UnpackLZEXE(path, target) != 0) state.SkipWithError("not unpacked");
    benchmark::DoNotOptimize(target->Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ImageBytes));
}

// Baseline: a fresh 1 MB buffer and one copy of the image into it.
void BM_CopyImage_Baseline(benchmark::State& state) {
  const std::vector<std::uint8_t> image = GameLikeImage(false);
  for (auto _ : state) {
    const auto target = CreateMemoryStream(BufferBytes);
    target->Write(image.data(), static_cast<std::int64_t>(image.size()));
    benchmark::DoNotOptimize(target->Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ImageBytes));
}

}  // namespace

BENCHMARK(BM_UnpackLzexe_GameLike);
BENCHMARK(BM_UnpackLzexe_Incompressible);
BENCHMARK(BM_UnpackLzexe_GameLikeFile);
BENCHMARK(BM_CopyImage_Baseline);
