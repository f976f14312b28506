// mkbase <output dir>: builds the game's base data (basevrl/) from nothing.
#include <cstdio>

#include "tools/mkbase/mkbase.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkbase <basevrl folder>\n");
    return 2;
  }
  return mkbase::WriteBase(argv[1]) ? 0 : 1;
}
