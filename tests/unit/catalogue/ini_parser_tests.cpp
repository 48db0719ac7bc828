// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ini_parser.h"

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "support/temp_dir.h"

namespace velkorn::test {
namespace {

// Exercises TIniParser from text to stored values and back: which lines a load accepts, how
// numbers are read and written, how saved text is laid out, and how copies, merges and look-ups
// affect the content. Most tests fill the shared ini through Load or the setters and then read it
// with the getters. Section and key names are held in upper case, which makes look-ups ignore case
// and fixes the order of sections and keys. The Modified and _add flags carry state between calls,
// so the order of steps within a test matters.
class TIniParserTest : public ::testing::Test {
 protected:
  // Loads the text as a file with the clear flag set.
  TIniParser& Load(const std::string& text) {
    // The clear flag drops earlier content, so a test can call Load repeatedly and see the latest
    // text alone.
    ini.LoadIniFile(dir.Write("load.ini", text), true);
    return ini;
  }

  TTempDir dir;
  TIniParser ini;
};

TEST_F(TIniParserTest, HeadersAndKeysIgnoreCaseAndBlanks) {
  Load("[ ck4::1.4 ]\r\n  EgaHead.Offset   =   $21080  \r\n");
  // The dollar sign marks hexadecimal: $21080 is 2*65536 + 1*4096 + 8*16 = 135296. GetString still
  // returns the text as written, without the blanks around it.
  EXPECT_EQ(ini.GetInt("CK4::1.4", "egahead.offset", -1), 135296);
  EXPECT_EQ(ini.GetString("Ck4::1.4", "EGAHEAD.OFFSET", ""), "$21080");
  EXPECT_EQ(ini.GetSections(), std::vector<std::string>{"CK4::1.4"});
  EXPECT_TRUE(ini.KeyExists("ck4::1.4", "egahead.OFFSET"));
  EXPECT_FALSE(ini.KeyExists("CK4::1.4", "egahead.maxsize"));
  EXPECT_FALSE(ini.KeyExists("CK5::1.4", "egahead.offset"));
}

TEST_F(TIniParserTest, ValuesAreTakenWholeAfterTheFirstEquals) {
  Load(
      "[S]\n"
      "exesize =\n"
      "pair = a=b\n"
      "five = 5 ; word\n"
      "inner = two  words\n"
      "= no key\n"
      "semi;colon = x\n");
  // An empty value counts as missing for GetInt, which returns the default, but not for GetString,
  // which returns the empty text.
  EXPECT_EQ(ini.GetInt("S", "exesize", 77), 77);
  EXPECT_EQ(ini.GetString("S", "exesize", "default"), "");
  EXPECT_EQ(ini.GetString("S", "pair", ""), "a=b");
  EXPECT_EQ(ini.GetString("S", "five", ""), "5 ; word");
  // Text after a semicolon belongs to the value; the number is 5 because reading stops at the
  // first character that does not fit.
  EXPECT_EQ(ini.GetInt("S", "five", -1), 5);
  EXPECT_EQ(ini.GetString("S", "inner", ""), "two  words");
  EXPECT_EQ(ini.GetString("S", "", ""), "no key");
  EXPECT_EQ(ini.GetString("S", "SEMI;COLON", ""), "x");
}

TEST_F(TIniParserTest, UnusableLinesAreSkipped) {
  // Keys under no usable header are dropped. Text after a closing bracket is ignored, while a line
  // that opens a bracket and never closes it is neither header nor key, so "other" still lands in
  // A. The later [a] reopens the same section and its KEY replaces the first value.
  Load(
      "before = first section\n"
      "[]\n"
      "empty = header\n"
      "[   ]\n"
      "blank = header\n"
      "[A] trailing text\n"
      "key = 1\n"
      "; comment = 2\n"
      "no equals sign\n"
      "[B = not a header\n"
      "other = 3\n"
      "[a]\n"
      "KEY = 4\n");
  EXPECT_EQ(ini.GetSections(), std::vector<std::string>{"A"});
  EXPECT_EQ(ini.GetString("A", "key", ""), "4");
  EXPECT_EQ(ini.GetString("A", "other", ""), "3");
  EXPECT_FALSE(ini.KeyExists("A", "; comment"));
  EXPECT_FALSE(ini.KeyExists("A", "[B"));
}

TEST_F(TIniParserTest, LineEnds) {
  // Carriage returns alone do not end a line: this is one header line, and a
  // header alone stores nothing.
  Load("[A]\rkey = 1\r");
  EXPECT_TRUE(ini.GetSections().empty());
  Load("[A]\r\nkey = 1\r\n");
  EXPECT_EQ(ini.GetString("A", "key", ""), "1");
  // A zero byte ends a line, as a line feed does.
  Load(std::string("[A]\0key = 1\0other = 2", 21));
  EXPECT_EQ(ini.GetString("A", "key", ""), "1");
  EXPECT_EQ(ini.GetString("A", "other", ""), "2");
}

TEST_F(TIniParserTest, SecondLoadOverridesSingleValues) {
  Load("[CK4]\nexefile = KEEN4*.EXE\nknown versions = 3\n[CK4::1.4]\negahead.maxsize = 14256\n");
  // Without the clear flag the file is laid over the content key by key: a repeated key is
  // replaced, and the other keys and sections stay.
  ini.LoadIniFile(dir.Write("user.ini", "[ck4::1.4]\negahead.maxsize = 20000\n[NEW]\nkey = v\n"), false);
  EXPECT_EQ(ini.GetInt("CK4::1.4", "egahead.maxsize", 0), 20000);
  EXPECT_EQ(ini.GetString("CK4", "exefile", ""), "KEEN4*.EXE");
  EXPECT_EQ(ini.GetInt("CK4", "known versions", 0), 3);
  EXPECT_EQ(ini.GetString("NEW", "key", ""), "v");

  // A missing file adds nothing, but the clear flag is still obeyed: the first call keeps all
  // three sections, the second leaves none.
  ini.LoadIniFile(dir.File("missing.ini"), false);
  EXPECT_EQ(ini.GetSections(), (std::vector<std::string>{"CK4", "CK4::1.4", "NEW"}));
  ini.LoadIniFile(dir.File("missing.ini"), true);
  EXPECT_TRUE(ini.GetSections().empty());
}

TEST_F(TIniParserTest, FirstLoadWithoutClearStartsEmpty) {
  // Neither Init nor a load has run yet, and look-ups must still work. A load then creates the
  // section map even if the file is missing.
  TIniParser fresh;
  EXPECT_EQ(fresh.GetString("A", "key", "none"), "none");
  EXPECT_TRUE(fresh.GetSections().empty());
  fresh.LoadIniFile(dir.File("missing.ini"), false);
  ASSERT_TRUE(fresh.SectionMap);
  EXPECT_TRUE(fresh.SectionMap->empty());
}

TEST_F(TIniParserTest, ReadsEmbeddedResources) {
  // The "incbin::" prefix reads a resource built into the program instead of a file. An unknown
  // resource behaves like a missing file.
  ini.LoadIniFile("incbin::patcher.ini", true);
  EXPECT_EQ(ini.GetString("CK4", "exefile", ""), "KEEN4*.EXE");
  ini.LoadIniFile("incbin::no-such-resource", false);
  EXPECT_EQ(ini.GetString("CK4", "exefile", ""), "KEEN4*.EXE");
}

TEST_F(TIniParserTest, IntegerSyntax) {
  // A dollar sign means hexadecimal, a percent sign binary, and a sign may precede either. Reading
  // stops at the first unfit character: "%102" is binary 10, so 2. Values beyond 32 bits keep
  // their low 32 bits: 4294967297 is 2^32 + 1 and gives 1. Text without digits gives 0, not the
  // default of 99, which is for missing or empty values.
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},          {"135296", 135296}, {"$21080", 135296},
      {"$ff", 255},      {"$FFFFFFFF", -1},  {"%101", 5},
      {"-5", -5},        {"+7", 7},          {"-$10", -16},
      {"13 apples", 13}, {"0x10", 0},        {"$", 0},
      {"+", 0},          {"-", 0},           {"word", 0},
      {"%102", 2},       {"4294967297", 1},  {"2147483648", INT32_MIN},
      {"$1g", 1},        {"- 5", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ini.SetString("S", "k", c.text);
    EXPECT_EQ(ini.GetInt("S", "k", 99), c.value);
  }
  // GetLong reads the same syntax in 64 bits.
  ini.SetString("S", "k", "$123456789");
  EXPECT_EQ(ini.GetLong("S", "k", 0), 0x123456789LL);
  // GetInt keeps the low eight hexadecimal digits of the same text, so the leading 1 is lost.
  EXPECT_EQ(ini.GetInt("S", "k", 0), 0x23456789);
  ini.SetString("S", "k", "-9223372036854775808");
  EXPECT_EQ(ini.GetLong("S", "k", 0), INT64_MIN);
  EXPECT_EQ(ini.GetLong("S", "missing", -3), -3);
}

TEST_F(TIniParserTest, FloatingValues) {
  ini.Init();
  ini.SetDouble("S", "d", 0.1);
  EXPECT_EQ(ini.GetString("S", "d", ""), "0.1");
  EXPECT_EQ(ini.GetDouble("S", "d", 5), 0.1);
  ini.SetFloat("S", "f", -2.5f);
  EXPECT_EQ(ini.GetString("S", "f", ""), "-2.5");
  EXPECT_EQ(ini.GetFloat("S", "f", 5), -2.5f);
  // A leading blank and a plus sign are accepted, and the number ends where the exponent does.
  ini.SetString("S", "t", " +1e3 rest");
  EXPECT_EQ(ini.GetDouble("S", "t", 5), 1000.0);
  ini.SetString("S", "t", "abc");
  // Text that holds no number reads as 0; the default is for a missing key, as the last check
  // shows.
  EXPECT_EQ(ini.GetDouble("S", "t", 5), 0.0);
  EXPECT_EQ(ini.GetFloat("S", "missing", 1.5f), 1.5f);
}

// The shortest text that reads back, laid out as std::to_chars does: plain
// digits or an exponent, whichever is shorter (plain on a tie). Every system
// writes the same text (the WebAssembly build has its own conversions).
TEST_F(TIniParserTest, FloatingValuesAreWrittenInTheShortestForm) {
  // 0.001 and 1e-03 are both five characters, so the plain form wins the tie; 0.00001 takes seven
  // against five for 1e-05, so the exponent wins.
  const struct {
    double value;
    const char* text;
  } doubles[] = {
      {100.0, "100"},
      {1e20, "1e+20"},
      {1e21, "1e+21"},
      {0.001, "0.001"},
      {1e-5, "1e-05"},
      {1234.5, "1234.5"},
      {123456789012.0, "123456789012"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-0.0, "-0"},
      {1.5e-300, "1.5e-300"},
      {-2.5e15, "-2.5e+15"},
  };
  ini.Init();
  for (const auto& row : doubles) {
    SCOPED_TRACE(row.text);
    ini.SetDouble("S", "d", row.value);
    EXPECT_EQ(ini.GetString("S", "d", ""), row.text);
    // Since -0.0 compares equal to 0.0, only the text check above proves that the sign was kept.
    EXPECT_EQ(ini.GetDouble("S", "d", 5), row.value);
  }
  // Floats need their own conversion: 0.1f widened to double would be written as
  // 0.10000000149011612.
  const struct {
    float value;
    const char* text;
  } floats[] = {
      {0.1f, "0.1"}, {1.5e-7f, "1.5e-07"}, {16777216.0f, "16777216"}, {3.4028235e38f, "3.4028235e+38"}};
  for (const auto& row : floats) {
    SCOPED_TRACE(row.text);
    ini.SetFloat("S", "f", row.value);
    EXPECT_EQ(ini.GetString("S", "f", ""), row.text);
    EXPECT_EQ(ini.GetFloat("S", "f", 5), row.value);
  }
  // Only decimal text is read: "0x10" is the 0 before the x.
  ini.SetString("S", "t", "0x10");
  EXPECT_EQ(ini.GetDouble("S", "t", 5), 0.0);
}

TEST_F(TIniParserTest, SectionsAndKeysAreOrderedByCode) {
  Load(
      "[cga-1.4]\nk=1\n[CK4::cga-1.4]\nk=1\n[CK4::1.4]\nk=1\n[CK1]\nk=1\n[BM1]\nk=1\n[Z]\nb = 1\nA = 2\n_ = "
      "3\n");
  // Names are compared after upper-casing, so cga-1.4 sorts before CK1 (G before K), and digits
  // come before letters in the CK4 sections.
  EXPECT_EQ(ini.GetSections(),
            (std::vector<std::string>{"BM1", "CGA-1.4", "CK1", "CK4::1.4", "CK4::CGA-1.4", "Z"}));
  ASSERT_TRUE(ini.SectionMap);
  std::vector<std::string> keys;
  for (const auto& entry : ini.SectionMap->at("Z")) keys.push_back(entry.first);
  // The underscore has a higher code than the capitals and therefore comes last; compared with
  // small letters it would come first.
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "_"}));
}

