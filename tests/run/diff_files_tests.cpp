// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/diff_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/entry.h"
#include "catalogue/catalogue.h"
#include "catalogue/load_executable.h"
#include "image/executable.h"
#include "image/lzexe.h"
#include "stream/memory_stream.h"
#include "support/lzexe_packer.h"
#include "support/mz_writer.h"
#include "support/run_helpers.h"

// The script diff writes, run on the original through a whole patch run:
// it must give the modified load image and relocations (or data file) byte
// for byte, with no warning or error row.

namespace velkorn::test {
namespace {

// What both the MZ writer and the LZEXE packer take.
struct TProgram {
  // The load image alone, without any MZ header. Offsets in the tests below, such as 0x44, count
  // from its first byte.
  std::vector<std::uint8_t> image;
  // An entry names the word at segment * 16 + offset in `image`. Nothing keeps the two in step, so
  // an edit that moves or resizes the image has to adjust the entries itself.
  std::vector<TRelocationEntry> relocations;
  std::uint16_t minParagraphs = 0x10;
  std::uint16_t maxParagraphs = 0xFFFF;
  std::uint16_t initialSS = 0x20;
  std::uint16_t initialSP = 0x100;
  std::uint16_t initialCS = 0;
  std::uint16_t initialIP = 0;
};

// Gives the program as an unpacked MZ file. It must hand over the same fields as Packed, since
// tests compare the output of one with that of the other and any field left out would show up as a
// difference. SmallProgram becomes 560 bytes: 48 of header and 512 of image.
std::vector<std::uint8_t> Plain(const TProgram& program) {
  TMzLayout layout;
  layout.image = program.image;
  layout.relocations = program.relocations;
  layout.minParagraphs = program.minParagraphs;
  layout.maxParagraphs = program.maxParagraphs;
  layout.initialSS = program.initialSS;
  layout.initialSP = program.initialSP;
  layout.initialCS = program.initialCS;
  layout.initialIP = program.initialIP;
  return BuildMz(layout);
}

// Gives the same program as an LZEXE file, so that after unpacking it should equal what Plain
// builds. Only the file bytes of the packer's result are kept.
std::vector<std::uint8_t> Packed(const TProgram& program, TLzexeVersion version) {
  TLzexePackLayout layout;
  layout.version = version;
  layout.image = program.image;
  layout.relocations = program.relocations;
  layout.minParagraphs = program.minParagraphs;
  layout.maxParagraphs = program.maxParagraphs;
  layout.initialSS = program.initialSS;
  layout.initialSP = program.initialSP;
  layout.initialCS = program.initialCS;
  layout.initialIP = program.initialIP;
  return PackLzexe(layout).file;
}

// A program of 512 bytes with three relocated words holding small segments.
TProgram SmallProgram() {
  TProgram program;
  program.image = PatternImage(512);
  // The offset comes first and the segment second: {0x04, 0x004} is 4 * 16 + 4 = 0x44. The three
  // linear offsets are the ones the loop below fills, and the two lists have to agree.
  program.relocations = {{0x10, 0}, {0x04, 0x004}, {0x1F0, 0}};
  // The words become $0012, low byte first. The small value leaves room for the insertion case to
  // add 3 to the low byte alone, 0x12 to 0x15, with no carry into the high byte.
  for (const std::size_t at : {0x10u, 0x44u, 0x1F0u}) {
    program.image[at] = 0x12;
    program.image[at + 1] = 0x00;
  }
  return program;
}

// Overwrites bytes in place and never grows the image. std::copy checks no bounds, so the caller
// must keep at + text.size() within the image.
void SetText(TProgram& program, std::size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), program.image.begin() + static_cast<std::ptrdiff_t>(at));
}

// Compares two files held in memory; nothing is written to disk here. With `ext` and `version`
// left empty, DiffFiles picks the release itself, and a test passes them to stand for --ext and
// --version.
TDiffResult Diff(const TDiffFile& original, const TDiffFile& modified, const std::string& ext = "",
                 const std::string& version = "") {
  StartUp();
  const auto catalogue = LoadCatalogue();
  return DiffFiles({original, modified, ext, version}, *catalogue);
}

// Only printable bytes and line feeds; no line longer than the writer's width.
void ExpectPlainScript(const std::string& script) {
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    // Without the cast a byte above 0x7F could be negative where char is signed, and the failure
    // message would print -56 instead of 200.
    const auto c = static_cast<unsigned char>(script[i]);
    if (c == '\n') {
      // The length is counted without the line feed: a line of exactly 78 characters passes and
      // one of 79 fails.
      EXPECT_LE(i - line_start, 78u) << script.substr(line_start, i - line_start);
      line_start = i + 1;
    } else {
      ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << "byte " << int{c} << " at " << i << " in\n" << script;
    }
  }
  // line_start moves to i + 1 at a line feed, so it equals the size only when no characters follow
  // the last one. For "a\n" it ends at 2, the size; for "a\nb" it stays at 2 while the size is 3.
  EXPECT_EQ(line_start, script.size()) << "the script ends with a line feed";
}

