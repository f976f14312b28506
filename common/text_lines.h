// Lines of a text file as every program reads them. Editors on Windows
// ("UTF-8 with BOM") and PowerShell write a UTF-8 byte-order mark before the
// first line; it is not part of the text, so it is skipped here, at the
// start of the text only (every mark there: a file saved with its mark
// once more has two). A file saved as UTF-16 (with its mark) is
// decoded to the 8-bit text the readers take (text_encoding.h); a reader
// that names its file decodes it first, with DecodeTextFile, to say what
// could not be read, and walks the decoded text, which is taken as it is:
// no mark is looked for in it again. Nothing else about the text changes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/text_encoding.h"

namespace vrl {

// What ends a line: LF alone (a CR right before it is dropped, so CR LF
// ends a line too), or any of CR LF, LF and a lone CR.
enum class LineEnds { kLf, kCrOrLf };

// Walks the lines of a text. An empty text has no lines; a final line
// break ends the last line and opens none.
class TextLines {
 public:
  // A file's bytes, decoded once (the byte-order mark skipped, UTF-16
  // decoded).
  explicit TextLines(std::string_view bytes, LineEnds ends = LineEnds::kLf);
  // Text already decoded, as it is; it must outlive the walk.
  explicit TextLines(const DecodedText& decoded, LineEnds ends = LineEnds::kLf);
  TextLines(DecodedText&&, LineEnds = LineEnds::kLf) = delete;
  TextLines(const TextLines&) = delete;  // the lines may point into decoded_
  TextLines& operator=(const TextLines&) = delete;
  // The next line, without its line break; false after the last one.
  bool Next(std::string_view& line);

 private:
  std::string decoded_;  // the text of a file's bytes
  std::string_view rest_;
  LineEnds ends_;
};

// Every line of a file's bytes or of decoded text, as TextLines gives them.
std::vector<std::string> SplitTextLines(std::string_view bytes, LineEnds ends = LineEnds::kLf);
std::vector<std::string> SplitTextLines(const DecodedText& decoded, LineEnds ends = LineEnds::kLf);

}  // namespace vrl