TEST_F(TIniParserTest, LettersBeyondAsciiAreUpperCasedInLatin1) {
  // "\xE4" is a small a with diaeresis, "\xC4" its capital; the sharp s
  // (\xDF) has no Latin-1 capital and stays.
  Load(
      "[gr\xE4"
      "fin]\n\xDF = 1\n");
  // The literals are split after the escape because f and F are hexadecimal digits and would
  // otherwise be read as part of it.
  EXPECT_EQ(ini.GetSections(), std::vector<std::string>{"GR\xC4"
                                                        "FIN"});
  EXPECT_EQ(ini.GetString("GR\xC4"
                          "FIN",
                          "\xDF", ""),
            "1");
  EXPECT_EQ(ini.GetString("gr\xE4"
                          "fin",
                          "\xDF", ""),
            "1");
}

TEST_F(TIniParserTest, SaveWritesSortedAlignedText) {
  Load("[ck1]\nVersion[0] = 1.1\nexefile = KEEN1*.EXE\n[BM1]\nx = \n");
  const std::string path = dir.File("saved.ini");
  // Loading counts as a change, and a successful save clears the flag.
  ASSERT_TRUE(ini.Modified);
  ini.SaveIniFile(path);
  EXPECT_FALSE(ini.Modified);
  // Section names are written in upper case and keys in lower case. Keys are padded to the longest
  // one in their own section: "exefile" gets three blanks to match the ten characters of
  // "version[0]", while x in BM1 gets none.
  const std::string expected =
      "[BM1]\r\n"
      "x = \r\n"
      "\r\n"
      "[CK1]\r\n"
      "exefile    = KEEN1*.EXE\r\n"
      "version[0] = 1.1\r\n"
      "\r\n";
  EXPECT_EQ(ReadText(path), expected);
  EXPECT_EQ(ini.FormatIniText(), expected);

  // The saved text reads back to the same content.
  TIniParser again;
  again.LoadIniFile(path, true);
  EXPECT_EQ(*again.SectionMap, *ini.SectionMap);
}

