// SPDX-License-Identifier: GPL-3.0-or-later
// What the --changes document costs a run: 200,000 one-byte %PATCH lines at
// random offsets of a 500 KB executable, run with and without the document
// (compared, then written as JSON), the overlap check declined and every row
// dropped. The two benchmarks run side by side in one binary: their ratio is
// the cost of the document, which should stay below 1.3. On a shared
// machine compare medians of interleaved repetitions:
//
//   velkorn_bench --benchmark_filter=PatchRun --benchmark_repetitions=20
//                 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry.h"
#include "frontend/console/changes_json.h"
#include "platform/toolkit.h"
#include "stream/format.h"
#include "support/mz_writer.h"
#include "support/temp_dir.h"

namespace velkorn {
namespace {

constexpr std::size_t ImageBytes = 500 * 1024;
constexpr int PatchLines = 200000;
constexpr std::uint32_t Seed = 18;

// Answers nothing, keeps no row: only the run and, when asked, the changes.
class TQuietToolkit final : public TToolkit {
 public:
  explicit TQuietToolkit(bool record_changes) : recordChanges(record_changes) {}

  TGadget CreateWindow(const std::string&, int, int, int, int) override { return 1; }
  int ClientWidth(TGadget) override { return 800; }
  int ClientHeight(TGadget) override { return 480; }
  TGadget CreateListBox(TGadget, int, int, int, int) override { return 2; }
  TGadget CreateButton(TGadget, const std::string&, int, int, int, int) override { return 3; }
  void SetAnchors(TGadget, unsigned) override {}
  void SetIconStrip(TGadget, const std::string&) override {}
  void AddRow(TGadget, const std::string&, TSeverity) override {}
  void SetStatusText(TGadget, const std::string&) override {}
  void SetFocus(TGadget) override {}
  TEvent WaitEvent() override { return {TEventKind::Terminate, 0}; }
  void Notify(const std::string&) override {}
  bool Confirm(const std::string&) override { return false; }
  std::string RequestFile(const TFileRequest&) override { return ""; }
  bool WantsFileChanges() override { return recordChanges; }
  void FileFinished(TFileChanges changes) override { files.push_back(std::move(changes)); }

  std::vector<TFileChanges> files;

 private:
  bool recordChanges = false;
};

// The executable and the script in a folder of their own, made once.
class TPatchRun {
 public:
  TPatchRun() {
    test::TMzLayout layout;
    layout.image = test::PatternImage(ImageBytes);
    dir.Write("GAME.EXE", test::BuildMz(layout));
    std::mt19937 random(Seed);
    std::string script = "%EXEFILE GAME.EXE " + std::to_string(ImageBytes) + "\n";
    for (int line = 0; line < PatchLines; ++line) {
      const auto offset = static_cast<std::int32_t>(random() % ImageBytes);
      script +=
          "%PATCH " + FormatHex(offset) + " " + FormatHex(static_cast<std::int32_t>(random() % 256)) + "\n";
    }
    script += "%END\n";
    path = dir.Write("big.pat", script);
    StartUp();
  }

  test::TTempDir dir;
  std::string path;
};

const TPatchRun& Run() {
  static const TPatchRun run;
  return run;
}

void BM_PatchRun(benchmark::State& state) {
  const bool changes = state.range(0) != 0;
  const std::string& script = Run().path;
  for (auto _ : state) {
    TQuietToolkit toolkit(changes);
    RunProgram({script}, toolkit);
    // The document is made as velkorn-cli makes it, piece by piece; where
    // the pieces go is not measured, as the rows are not.
    if (changes) {
      std::size_t chars = 0;
      cli::StreamChanges(toolkit.files, [&chars](std::string_view piece) {
        chars += piece.size();
        return true;
      });
      benchmark::DoNotOptimize(chars);
    }
  }
  state.SetLabel(changes ? "with --changes" : "plain");
}
BENCHMARK(BM_PatchRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velkorn
