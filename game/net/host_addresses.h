// This host's own IPv4 addresses, read from its interfaces (a lookup of
// the host's name gives a loopback alias on many systems, so it is not
// used).
#pragma once
#include <string>
#include <vector>

namespace vrl {

// The addresses of the interfaces that are up, loopback left out, in the
// order the system lists them.
std::vector<std::string> HostInterfaceAddresses();

// The first and the last address of a list, "127.0.0.1" when it is empty.
std::string FirstAddress(const std::vector<std::string>& addresses);
std::string LastAddress(const std::vector<std::string>& addresses);

}  // namespace vrl