// What one patch run leaves behind: the rows it reported and the bytes it saved. ExpectRoundTrip
// takes an empty `saved` for a run that produced no file.
struct TApplied {
  std::vector<TRow> rows;
  std::vector<std::uint8_t> saved;
};

// Runs the script with the original next to it (under its own name) and
// saves the result; `extra` lays further files into the folder first.
TApplied Apply(const std::string& script, const TDiffFile& original,
               const std::function<void(const TTempDir&)>& extra = {}) {
  TTempDir dir;
  // The script opens its file by the name the diff was given, so the original has to lie in the
  // folder under that very name.
  dir.Write(original.name, original.bytes);
  // Calling an empty std::function throws, and empty is the default here, so it is tested first.
  // It runs before the script so that files such as patcher.ini are there when the run starts.
  if (extra) extra(dir);
  TScriptedToolkit toolkit;
  // The run asks its questions of this toolkit instead of a user. It gets one "no" and the path
  // saved.out, and the result is read back from that same path below, so the two must match.
  toolkit.confirmAnswers = {false};
  toolkit.fileAnswers = {dir.File("saved.out")};
  TApplied applied;
  applied.rows = RunScript(dir, script, toolkit);
  applied.saved = ReadBytes(dir.File("saved.out"));
  return applied;
}

// The saved file is the modified one as a patch run reads both.
void ExpectSameAsModified(const std::vector<std::uint8_t>& saved, const TDiffFile& modified) {
  // Whether the modified file loads decides how to compare. If it does not, the run treated it as
  // data and the saved bytes must be equal to the last one. If it does, the raw files may differ,
  // for instance when the modified one is packed, so only what they load to is compared.
  const auto want = LoadExecutable(std::span(modified.bytes));
  if (!want) {
    EXPECT_TRUE(saved == modified.bytes) << "the data file";
    return;
  }
  const auto have = LoadExecutable(std::span(saved));
  // A fatal check, because the lines below dereference `have`. The size check after it is fatal
  // too, as comparing images and relocations of different sizes would only add noise.
  ASSERT_TRUE(have) << "the saved file is an executable";
  ASSERT_EQ(have->imagesize, want->imagesize);
  EXPECT_TRUE(have->data == want->data) << "the load image";
  EXPECT_EQ(have->Relocations.Members(have->imagesize), want->Relocations.Members(want->imagesize));
  // Pointers to members let one loop check the six fields. Other header fields are not compared,
  // so the saved file is free to differ from the modified one there.
  for (const auto field : {&TExeHeader::MinParagraphs, &TExeHeader::MaxParagraphs, &TExeHeader::InitialSS,
                           &TExeHeader::InitialSP, &TExeHeader::InitialCS, &TExeHeader::InitialIP})
    EXPECT_EQ(have->Header.*field, want->Header.*field);
}

// Diff, apply, compare; the rows of the run say nothing but notes.
void ExpectRoundTrip(const TDiffFile& original, const TDiffFile& modified,
                     const std::function<void(const TTempDir&)>& extra = {}) {
  const TDiffResult diff = Diff(original, modified);
  // Complete is required, so a change that DiffFiles lists as a limitation fails here before any
  // script is run. An ASSERT returns from this helper only: the calling test goes on, which is why
  // the random test counts failures instead of relying on a return.
  ASSERT_EQ(diff.status, TDiffStatus::Complete) << diff.error << diff.script;
  ExpectPlainScript(diff.script);
  const TApplied applied = Apply(diff.script, original, extra);
  // Severity 2 is a note. Any other severity fails, even if the saved file turns out right.
  for (const TRow& row : applied.rows) EXPECT_EQ(row.severity, 2) << Dump(applied.rows) << diff.script;
  ASSERT_FALSE(applied.saved.empty()) << Dump(applied.rows);
  ExpectSameAsModified(applied.saved, modified);
}

// One change that the script commands are able to make. `edit` works on a fresh SmallProgram, and
// the result has to round-trip with status Complete.
struct TMadeCase {
  const char* name;
  std::function<void(TProgram&)> edit;
};

