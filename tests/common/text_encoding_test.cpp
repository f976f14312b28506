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
      {"CJK letters whose bytes are ASCII text after a line break, no break last", Le(u"[a]\r\n\u5C71\u7530"),
       FileEncoding::kUtf16Le, "[a]\r\n??", "[a]\r\n\xE5\xB1\xB1\xE7\x94\xB0", 2, 0},
      {"a last letter whose low byte is a line feed, big endian", Be(u"NickName=\u6751\u4E0A"), FileEncoding::kUtf16Be,
       "NickName=??", "NickName=\xE6\x9D\x91\xE4\xB8\x8A", 2, 0},
      {"Gurmukhi letters whose high byte is a line feed, little endian", Le(u"NickName=\u0A39\u0A30\u0A2E\u0A28"),
       FileEncoding::kUtf16Le, "NickName=????", "NickName=\xE0\xA8\xB9\xE0\xA8\xB0\xE0\xA8\xAE\xE0\xA8\xA8", 4, 0},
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

// A file read as plain text and saved with a mark once more: every mark
// before the text is taken, and the file is written back with one.
TEST(TextEncoding, EveryMarkBeforeTheTextIsTaken) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    const char* what;
    std::string bytes;
    FileEncoding encoding;
    std::string text;     // as read, in both charsets
    std::string written;  // the text written back in that encoding
  } cases[] = {
      {"two UTF-8 marks", mark + mark + "name Alpha\r\n", FileEncoding::kUtf8Mark, "name Alpha\r\n",
       mark + "name Alpha\r\n"},
      {"three UTF-8 marks", mark + mark + mark + "a", FileEncoding::kUtf8Mark, "a", mark + "a"},
      {"FF FE and U+FEFF", Le(u"\uFEFFname Alpha\r\n"), FileEncoding::kUtf16Le, "name Alpha\r\n",
       Le(u"name Alpha\r\n")},
      {"FE FF and U+FEFF twice", Be(u"\uFEFF\uFEFFname Alpha"), FileEncoding::kUtf16Be, "name Alpha",
       Be(u"name Alpha")},
      {"only marks", Le(u"\uFEFF"), FileEncoding::kUtf16Le, "", Le(u"")},
      {"a UTF-8 mark before a UTF-16 file", mark + Le(u"name Alpha\r\n"), FileEncoding::kUtf16Le, "name Alpha\r\n",
       Le(u"name Alpha\r\n")},
      {"a UTF-8 mark before a big-endian file with its mark twice", mark + Be(u"\uFEFF[video]\r\n"),
       FileEncoding::kUtf16Be, "[video]\r\n", Be(u"[video]\r\n")},
      {"a UTF-8 mark, then FF FE before 8-bit text: text", mark + "\xFF\xFE// c\r\nname A\r\n", FileEncoding::kUtf8Mark,
       "\xFF\xFE// c\r\nname A\r\n", mark + "\xFF\xFE// c\r\nname A\r\n"},
      {"a UTF-8 mark, then FF FE alone: text", mark + "\xFF\xFE", FileEncoding::kUtf8Mark, "\xFF\xFE",
       mark + "\xFF\xFE"},
      {"U+FEFF after the first character is text", Le(u"a\uFEFF"), FileEncoding::kUtf16Le, "a\xEF\xBB\xBF",
       Le(u"a\uFEFF")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const vrl::DecodedText utf8 = vrl::DecodeTextFile(c.bytes, TextCharset::kUtf8);
    EXPECT_EQ(utf8.encoding, c.encoding);
    EXPECT_EQ(utf8.text, c.text);
    EXPECT_EQ(vrl::EncodeTextFile(utf8.text, utf8.encoding, TextCharset::kUtf8), c.written);
    EXPECT_EQ(vrl::DecodeTextFile(c.written, TextCharset::kUtf8).text, c.text);
    const vrl::DecodedText eight = vrl::DecodeTextFile(c.bytes);
    size_t lost = 0;
    EXPECT_EQ(eight.text, vrl::Utf8ToWindows1252(c.text, lost));
    EXPECT_EQ(eight.unrepresentable, lost);
    EXPECT_EQ(vrl::SplitTextLines(c.bytes), vrl::SplitTextLines(eight));
  }
}

