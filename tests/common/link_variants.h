// The test plug-in and the small library as the build linked them with
// every linker and set of link options (tests/botapi, tests/common), for
// the tests that need VRL_LINK_VARIANTS and VRL_LINKERS_MISSING from the
// build (cmake/VrlHelpers.cmake).
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace vrltest {

// The <linker>_<flags> names of the variants built.
inline std::vector<std::string> LinkVariants() {
  std::vector<std::string> names;
  std::istringstream list(VRL_LINK_VARIANTS);
  for (std::string name; std::getline(list, name, ',');)
    if (!name.empty()) names.push_back(name);
  return names;
}

// The linkers the build did not find, separated by ",".
inline std::string LinkersMissing() { return VRL_LINKERS_MISSING; }

inline std::string LinkedPlugin(const std::string& variant) {
  return std::string(VRL_BINARY_DIR) + "/tests/botapi/vrlbot_" + variant + ".so";
}
inline std::string LinkedSmallModule(const std::string& variant) {
  return std::string(VRL_BINARY_DIR) + "/tests/common/vrlsmall_" + variant + ".so";
}

}  // namespace vrltest