const TMadeCase MadeCases[] = {
    {"bytes and a string", [](TProgram& p) { SetText(p, 0x80, "A new text"), p.image[0x20] ^= 0xFF; }},
    {"quotes, backslashes and marks in a string",
     [](TProgram& p) { SetText(p, 0x100, "say \"hi\" \\ back\\slash # 100% \"\\\""); }},
    {"the last byte", [](TProgram& p) { p.image.back() ^= 0x55; }},
    {"a new relocation",
     [](TProgram& p) {
       // No byte of the image changes, only the relocation table. A diff that looked at bytes
       // alone would find nothing here.
       p.relocations.push_back({0x30, 0});
     }},
    {"a new relocation with a new value",
     [](TProgram& p) {
       p.relocations.push_back({0x0A, 0x01});  // image offset 0x1A
       // Only the low byte of the new word is set; the high byte at 0x1B keeps its pattern value.
       // The relocation and its value then have to be written together.
       p.image[0x1A] = 0x05;
     }},
    {"a removed relocation", [](TProgram& p) { p.relocations.erase(p.relocations.begin()); }},
    {"a relocated word with a new value", [](TProgram& p) { p.image[0x44] = 0x34; }},
    {"the high byte of a relocated word", [](TProgram& p) { p.image[0x11] = 0x01; }},
    {"the byte after a relocated word", [](TProgram& p) { p.image[0x12] ^= 1; }},
    {"a removed relocation and the byte after it",
     [](TProgram& p) {
       // The first entry is the word at 0x10, so 0x11 is its high byte. The script has to drop the
       // relocation and change half of the former word at once.
       p.relocations.erase(p.relocations.begin());
       p.image[0x11] = 0x77;
     }},
    {"a relocation moved by one byte",
     [](TProgram& p) {
       // The old word covers 0x10 and 0x11, the new one 0x11 and 0x12. They share a byte, so the
       // script must drop the first relocation without spoiling the second.
       p.relocations[0] = {0x11, 0};
       p.image[0x11] = 0x12;
       p.image[0x12] = 0x00;
     }},
    {"paragraphs inserted in front",
     [](TProgram& p) {
       // As %NEWPARAS 3 leaves it: 48 zero bytes in front, relocated words
       // and both segments raised by 3; then a patch inside the new bytes.
       std::vector<std::uint8_t> moved(48, 0);
       moved.insert(moved.end(), p.image.begin(), p.image.end());
       p.image = moved;
       for (TRelocationEntry& entry : p.relocations) {
         // The segment is raised before it is used to find the word, because the image has already
         // moved. {0x10, 0} becomes segment 3, which is 3 * 16 + 0x10 = 0x40, where the old word
         // from 0x10 now lies; with the old segment the next line would change one of the new zero
         // bytes.
         entry.segment = static_cast<std::uint16_t>(entry.segment + 3);
         p.image[entry.segment * 16u + entry.offset] += 3;
       }
       // Both start segments have to rise by the same 3. If they did not, the growth would be
       // reported as something no command can do, as the case "growth at the end" in
       // NamesWhatNoCommandCanDo shows.
       p.initialCS += 3;
       p.initialSS += 3;
       // Bytes 4 to 11 lie inside the 48 inserted ones, so the script must insert first and then
       // patch at offsets of the grown image.
       SetText(p, 4, "in front");
     }},
};

TEST(DiffFiles, MadeChangesRoundTripThroughAPatchRun) {
  for (const TMadeCase& made : MadeCases) {
    SCOPED_TRACE(made.name);
    TProgram modified = SmallProgram();
    made.edit(modified);
    // Both files may be called GAME.EXE, since Diff works on bytes in memory and Apply writes only
    // the original to disk.
    ExpectRoundTrip({"GAME.EXE", Plain(SmallProgram())}, {"GAME.EXE", Plain(modified)});
  }
}

TEST(DiffFiles, PackedAndUnpackedFilesCompareByTheirLoadImages) {
  TProgram modified = SmallProgram();
  SetText(modified, 0x60, "patched");
  modified.relocations.push_back({0x90, 0});
  for (const TLzexeVersion version : {TLzexeVersion::V090, TLzexeVersion::V091, TLzexeVersion::V100}) {
    SCOPED_TRACE(LzexeVersionCode(version));
    const std::vector<std::uint8_t> packed = Packed(SmallProgram(), version);
    // Here the original is packed, so the patch run itself has to unpack it before the offsets of
    // the script make sense. The next line turns this round and packs the modified file.
    ExpectRoundTrip({"GAME.EXE", packed}, {"GAME.EXE", Plain(modified)});
    ExpectRoundTrip({"GAME.EXE", Plain(SmallProgram())}, {"MOD.EXE", Packed(modified, version)});
    // The file bytes differ, one being packed and the other not, yet the result must be
    // `identical`, because the load images, relocations and header values are the same.
    const TDiffResult same = Diff({"GAME.EXE", packed}, {"GAME.EXE", Plain(SmallProgram())});
    EXPECT_TRUE(same.identical) << same.script;
    EXPECT_NE(same.script.find(", packed with LZEXE " + LzexeVersionText(LzexeVersionCode(version)) +
                               ", load image 512 bytes,"),
              std::string::npos)
        << same.script;
  }
}