TEST_F(TIniParserTest, SaveToAnUnwritablePlaceChangesNothing) {
  Load("[A]\nkey = 1\n");
  // The path is a folder, so it cannot be written as a file. The flag must stay set, or the
  // unsaved changes would pass for saved.
  ini.SaveIniFile(dir.Path());
  EXPECT_TRUE(ini.Modified);
  ini.SaveIniFile(dir.File("no-such-dir/x.ini"));
  EXPECT_TRUE(ini.Modified);
  EXPECT_FALSE(IsFile(dir.File("no-such-dir/x.ini")));
}

TEST_F(TIniParserTest, ACopyWritesItsOwnContent) {
  // Catalogues are copies of one parsed built-in text: a user's values
  // merged into one must not reach the others.
  ini.Init();
  ini.SetString("S", "k", "built in");
  TIniParser copy = ini;
  // One write goes to a section the copy already has, the next creates a section; neither may show
  // up in the original.
  copy.SetString("S", "k", "user");
  copy.SetString("T", "new", "1");
  EXPECT_EQ(ini.GetString("S", "k", ""), "built in");
  EXPECT_FALSE(ini.SectionExists("T"));
  EXPECT_EQ(copy.GetString("S", "k", ""), "user");
}

// The text of a section is made once for the copies that share it: a write
// to one copy changes that copy's text only, also after the text was made.
TEST_F(TIniParserTest, TextFollowsEveryWriteOfEachCopy) {
  Load("[S]\nk = built in\n");
  // Formatting before the copy is made matters: the text then already exists when the two start to
  // share the section, and a later write must not leave it stale.
  EXPECT_EQ(ini.FormatIniText(), "[S]\r\nk = built in\r\n\r\n");
  TIniParser copy = ini;
  copy.SetString("S", "longer", "1");
  EXPECT_EQ(copy.FormatIniText(), "[S]\r\nk      = built in\r\nlonger = 1\r\n\r\n");
  EXPECT_EQ(ini.FormatIniText(), "[S]\r\nk = built in\r\n\r\n");
  // The same must hold in the other direction: a write to the original leaves the copy's text
  // alone.
  ini.SetString("S", "k", "changed");
  EXPECT_EQ(ini.FormatIniText(), "[S]\r\nk = changed\r\n\r\n");
  EXPECT_EQ(copy.FormatIniText(), "[S]\r\nk      = built in\r\nlonger = 1\r\n\r\n");
}