// The UTF-8 bytes of a character below U+10000, written out here.
std::string Utf8Of(char16_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (c < 0x800) return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// Whatever its letters, a UTF-16 line is read whole, as any UTF-16 decoder
// reads it: every character of the basic plane as the last letter of a
// value, in both byte orders, with and without a final line break; the
// settings file holding it is written back unchanged.
TEST(TextEncoding, EveryLetterLastInAUtf16FileIsReadWhole) {
  for (const bool big : {false, true}) {
    for (const bool final_break : {false, true}) {
      for (char32_t letter = 0; letter < 0x10000; ++letter) {
        if (letter >= 0xD800 && letter <= 0xDFFF) continue;
        const auto c = static_cast<char16_t>(letter);
        const std::u16string text = u"[a]\r\nk=Z" + std::u16string(1, c) + (final_break ? u"\r\n" : u"");
        const std::string bytes = big ? Be(text) : Le(text);
        const std::string expected = "[a]\r\nk=Z" + Utf8Of(c) + (final_break ? "\r\n" : "");
        const vrl::DecodedText utf8 = vrl::DecodeTextFile(bytes, TextCharset::kUtf8);
        const vrl::DecodedText eight = vrl::DecodeTextFile(bytes);
        size_t lost = 0;
        const bool whole = utf8.encoding == (big ? FileEncoding::kUtf16Be : FileEncoding::kUtf16Le) &&
                           utf8.text == expected && utf8.broken == 0 && eight.encoding == utf8.encoding &&
                           eight.text == vrl::Utf8ToWindows1252(expected, lost) && eight.unrepresentable == lost;
        ASSERT_TRUE(whole) << "U+" << std::hex << static_cast<uint32_t>(letter)
                           << (big ? ", big endian" : ", little endian")
                           << (final_break ? ", final break" : ", no final break");
        if (c == u'\r' || c == u'\n') continue;  // ends the line
        vrl::IniFile ini;
        ini.LoadFromText(bytes, TextCharset::kUtf8);
        const std::string value = ini.ReadString("a", "k", "");
        const std::u16string written = u"[a]\r\nk=Z" + std::u16string(1, c) + u"\r\n";
        ASSERT_TRUE((value == "Z" + Utf8Of(c) || c == u'\t' || c == u' ') &&
                    ini.ToText() == (big ? Be(written) : Le(written)))
            << "U+" << std::hex << static_cast<uint32_t>(letter) << (big ? ", big endian" : ", little endian");
      }
    }
  }
}

// A file read one way reads the same way once a program has written it
// back with its lines, ended by a line break as the writers end them, and
// lines added: 8-bit text after a UTF-16 mark with zero bytes wherever
// they fall, UTF-16 text with or without an 8-bit tail.
TEST(TextEncoding, WhatIsWrittenBackReadsTheSame) {
  const struct {
    const char* what;
    std::string bytes;
    FileEncoding encoding;
  } cases[] = {
      {"8-bit text after FF FE", "\xFF\xFE[a]\r\nk=v\r\n", FileEncoding::kPlain},
      {"a zero byte at an odd place", "\xFF\xFE[a]\r\nk=\0v\r\n"s, FileEncoding::kUtf16Le},
      {"a zero byte at an even place", "\xFE\xFF[a]\r\n\0k=v\r\n"s, FileEncoding::kUtf16Be},
      {"a zero byte last, odd", "\xFF\xFE[a]\r\nk=v\0"s, FileEncoding::kUtf16Le},
      {"two zero bytes", "\xFE\xFFk\0\0=v\n"s, FileEncoding::kUtf16Be},
      {"UTF-16 text", Le(u"[a]\r\nk=\u6751\u4E0A"), FileEncoding::kUtf16Le},
      {"UTF-16 text without a zero byte", Be(u"\u0416\u0416"), FileEncoding::kUtf16Be},
      {"8-bit text without ASCII after FF FE", "\xFF\xFE\xE9\xE0", FileEncoding::kUtf16Le},
      {"UTF-16 text, an 8-bit tail", Le(u"[a]\r\nk=v\r\n") + "[b]\r\nn=Bob\r\n", FileEncoding::kUtf16Le},
      {"UTF-16 text, big endian, an 8-bit tail", Be(u"[a]\r\nk=v") + "\r\n[b]\r\nn=Bob\r\n", FileEncoding::kUtf16Be},
  };
  for (const auto& c : cases) {
    for (const TextCharset charset : {TextCharset::kWindows1252, TextCharset::kUtf8}) {
      SCOPED_TRACE(std::string(c.what) + (charset == TextCharset::kUtf8 ? ", UTF-8" : ", 8-bit"));
      const vrl::DecodedText first = vrl::DecodeTextFile(c.bytes, charset);
      EXPECT_EQ(first.encoding, c.encoding);
      for (const std::string& added : {"\r\n"s, "\r\n[video]\r\nr_mode=2\r\n"s, "x\r\n"s}) {
        const std::string text = first.text + added;
        const vrl::DecodedText again = vrl::DecodeTextFile(vrl::EncodeTextFile(text, first.encoding, charset), charset);
        EXPECT_EQ(again.encoding, first.encoding);
        EXPECT_EQ(again.text, text);
      }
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
