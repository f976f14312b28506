// Whether the bytes after a UTF-16 byte-order mark are UTF-16 text. The two
// bytes of the mark (FF FE, FE FF) also start 8-bit text ("ÿþ", "þÿ" in
// Windows-1252, or a stray mark before 8-bit lines), so the mark alone does
// not decide. UTF-16 text of the files read this way has zero bytes: every
// character below U+0100 (ASCII keys, values and line breaks) has one,
// while 8-bit text has none. A body with a zero byte is UTF-16; one
// without is 8-bit when two of its bytes in a row are ASCII text (printable
// characters, tabs, line breaks), as in any 8-bit text of more than a
// letter, and UTF-16 otherwise (a line of letters above U+00FF without its
// break, such as a Cyrillic word). Neither test depends on where lines
// start, so a file a program wrote back, its lines ended, reads the way it
// was read. Only a file of one line without its break and without a
// character below U+0100, whose bytes hold two ASCII text bytes in a row
// (many CJK letters), is read as 8-bit though saved as UTF-16.
//
// Earlier versions of the settings programs appended 8-bit sections after
// a UTF-16 file's text. Such a tail is taken as 8-bit only when nothing
// else can be meant: it has no zero byte, starts a line (after a UTF-16
// line break, or with an 8-bit one), its first line that is not blank is a
// section header, and it ends with a line break. A UTF-16 line is never cut.
#pragma once
#include <cstddef>
#include <string_view>

namespace vrl {

// How many of the bytes after the mark (`body`) are UTF-16 text: none for
// 8-bit text; the bytes before an appended 8-bit tail as above; otherwise
// all of them (an odd last byte included).
size_t Utf16TextSize(std::string_view body, bool big_endian);

}  // namespace vrl