TEST(DiffFiles, DataFilesCompareByteForByte) {
  std::vector<std::uint8_t> original(300, 0);
  std::vector<std::uint8_t> modified = original;
  modified[0] = 'M';
  modified[1] = 'Z';  // an MZ start that no executable header follows
  // Holds quotes and ends in a backslash, so the script must escape that backslash or it would
  // swallow the closing quote.
  const std::string text = "LEVEL \"ONE\"\\";
  std::copy(text.begin(), text.end(), modified.begin() + 100);
  // The last byte checks the upper end of the comparison, as the first two bytes check the lower
  // end.
  modified.back() = 0xFF;
  ExpectRoundTrip({"LEVEL01.CK4", original}, {"LEVEL01.CK4", modified});
  // The number after the name is the length of the data file, 300 bytes.
  EXPECT_NE(
      Diff({"LEVEL01.CK4", original}, {"LEVEL01.CK4", modified}).script.find("\n%FILE LEVEL01.CK4 300\n"),
      std::string::npos);

  // An executable against a file that no longer loads as one: both are
  // compared as the data files %FILE opens.
  const std::vector<std::uint8_t> program = Plain(SmallProgram());
  std::vector<std::uint8_t> broken = program;
  // Breaking the first signature byte is enough to stop the file from loading as an executable.
  broken[0] = 'X';
  const TDiffResult mixed = Diff({"GAME.EXE", program}, {"BROKEN.EXE", broken});
  EXPECT_EQ(mixed.notes, std::vector<std::string>{"\"BROKEN.EXE\" is not a DOS executable: both files are "
                                                  "compared as data files, as %FILE opens them"});
  // Offsets now count from the start of the file, header included: the size is 560, not 512, and
  // the changed signature byte is at $0.
  EXPECT_NE(mixed.script.find("\n%FILE GAME.EXE 560\n%PATCH $0 \"X\"\n%END\n"), std::string::npos)
      << mixed.script;
  ExpectRoundTrip({"GAME.EXE", program}, {"BROKEN.EXE", broken});
}

// The whole script for a small case: header, opening command, value list.
TEST(DiffFiles, WritesTheScriptInItsFixedForm) {
  TProgram modified = SmallProgram();
  SetText(modified, 0x80, "Hi \"you\"");
  modified.image[0x44] = 0x13;
  // Drops the relocation at 0x10 but leaves its word at $0012. The script below therefore writes
  // the old value again without the R, which is what removes the relocation.
  modified.relocations.erase(modified.relocations.begin());
  const TDiffResult diff = Diff({"my game.exe", Plain(SmallProgram())}, {"mod.exe", Plain(modified)});
  // The counts follow the changed bytes: 8 for the text at $80 and 1 at $44 give 9 bytes in 2
  // ranges. The line for $10 changes no byte, so there are three %PATCH lines but only two ranges.
  // The CRC values depend on every byte of both files, so a change to SmallProgram, PatternImage
  // or BuildMz alters them.
  EXPECT_EQ(diff.script,
            "# Made by Velkorn from two files: run on the original, this script makes the\n"
            "# modified one. Offsets count in the load image, behind the MZ header.\n"
            "# Original: my game.exe, 560 bytes, load image 512 bytes, no catalogued\n"
            "#   release, CRC-32 $68676FAE\n"
            "# Modified: mod.exe, 560 bytes, load image 512 bytes, no catalogued release,\n"
            "#   CRC-32 $D5C54554\n"
            "# Changed: 2 ranges, 9 bytes.\n"
            "\n"
            "%EXEFILE \"my game.exe\" 512\n"
            "%PATCH $10 $0012W\n"
            "%PATCH $44 $0013RW\n"
            "%PATCH $80 \"Hi \\\"you\\\"\"\n"
            "%END\n");
  EXPECT_EQ(diff.status, TDiffStatus::Complete);
  EXPECT_TRUE(diff.notes.empty());
}

TEST(DiffFiles, WrapsLongValueListsOverSeveralLines) {
  TProgram modified = SmallProgram();
  // The product is cut to one byte: 0x20 * 31 = 0x3E0 gives $E0, the first value expected below,
  // and 0x21 * 31 = 0x3FF gives $FF.
  for (std::size_t i = 0x20; i < 0x40; ++i) modified.image[i] = static_cast<std::uint8_t>(i * 31);
  SetText(modified, 0x100, std::string(150, 'x') + "\"\\\"\\" + std::string(50, 'y'));
  const TDiffFile original{"GAME.EXE", Plain(SmallProgram())};
  const TDiffResult diff = Diff(original, {"GAME.EXE", Plain(modified)});
  // The first line is exactly full: "%PATCH $20" has 10 characters and 17 values of 4 characters
  // make 78. The other 15 of the 32 values go on an indented line.
  EXPECT_NE(
      diff.script.find("\n%PATCH $20 $E0 $FF $1E $3D $5C $7B $9A $B9 $D8 $F7 $16 $35 $54 $73 $92 $B1 $D0\n"
                       "  $EF $0E $2D $4C $6B $8A $A9 $C8 $E7 $06 $25 $44 $63 $82 $A1\n"),
      std::string::npos)
      << diff.script;
  // The string is split into quoted pieces that fill 78 columns. The first line has 13 characters
  // before its 64 letters and a quote after them; the second has 3 before its 74 and a quote. The
  // remaining 12 of the 150 come before the four characters that need escaping, which take 8
  // columns.
  EXPECT_NE(diff.script.find("\n%PATCH $100 \"" + std::string(64, 'x') + "\"\n  \"" + std::string(74, 'x') +
                             "\"\n  \"" + std::string(12, 'x') + "\\\"\\\\\\\"\\\\" + std::string(50, 'y') +
                             "\"\n%END\n"),
            std::string::npos)
      << diff.script;
  ExpectRoundTrip(original, {"GAME.EXE", Plain(modified)});
}

