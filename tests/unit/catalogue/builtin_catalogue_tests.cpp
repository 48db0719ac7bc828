// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in catalogue, read the way the patcher reads it, against the
// published tables of games, releases, resource tables and level texts.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/ini_parser.h"
#include "platform/stream.h"

namespace velkorn::test {
namespace {

// Loads the built-in catalogue and compares its sections, keys and values with tables written out
// here. Each test gets its own parser, filled by SetUp, and asks it through Int and Key. The
// Offsets table serves two tests: one for the single resource keys, one for the level texts, where
// each slot's offset is worked out by adding up the sizes before it. The last test leaves the
// parser aside and looks at the raw text, for what parsing would not show.
class TBuiltinCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { ini.LoadIniFile("incbin::patcher.ini", true); }

  std::int32_t Int(const std::string& section, const std::string& key) {
    // The fallback of -1 lets a table say that a key must be absent: it expects -1 there.
    return ini.GetInt(section, key, -1);
  }
  // The family may carry an index of its own: "hint[2].offset" and 3 give "hint[2].offset[3]".
  std::string Key(const std::string& family, int n) { return family + "[" + std::to_string(n) + "]"; }

  TIniParser ini;
};

struct TGame {
  const char* ext;
  const char* exefile;
  // Version and size of each release. The position counts: the third entry is looked up as
  // version[2].
  std::vector<std::pair<std::string, std::int32_t>> releases;
};

const std::vector<TGame> Games = {
    {"BM1", "BMENACE1.EXE", {{"1.1", 223600}, {"1.1s", 221856}}},
    {"BM2", "BMENACE2.EXE", {{"1.1", 223872}}},
    {"BM3", "BMENACE3.EXE", {{"1.1", 223312}}},
    {"CK1", "KEEN1*.EXE", {{"1.1", 99762}, {"1.31", 99972}}},
    {"CK2", "KEEN2*.EXE", {{"1.0", 118114}, {"1.31", 118160}}},
    {"CK3", "KEEN3*.EXE", {{"1.0", 127086}, {"1.31", 127104}}},
    {"CK4", "KEEN4*.EXE", {{"1.4", 251712}, {"cga-1.4", 241792}, {"1.4gt", 253088}}},
    {"CK5", "KEEN5*.EXE", {{"1.4", 254832}, {"cga-1.4", 244496}, {"1.4gt", 256352}}},
    {"CK6",
     "KEEN6*.EXE",
     {{"1.0", 254768}, {"1.4", 260432}, {"cga-1.4", 251232}, {"1.5", 259632}, {"cga-1.5", 250704}}},
    {"DD2", "DAVE.EXE", {{"1.0", 215024}, {"1.12", 215360}}},
    {"DD3", "DAVE.EXE", {{"1.0", 207760}, {"1.01", 208432}}},
    {"DD4", "DAVEGAME.EXE", {{"1.01", 195136}}},
    {"KDR", "KDREAMS.EXE", {{"1.13", 206368}, {"1.05", 196176}}},
    {"MB1", "BASH1.EXE", {{"2.1", 150059}, {"2.1s", 150625}}},
    {"MB2", "BASH2.EXE", {{"2.1", 148681}}},
    {"MB3", "BASH3.EXE", {{"2.1", 149023}}},
    {"NIN", "SHADOW.EXE", {{"1.0", 88960}}},
};

TEST_F(TBuiltinCatalogueTest, EveryGameAndReleaseIsKnownWithItsSize) {
  std::size_t releases = 0;
  for (const TGame& game : Games) {
    SCOPED_TRACE(game.ext);
    EXPECT_EQ(ini.GetString(game.ext, "exefile", ""), game.exefile);
    // An assert, because with another number of versions the indexed checks below would compare
    // the wrong entries.
    ASSERT_EQ(Int(game.ext, "known versions"), static_cast<std::int32_t>(game.releases.size()));
    for (std::size_t i = 0; i < game.releases.size(); ++i) {
      const auto& [version, exesize] = game.releases[i];
      EXPECT_EQ(ini.GetString(game.ext, Key("version", static_cast<int>(i)), ""), version);
      // Game and version make the section name, as "BM1" and "1.1s" make "BM1::1.1s". The stored
      // name ends in a capital S, so this look-up also relies on the parser ignoring case.
      EXPECT_EQ(ini.GetInt(std::string(game.ext) + "::" + version, "exesize", 0), exesize) << version;
    }
    releases += game.releases.size();
  }
  // Counts the table above, so that a row lost from it is noticed. Together with the section count
  // below, a section that the table does not know is noticed too.
  EXPECT_EQ(releases, 33u);
  // 17 games, 33 releases and the template.
  EXPECT_EQ(ini.GetSections().size(), 51u);
}

// These 17 releases, the 13 in Offsets and the 3 in MultiLineHints make up the 33 of the
// catalogue. A release that gains resource keys has to move from this list to one of the others.
TEST_F(TBuiltinCatalogueTest, ReleasesWithoutResourceKeysCarryOnlyTheirSize) {
  for (const char* release : {"BM1::1.1", "BM1::1.1S", "BM2::1.1", "BM3::1.1", "CK2::1.0", "CK3::1.0",
                              "CK3::1.31", "DD2::1.0", "DD2::1.12", "DD3::1.0", "DD3::1.01", "DD4::1.01",
                              "MB1::2.1", "MB1::2.1S", "MB2::2.1", "MB3::2.1", "NIN::1.0"}) {
    SCOPED_TRACE(release);
    // Stored names are upper case.
    ASSERT_TRUE(ini.SectionMap->count(release));
    // One key in all, and the next check shows that it is exesize, so nothing else can be in the
    // section.
    EXPECT_EQ(ini.SectionMap->at(release).size(), 1u);
    EXPECT_TRUE(ini.KeyExists(release, "exesize"));
  }
}

// Resource offsets as the release table gives them; -1 where there is none.
struct TReleaseOffsets {
  // The section name; its first three letters pick the game in SizesOf and GalaxyLevels.
  const char* release;
  // The rows of the table are filled by position, and all these fields have one type, so a changed
  // order here would still compile and mix up the columns. The name and entry offsets are those of
  // slot 0 only.
  std::int32_t egahead, egadict, egagraph, audiohed, audiodct, audio, gamemaps, maphead, tileinfo, mapdict,
      name, entry;
};

// clang-format off
const TReleaseOffsets Offsets[] = {
    // release       egahead  egadict  egagraph audiohed audiodct audio    gamemaps maphead  tileinfo mapdict  name     entry
    {"CK4::1.4",     0x21080, 0x358F6, 0x3292B, 0x20DF0, 0x354F6, 0x32978, 0x32952, 0x24830, 0x249C2, -1,      0x1F040, 0x1F1F0},
    {"CK4::1.4gt",   0x21560, 0x35DD6, 0x32E0B, 0x212D0, 0x359D6, 0x32E58, 0x32E32, 0x24D10, 0x24EA2, -1,      0x1F520, 0x1F6D0},
    {"CK4::cga-1.4", 0x1EA30, 0x3375C, 0x301EB, 0x1E7A0, 0x3335C, 0x30238, 0x30212, 0x221E0, 0x22372, -1,      0x1CA40, 0x1CBF0},
    {"CK5::1.4",     0x21FC0, 0x362C4, 0x33551, 0x21C80, 0x35EC4, 0x3359E, 0x33578, 0x25990, 0x25B22, -1,      0x20040, 0x201F0},
    {"CK5::1.4gt",   0x22520, 0x36824, 0x33AB1, 0x221E0, 0x36424, 0x33AFE, 0x33AD8, 0x25EF0, 0x26082, -1,      0x205A0, 0x20750},
    {"CK5::cga-1.4", 0x1F800, 0x33F88, 0x30C6D, 0x1F4C0, 0x33B88, 0x30CBA, 0x30C94, 0x231D0, 0x23362, -1,      0x1D8D0, 0x1DA80},
    {"CK6::1.0",     0x1FB20, 0x35D12, 0x32D86, 0x1F820, 0x35912, 0x32DD4, 0x32DAE, 0x23C50, 0x23DE2, -1,      0x1DA70, 0x1DC40},
    {"CK6::1.4",     0x20F50, 0x372EE, 0x341EB, 0x20C50, 0x36EEE, 0x34238, 0x34212, 0x25080, 0x25212, -1,      0x1EF40, 0x1F110},
    {"CK6::cga-1.4", 0x1EB30, 0x35430, 0x31D87, 0x1E830, 0x35030, 0x31DD4, 0x31DAE, 0x22C50, 0x22DE2, -1,      0x1CB70, 0x1CD40},
    {"CK6::1.5",     0x259B0, 0x36F4E, 0x33E4B, 0x256B0, 0x36B4E, 0x33E98, 0x33E72, 0x29AE0, 0x29C72, -1,      0x1EBA0, 0x1ED70},
    {"CK6::cga-1.5", 0x1E8A0, 0x351A0, 0x31AF7, 0x1E5A0, 0x34DA0, 0x31B44, 0x31B1E, 0x229C0, 0x22B52, -1,      0x1C8E0, 0x1CAB0},
    {"KDR::1.13",    0x1CB20, 0x29846, 0x26279, 0x22880, 0x2A042, 0x262C2, 0x2629E, 0x1FA50, 0x1FC46, 0x29C46, 0x23FCA, -1},
    {"KDR::1.05",    0x18DF0, 0x27C94, 0x2434B, 0x1EB50, 0x28490, 0x24398, 0x24372, 0x1BD20, 0x1BF16, 0x28094, 0x221FA, -1},
};
// clang-format on

// Resource sizes per release: egahead, audiohed, maphead, tileinfo, and the
// name spaces of egagraph / audio / gamemaps.
struct TReleaseSizes {
  std::int32_t egahead, audiohed, maphead, tileinfo, egagraph, audio, gamemaps;
};

// Expects a release from the Offsets table; a name that matches none of the tests gets the values
// of KDR::1.05 from the last line. The CGA releases differ only in egahead, and only for CK5 and
// CK6.
TReleaseSizes SizesOf(const std::string& release) {
  const std::string ext = release.substr(0, 3);
  const bool cga = release.find("cga") != std::string::npos;
  if (ext == "CK4") return {14256, 652, 402, 23004, 13, 10, 13};
  if (ext == "CK5") return {cga ? 14790 : 14796, 828, 402, 23688, 13, 10, 13};
  if (ext == "CK6") return {cga ? 16665 : 16683, 760, 402, 23904, 13, 10, 13};
  if (release == "KDR::1.13") return {12068, 340, 502, 11322, 12, 12, 12};
  return {12068, 340, 502, 11322, 13, 10, 13};
}

TEST_F(TBuiltinCatalogueTest, ResourceTables) {
  // The same number as 0x21080 in the table, written in decimal as a check that does not depend on
  // the table.
  EXPECT_EQ(ini.GetInt("CK4::1.4", "egahead.offset", -1), 135296);
  for (const TReleaseOffsets& o : Offsets) {
    SCOPED_TRACE(o.release);
    const std::string r = o.release;
    const TReleaseSizes s = SizesOf(r);
    // A -1 from the table goes in as it is, so the loop below also proves that mapdict.offset is
    // missing in the Keen 4 to 6 releases and entry.offset[0] in those of KDR.
    const std::map<std::string, std::int32_t> expected = {
        {"egahead.offset", o.egahead},    {"egahead.maxsize", s.egahead},   {"egadict.offset", o.egadict},
        {"egadict.maxsize", 1024},        {"egadict.altsize", 1020},        {"audiohed.offset", o.audiohed},
        {"audiohed.maxsize", s.audiohed}, {"audiodct.offset", o.audiodct},  {"audiodct.maxsize", 1024},
        {"audiodct.altsize", 1020},       {"maphead.offset", o.maphead},    {"maphead.maxsize", s.maphead},
        {"tileinfo.offset", o.tileinfo},  {"tileinfo.maxsize", s.tileinfo}, {"egagraph.offset", o.egagraph},
        {"egagraph.maxsize", s.egagraph}, {"audio.offset", o.audio},        {"audio.maxsize", s.audio},
        {"gamemaps.offset", o.gamemaps},  {"gamemaps.maxsize", s.gamemaps}, {"mapdict.offset", o.mapdict},
        {"name.offset[0]", o.name},       {"entry.offset[0]", o.entry},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(Int(r, key), value) << key;
    // The size is there only where the offset is. It is 1020 at once, with no alternative size,
    // while the other two dictionaries have 1024 and 1020.
    EXPECT_EQ(Int(r, "mapdict.maxsize"), o.mapdict < 0 ? -1 : 1020);
    EXPECT_FALSE(ini.KeyExists(r, "mapdict.altsize"));
    // %WHOLEMAPHEAD writes map header and tile info as one block.
    EXPECT_EQ(o.tileinfo, o.maphead + s.maphead);
    // The key must be present and zero, as a missing one would read as -1.
    EXPECT_EQ(Int(r, "multistring hints"), 0);
    // The file name resources of %EGALATCH and %EGASPRIT are in no release.
    EXPECT_FALSE(ini.KeyExists(r, "egalatch.offset"));
    EXPECT_FALSE(ini.KeyExists(r, "egasprit.offset"));
    EXPECT_FALSE(ini.KeyExists(r, "egahead is filename"));
  }
  // 402 plus 23004, the length of the joined block for this release.
  EXPECT_EQ(Int("CK4::1.4", "maphead.maxsize") + Int("CK4::1.4", "tileinfo.maxsize"), 23406);
}

struct TLevelSizes {
  // Slot sizes in bytes, indexed by level; names and entries have the same number of levels.
  std::vector<std::int32_t> names;
  std::vector<std::int32_t> entries;
};

// Keyed by game and not by release: the releases of a game share their slot sizes and differ only
// in where the first slot starts.
const std::map<std::string, TLevelSizes> GalaxyLevels = {
    {"CK4",
     {{0x10, 0x10, 0x10, 0x20, 0x20, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x20, 0x20, 0x30, 0x20, 0x10, 0x10,
       0x10, 0x20},
      {0x20, 0x30, 0x20, 0x30, 0x40, 0x30, 0x30, 0x20, 0x30, 0x20, 0x30, 0x30, 0x30, 0x40, 0x40, 0x30, 0x30,
       0x30, 0x40}}},
    {"CK5",
     {{0x10, 0x20, 0x10, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x10, 0x10, 0x10},
      {0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x40, 0x30, 0x30, 0x30, 0x40}}},
    {"CK6",
     {{0x10, 0x20, 0x10, 0x20, 0x20, 0x10, 0x20, 0x10, 0x20, 0x10, 0x10, 0x10, 0x20, 0x20, 0x20, 0x20, 0x10,
       0x20, 0x10},
      {0x20, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x20, 0x30, 0x30, 0x30, 0x50, 0x30, 0x40, 0x40, 0x40, 0x30,
       0x30, 0x30}}},
};

TEST_F(TBuiltinCatalogueTest, GalaxyLevelTextSlotsLieBackToBack) {
  for (const TReleaseOffsets& o : Offsets) {
    const std::string r = o.release;
    const auto sizes = GalaxyLevels.find(r.substr(0, 3));
    // The KDR releases have no row in GalaxyLevels; their names are checked in the next test.
    if (sizes == GalaxyLevels.end()) continue;
    SCOPED_TRACE(r);
    // Runs on through both families without a reset, so "name" has to come before "entry". In
    // CK4::1.4 the first name is at 0x1F040 and takes 0x10 bytes, so the second must be at
    // 0x1F050; all 19 names take 0x1B0 and lead to the first entry at 0x1F1F0.
    std::int32_t next = o.name;
    for (const char* family : {"name", "entry"}) {
      const std::vector<std::int32_t>& slots =
          std::string(family) == "name" ? sizes->second.names : sizes->second.entries;
      for (int n = 0; n < static_cast<int>(slots.size()); ++n) {
        SCOPED_TRACE(Key(family, n));
        EXPECT_EQ(Int(r, Key(std::string(family) + ".offset", n)), next);
        EXPECT_EQ(Int(r, Key(std::string(family) + ".maxsize", n)), slots[static_cast<std::size_t>(n)]);
        // Written in hexadecimal, as the game's own tables are.
        EXPECT_EQ(ini.GetString(r, Key(std::string(family) + ".maxsize", n), "").substr(0, 1), "$");
        next += slots[static_cast<std::size_t>(n)];
      }
      // The first entry slot follows the last name slot.
      if (std::string(family) == "name") {
        EXPECT_EQ(next, o.entry);
      }
      const int count = static_cast<int>(slots.size());
      // The index after the last slot must be missing, so that surplus levels are noticed: with
      // slots 0 to 18 it is 19.
      EXPECT_FALSE(ini.KeyExists(r, Key(std::string(family) + ".offset", count)));
    }
  }
}

// Adds up the name sizes as for the other games, but level 17 stands outside the row and is
// checked by itself at the end.
TEST_F(TBuiltinCatalogueTest, KeenDreamsLevelNames) {
  const std::map<std::string, std::vector<std::int32_t>> names = {
      {"KDR::1.13", {20, 17, 16, 15, 15, 13, 8, 10, 8, 12, 12, 9, 20, 9, 13, 16, 15, 1, 11}},
      {"KDR::1.05", {20, 17, 16, 15, 15, 13, 14, 10, 14, 12, 12, 14, 20, 14, 13, 16, 15, 1, 11}},
  };
  const std::map<std::string, std::int32_t> shared_slot = {{"KDR::1.13", 0x23FDD}, {"KDR::1.05", 0x2220D}};
  for (const auto& [r, sizes] : names) {
    SCOPED_TRACE(r);
    std::int32_t next = Int(r, "name.offset[0]");
    for (int n = 0; n < 19; ++n) {
      SCOPED_TRACE(n);
      // Compared as text, so the size must be written in plain decimal, as "20" and not "$14".
      EXPECT_EQ(ini.GetString(r, Key("name.maxsize", n), ""),
                std::to_string(sizes[static_cast<std::size_t>(n)]));
      // Leaves out both the check and the advance, so level 18 is expected right after level 16.
      if (n == 17) continue;
      EXPECT_EQ(Int(r, Key("name.offset", n)), next);
      next += sizes[static_cast<std::size_t>(n)];
    }
    // Level 17 sits on the last byte of level 0's slot: only an empty name fits.
    EXPECT_EQ(Int(r, "name.offset[17]"), shared_slot.at(r));
    // For KDR::1.13, 0x23FCA plus 20 minus 1 is 0x23FDD, the same place reached from the
    // catalogue's own values.
    EXPECT_EQ(Int(r, "name.offset[17]"), Int(r, "name.offset[0]") + Int(r, "name.maxsize[0]") - 1);
    EXPECT_FALSE(ini.KeyExists(r, "name.offset[19]"));
    EXPECT_FALSE(ini.KeyExists(r, "entry.offset[0]"));
  }
}

TEST_F(TBuiltinCatalogueTest, MultiLineHints) {
  struct THint {
    int level;
    // One width for each line of the hint, so the number of widths is the expected value of
    // ".lines".
    std::vector<std::int32_t> widths;
  };
  // Hint 12 has a fourth line of 21 where the others have 20, so the widths cannot be taken as
  // uniform.
  const std::vector<THint> vorticons = {
      {2, std::vector<std::int32_t>(7, 20)},  {6, std::vector<std::int32_t>(7, 20)},
      {9, std::vector<std::int32_t>(7, 20)},  {10, std::vector<std::int32_t>(7, 20)},
      {11, std::vector<std::int32_t>(4, 20)}, {12, {20, 20, 20, 21, 20, 20, 20}},
      {15, std::vector<std::int32_t>(6, 20)}};
  const std::vector<THint> keen2 = {{8, std::vector<std::int32_t>(8, 22)},
                                    {10, std::vector<std::int32_t>(11, 22)}};
  const struct {
    const char* release;
    std::int32_t first;
    std::int32_t multistring;
    // Refers to one of the two vectors above, which must therefore outlive this array. Both CK1
    // releases share one layout and differ in the starting offset.
    const std::vector<THint>& hints;
  } releases[] = {
      {"CK1::1.1", 0x15144, 1, vorticons},
      {"CK1::1.31", 0x15080, 1, vorticons},
      {"CK2::1.31", 0x19FCC, 0, keen2},
  };
  EXPECT_EQ(Int("CK1::1.1", "hint[11].lines"), 4);
  for (const auto& c : releases) {
    SCOPED_TRACE(c.release);
    EXPECT_EQ(Int(c.release, "multistring hints"), c.multistring);
    // Carried over from hint to hint, so the hints must follow each other without a gap, in the
    // order listed. In CK1::1.1 the first line is at 0x15144, and 20 characters plus 2 bytes put
    // the second at 0x1515A.
    std::int32_t next = c.first;
    for (const THint& hint : c.hints) {
      const std::string h = "hint[" + std::to_string(hint.level) + "]";
      EXPECT_EQ(Int(c.release, h + ".lines"), static_cast<std::int32_t>(hint.widths.size())) << h;
      for (int i = 0; i < static_cast<int>(hint.widths.size()); ++i) {
        SCOPED_TRACE(h + " line " + std::to_string(i));
        EXPECT_EQ(Int(c.release, Key(h + ".offset", i)), next);
        EXPECT_EQ(Int(c.release, Key(h + ".maxsize", i)), hint.widths[static_cast<std::size_t>(i)]);
        // Each line is followed by a line feed and a zero byte.
        next += hint.widths[static_cast<std::size_t>(i)] + 2;
      }
    }
    // A level outside the list has no line count at all, rather than a count of zero.
    EXPECT_EQ(Int(c.release, "hint[1].lines"), -1);
  }
}

TEST_F(TBuiltinCatalogueTest, TemplateSection) {
  // The map is read directly here, so its keys are spelled in upper case, the way they are stored.
  ASSERT_TRUE(ini.SectionMap->count("::"));
  const auto& keys = ini.SectionMap->at("::");
  // exesize, 9 offsets, 6 sizes, 2 alternative sizes, 19 + 19 level slots.
  EXPECT_EQ(keys.size(), 1u + 9 + 6 + 2 + 2 * 19 + 2 * 19);
  // The only keys of the template that come with a value; the loop below requires each other key
  // to be present with an empty one.
  const std::map<std::string, std::string> filled = {{"MAPHEAD.MAXSIZE", "402"},
                                                     {"EGADICT.MAXSIZE", "1024"},
                                                     {"AUDIODCT.MAXSIZE", "1024"},
                                                     {"EGADICT.ALTSIZE", "1020"},
                                                     {"AUDIODCT.ALTSIZE", "1020"}};
  for (const auto& [key, value] : keys) {
    const auto fill = filled.find(key);
    EXPECT_EQ(value, fill == filled.end() ? "" : fill->second) << key;
  }
  // These are the file name sizes, which the template leaves out altogether instead of listing
  // them empty.
  for (const char* key : {"EGAGRAPH.MAXSIZE", "AUDIO.MAXSIZE", "GAMEMAPS.MAXSIZE"})
    EXPECT_FALSE(keys.count(key));
  // Samples from each group, with 18 as the last of the 19 level slots.
  for (const char* key : {"EXESIZE", "EGAGRAPH.OFFSET", "ENTRY.MAXSIZE[18]", "NAME.OFFSET[0]"})
    EXPECT_TRUE(keys.count(key));
}

// Reads the catalogue as bytes, because separators, remarks and line ends are part of what is
// promised but do not come through the parser.
TEST_F(TBuiltinCatalogueTest, TextForm) {
  const TStreamPtr in = OpenStream("incbin::patcher.ini", TOpenMode::Read);
  ASSERT_TRUE(in);
  std::string text(static_cast<std::size_t>(in->Size()), '\0');
  ASSERT_TRUE(in->ReadBlock(text.data(), in->Size()));
  // A semicolon and 78 equals signs, a line of 79 characters.
  const std::string separator = ";" + std::string(78, '=');
  const std::string crlf = "\r\n";
  // The doubled line ends ask for an empty line on both sides of the separator in front of a
  // release section.
  EXPECT_NE(text.find(crlf + crlf + separator + crlf + crlf + "[BM1::1.1]" + crlf), std::string::npos);
  EXPECT_NE(text.find(crlf + separator + crlf + "; TEMPLATE FOR NEW GALAXY-STYLE GAME DECLARATIONS" + crlf +
                      separator + crlf + "[::]" + crlf),
            std::string::npos);
  // The first section starts at byte 0, so neither an empty line nor a byte order mark may come
  // before it.
  EXPECT_EQ(text.substr(0, 7), "[BM1]\r\n");
  EXPECT_NE(text.find("exefile        = BMENACE1.EXE\r\n"), std::string::npos);
  EXPECT_NE(text.find("; maximum filename size (includes terminating 0)\r\n"), std::string::npos);
  EXPECT_NE(text.find("; CK2PATCH does not support %LEVEL.HINT"), std::string::npos);
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    // The test for a position above 0 comes first, because a line feed at byte 0 has no byte
    // before it to look at. The assert stops at the first bad line instead of reporting each one.
    ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "bare line feed at byte " << at;
  }
  // The cast matters where char is signed: a byte of 0x80 or more would be negative there and pass
  // as smaller.
  for (const char c : text) ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "not ASCII";
}

}  // namespace
}  // namespace velkorn::test
