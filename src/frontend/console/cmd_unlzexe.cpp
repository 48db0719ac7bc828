// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>

#include "catalogue/load_executable.h"
#include "frontend/console/commands.h"
#include "image/lzexe.h"
#include "platform/atomic_write.h"
#include "platform/filesystem.h"
#include "platform/stream.h"
#include "stream/memory_stream.h"
#include "stream/text.h"

namespace velkorn::cli {

namespace {

// Unpacks one LZEXE-packed executable into a plain one and turns each outcome into exit status 0,
// 1 or 2. Arguments are sorted into options and two paths, IN is unpacked whole into a memory
// stream, and only then is OUT checked and written from that stream. Because OUT is not touched
// before unpacking has succeeded, both paths may name the same file, and a damaged or unpacked IN
// leaves OUT alone.
constexpr const char* Usage =
    "Usage: velkorn-cli unlzexe [--overwrite] IN OUT\n"
    "\n"
    "Unpacks IN, a DOS executable compressed with LZEXE 0.90, 0.91 or 1.00, into\n"
    "OUT, a plain MZ executable holding the load image and relocation table that\n"
    "the packed program unpacks to. Patch offsets refer to that image, so hex-edit\n"
    "OUT rather than IN. The unpacked file must fit into 1 MB, as when a patch\n"
    "script opens a packed executable.\n"
    "\n"
    "OUT is written completely or not at all, and an existing OUT is replaced only\n"
    "with --overwrite. IN and OUT may name the same file.\n"
    "\n"
    "Options:\n"
    "      --overwrite   allow replacing an existing OUT\n"
    "  -h, --help        show this help\n"
    "\n"
    "Exit status:\n"
    "  0  IN was unpacked into OUT\n"
    "  1  IN is not LZEXE-packed; nothing was written\n"
    "  2  error: bad arguments, IN unreadable or damaged, OUT exists, write failed\n";

// Returns the status as well as printing, so a caller can report and leave with one return
// statement.
int Error(const std::string& text) {
  std::fprintf(stderr, "velkorn-cli unlzexe: %s\n", text.c_str());
  return 2;
}

}  // namespace

// velkorn-cli unlzexe [--overwrite] KEEN4E.EXE KEEN4E-UNPACKED.EXE
int RunUnlzexe(const std::vector<std::string>& arguments) {
  bool overwrite = false;
  bool options_done = false;
  std::vector<std::string> paths;
  for (const std::string& argument : arguments) {
    // The empty test guards argument[0]. A lone "-" counts as a path, and after "--" everything
    // does: "-- -A.EXE B.EXE" gives the paths "-A.EXE" and "B.EXE".
    if (options_done || argument.empty() || argument[0] != '-' || argument == "-") {
      paths.push_back(argument);
    } else if (argument == "--") {
      options_done = true;
    } else if (argument == "-h" || argument == "--help") {
      // Help ends the run at once, so arguments after it are not looked at, while an unknown
      // option before it has already returned 2.
      std::fputs(Usage, stdout);
      return 0;
    } else if (argument == "--overwrite") {
      overwrite = true;
    } else {
      std::fprintf(stderr, "velkorn-cli unlzexe: unknown option %s\n%s", argument.c_str(), Usage);
      return 2;
    }
  }
  // Empty arguments were collected as paths above, so they are refused here along with a wrong
  // count.
  if (paths.size() != 2 || paths[0].empty() || paths[1].empty()) {
    std::fprintf(stderr, "velkorn-cli unlzexe: expected IN and OUT\n%s", Usage);
    return 2;
  }
  const std::string& in = paths[0];
  const std::string& out = paths[1];
  if (!IsFile(in)) return Error("cannot read " + Quoted(in));

  InitLzexeTables();
  const auto buffer = CreateMemoryStream(UnpackBufferBytes);
  if (!buffer) return Error("out of memory");
  const TLzexeResult result = UnpackLzexeWithStatus(in, buffer);
  const std::string packed_as =
      Quoted(in) + " is packed with LZEXE " + LzexeVersionText(result.version) + " but ";
  switch (result.status) {
    // The one status that goes on to the write; the other cases return from inside the switch.
    case TLzexeStatus::Unpacked: break;
    case TLzexeStatus::NotPacked:
      std::fprintf(stderr, "velkorn-cli unlzexe: %s is not LZEXE-packed; nothing written\n",
                   Quoted(in).c_str());
      return 1;
    case TLzexeStatus::CannotOpen: return Error("cannot read " + Quoted(in));
    case TLzexeStatus::DamagedRelocations: return Error(packed_as + "its relocation table is damaged");
    case TLzexeStatus::DamagedData: return Error(packed_as + "its compressed image is damaged");
    case TLzexeStatus::TooLarge:
      return Error(packed_as + "it unpacks to more than 1 MB (" + std::to_string(UnpackBufferBytes) +
                   " bytes)");
  }

  // Checked after unpacking, so an IN that is not packed gives 1 even when OUT exists. When both
  // paths name one file, that file exists, and --overwrite is needed.
  if (!overwrite && (IsFile(out) || IsDirectory(out))) {
    return Error(Quoted(out) + " exists; use --overwrite to replace it");
  }
  const TWriteResult written = WriteFileAtomically(
      out, [&buffer](const TStreamPtr& file) { return file->WriteBlock(buffer->Data(), buffer->FSize); });
  // Tested before the overall result, so the message that OUT was left as it was appears only when
  // created is set.
  if (!written.created) return Error("cannot write " + Quoted(out));
  if (!written) return Error("cannot write " + Quoted(out) + "; it was left as it was");
  buffer->Close();
  // The casts make both numbers match %lld whatever integer types the result uses.
  std::printf("Unpacked %s (LZEXE %s): load image of %lld bytes, %lld relocations, written to %s\n",
              Quoted(in).c_str(), LzexeVersionText(result.version).c_str(),
              static_cast<long long>(result.loadSize), static_cast<long long>(result.relocationCount),
              Quoted(out).c_str());
  return 0;
}

}  // namespace velkorn::cli