// No difference is a success, not an error: the script still opens the file and ends properly, so
// running it is harmless, and `identical` tells the caller.
TEST(DiffFiles, EqualFilesGiveAScriptThatPatchesNothing) {
  const TDiffResult diff = Diff({"GAME.EXE", Plain(SmallProgram())}, {"COPY.EXE", Plain(SmallProgram())});
  EXPECT_EQ(diff.status, TDiffStatus::Complete);
  EXPECT_TRUE(diff.identical);
  EXPECT_EQ(diff.notes, std::vector<std::string>{"the files do not differ: the script patches nothing"});
  EXPECT_EQ(diff.script.find("%PATCH"), std::string::npos);
  EXPECT_NE(diff.script.find("# The files do not differ: nothing to patch.\n\n%EXEFILE GAME.EXE 512\n%END\n"),
            std::string::npos)
      << diff.script;
}

// NIN 1.0 has a load image of 88960 bytes, the smallest in the built-in
// catalogue; its file pattern is SHADOW.EXE.
TEST(DiffFiles, ACataloguedOriginalIsOpenedWithExtAndVersion) {
  TProgram original = SmallProgram();
  // Only the image is replaced; relocations and header values stay those of SmallProgram. The size
  // alone makes DiffFiles recognise the release, since the content is just a pattern.
  original.image = PatternImage(88960);
  TProgram modified = original;
  SetText(modified, 0x1000, "NEW");
  const TDiffFile file{"SHADOW.EXE", Plain(original)};
  const TDiffResult diff = Diff(file, {"SHADOW2.EXE", Plain(modified)});
  EXPECT_NE(diff.script.find("release NIN 1.0,"), std::string::npos) << diff.script;
  EXPECT_NE(diff.script.find("\n\n%EXT NIN\n%VERSION 1.0\n%PATCH $1000 \"NEW\"\n%END\n"), std::string::npos)
      << diff.script;
  // The run has to find the original through %EXT, which works because the file is saved under a
  // name that fits the pattern.
  ExpectRoundTrip(file, {"SHADOW2.EXE", Plain(modified)});

  // A name that does not fit the pattern: %EXT will have to ask for it.
  const TDiffResult renamed = Diff({"NINJA.EXE", Plain(original)}, {"X.EXE", Plain(modified)});
  // An unfitting name is only a note: the release is still chosen by size, and the script is still
  // written.
  EXPECT_EQ(renamed.notes,
            std::vector<std::string>{"\"NINJA.EXE\" does not fit NIN's file pattern "
                                     "\"SHADOW.EXE\": %EXT looks for such a file, and asks for "
                                     "the file to patch when there is none"});

  // An extension that does not fit the size is refused, not replaced by the one that does. It is
  // given in lower case and comes back as CK4 in the message.
  const TDiffResult wrong = Diff(file, {"X.EXE", Plain(modified)}, "ck4");
  EXPECT_EQ(wrong.status, TDiffStatus::Refused);
  EXPECT_EQ(
      wrong.error,
      "\"SHADOW.EXE\" (a load image of 88960 bytes) is no release CK4 in the catalogue; it fits NIN 1.0");
  EXPECT_EQ(
      Diff(file, {"X.EXE", Plain(modified)}, "nin", "1.1").error,
      "\"SHADOW.EXE\" (a load image of 88960 bytes) is no release NIN 1.1 in the catalogue; it fits NIN "
      "1.0");
  // A load image of 512 bytes fits no release in this catalogue, so the message ends without
  // naming one that fits.
  EXPECT_EQ(Diff({"A.EXE", Plain(SmallProgram())}, {"B.EXE", Plain(modified)}, "", "1.0").error,
            "\"A.EXE\" (a load image of 512 bytes) is no release 1.0 in the catalogue");
}

