// A demo's records as text, one line each: the clock ("second:frame"), the
// kind's name and every field by name, for the demo dump program and for
// looking at a recording by eye.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

// The lines of a demo stream: the map header, then the records until the
// stream ends or a record cannot be read (the last line then says why).
std::vector<std::string> ListDemoStream(const std::vector<uint8_t>& stream);

}  // namespace vrl
