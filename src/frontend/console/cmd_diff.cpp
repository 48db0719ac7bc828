// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>
#include <vector>

#include "app/diff_files.h"
#include "catalogue/catalogue.h"
#include "frontend/console/cli_common.h"
#include "frontend/console/commands.h"
#include "image/lzexe.h"
#include "platform/atomic_write.h"
#include "platform/filesystem.h"
#include "platform/stream.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

// Turns two files into a patch script. RunDiff reads the options, loads both files into one
// request and settles whether the output name may be used, all before the catalogue is loaded and
// DiffFiles compares them. The script is then written to standard output or atomically to a file,
// and what it leaves out is told on standard error. Failures return 2 through Error or UsageError;
// 0 and 1 tell a complete script from a partial one.
constexpr const char* Program = "velkorn-cli diff";

constexpr const char* Usage =
    "Usage: velkorn-cli diff [options] ORIGINAL MODIFIED\n"
    "\n"
    "Writes a patch script that turns ORIGINAL into MODIFIED: run on ORIGINAL,\n"
    "it gives MODIFIED's load image (or data file) byte for byte, with the same\n"
    "relocations. Both files are read as a patch run reads them: an executable\n"
    "as its load image, unpacked first when LZEXE packed it, so offsets count as\n"
    "%PATCH counts them; any other file as a data file.\n"
    "\n"
    "The script starts with %EXT and %VERSION when ORIGINAL is a release in the\n"
    "catalogue, otherwise with %EXEFILE or %FILE and ORIGINAL's name. An image\n"
    "that grew in front becomes %NEWPARAS; the changes become %PATCH lines.\n"
    "What no command can do (a shorter image, a header field no command sets,\n"
    "a data file of another length) is named in the script and on standard\n"
    "error.\n"
    "\n"
    "Options:\n"
    "  -o, --output SCRIPT   write the script to SCRIPT (completely or not at\n"
    "                        all) instead of standard output\n"
    "      --overwrite       allow replacing an existing SCRIPT\n"
    "      --ext EXT         the release is one of extension EXT\n"
    "      --version V       the release is version V (when ORIGINAL fits\n"
    "                        several, these choose; the first is taken)\n"
    "  -h, --help            show this help\n"
    "  --                    end of the options\n"
    "\n"
    "Exit status:\n"
    "  0  the script makes MODIFIED (for two equal files: a script that\n"
    "     patches nothing, and a note on standard error)\n"
    "  1  some difference is beyond the script language; the script makes the\n"
    "     others, and names what it leaves out\n"
    "  2  bad arguments, a file that cannot be read, no release fits --ext or\n"
    "     --version, SCRIPT exists or cannot be written\n";

// Returns the exit status, so that a caller can report and leave in one statement. Unlike
// UsageError it does not point to --help, as the command line was well formed.
int Error(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", Program, text.c_str());
  return 2;
}

// The file's bytes; false when it cannot be read whole (`why` says why).
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
  // Tested before opening, so that a directory and a missing file each get a reason of their own.
  if (!IsFile(path)) {
    why = IsDirectory(path) ? "it is a directory" : "no such file";
    return false;
  }
  const std::int64_t size = FileSize(path);
  // The size is judged before the buffer is allocated, so a file that is refused for its size
  // costs no memory.
  if (why = DiffFileSizeProblem(size); !why.empty()) return false;
  const TStreamPtr stream = OpenStream(path, TOpenMode::Read);
  // A negative size must not get past here: cast to size_t it would ask for an enormous buffer.
  if (!stream || size < 0) {
    why = "it cannot be opened";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  const bool read = stream->ReadBlock(bytes.data(), size);
  // Closed before the result is looked at, so a failed read also gives up the file.
  stream->Close();
  if (!read) why = "it could not be read to its end";
  return read;
}

}  // namespace

// velkorn-cli diff -o mymod.pat KEEN4E.EXE KEEN4MOD.EXE
int RunDiff(const std::vector<std::string>& arguments) {
  std::string output;
  bool overwrite = false;
  TDiffRequest request;
  const std::vector<TOption> options = {
      {"output", 'o', true}, {"overwrite", 0, false}, {"ext", 0, true},
      {"version", 0, true},  {"help", 'h', false},
  };
  const auto read =
      ReadOptions(Program, arguments, options, [&](const std::string& name, const std::string& value) {
        // An option given twice keeps its last value.
        if (name == "output") output = value;
        if (name == "overwrite") overwrite = true;
        if (name == "ext") request.ext = value;
        if (name == "version") request.version = value;
        if (name == "help") {
          std::fputs(Usage, stdout);
          // Ends ReadOptions with status 0; an empty optional, as below, lets it read on.
          return std::optional<int>(0);
        }
        return std::optional<int>();
      });
  // The int alternative means the command is over, after the help or after a usage error that is
  // already printed.
  if (const int* status = std::get_if<int>(&read)) return *status;
  const auto& files = std::get<std::vector<std::string>>(read);
  if (files.size() != 2 || files[0].empty() || files[1].empty())
    return UsageError(Program, "expected ORIGINAL and MODIFIED");

  for (std::size_t i = 0; i < 2; ++i) {
    TDiffFile& file = i == 0 ? request.original : request.modified;
    // The request carries the bare name, without the folder; the path as given serves for reading
    // and for messages.
    file.name = StripDirectory(files[i]);
    std::string why;
    if (!ReadWholeFile(files[i], file.bytes, why))
      return Error("cannot read " + Quoted(files[i]) + ": " + why);
  }
  if (!output.empty()) {
    for (const std::string& file : files) {
      // Stands before the --overwrite test, so that option cannot turn an input into the output.
      if (PathKey(output) == PathKey(file))
        return Error("not writing the script over " + Quoted(output) + ", which diff reads");
    }
    if (IsDirectory(output)) return Error(Quoted(output) + " is a directory");
    if (!overwrite && PathExists(output))
      return Error(Quoted(output) + " exists; use --overwrite to replace it");
  }

  // The tables are set up before DiffFiles, since packed executables are compared by their
  // unpacked image.
  InitLzexeTables();
  const auto catalogue = LoadCatalogue();
  const TDiffResult result = DiffFiles(request, *catalogue);
  // A refusal leaves no script behind: nothing has been written yet.
  if (result.status == TDiffStatus::Refused) return Error(result.error);

  if (output.empty()) {
    std::fwrite(result.script.data(), 1, result.script.size(), stdout);
    if (std::fflush(stdout) != 0) return Error("cannot write the script to standard output");
  } else if (const TWriteResult written = WriteFileAtomically(output, result.script); !written) {
    return Error("cannot write " + Quoted(output) + (written.reason.empty() ? "" : ": " + written.reason));
  }
  // Told only after the script is out, so that a failed write reports just its own error.
  for (const std::string& message : DiffMessages(result))
    std::fprintf(stderr, "%s: %s\n", Program, message.c_str());
  // Status 1 still comes with a written script; only some of the differences are missing from it.
  return result.status == TDiffStatus::Complete ? 0 : 1;
}

}  // namespace velkorn::cli
