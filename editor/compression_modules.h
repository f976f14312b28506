// The editor's registry of compression modules: module 0 alone, bzip2
// under the signature "BZIP0001". The editor packs only the custom brick
// palette of map files, through the bzip2 stream helpers; it loads no
// module library (nothing of it would use one).
#pragma once
#include "common/power_arc.h"

namespace vrl::editor {

// Module 0's description.
const TPowerArcModuleInfo& BZModuleInfo();
// The registry, module 0 registered from the start.
PowerArc& CompressionModules();

}  // namespace vrl::editor
