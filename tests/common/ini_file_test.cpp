/*
 * Exercises reading, editing and saving of sectioned key=value text, and the strict parsing of a
 * 32-bit integer. Reading is checked on text held in memory. Writing is checked by a round trip:
 * one object edits and saves, then a second loads the same path, so the values compared have been
 * through the file.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include "tests/common/test_dir.h"

using vrl::IniFile;

TEST(IniFile, ProfileSemantics) {
  IniFile ini;
  ini.LoadFromText(
      "; comment\r\n[Video]\r\nR_Mode = 2 "
      "\r\nr_mode=9\r\nname=a=b\r\n\r\n[video]\r\nfullscreen=1\r\n[sound]\r\nsoundtype=1\r\n");
  EXPECT_EQ(ini.ReadString("VIDEO", "r_mode", "x"), "2");            // first match wins, case-insensitive
  EXPECT_EQ(ini.ReadString("video", "name", ""), "a=b");             // raw value after the first '='
  EXPECT_EQ(ini.ReadString("video", "fullscreen", "none"), "none");  // only the first section counts
  EXPECT_EQ(ini.ReadInteger("sound", "soundtype", 7), 1);
  EXPECT_EQ(ini.ReadInteger("sound", "missing", 7), 7);
  EXPECT_EQ(ini.ReadInteger("video", "name", 7), 7);  // not a number: the default
  // The repeated section is still listed: [Video], [video] and [sound] make three, although
  // lookups stop at the first of the two spellings.
  EXPECT_EQ(ini.SectionNames().size(), 3u);
}

TEST(IniFile, WritingKeepsOtherLines) {
  vrltest::TempDir t;
  const std::string path = t / "vrlsetup.ini";
  {
    IniFile ini(path);
    ini.LoadFromText("[IRC_USER]\nnick=Someone\n; keep me\n\n[video]\nr_mode=0\n");
    ini.WriteInteger("Video", "R_MODE", 2);      // replaces the existing key in place
    ini.WriteString("video", "vsync", "1");      // appended to its section
    ini.WriteString("sound", "soundtype", "0");  // new section at the end
    ASSERT_TRUE(ini.Save());
  }
  IniFile back(path);
  EXPECT_EQ(back.ReadString("irc_user", "nick", ""), "Someone");
  EXPECT_EQ(back.ReadInteger("video", "r_mode", -1), 2);
  EXPECT_EQ(back.ReadString("video", "vsync", ""), "1");
  EXPECT_EQ(back.ReadString("sound", "soundtype", ""), "0");
  EXPECT_NE(back.ToText().find("; keep me"), std::string::npos);
  auto keys = back.SectionKeys("video");
  // Two keys, not three: writing R_MODE changed the r_mode line instead of adding one.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], "vsync");
  back.EraseSection("IRC_USER");
  EXPECT_FALSE(back.HasSection("irc_user"));
  EXPECT_TRUE(back.HasKey("video", "r_mode"));
}

TEST(IniFile, ParseInt32) {
  int32_t v = 0;
  // A leading $ marks hexadecimal: $FF is 15 * 16 + 15 = 255.
  EXPECT_TRUE(vrl::ParseInt32("$FF", v));
  EXPECT_EQ(v, 255);
  EXPECT_TRUE(vrl::ParseInt32("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(vrl::ParseInt32("2147483648", v));
  EXPECT_FALSE(vrl::ParseInt32("12a", v));
  EXPECT_FALSE(vrl::ParseInt32("", v));
}
