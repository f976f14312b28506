// Whether the bytes after a UTF-16 byte-order mark are UTF-16 text. The two
// bytes of the mark (FF FE, FE FF) also start 8-bit text ("ÿþ", "þÿ" in
// Windows-1252, or a stray mark before 8-bit lines), so the mark alone does
// not decide. The files read this way hold ASCII keys and values with line
// breaks: in UTF-16 each such character is a pair of bytes, one of them
// zero, while 8-bit text has no zero byte and puts two of its characters
// in each pair. Earlier versions of the settings programs appended 8-bit
// sections after a UTF-16 file's text; that tail is told apart the same
// way.
#pragma once
#include <cstddef>
#include <string_view>

namespace vrl {

// How many of the bytes after the mark (`body`) are UTF-16 text, in one
// pass over them: all of them when the text never turns 8-bit (an odd last
// byte included); none when no pair is UTF-16 text; else the bytes up to
// the end of the last character below U+0100 (its zero byte is what shows
// UTF-16), after which the bytes are 8-bit text: they hold two 8-bit
// characters of ASCII text in a pair, or a pair of zero bytes, and the
// last byte ends a line (sections appended as 8-bit text end with their
// line break).
size_t Utf16TextSize(std::string_view body, bool big_endian);

}  // namespace vrl