// Two extensions of a patcher.ini know the same size; the first is taken
// unless --ext chooses, and the script runs with that catalogue.
TEST(DiffFiles, ExtAndVersionChooseAmongReleasesThatFit) {
  // This test calls DiffFiles directly with its own catalogue, so it has to do the start-up that
  // Diff does elsewhere.
  StartUp();
  TIniParser catalogue;
  catalogue.Init();
  // The same catalogue as the SetIniValue calls below, as text for the patch run. The diff uses
  // the parser and the run uses this file, so a change to one must be made in the other.
  const std::string ini =
      "[AAA]\r\nexefile = A*.EXE\r\nknown versions = 1\r\nversion[0] = 1.0\r\n\r\n[AAA::1.0]\r\nexesize = "
      "512\r\n\r\n[BBB]\r\nexefile = *.EXE\r\nknown versions = 2\r\nversion[0] = 2.0\r\nversion[1] = "
      "2.1\r\n\r\n[BBB::2.0]\r\nexesize = 100\r\n\r\n[BBB::2.1]\r\nexesize = 512\r\n";
  catalogue.SetIniValue("AAA", "exefile", "A*.EXE");
  catalogue.SetIniValue("BBB", "exefile", "*.EXE");
  catalogue.SetIniValue("AAA", "known versions", "1");
  catalogue.SetIniValue("AAA", "version[0]", "1.0");
  catalogue.SetIniValue("AAA::1.0", "exesize", "512");
  catalogue.SetIniValue("BBB", "known versions", "2");
  catalogue.SetIniValue("BBB", "version[0]", "2.0");
  catalogue.SetIniValue("BBB", "version[1]", "2.1");
  catalogue.SetIniValue("BBB::2.0", "exesize", "100");
  catalogue.SetIniValue("BBB::2.1", "exesize", "512");
  TProgram modified = SmallProgram();
  modified.image[3] ^= 1;
  const TDiffRequest request{{"GAME.EXE", Plain(SmallProgram())}, {"MOD.EXE", Plain(modified)}, "", ""};

  // AAA 1.0 and BBB 2.1 both have 512 bytes, while BBB 2.0 with 100 drops out. AAA comes first and
  // wins, although GAME.EXE does not fit its pattern A*.EXE: size decides, and the name only adds
  // a note.
  const TDiffResult first = DiffFiles(request, catalogue);
  EXPECT_EQ(first.notes,
            (std::vector<std::string>{"\"GAME.EXE\" fits AAA 1.0, BBB 2.1; the script is for AAA "
                                      "1.0 (--ext and --version choose another)",
                                      "\"GAME.EXE\" does not fit AAA's file pattern \"A*.EXE\": "
                                      "%EXT looks for such a file, and asks for the file to patch "
                                      "when there is none"}));
  EXPECT_NE(first.script.find("\n%EXT AAA\n%VERSION 1.0\n"), std::string::npos) << first.script;

  TDiffRequest chosen = request;
  chosen.ext = "bbb";
  const TDiffResult second = DiffFiles(chosen, catalogue);
  // The message is evaluated only when the check fails, and then `notes` has an element, so
  // front() is never called on an empty list.
  EXPECT_TRUE(second.notes.empty()) << second.notes.front();
  EXPECT_NE(second.script.find("\n%EXT BBB\n%VERSION 2.1\n"), std::string::npos) << second.script;
  chosen.ext = "";
  // The version alone settles it too, as only BBB has a 2.1, and the script must be the same as
  // with the extension.
  chosen.version = "2.1";
  EXPECT_EQ(DiffFiles(chosen, catalogue).script, second.script);

  // Done by hand instead of through ExpectRoundTrip, which would make its own diff with the
  // catalogue that LoadCatalogue returns.
  const TApplied applied =
      Apply(second.script, request.original, [&](const TTempDir& dir) { dir.Write("patcher.ini", ini); });
  for (const TRow& row : applied.rows) EXPECT_EQ(row.severity, 2) << Dump(applied.rows);
  ExpectSameAsModified(applied.saved, request.modified);
}

// One change that some command cannot make, with the complete sentence expected in `limitations`.
struct TLimitCase {
  const char* name;
  std::function<void(TProgram&)> edit;
  std::string limitation;
};

// Each difference no command can make: named, the status says so, and the
// script still makes what it can (for those that leave the image's length).
TEST(DiffFiles, NamesWhatNoCommandCanDo) {
  const TLimitCase cases[] = {
      {"a shorter image", [](TProgram& p) { p.image.resize(496); },
       "the modified load image is 496 bytes, 16 fewer than the original's 512: no command makes an image "
       "shorter"},
      {"growth by part of a paragraph", [](TProgram& p) { p.image.resize(520, 0); },
       "the modified load image is 520 bytes, 8 more than the original's 512: %NEWPARAS inserts whole "
       "paragraphs of 16 bytes only"},
      {"growth at the end", [](TProgram& p) { p.image.resize(544, 0); },
       "the modified load image is 544 bytes, 32 more than the original's 512, but its code and stack "
       "segments are not 2 higher, as %NEWPARAS 2 would make them: no command makes an image grow other than "
       "in front"},
      {"growth that %NEWPARAS refuses",
       [](TProgram& p) {
         // Looks like a proper insertion of one paragraph: 16 bytes in front and both segments 1
         // higher, 0x9FFF to 0xA000 and 0x20 to 0x21. Only the attempt to run %NEWPARAS on the
         // original shows that the new code segment is not accepted.
         p.image.insert(p.image.begin(), 16, 0);
         p.initialCS = 0xA000;
         p.initialSS = 0x21;
       },
       "the modified load image is 1 paragraph longer, but %NEWPARAS 1 fails on the original: Inserting "
       "paragraphs leads to bad initial code segment value"},
      {"a memory size", [](TProgram& p) { p.minParagraphs = 0x40; },
       "the header field MinParagraphs is $40 in the modified file but $10 in the original, and no command "
       "sets "
       "it"},
      {"the entry point", [](TProgram& p) { p.initialIP = 0x10; },
       "the header field InitialIP is $10 in the modified file but $0 in the original, and no command sets "
       "it"},
      {"a relocation on the last byte",
       [](TProgram& p) {
         // The image ends at 0x1FF, so the second byte of this word would be at 0x200, outside it.
         p.relocations.push_back({0x1FF, 0});
       },
       "the relocation at $1FF, on the last byte of the image, cannot be written: %PATCH writes a relocated "
       "word only where both of its bytes lie in the image"},
      {"relocations one byte apart",
       [](TProgram& p) {
         // SmallProgram already has a relocation at 0x10, so the two words share the byte at 0x11.
         p.relocations.push_back({0x11, 0});
       },
       "the relocations at $10 and $11 lie one byte apart: %PATCH cannot write both, the second would end "
       "the "
       "first"},
  };
  for (const TLimitCase& limit : cases) {
    SCOPED_TRACE(limit.name);
    TProgram original = SmallProgram();
    // This case needs a different original, which `edit` cannot reach. It is picked by its name,
    // so renaming the case means changing this text as well.
    if (std::string(limit.name) == "growth that %NEWPARAS refuses") original.initialCS = 0x9FFF;
    TProgram modified = original;
    // An ordinary change made before the limiting one gives the script something it can do, and
    // the last check of the loop looks for it.
    modified.image[0x70] ^= 0xFF;
    limit.edit(modified);
    const TDiffResult diff = Diff({"GAME.EXE", Plain(original)}, {"GAME.EXE", Plain(modified)});
    EXPECT_EQ(diff.status, TDiffStatus::Incomplete);
    // Searches the list instead of comparing it, so a case may bring further limitations along.
    EXPECT_NE(std::find(diff.limitations.begin(), diff.limitations.end(), limit.limitation),
              diff.limitations.end())
        << diff.script;
    EXPECT_NE(diff.script.find("#\n# NOT DONE by this script, since no command can do it:\n# - the "),
              std::string::npos)
        << diff.script;
    ExpectPlainScript(diff.script);
    EXPECT_NE(diff.script.find("\n%PATCH $"), std::string::npos) << "the other changes are made\n"
                                                                 << diff.script;
  }
}