TEST_F(TIniParserTest, ModifiedAndMerge) {
  ini.Init();
  EXPECT_FALSE(ini.Modified);
  TIniParser other;
  other.Init();
  // The small b names the same section as the B below, so this value competes with "mine" and wins
  // in the merge.
  other.SetString("b", "k", "other");
  other.SetInt("A", "n", -12);
  other.SetLong("A", "big", 1LL << 40);
  ini.SetString("B", "k", "mine");
  ini.SetString("B", "kept", "yes");
  // A null source is accepted and changes nothing.
  ini.Merge(nullptr);
  ini.Merge(&other);
  EXPECT_EQ(ini.GetString("B", "k", ""), "other");
  EXPECT_EQ(ini.GetString("B", "kept", ""), "yes");
  EXPECT_EQ(ini.GetString("A", "n", ""), "-12");
  EXPECT_EQ(ini.GetString("A", "big", ""), "1099511627776");
  EXPECT_TRUE(ini.SectionExists("a"));
  // Init on a parser in use drops its sections and resets the flag.
  ini.Init();
  EXPECT_FALSE(ini.Modified);
  EXPECT_FALSE(ini.SectionExists("A"));
}

TEST_F(TIniParserTest, AddStoresTheDefaultsOfMissingKeys) {
  ini.Init();
  ini.SetString("S", "empty", "");
  // While this is set, a look-up that falls back to its default also stores that default. For
  // GetInt this includes a key with an empty value, so "empty" ends up as "7".
  ini._add = true;
  EXPECT_EQ(ini.GetString("S", "text", "dflt"), "dflt");
  EXPECT_EQ(ini.GetInt("S", "number", 42), 42);
  EXPECT_EQ(ini.GetInt("S", "empty", 7), 7);
  EXPECT_EQ(ini.GetString("S", "text", ""), "dflt");
  EXPECT_EQ(ini.GetString("S", "number", ""), "42");
  EXPECT_EQ(ini.GetString("S", "empty", ""), "7");
  ini._add = false;
  EXPECT_EQ(ini.GetString("S", "other", "x"), "x");
  EXPECT_FALSE(ini.KeyExists("S", "other"));
}

TEST_F(TIniParserTest, ConstLookUpsReadAsTheOthersAndStoreNothing) {
  ini.Init();
  ini.SetString("S", "number", "$1F");
  ini.SetString("S", "empty", "");
  ini._add = true;
  // The const reference selects the const look-ups, which must store nothing even though _add is
  // set.
  const TIniParser& reader = ini;
  EXPECT_EQ(reader.GetInt("S", "number", 0), 31);
  EXPECT_EQ(reader.GetInt("S", "empty", 7), 7);
  EXPECT_EQ(reader.GetInt("S", "missing", -1), -1);
  EXPECT_EQ(reader.GetString("S", "number", ""), "$1F");
  EXPECT_EQ(reader.GetString("T", "missing", "dflt"), "dflt");
  EXPECT_FALSE(ini.KeyExists("S", "missing"));
  EXPECT_FALSE(ini.SectionExists("T"));
  // The const GetInt returned 7 for this key; the stored value must still be empty.
  EXPECT_EQ(ini.GetString("S", "empty", "x"), "");
}

}  // namespace
}  // namespace velkorn::test
