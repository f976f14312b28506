/*
 * Each description and registry is built once, on first use, and that same object is returned
 * afterwards.
 */
#include "editor/compression_modules.h"

namespace vrl::editor {

const TPowerArcModuleInfo& BZModuleInfo() {
  static const TPowerArcModuleInfo info = BzipModuleInfoWith("BZIP0001");
  return info;
}

PowerArc& CompressionModules() {
  static PowerArc registry(BZModuleInfo());
  return registry;
}

}  // namespace vrl::editor