TEST(DiffFiles, NamesWhatNoCommandCanDoInFilesToo) {
  TMzLayout with_overlay;
  // Built by hand because TProgram has no field for data behind the image. The rest repeats what
  // Plain would pass on, so that the extra bytes are the only limitation and the whole list can be
  // compared.
  with_overlay.image = SmallProgram().image;
  with_overlay.extraData = {1, 2, 3};
  with_overlay.relocations = SmallProgram().relocations;
  with_overlay.initialSS = 0x20;
  with_overlay.minParagraphs = 0x10;
  EXPECT_EQ(Diff({"GAME.EXE", Plain(SmallProgram())}, {"GAME.EXE", BuildMz(with_overlay)}).limitations,
            std::vector<std::string>{
                "the modified file has 3 bytes behind its load image, which a patched file never keeps"});
  const TDiffResult data =
      Diff({"A.DAT", std::vector<std::uint8_t>(10, 1)}, {"A.DAT", std::vector<std::uint8_t>(12, 1)});
  EXPECT_EQ(
      data.limitations,
      std::vector<std::string>{"the modified file has 12 bytes, the original 10: a data file cannot change "
                               "its length"});
  EXPECT_EQ(data.status, TDiffStatus::Incomplete);
  // An empty original gives an error and not a limitation, as there is no file a run could open at
  // all.
  EXPECT_EQ(Diff({"A.DAT", {}}, {"A.DAT", {1}}).error, "\"A.DAT\" is empty: a patch run opens no empty file");
}

