// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a file: statistics, the overlap check offer, the save requester
// and the write. Nothing is written unless the user chose a path.

#include "app/patcher.h"
#include "image/binary.h"
#include "image/executable.h"
#include "platform/atomic_write.h"
#include "platform/filesystem.h"
#include "stream/text.h"

namespace velkorn {

namespace {

// The notice at loading said that data follows the image; whoever reads
// only the outcome of a run (check --strict) learns here that the saved
// program lacks it. A packed file got no notice (the program unpacked from
// it ends with its image), and its data is lost all the same.
std::string DroppedOverlayAdvice(const TBinary& image, const std::string& name) {
  const TExecutable* const executable = image.AsExecutable();
  if (!executable || executable->OverlayBytes == 0) return "";
  return Quoted(name) + ": the " + std::to_string(executable->OverlayBytes) +
         " bytes after its load image (at file offset " + std::to_string(executable->OverlayOffset) +
         ") are not kept in the patched file";
}

}  // namespace

int TPatcher::FinishBinary(bool ended_by_end) {
  const std::string line = std::to_string(ScriptLine());
  if (!binary) {
    if (ended_by_end) HandleIssue("Found end command. Parsing stopped at line " + line, TSeverity::Note);
  } else {
    Statistics(ended_by_end ? "Found end command. Parsing stopped at line " + line + "."
                            : "Patching " + Quoted(io_name) + " ended at line " + line + ".");
    if (toolkit.Confirm("Check for patches that get overwritten by other patches?")) CheckPatches();
    if (const std::string advice = DroppedOverlayAdvice(*binary, io_name); !advice.empty()) {
      toolkit.Advise(advice);
      // A check's reader (a JSON one above all) sees why --strict fails.
      if (toolkit.ChecksOnly()) HandleIssue(advice, TSeverity::Warning);
    }
    std::string initial_path = AbsolutePath(HostSeparators(io_url));
    for (;;) {
      toolkit.SetStatusText(win, "Ready to write new " + Quoted(io_name));
      const std::string path = toolkit.RequestFile(
          {TRequestKind::SaveFile, "Save patched file " + Quoted(io_name) + " as...", "", initial_path, ""});
      if (path.empty()) {
        if (toolkit.ChecksOnly()) {
          HandleIssue("Patched file was not saved (check only)", TSeverity::Note);
        } else {
          HandleIssue("Patched file was NOT saved", TSeverity::Error);
        }
        break;
      }
      toolkit.SetStatusText(win, "Writing new " + Quoted(io_name) + "...");
      // The file is written beside the target and renamed over it only when
      // every byte arrived, so a full disk never leaves a half-written file
      // or destroys the one that was there.
      const TWriteResult result = binary->Write(path);
      ShowNotices(*binary);
      if (result) {
        savedPath = path;
        HandleIssue("Patched file was saved to " + Quoted(path), TSeverity::Note);
      } else {
        HandleIssue("ERROR: cannot write " + Quoted(path), TSeverity::Error);
      }
      toolkit.FileWritten({TRequestKind::SaveFile, path, result.written, result.reason});
      if (result || !toolkit.OffersSaveRetry()) break;
      // Writing leaves the image as it was, so the next try writes the same bytes.
      HandleIssue("Reason: " + WhyNotWritten(result) + ". Choose another path for " + Quoted(io_name) +
                      ", or cancel to leave it unsaved.",
                  TSeverity::Note);
      initial_path = path;
    }
    EndFile(TFileEnd::Closed);
  }
  toolkit.SetStatusText(win, "Parsing patch script...");
  return 0;
}

}  // namespace velkorn
