// A fuzz target may define VrlFuzzSeeds to hand the standalone driver valid
// inputs built in code (a map written with the map writer, a datagram built
// with the packet writer), so no binary blobs need to be kept.
#pragma once
#include <cstdint>
#include <vector>

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds);
