/*
 * Limits glibc's malloc to one arena where M_ARENA_MAX is defined.
 */
#include "game/platform/allocation.h"

#include <malloc.h>

namespace vrl {

void UseOneAllocationArena() {
#ifdef M_ARENA_MAX
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace vrl
