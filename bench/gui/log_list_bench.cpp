// SPDX-License-Identifier: GPL-3.0-or-later
// The message log with very many rows: adding a million rows through the
// toolkit, scrolling and repainting, resizing, selecting all and copying,
// saving. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says else.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <string>

#include "app/entry.h"
#include "app/patcher.h"
#include "frontend/qt/log_model.h"
#include "frontend/qt/log_view.h"
#include "frontend/qt/log_window.h"
#include "frontend/qt/qt_toolkit.h"
#include "platform/stream.h"

namespace {

using velkorn::gui::TQtToolkit;

std::string RowText(int row) {
  return "Binary reports issue(s) for script line " + std::to_string(row) + ": offset $" +
         std::to_string(row * 7) + " was patched before";
}

// A window with the log list as the patcher builds it.
struct TLogWindowFixture {
  TQtToolkit toolkit;
  velkorn::TGadget window = toolkit.CreateWindow("Velkorn v3.1 - Message Log", 0, 0, 800, 480);
  velkorn::TGadget listbox = toolkit.CreateListBox(window, 5, 5, 790, 440);

  TLogWindowFixture() {
    toolkit.SetAnchors(
        listbox, velkorn::AnchorLeft | velkorn::AnchorTop | velkorn::AnchorRight | velkorn::AnchorBottom);
    toolkit.SetIconStrip(listbox, "incbin::icons.png");
  }
  void AddRows(int count) {
    for (int row = 0; row < count; ++row)
      toolkit.AddRow(listbox, RowText(row), static_cast<velkorn::TSeverity>(row % 5 - 1));
    toolkit.ListModel(listbox);
    QCoreApplication::processEvents();
  }
  velkorn::gui::TLogView& View() { return *toolkit.ListView(listbox); }
};

constexpr int MillionRows = 1'000'000;

// One window with a million rows, shared by the benchmarks that only read it.
TLogWindowFixture& MillionRowWindow() {
  static std::unique_ptr<TLogWindowFixture> fixture = [] {
    auto made = std::make_unique<TLogWindowFixture>();
    made->AddRows(MillionRows);
    return made;
  }();
  return *fixture;
}

void BM_AddRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TLogWindowFixture fixture;
    fixture.AddRows(rows);
    benchmark::DoNotOptimize(fixture.toolkit.ListModel(fixture.listbox)->rowCount());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_AddRows)->Arg(10'000)->Arg(MillionRows)->Unit(benchmark::kMillisecond);

// Jump to a random place and paint what shows: what dragging the scroll bar
// through a million rows costs per step.
void BM_ScrollAndPaint(benchmark::State& state) {
  TLogWindowFixture& fixture = MillionRowWindow();
  QScrollBar* const bar = fixture.View().verticalScrollBar();
  std::mt19937 random(12345);
  for (auto _ : state) {
    bar->setValue(static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1)));
    fixture.View().viewport()->repaint();
  }
}
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMicrosecond);

void BM_ResizeAndPaint(benchmark::State& state) {
  TLogWindowFixture& fixture = MillionRowWindow();
  velkorn::gui::TLogWindow* const window = fixture.toolkit.Window(fixture.window);
  bool small = false;
  for (auto _ : state) {
    small = !small;
    window->ResizeClientArea(small ? 500 : 800, small ? 300 : 480);
    QCoreApplication::processEvents();
    window->repaint();
  }
}
BENCHMARK(BM_ResizeAndPaint)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndCopy(benchmark::State& state) {
  TLogWindowFixture& fixture = MillionRowWindow();
  for (auto _ : state) {
    fixture.View().selectAll();
    benchmark::DoNotOptimize(fixture.View().SelectedText().size());
    fixture.View().clearSelection();
  }
  state.SetItemsProcessed(state.iterations() * MillionRows);
}
BENCHMARK(BM_SelectAllAndCopy)->Unit(benchmark::kMillisecond);

void BM_SaveLog(benchmark::State& state) {
  TLogWindowFixture& fixture = MillionRowWindow();
  const QTemporaryDir dir;
  const std::string path = QDir(dir.path()).filePath("log.txt").toStdString();
  for (auto _ : state) benchmark::DoNotOptimize(fixture.View().WriteLog(path));
  state.SetItemsProcessed(state.iterations() * MillionRows);
}
BENCHMARK(BM_SaveLog)->Unit(benchmark::kMillisecond);

bool WriteFile(const std::string& path, const std::string& bytes) {
  const velkorn::TStreamPtr out = velkorn::OpenStream(path, velkorn::TOpenMode::Write);
  return out && out->WriteBlock(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// A whole patch run that reports a million rows into the window, as a
// script of a million unknown command words does.
void BM_ScriptWithMillionRows(benchmark::State& state) {
  const QTemporaryDir dir;
  const std::string path = QDir(dir.path()).filePath("rows.pat").toStdString();
  {
    std::string script;
    for (int line = 0; line < MillionRows; ++line) script += "%NOSUCH" + std::to_string(line) + "\n";
    if (!WriteFile(path, script)) {
      state.SkipWithError("cannot write the script");
      return;
    }
  }
  for (auto _ : state) {
    TQtToolkit toolkit;
    velkorn::TPatcher patcher(toolkit);
    patcher.ParsePatchFile(path);
    if (toolkit.ListModel(patcher.listbox)->rowCount() != MillionRows) state.SkipWithError("rows missing");
    QCoreApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations() * MillionRows);
}
BENCHMARK(BM_ScriptWithMillionRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// The run of tools/bench_speed.py's rows case, in the window up to "Done.":
// two %PATCHFILE over a 1,000,000-byte image from files that differ in
// every byte, so the second one reports each byte as patched before.
void BM_ImageMessageRunToDone(benchmark::State& state) {
  const QTemporaryDir dir;
  const QDir folder(dir.path());
  constexpr int Bytes = 1'000'000;
  std::string first(Bytes, '\0');
  std::string second(Bytes, '\0');
  for (int i = 0; i < Bytes; ++i) {
    first[static_cast<std::size_t>(i)] = static_cast<char>((i * 7) & 0xFF);
    second[static_cast<std::size_t>(i)] = static_cast<char>(~((i * 7) & 0xFF));
  }
  const std::string path = folder.filePath("rows.pat").toStdString();
  if (!WriteFile(folder.filePath("a.bin").toStdString(), first) ||
      !WriteFile(folder.filePath("b.bin").toStdString(), second) ||
      !WriteFile(path, "%MAKEFILE rows.bin 1000000\n%PATCHFILE 0 a.bin\n%PATCHFILE 0 b.bin\n%ABORT\n")) {
    state.SkipWithError("cannot write the inputs");
    return;
  }
  for (auto _ : state) {
    TQtToolkit toolkit;
    velkorn::TPatcher patcher(toolkit);
    patcher.ParsePatchFile(path);
    // What ShowLoop does before it waits for the user.
    toolkit.SetStatusText(patcher.win, "Done.");
    QCoreApplication::processEvents();
    if (toolkit.ListModel(patcher.listbox)->rowCount() < Bytes) state.SkipWithError("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * Bytes);
}
BENCHMARK(BM_ImageMessageRunToDone)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  velkorn::StartUp();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
