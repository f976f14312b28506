/*
 * Keeps the one table of installed routines and forwards the console and sound calls through it.
 */
#include "game/world/world_services.h"

namespace vrl {

WorldServices& Services() {
  // Built on the first call, so a routine can be installed even during static initialisation.
  static WorldServices services;
  return services;
}

void ConsoleExecute(const std::string& line) {
  if (auto f = Services().ConsoleExecute) f(line);
}

void ConsoleExecuteQuiet(const std::string& line) {
  if (auto f = Services().ConsoleExecuteQuiet) f(line);
}

void PlaySoundAt(int sound, double x, double y) {
  if (auto f = Services().PlaySoundAt) f(sound, x, y);
}

}  // namespace vrl
