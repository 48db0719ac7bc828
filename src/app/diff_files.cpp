// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/diff_files.h"

#include <memory>
#include <span>

#include "catalogue/catalogue.h"
#include "catalogue/load_executable.h"
#include "catalogue/wildcard.h"
#include "image/exe_header.h"
#include "image/image_diff.h"
#include "image/lzexe.h"
#include "script/script_writer.h"
#include "stream/crc32.h"
#include "stream/text.h"

namespace velkorn {

namespace {

// One of the two files as a patch run reads it.
struct TReadFile {
  // Borrowed from the request that DiffFiles is given, so a TReadFile must not outlive that
  // request.
  const TDiffFile* file = nullptr;
  std::shared_ptr<TExecutable> executable;  // null for a data file
  int lzexe = 0;                            // LZEXE version code it was unpacked from
  // For an executable this shares the object in `executable`; for a data file it is the copy that
  // DataImage makes.
  std::shared_ptr<TBinary> image;           // the image compared: the executable's or the data file's
  // Filled only when both files are executables, and empty even then if the load image size fits
  // no catalogued release.
  std::vector<TIdentifiedRelease> releases;
};

// For messages only: the name that goes into a script command comes from NameToken, which keeps to
// what a script can hold.
std::string ShownName(const TDiffFile& file) { return Quoted(PrintableText(file.name)); }

// The digits are filled in from the right, four low bits at a time, so small values keep their
// leading zeros: 0x1A2B becomes "$00001A2B".
std::string CrcText(const std::vector<std::uint8_t>& bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::uint32_t crc = Crc32(bytes);
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, crc >>= 4) text[static_cast<std::size_t>(i)] = Digits[crc & 15u];
  return "$" + text;
}

std::string ReleaseList(const std::vector<TIdentifiedRelease>& releases) {
  std::string text;
  for (const TIdentifiedRelease& release : releases)
    text += (text.empty() ? "" : ", ") + release.ext + " " + release.release.version;
  return text;
}

// The choice between data file and executable hangs on `executable` alone, so DiffFiles has to
// clear that pointer before this runs when it compares an executable as plain data. The byte count
// and the CRC are those of the file as stored, even for a packed one, while the load image size is
// that of the executable as loaded.
std::string Describe(const TReadFile& read) {
  const TDiffFile& file = *read.file;
  std::string text = PrintableText(file.name) + ", " + std::to_string(file.bytes.size()) + " bytes";
  if (!read.executable) return text + ", a data file, CRC-32 " + CrcText(file.bytes);
  if (read.lzexe != 0) text += ", packed with LZEXE " + LzexeVersionText(read.lzexe);
  text += ", load image " + std::to_string(read.executable->imagesize) + " bytes, ";
  text += read.releases.empty() ? "no catalogued release" : "release " + ReleaseList(read.releases);
  return text + ", CRC-32 " + CrcText(file.bytes);
}

// A data file image holding the bytes; null when they do not fit one.
std::shared_ptr<TBinary> DataImage(const std::vector<std::uint8_t>& bytes) {
  // Checked before the size is narrowed to 32 bits below, where a larger one could change its
  // value.
  if (bytes.size() > static_cast<std::size_t>(MaxImageBytes)) return nullptr;
  auto image = std::make_shared<TBinary>();
  if (!image->Init(static_cast<std::int32_t>(bytes.size()))) return nullptr;
  std::copy(bytes.begin(), bytes.end(), image->data.begin());
  return image;
}

// The bytes behind the part of the file its MZ header declares.
std::int64_t BytesBehindImage(const std::vector<std::uint8_t>& file) {
  // A file without a readable MZ header declares no image, so nothing counts as lying behind one.
  const auto header = TExeHeader::ReadFromFile(OpenConstMemory(file.data(), file.size()));
  if (!header) return 0;
  // Summed in 64 bits so that the two header values cannot overflow. With an image start of 512
  // and an image of 10000 bytes, a file of 10600 bytes has 88 behind it; one of 10000 bytes is
  // shorter than declared and gives 0, not -512.
  const std::int64_t declared = std::int64_t{header->GetImageStart()} + header->GetFullImageSize();
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(file.size()) - declared);
}

// Starts from a fresh result, so notes gathered before the refusal are dropped and the script
// stays empty.
TDiffResult Refusal(std::string why) {
  TDiffResult result;
  result.status = TDiffStatus::Refused;
  result.error = std::move(why);
  return result;
}

