// A value typed into the editor's property box: a whole number inside the
// property's range, or the message that refuses the text.
#pragma once
#include <string>

namespace vrl::editor {

struct TypedValue {
  bool ok = false;
  int value = 0;
  std::string message;  // why the text is refused; empty when ok
};

// The text as a whole number in lo..hi. Spaces around the number are
// allowed; anything else that is not a whole number (letters, a fraction,
// an empty text, a number too large to hold) gives "invalid value" and the
// text in quotation marks; a number outside lo..hi gives "out of range".
TypedValue ReadTypedValue(const std::string& text, int lo, int hi);

// The title of the property box: "edit object property " and the row's
// name in quotation marks.
std::string PropertyBoxTitle(const std::string& row_name);

}  // namespace vrl::editor
