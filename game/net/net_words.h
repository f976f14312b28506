// The console words of the transport: ipaddress, pr, ps, traffic, sv_port.
#pragma once
#include <string>

namespace vrl {

void RegisterNetWords();

// "sv_port" with word 0 as typed and word 1 (empty when none).
void SvPortCommand(const std::string& word0, const std::string& word1);

}  // namespace vrl