// The release the script names, or null for %EXEFILE; sets result.error
// when the request chooses one that the original is not.
const TIdentifiedRelease* ChooseRelease(const TDiffRequest& request, const TReadFile& original,
                                        std::vector<TIdentifiedRelease>& choices, TDiffResult& result) {
  // An empty ext or version matches every release, so a request that names neither collects all
  // that the original fits. Blanks around the ext are ignored, but those around the version are
  // not.
  for (const TIdentifiedRelease& release : original.releases) {
    if ((request.ext.empty() || EqualIgnoringCase(release.ext, TrimBlanks(request.ext))) &&
        (request.version.empty() || EqualIgnoringCase(release.release.version, request.version)))
      choices.push_back(release);
  }
  // Finding no release is an error only if one was asked for. Otherwise null is returned with no
  // error, and OpenCommands falls back to %EXEFILE.
  const bool asked = !request.ext.empty() || !request.version.empty();
  if (asked && choices.empty()) {
    std::string wanted = ToUpper(TrimBlanks(request.ext));
    if (!request.version.empty()) wanted += (wanted.empty() ? "" : " ") + request.version;
    result.error = ShownName(*original.file) + " (a load image of " +
                   std::to_string(original.executable->imagesize) + " bytes) is no release " + wanted +
                   " in the catalogue";
    if (!original.releases.empty()) result.error += "; it fits " + ReleaseList(original.releases);
    return nullptr;
  }
  if (choices.empty()) return nullptr;
  // With several matches the first in catalogue lookup order wins, and the note tells the user
  // which one that was.
  const TIdentifiedRelease& chosen = choices.front();
  if (choices.size() > 1) {
    result.notes.push_back(ShownName(*original.file) + " fits " + ReleaseList(choices) +
                           "; the script is for " + chosen.ext + " " + chosen.release.version +
                           " (--ext and --version choose another)");
  }
  // A name that does not fit only adds a note; the release is still used.
  if (!MatchWildcard(original.file->name, chosen.exefile)) {
    result.notes.push_back(ShownName(*original.file) + " does not fit " + chosen.ext + "'s file pattern " +
                           Quoted(chosen.exefile) +
                           ": %EXT looks for such a file, and asks for the file to patch when there is none");
  }
  // Points into the caller's `choices`, which must stay alive and unchanged for as long as the
  // release is used.
  return &chosen;
}

// Each range counts as the longer of its two sides, so bytes that exist only in the modified file
// count too: 3 bytes replaced by 3 and 16 new ones give "2 ranges, 19 bytes".
std::string ChangeSummary(const TImageComparison& comparison) {
  std::size_t bytes = 0;
  for (const TChangedBytes& range : comparison.changes)
    bytes += std::max(range.before.size(), range.after.size());
  std::string text = "Changed: " + std::to_string(comparison.changes.size()) + " range" +
                     (comparison.changes.size() == 1 ? "" : "s") + ", " + std::to_string(bytes) + " byte" +
                     (bytes == 1 ? "" : "s");
  if (comparison.insertedBytes > 0)
    text += ", " + std::to_string(comparison.insertedBytes) + " of them inserted in front";
  return text + ".";
}

// The command that opens the original, as the script's first line(s).
void OpenCommands(const TReadFile& original, const TIdentifiedRelease* release, TScriptWriter& writer,
                  TDiffResult& result) {
  if (release) {
    writer.Line("%EXT " + PrintableText(release->ext));
    writer.Line("%VERSION " + PrintableText(release->release.version));
    return;
  }
  bool exact = true;
  const std::string name = NameToken(original.file->name, &exact);
  if (!exact) {
    result.notes.push_back("the name " + ShownName(*original.file) +
                           " holds characters that a script cannot hold; it is written " + name +
                           ", where each \"?\" matches any one character");
  }
  // The two sizes differ in kind: %EXEFILE takes the size of the load image, unpacked if the file
  // was packed, while %FILE takes the size of the file as stored.
  if (original.executable) {
    writer.Line("%EXEFILE " + name + " " + std::to_string(original.executable->imagesize));
  } else {
    writer.Line("%FILE " + name + " " + std::to_string(original.file->bytes.size()));
  }
}

}  // namespace

