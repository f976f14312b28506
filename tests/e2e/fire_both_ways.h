// An input script for a player that stands and fires: to the left, then
// to the right, again and again.
#pragma once
#include <string>

namespace vrltest {

// Fire to the left, then to the right, from tick `from` until `until`.
inline std::string FireBothWays(int from, int until) {
  std::string s;
  for (int t = from; t < until; t += 200) {
    const auto at = [&](int d) { return std::to_string(t + d); };
    s += at(0) + " key down leftarrow\n" + at(2) + " key up leftarrow\n" + at(3) + " button down 1\n" + at(100) +
         " button up 1\n" + at(101) + " key down rightarrow\n" + at(103) + " key up rightarrow\n" + at(104) +
         " button down 1\n" + at(199) + " button up 1\n";
  }
  return s;
}

}  // namespace vrltest
