// Reading and editing INI text with the profile-file rules.

#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>

namespace brovik {
namespace {

// An empty optional in value means the key must not be found.
struct FindCase {
  const char* what;
  const char* text;
  const char* section;
  const char* key;
  std::optional<std::string> value;
};

// Names match in any case, and spaces and tabs around brackets, names and = are ignored. Runs of
// CR before a line end are dropped. The value starts after the first =. The first matching section
// and the first matching key win, which is why B in the later [o] is never seen. Lines starting
// with ; after spaces are comments. Entries before any header belong to no section, and a bracket
// line without ] is an ordinary entry.
TEST(IniText, FindsKeysByTheProfileRules) {
  const FindCase cases[] = {
      {"plain", "[OPTIONS]\nPlayTime=3\n", "OPTIONS", "PlayTime", "3"},
      {"section and key in any case", "[options]\nplaytime=3\n", "OPTIONS", "PlayTime", "3"},
      {"spaces and tabs around = and the line", "  [ OPTIONS ] \n \tPlayTime \t=  3 \t\n",
       "OPTIONS", "PlayTime", "3"},
      {"CR LF line ends", "[OPTIONS]\r\nSoundFile=a.wav\r\n", "OPTIONS", "SoundFile", "a.wav"},
      {"several CRs before a line end", "[O]\r\r\nSoundFile=a.wav\r\r\n", "O", "SoundFile",
       "a.wav"},
      {"no final line end", "[OPTIONS]\nPlayTime=4", "OPTIONS", "PlayTime", "4"},
      {"value keeps a second =", "[R]\nLobby=http://x/?a=b\n", "R", "Lobby", "http://x/?a=b"},
      {"inner spaces of a value stay", "[O]\nSoundFile= my sound.wav \n", "O", "SoundFile",
       "my sound.wav"},
      {"key without = has an empty value", "[O]\nPlayTime\n", "O", "PlayTime", ""},
      {"first of two keys", "[O]\nPlayTime=1\nplaytime=2\n", "O", "PlayTime", "1"},
      {"first of two sections", "[O]\nA=1\n[X]\n[o]\nB=2\n", "O", "B", std::nullopt},
      {"comment line", "[O]\n;PlayTime=1\n", "O", "PlayTime", std::nullopt},
      {"comment after blank lines", "[O]\n\n  ; PlayTime=1\nPlayTime=2\n", "O", "PlayTime", "2"},
      {"key before any section", "PlayTime=1\n[O]\n", "O", "PlayTime", std::nullopt},
      {"key of another section", "[A]\nPlayTime=1\n[O]\n", "O", "PlayTime", std::nullopt},
      {"absent section", "[A]\nPlayTime=1\n", "O", "PlayTime", std::nullopt},
      {"bracket line without ] is an entry", "[O]\n[X=1\n", "O", "[X", "1"},
      {"empty text", "", "O", "PlayTime", std::nullopt},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(IniText(c.text).Find(c.section, c.key), c.value) << c.what;
  }
}

// Section returns the section's entries in file order, with names spelled as in the file.
// Duplicates are kept, comments and blank lines are skipped, and a line starting with = gives an
// empty name. The section name itself matches in any case.
TEST(IniText, ReadsASectionWholeInFileOrder) {
  const IniText text(
      "[Other]\nX=1\n[PogoRooms]\nLobby = http://a\n; a comment\n\nNo equals sign\n"
      "Two=a=b\n=only value\nlobby=http://again\n[Next]\nY=2\n");
  const std::vector<IniEntry> expected = {{"Lobby", "http://a"},
                                          {"No equals sign", ""},
                                          {"Two", "a=b"},
                                          {"", "only value"},
                                          {"lobby", "http://again"}};
  EXPECT_EQ(text.Section("pogorooms"), expected);
  EXPECT_TRUE(text.Section("Absent").empty());
}

// Set rewrites an existing entry in place as key=value with no spaces, using the caller's
// spelling. A new key goes after the section's last entry, ahead of any blank lines. A new section
// is appended at the end. Text() ends every line with a plain \n.
TEST(IniText, EditsInPlaceKeepingEveryOtherLine) {
  IniText text(
      "; Brovik settings\r\n[OPTIONS]\r\nplaytime = 2\r\n; keep me\r\nExtra=x\r\n\r\n"
      "[WINDOW]\r\nEXPANDED=1\r\n");
  text.Set("options", "PlayTime", "5");        // replaced in place, spelled as written now
  text.Set("OPTIONS", "SoundFile", "a.wav");   // after the section's last entry, before the blank
  text.Set("PogoRooms", "Lobby", "http://a");  // a new section at the end
  EXPECT_EQ(text.Text(),
            "; Brovik settings\n[OPTIONS]\nPlayTime=5\n; keep me\nExtra=x\nSoundFile=a.wav\n\n"
            "[WINDOW]\nEXPANDED=1\n[PogoRooms]\nLobby=http://a\n");
}

// An edit rewrites the text with plain line ends; no other key may read differently then.
TEST(IniText, AnEditLeavesTheValuesOfOtherKeys) {
  // Each original ends its value with unusual CR runs. After Set rewrites the text, A must read
  // exactly as it did before.
  for (const char* original : {"[O]\nA=x\r\r\n", "[O]\nA=x\r\r", "[O]\nA=x\r \r\r\n"}) {
    IniText text(original);
    const std::optional<std::string> before = text.Find("O", "A");
    text.Set("O", "B", "1");
    EXPECT_EQ(IniText(text.Text()).Find("O", "A"), before) << original;
  }
}

// Random edits through Set, read back after each round trip through the text, agree with a
// plain map of the same edits.
TEST(IniText, RandomEditsReadBackLikeAMap) {
  // The seed is fixed and printed on failure, so any failing sequence can be replayed.
  const unsigned seed = 20240611;
  std::mt19937 random(seed);
  const std::vector<std::string> sections = {"OPTIONS", "WINDOW", "PogoRooms"};
  const std::vector<std::string> keys = {"PlayTime", "SoundFile", "EXPANDED", "Lobby", "k"};
  const auto pick = [&](const std::vector<std::string>& from) {
    // Each letter of the chosen name is randomly upper-cased to exercise case-insensitive matching
    // in Set and Find.
    std::string s = from[random() % from.size()];
    for (char& c : s) {
      if (random() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
  };
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::map<std::pair<std::string, std::string>, std::string> model;
  IniText text("; header comment\n\n[pogorooms]\n; rooms\n");
  for (int edit = 0; edit < 300; ++edit) {
    const std::string section = pick(sections);
    const std::string key = pick(keys);
    // A quarter of the values are empty. The rest start with a space, to check that trimming on
    // read matches the model.
    const std::string value = (random() % 4 == 0) ? "" : " v=" + std::to_string(random() % 100);
    ASSERT_TRUE(CanStore(section, key, value));
    text.Set(section, key, value);
    // The model keys on lower-case names, so a later Set spelled differently overwrites the same
    // entry. The stored value drops the leading space, as Find would.
    model[{lower(section), lower(key)}] = std::string(value.substr(value.empty() ? 0 : 1));
    // The text is reparsed each round, so Find sees only what the serialized form carries.
    text = IniText(text.Text());
    for (const auto& [where, expected] : model) {
      ASSERT_EQ(text.Find(where.first, where.second), expected)
          << "seed " << seed << " edit " << edit << " [" << where.first << "] " << where.second;
    }
  }
  // The header comment and the existing lower-case [pogorooms] stay first, which shows that Set
  // reused that section rather than adding another. The rooms comment survives all 300 edits.
  EXPECT_EQ(text.Text().rfind("; header comment\n\n[pogorooms]\n", 0), 0u);
  EXPECT_NE(text.Text().find("\n; rooms\n"), std::string::npos);
}

TEST(IniText, RefusesWhatTheFormatCannotHold) {
  // Values may hold spaces or be empty, but CR, LF and NUL are refused. Keys may not be empty,
  // hold =, start with a space, or start with ; or [. Sections may not hold ] or a line feed.
  EXPECT_TRUE(CanStore("OPTIONS", "SoundFile", " spaced name.wav "));
  EXPECT_TRUE(CanStore("OPTIONS", "SoundFile", ""));
  EXPECT_FALSE(CanStore("OPTIONS", "SoundFile", "a.wav\nPlaySpeed=1")) << "line feed";
  EXPECT_FALSE(CanStore("OPTIONS", "SoundFile", "a.wav\r")) << "carriage return";
  EXPECT_FALSE(CanStore("OPTIONS", "SoundFile", std::string_view("a\0b", 3))) << "NUL";
  EXPECT_FALSE(CanStore("OPTIONS", "Sound=File", "a")) << "= in a key";
  EXPECT_FALSE(CanStore("OPTIONS", "", "a")) << "empty key";
  EXPECT_FALSE(CanStore("OPTIONS", " SoundFile", "a")) << "spaced key";
  EXPECT_FALSE(CanStore("OPTIONS", ";SoundFile", "a")) << "comment key";
  EXPECT_FALSE(CanStore("OPTIONS", "[SoundFile", "a")) << "header key";
  EXPECT_FALSE(CanStore("OPT]IONS", "SoundFile", "a")) << "] in a section";
  EXPECT_FALSE(CanStore("OPTIONS\n", "SoundFile", "a")) << "line feed in a section";
}

// An optional sign and then decimal digits are read up to the first other character, so "0x10" and
// "- 5" give 0. Empty or blank text gives the fallback instead. Out-of-range numbers saturate at
// INT_MAX or INT_MIN.
TEST(IniText, ReadsIntegersAsTheirLeadingSignedDigits) {
  constexpr int kAbsent = 77;
  const std::pair<const char*, int> cases[] = {
      {"12", 12},
      {"12abc", 12},
      {"abc", 0},
      {"-7", -7},
      {"+5", 5},
      {"  42 ", 42},
      {"", kAbsent},
      {"   ", kAbsent},
      {"0x10", 0},
      {"- 5", 0},
      {"1 000", 1},
      {"007", 7},
      {"2147483647", INT_MAX},
      {"99999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999", INT_MIN},
      {"1.5", 1},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseProfileInt(text, kAbsent), expected) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace brovik