// Loads both files, settles whether they are compared as executables or as data, picks a release,
// compares the images and writes the script. Refusals all happen before the comparison, so from
// there on a script is always returned, if need be with limitations.
TDiffResult DiffFiles(const TDiffRequest& request, TIniParser& catalogue) {
  TReadFile original;
  original.file = &request.original;
  TReadFile modified;
  modified.file = &request.modified;
  if (request.original.bytes.empty())
    return Refusal(ShownName(request.original) + " is empty: a patch run opens no empty file");
  // Both are loaded before either is judged, since one file that is no executable turns the whole
  // comparison into one of data files.
  for (TReadFile* read : {&original, &modified})
    read->executable = LoadExecutable(std::span(read->file->bytes), &read->lzexe);

  TDiffResult result;
  const bool executables = original.executable && modified.executable;
  for (TReadFile* read : {&original, &modified}) {
    if (executables) {
      read->image = read->executable;
      read->releases = IdentifyReleases(catalogue, read->executable->imagesize);
      continue;
    }
    if (read->executable) {
      // The note names the other file, because that one is the reason this executable is treated
      // as data.
      const TReadFile& other = read == &original ? modified : original;
      result.notes.push_back(ShownName(*other.file) +
                             " is not a DOS executable: both files are compared as data files, as %FILE "
                             "opens them");
      // Cleared so that Describe and OpenCommands see a data file; the image below then holds the
      // stored bytes, still packed if they were.
      read->executable = nullptr;
      read->lzexe = 0;
    }
    read->image = DataImage(read->file->bytes);
    if (!read->image) return Refusal(ShownName(*read->file) + " is larger than a patch run opens (64 MB)");
  }
  if (!executables && (!request.ext.empty() || !request.version.empty())) {
    return Refusal("a release is chosen only for an executable, and " + ShownName(request.original) +
                   " is compared as a data file");
  }

  // Kept here rather than inside ChooseRelease because `release` points into it until OpenCommands
  // has run.
  std::vector<TIdentifiedRelease> choices;
  const TIdentifiedRelease* release = nullptr;
  if (executables) {
    release = ChooseRelease(request, original, choices, result);
    // The error text is what tells a failed choice from an original that simply has no release, as
    // both return null.
    if (!result.error.empty()) return Refusal(result.error);
  }

  TImageComparison comparison = executables ? CompareExecutables(*original.executable, *modified.executable)
                                            : CompareDataFiles(*original.image, *modified.image);
  if (executables) {
    // Measured on the modified file as stored. Added before the limitations are copied into the
    // result, so it also makes the status Incomplete.
    if (const std::int64_t behind = BytesBehindImage(request.modified.bytes); behind > 0) {
      comparison.limitations.push_back("the modified file has " + std::to_string(behind) +
                                       " bytes behind its load image, which a patched file never keeps");
    }
  }
  result.limitations = comparison.limitations;
  // Inserted paragraphs and limitations are tested as well as patches: two files with equal images
  // but extra bytes behind the modified one do differ.
  result.identical =
      comparison.patches.empty() && comparison.newParagraphs == 0 && result.limitations.empty();
  result.changes = comparison.changes;
  result.insertedBytes = comparison.insertedBytes;
  if (result.identical) result.notes.push_back("the files do not differ: the script patches nothing");

  TScriptWriter writer;
  writer.Comment(std::string("Made by Velkorn from two files: run on the original, this script makes the "
                             "modified one. ") +
                 (executables ? "Offsets count in the load image, behind the MZ header."
                              : "Offsets count in the file."));
  writer.Comment("Original: " + Describe(original), 2);
  writer.Comment("Modified: " + Describe(modified), 2);
  writer.Comment(result.identical ? "The files do not differ: nothing to patch." : ChangeSummary(comparison));
  if (!result.limitations.empty()) {
    writer.Comment("");
    writer.Comment("NOT DONE by this script, since no command can do it:");
    for (const std::string& limitation : result.limitations) writer.Comment("- " + limitation, 2);
  }
  writer.BlankLine();
  // May still add notes to the result, such as a name written with "?", so the notes are complete
  // only after this call.
  OpenCommands(original, release, writer, result);
  if (comparison.newParagraphs > 0) writer.Line("%NEWPARAS " + std::to_string(comparison.newParagraphs));
  for (const TImagePatch& patch : comparison.patches) writer.Patch(patch);
  writer.Line("%END");
  result.script = writer.Text();
  // An incomplete result still carries its script, which makes the changes that commands can make.
  result.status = result.limitations.empty() ? TDiffStatus::Complete : TDiffStatus::Incomplete;
  return result;
}

// Needs only the size, so a caller can ask before reading the file. A size of exactly
// MaxImageBytes passes, as it does in DataImage.
std::string DiffFileSizeProblem(std::int64_t bytes) {
  return bytes > MaxImageBytes ? "it is larger than a patch run opens (64 MB)" : "";
}

// The error is not included: a refused result has neither notes nor limitations and gives an empty
// list, so callers must look at `error` themselves.
std::vector<std::string> DiffMessages(const TDiffResult& result) {
  std::vector<std::string> messages = result.notes;
  for (const std::string& limitation : result.limitations)
    messages.push_back("not in the script, no command can do it: " + limitation);
  return messages;
}

}  // namespace velkorn