// Seeded random edits of a program with relocations: bytes, strings (with the
// characters a string must escape), relocated words given new values (either
// byte), new
// relocations, removed relocations, now and then an insertion in front, and
// now and then a packed original. Every script must make the modified file.
TEST(DiffFiles, RandomEditsRoundTrip) {
  constexpr std::uint32_t Seed = 20211;
  constexpr int Cases = 200;
  std::mt19937 random(Seed);
  // Gives a number from 0 to n - 1. n must not be 0, so the edits below check for empty containers
  // before they call it.
  const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  int round_trips = 0;
  for (int n = 0; n < Cases; ++n) {
    SCOPED_TRACE("case " + std::to_string(n) + " of seed " + std::to_string(Seed));
    // Whole paragraphs from 256 to 1264 bytes.
    const std::size_t size = 256 + 16 * below(64);
    TProgram original;
    original.image.resize(size);
    for (auto& byte : original.image) byte = static_cast<std::uint8_t>(below(3) == 0 ? 0 : random());
    // Relocations at least two bytes apart, none on the last byte, holding
    // segments small enough to be raised.
    std::set<std::size_t> relocated;
    // A word may start at `at` only if it fits in the image and no relocation starts there or one
    // byte to either side. With one at 0x10, 0x11 is refused and 0x12 allowed. This keeps out the
    // two relocation cases that no command can write.
    const auto free_for_word = [&](std::size_t at) {
      return at + 1 < size && !relocated.count(at) && !relocated.count(at + 1) &&
             (at == 0 || !relocated.count(at - 1));
    };
    for (int r = 0; r < 12; ++r) {
      const std::size_t at = below(size);
      if (!free_for_word(at)) continue;
      relocated.insert(at);
      // At most 0x7F, and an insertion adds at most 4, so the low byte reaches 0x83 at most and
      // never carries.
      original.image[at] = static_cast<std::uint8_t>(below(0x80));
      original.image[at + 1] = 0;
    }
    // The set is walked in ascending order, so the first entry has the lowest offset. The choice
    // to pack relies on this when it looks only at the front entry for offset 0.
    for (const std::size_t at : relocated)
      original.relocations.push_back(
          {static_cast<std::uint16_t>(at & 15), static_cast<std::uint16_t>(at >> 4)});

    TProgram modified = original;
    if (below(5) == 0) {
      const std::size_t paragraphs = 1 + below(4);
      std::vector<std::uint8_t> moved(paragraphs * 16, 0);
      moved.insert(moved.end(), modified.image.begin(), modified.image.end());
      modified.image = moved;
      for (TRelocationEntry& entry : modified.relocations) {
        // Worked out from the old segment plus the inserted bytes, so it has to come before the
        // segment is raised. Raised first, the shift would be counted twice.
        const std::size_t at = entry.segment * 16u + entry.offset + paragraphs * 16;
        modified.image[at] = static_cast<std::uint8_t>(modified.image[at] + paragraphs);
        entry.segment = static_cast<std::uint16_t>(entry.segment + paragraphs);
      }
      modified.initialCS = static_cast<std::uint16_t>(modified.initialCS + paragraphs);
      modified.initialSS = static_cast<std::uint16_t>(modified.initialSS + paragraphs);
      // The set must now hold offsets in the grown image, because the edits below use it to index
      // `modified.image`.
      relocated.clear();
      for (const TRelocationEntry& entry : modified.relocations)
        relocated.insert(entry.segment * 16u + entry.offset);
    }
    const std::size_t modified_size = modified.image.size();
    // The same rule for the modified image. It sees `relocated` by reference, so entries added or
    // removed by earlier edits count at once.
    const auto free_in_modified = [&](std::size_t at) {
      return at + 1 < modified_size && !relocated.count(at) && !relocated.count(at + 1) &&
             (at == 0 || !relocated.count(at - 1));
    };
    const int edits = 1 + static_cast<int>(below(8));
    for (int e = 0; e < edits; ++e) {
      switch (below(6)) {
        case 0: modified.image[below(modified_size)] = static_cast<std::uint8_t>(random()); break;
        case 1: {
          static const std::string Alphabet = "abc XYZ \"\\#%$09";
          std::string text(1 + below(40), ' ');
          for (char& c : text) c = Alphabet[below(Alphabet.size())];
          // The text has at most 40 characters and the image at least 256 bytes, so the
          // subtraction cannot wrap and the text stays inside the image.
          const std::size_t at = below(modified_size - text.size());
          SetText(modified, at, text);
          break;
        }
        case 2:
          if (!relocated.empty()) {
            auto it = relocated.begin();
            std::advance(it, static_cast<std::ptrdiff_t>(below(relocated.size())));
            modified.image[*it] = static_cast<std::uint8_t>(random());
          }
          break;
        case 3: {
          const std::size_t at = below(modified_size);
          // A taken place is given up, not tried again, so a round may change nothing. That does
          // no harm, as equal files must round-trip too.
          if (!free_in_modified(at)) break;
          relocated.insert(at);
          modified.relocations.push_back(
              {static_cast<std::uint16_t>(at & 15), static_cast<std::uint16_t>(at >> 4)});
          break;
        }
        case 5:
          if (!relocated.empty()) {
            auto it = relocated.begin();
            std::advance(it, static_cast<std::ptrdiff_t>(below(relocated.size())));
            // The high byte is in range because a word was only admitted where at + 1 lies in the
            // image.
            modified.image[*it + 1] = static_cast<std::uint8_t>(random());
          }
          break;
        case 4:
          if (!modified.relocations.empty()) {
            const std::size_t which = below(modified.relocations.size());
            const TRelocationEntry entry = modified.relocations[which];
            // The entry leaves the set and the list together. If it stayed in the set, later edits
            // would treat an ordinary word as relocated.
            relocated.erase(entry.segment * 16u + entry.offset);
            modified.relocations.erase(modified.relocations.begin() + static_cast<std::ptrdiff_t>(which));
          }
          break;
      }
    }
    // The 0.91 table cannot hold a relocation at offset 0.
    const bool pack =
        below(8) == 0 && (original.relocations.empty() || original.relocations.front().offset != 0 ||
                          original.relocations.front().segment != 0);
    const TDiffFile original_file{"GAME.EXE", pack ? Packed(original, TLzexeVersion::V091) : Plain(original)};
    // ExpectRoundTrip returns nothing, so success is read from the test's part count: passing
    // checks add no part, and an unchanged count means that the case held.
    const int failures =
        ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    ExpectRoundTrip(original_file, {"GAME.EXE", Plain(modified)});
    if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == failures)
      ++round_trips;
  }
  std::printf("[ diff    ] %d of %d random cases (seed %u) round-trip\n", round_trips, Cases, Seed);
  // Ties the printed count to the result, so a case that recorded a failure cannot go unnoticed in
  // the total.
  EXPECT_EQ(round_trips, Cases);
}

}  // namespace
}  // namespace velkorn::test
