#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include "common/file_paths.h"
#include "common/ini_file.h"
#include "common/text_lines.h"
#include "tests/common/test_dir.h"

namespace {

using vrl::FileEncoding;
using vrl::TextCharset;
using namespace std::string_literals;

// UTF-16 bytes of code units, mark first, written out here so that the
// reader is checked against bytes a Windows editor writes.
std::string Le(std::u16string_view units) {
  std::string out = "\xFF\xFE";
  for (char16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::string Be(std::u16string_view units) {
  std::string out = "\xFE\xFF";
  for (char16_t u : units) {
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
  }
  return out;
}

TEST(TextEncoding, DecodesUtf16ToWhatTheReaderTakes) {
  const struct {
    const char* what;
    std::string bytes;
    FileEncoding encoding;
    std::string eight_bit;  // as the game's readers take it (Windows-1252)
    std::string utf8;       // as the chat program takes it
    size_t unrepresentable, broken;
  } cases[] = {
      {"little endian, CR LF", Le(u"[video]\r\nfullscreen=0\r\n"), FileEncoding::kUtf16Le,
       "[video]\r\nfullscreen=0\r\n", "[video]\r\nfullscreen=0\r\n", 0, 0},
      {"big endian", Be(u"name Alpha\n"), FileEncoding::kUtf16Be, "name Alpha\n", "name Alpha\n", 0, 0},
      {"only the mark", Le(u""), FileEncoding::kUtf16Le, "", "", 0, 0},
      {"no mark: the bytes as they are", std::string("n\0a\0", 4), FileEncoding::kPlain, std::string("n\0a\0", 4),
       std::string("n\0a\0", 4), 0, 0},
      {"UTF-8 mark: skipped, the bytes kept", "\xEF\xBB\xBFZo\xC3\xAB", FileEncoding::kUtf8Mark, "Zo\xC3\xAB",
       "Zo\xC3\xAB", 0, 0},
      {"Latin-1 letters", Le(u"Zo\u00EB \u00FF"), FileEncoding::kUtf16Le, "Zo\xEB \xFF", "Zo\xC3\xAB \xC3\xBF", 0, 0},
      {"Windows-1252 letters 0x80..0x9F", Be(u"\u20AC\u2122\u0178\u0081"), FileEncoding::kUtf16Be, "\x80\x99\x9F\x81",
       "\xE2\x82\xAC\xE2\x84\xA2\xC5\xB8\xC2\x81", 0, 0},
      {"characters 8-bit text has no code for", Le(u"a\u0416\u0080b"), FileEncoding::kUtf16Le, "a??b",
       "a\xD0\x96\xC2\x80"
       "b",
       2, 0},
      {"a surrogate pair is one character", Le(u"a\xD83D\xDE00z"), FileEncoding::kUtf16Le, "a?z", "a\xF0\x9F\x98\x80z",
       1, 0},
      {"an unpaired high surrogate", Le(u"a\xD83Dz"), FileEncoding::kUtf16Le, "a?z", "a?z", 0, 1},
      {"an unpaired low surrogate", Be(u"\xDE00z"), FileEncoding::kUtf16Be, "?z", "?z", 0, 1},
      {"a high surrogate last", Le(u"a\xD83D"), FileEncoding::kUtf16Le, "a?", "a?", 0, 1},
      {"an odd last byte is dropped", Le(u"ab") + "c", FileEncoding::kUtf16Le, "ab", "ab", 0, 1},
      {"the mark and one byte",
       "\xFF\xFE"
       "c",
       FileEncoding::kUtf16Le, "", "", 0, 1},
      {"little endian, no line break", Le(u"name Alpha"), FileEncoding::kUtf16Le, "name Alpha", "name Alpha", 0, 0},
      {"big endian, CR LF", Be(u"[video]\r\nfullscreen=0\r\n"), FileEncoding::kUtf16Be, "[video]\r\nfullscreen=0\r\n",
       "[video]\r\nfullscreen=0\r\n", 0, 0},
      {"ending in characters 8-bit text has no code for", Le(u"k=\u0416\u0416"), FileEncoding::kUtf16Le, "k=??",
       "k=\xD0\x96\xD0\x96", 2, 0},
      {"a character whose two bytes are ASCII", Le(u"k=\u5C71\r\n"), FileEncoding::kUtf16Le, "k=?\r\n",
       "k=\xE5\xB1\xB1\r\n", 1, 0},
      {"a last line without its break of characters whose bytes are ASCII", Le(u"k=\u5C71\u7530"),
       FileEncoding::kUtf16Le, "k=??", "k=\xE5\xB1\xB1\xE7\x94\xB0", 2, 0},
      {"8-bit text after FF FE", "\xFF\xFE// my config\r\nname Alpha\r\nsensitivity 7\r\n", FileEncoding::kPlain,
       "\xFF\xFE// my config\r\nname Alpha\r\nsensitivity 7\r\n",
       "\xFF\xFE// my config\r\nname Alpha\r\nsensitivity 7\r\n", 0, 0},
      {"8-bit text after FE FF", "\xFE\xFFname Zo\xEB\n", FileEncoding::kPlain, "\xFE\xFFname Zo\xEB\n",
       "\xFE\xFFname Zo\xEB\n", 0, 0},
      {"8-bit text of one line after FF FE", "\xFF\xFEname Alpha", FileEncoding::kPlain, "\xFF\xFEname Alpha",
       "\xFF\xFEname Alpha", 0, 0},
      {"a UTF-8 mark, then FF FE: taken once", "\xEF\xBB\xBF\xFF\xFEn\0a\0\r\0\n\0"s, FileEncoding::kUtf8Mark,
       "\xFF\xFEn\0a\0\r\0\n\0"s, "\xFF\xFEn\0a\0\r\0\n\0"s, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const vrl::DecodedText eight = vrl::DecodeTextFile(c.bytes);
    EXPECT_EQ(eight.encoding, c.encoding);
    EXPECT_EQ(eight.text, c.eight_bit);
    EXPECT_EQ(eight.unrepresentable, c.unrepresentable);
    EXPECT_EQ(eight.broken, c.broken);
    const vrl::DecodedText utf8 = vrl::DecodeTextFile(c.bytes, TextCharset::kUtf8);
    EXPECT_EQ(utf8.text, c.utf8);
    EXPECT_EQ(utf8.unrepresentable, 0u);
    EXPECT_EQ(utf8.broken, c.broken);
    // Whatever was read whole is written back byte for byte.
    if (c.unrepresentable == 0 && c.broken == 0) {
      EXPECT_EQ(vrl::EncodeTextFile(eight.text, eight.encoding), c.bytes);
    }
    if (c.broken == 0) {
      EXPECT_EQ(vrl::EncodeTextFile(utf8.text, utf8.encoding, TextCharset::kUtf8), c.bytes);
    }
  }
}

TEST(TextEncoding, LinesOfUtf16Text) {
  for (const std::string& bytes : {Le(u"exec a\r\n\r\nname Zo\u00EB\rb"), Be(u"exec a\r\n\r\nname Zo\u00EB\rb")}) {
    EXPECT_EQ(vrl::SplitTextLines(bytes, vrl::LineEnds::kCrOrLf),
              (std::vector<std::string>{"exec a", "", "name Zo\xEB", "b"}));
    EXPECT_EQ(vrl::SplitTextLines(bytes), (std::vector<std::string>{"exec a", "", "name Zo\xEB\rb"}));
  }
}

// Settings files that earlier versions of the settings programs left
// mixed: UTF-16 text, then 8-bit sections appended after it. Both parts
// are read (8-bit UTF-8 stays UTF-8 for the chat program; other bytes are
// their Windows-1252 characters), and the whole is written back in UTF-16.
TEST(TextEncoding, EightBitTextAfterUtf16TextIsReadAsEightBit) {
  const std::u16string head = u"[video]\r\nfullscreen=0\r\n";
  const struct {
    const char* what;
    std::u16string head;
    std::string tail;
    std::string eight_bit, utf8;  // the tail as read
    std::u16string written;       // the tail written back
  } cases[] = {
      {"a section after the last line", head, "[IRC_USER]\r\nNickName=Bob\r\n", "[IRC_USER]\r\nNickName=Bob\r\n",
       "[IRC_USER]\r\nNickName=Bob\r\n", u"[IRC_USER]\r\nNickName=Bob\r\n"},
      {"a blank line first", head, "\r\n[IRC_USER]\r\nNickName=Zo\xEB\r\n", "\r\n[IRC_USER]\r\nNickName=Zo\xEB\r\n",
       "\r\n[IRC_USER]\r\nNickName=Zo\xC3\xAB\r\n", u"\r\n[IRC_USER]\r\nNickName=Zo\u00EB\r\n"},
      {"UTF-8 written by the chat program", head, "[IRC_USER]\r\nNickName=\xD0\x96uk\r\n",
       "[IRC_USER]\r\nNickName=\xD0\x96uk\r\n", "[IRC_USER]\r\nNickName=\xD0\x96uk\r\n",
       u"[IRC_USER]\r\nNickName=\u0416uk\r\n"},
      {"after a last line without its break", u"[video]\r\nfullscreen=0", "\r\n[sound]\r\nsoundtype=0\r\n",
       "\r\n[sound]\r\nsoundtype=0\r\n", "\r\n[sound]\r\nsoundtype=0\r\n", u"\r\n[sound]\r\nsoundtype=0\r\n"},
      {"after text 8-bit cannot hold", u"[IRC_USER]\r\nNickName=\u0416\u5C71\r\n", "[video]\r\nr_mode=2\r\n",
       "[video]\r\nr_mode=2\r\n", "[video]\r\nr_mode=2\r\n", u"[video]\r\nr_mode=2\r\n"},
  };
  for (const bool big : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (big ? ", big endian" : ", little endian"));
      const std::string bytes = (big ? Be(c.head) : Le(c.head)) + c.tail;
      const vrl::DecodedText head_only = vrl::DecodeTextFile(big ? Be(c.head) : Le(c.head), TextCharset::kUtf8);
      const vrl::DecodedText utf8 = vrl::DecodeTextFile(bytes, TextCharset::kUtf8);
      EXPECT_EQ(utf8.encoding, big ? FileEncoding::kUtf16Be : FileEncoding::kUtf16Le);
      EXPECT_EQ(utf8.text, head_only.text + c.utf8);
      EXPECT_EQ(utf8.broken, 0u);
      const vrl::DecodedText eight = vrl::DecodeTextFile(bytes);
      EXPECT_EQ(eight.text.substr(eight.text.size() - c.eight_bit.size()), c.eight_bit);
      const std::u16string whole = c.head + c.written;
      EXPECT_EQ(vrl::EncodeTextFile(utf8.text, utf8.encoding, TextCharset::kUtf8), big ? Be(whole) : Le(whole));
    }
  }
}

// Both programs that read the settings file as 8-bit text keep the chat
// program's keys whole: the characters they cannot hold are said only for
// what they read, once each.
TEST(TextEncoding, IniFileSaysTheLossOfWhatIsReadOnly) {
  vrl::IniFile game;
  game.LoadFromText(Le(u"[video]\r\nfullscreen=0\r\n[IRC_USER]\r\nNickName=\u0416uk\r\nRealName=\u0416\u0416\r\n"));
  EXPECT_EQ(game.ReadString("video", "fullscreen", ""), "0");
  EXPECT_EQ(game.LossLine("vrlsetup.ini"), "");
  EXPECT_EQ(game.SectionKeys("IRC_USER"), (std::vector<std::string>{"NickName", "RealName"}));
  EXPECT_EQ(game.LossLine("vrlsetup.ini"), "");
  const std::string one = "vrlsetup.ini: 1 character of its text cannot be held as 8-bit text and is read as \"?\"";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(game.ReadString("IRC_USER", "NickName", ""), "?uk");
    EXPECT_EQ(game.LossLine("vrlsetup.ini"), one);
  }
  // Lines written before it do not make it count again.
  game.WriteString("video", "r_mode", "2");
  game.WriteString("sound", "soundtype", "0");
  game.DeleteKey("video", "r_mode");
  EXPECT_EQ(game.ReadString("IRC_USER", "NickName", ""), "?uk");
  EXPECT_EQ(game.LossLine("vrlsetup.ini"), one);
  EXPECT_EQ(game.ReadString("IRC_USER", "RealName", ""), "??");
  EXPECT_EQ(game.LossLine("vrlsetup.ini"),
            "vrlsetup.ini: 3 characters of its text cannot be held as 8-bit text and are read as \"?\"");
  // Read again, it starts over.
  game.LoadFromText(game.ToText());
  EXPECT_EQ(game.LossLine("vrlsetup.ini"), "");
}

TEST(TextEncoding, TheLossLineNamesTheFile) {
  EXPECT_EQ(vrl::DecodeLossLine("maplist.txt", vrl::DecodeTextFile(Le(u"dm1\r\n"))), "");
  EXPECT_EQ(vrl::DecodeLossLine("maplist.txt", vrl::DecodeTextFile(Le(u"\u0416\u0416"))),
            "maplist.txt: 2 characters of its text cannot be held as 8-bit text and are read as \"?\"");
  EXPECT_EQ(vrl::DecodeLossLine("autoexec.cfg", vrl::DecodeTextFile(Le(u"\u0416\xD800") + "x")),
            "autoexec.cfg: 1 character of its text cannot be held as 8-bit text and is read as \"?\"; its UTF-16 "
            "text has 2 broken places (an unpaired surrogate or an odd last byte), read as \"?\" or dropped");
}

// The settings file that three programs share, saved by Notepad as UTF-16:
// each reads its keys, a key written keeps every other line (characters
// the game cannot hold included) and the file stays UTF-16 with its mark.
TEST(TextEncoding, IniFileReadsAndWritesUtf16) {
  const std::u16string text = u"[video]\r\nfullscreen=0\r\n[IRC_USER]\r\nNickName=\u0416uk\r\nRealName=Zo\u00EB\r\n";
  vrltest::TempDir dir;
  const std::string path = dir / "vrlsetup.ini";
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big endian" : "little endian");
    const auto encode = [&](std::u16string_view t) { return big ? Be(t) : Le(t); };
    // The game and the settings program: 8-bit text.
    ASSERT_TRUE(vrl::WriteWholeFile(path, encode(text)));
    vrl::IniFile game(path);
    EXPECT_EQ(game.ReadString("video", "fullscreen", ""), "0");
    EXPECT_EQ(game.ReadString("IRC_USER", "RealName", ""), "Zo\xEB");
    EXPECT_EQ(game.ReadString("IRC_USER", "NickName", ""), "?uk");
    EXPECT_EQ(game.LossLine("vrlsetup.ini"),
              "vrlsetup.ini: 1 character of its text cannot be held as 8-bit text and is read as \"?\"");
    game.WriteString("video", "r_mode", "2");
    game.WriteString("DirectConnectHistory", "IP0", "Caf\xE9");
    ASSERT_TRUE(game.Save());
    std::string saved;
    ASSERT_TRUE(vrl::ReadWholeFile(path, saved));
    EXPECT_EQ(saved,
              encode(u"[video]\r\nfullscreen=0\r\nr_mode=2\r\n[IRC_USER]\r\nNickName=\u0416uk\r\nRealName=Zo\u00EB"
                     u"\r\n\r\n[DirectConnectHistory]\r\nIP0=Caf\u00E9\r\n"));
    // The chat program: UTF-8 text.
    vrl::IniFile chat;
    chat.LoadFromText(saved, TextCharset::kUtf8);
    EXPECT_EQ(chat.ReadString("IRC_USER", "NickName", ""), "\xD0\x96uk");
    EXPECT_EQ(chat.LossLine("vrlsetup.ini"), "");
    chat.WriteString("IRC_USER", "NickName", "\xD0\x96uk\xE2\x82\xAC");
    EXPECT_EQ(chat.ToText(), encode(u"[video]\r\nfullscreen=0\r\nr_mode=2\r\n[IRC_USER]\r\nNickName=\u0416uk\u20AC\r\n"
                                    u"RealName=Zo\u00EB\r\n\r\n[DirectConnectHistory]\r\nIP0=Caf\u00E9\r\n"));
  }
  // An 8-bit file stays 8-bit, byte for byte, its first two bytes those of
  // a UTF-16 mark or not; a UTF-8 mark before them is taken once.
  for (const std::string& text :
       {"[a]\r\nk=Zo\xEB\r\n"s, "\xFF\xFE;\r\n[a]\r\nk=Zo\xEB\r\n"s, "\xFE\xFF\r\n[a]\r\nk=Zo\xEB\r\n"s,
        "\xEF\xBB\xBF\xFF\xFE;\r\n[a]\r\nk=Zo\xEB\r\n"s}) {
    SCOPED_TRACE(text);
    vrl::IniFile plain;
    plain.LoadFromText(text);
    EXPECT_EQ(plain.ReadString("a", "k", ""), "Zo\xEB");
    EXPECT_EQ(plain.ToText(), text);
    vrl::IniFile chat;
    chat.LoadFromText(text, TextCharset::kUtf8);
    EXPECT_EQ(chat.ReadString("a", "k", ""), "Zo\xEB");
    EXPECT_EQ(chat.ToText(), text);
  }
  // A file left mixed: the keys of both parts read, the whole written in UTF-16.
  const std::string mixed = Le(u"[video]\r\nfullscreen=0\r\n") + "\r\n[IRC_USER]\r\nNickName=Bob\r\n";
  vrl::IniFile chat;
  chat.LoadFromText(mixed, TextCharset::kUtf8);
  EXPECT_EQ(chat.ReadString("IRC_USER", "NickName", ""), "Bob");
  chat.WriteString("IRC_USER", "SERVERID", "0");
  EXPECT_EQ(chat.ToText(), Le(u"[video]\r\nfullscreen=0\r\n\r\n[IRC_USER]\r\nNickName=Bob\r\nSERVERID=0\r\n"));
  vrl::IniFile setup;
  setup.LoadFromText(mixed);
  EXPECT_EQ(setup.ReadString("video", "fullscreen", ""), "0");
  EXPECT_EQ(setup.ReadString("IRC_USER", "NickName", ""), "Bob");
}

}  // namespace
