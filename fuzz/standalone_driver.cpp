// Runs a fuzz target without libFuzzer: every seed the target builds, every
// file of the corpus folder, then a fixed number of deterministic mutations
// of them. Any crash or sanitizer report fails the run.
//   <target> [CORPUS_DIR [ROUNDS]]   run as above
//   <target> --write-seeds DIR       write the built seeds as seed-NNN files
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>&) {}

namespace {
uint64_t g_state = 0x9E3779B97F4A7C15ull;
uint32_t Next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 7;
  g_state ^= g_state << 17;
  return static_cast<uint32_t>(g_state);
}

void Run(const std::vector<uint8_t>& v) { LLVMFuzzerTestOneInput(v.data(), v.size()); }

std::vector<uint8_t> Mutate(std::vector<uint8_t> v) {
  int edits = 1 + Next() % 8;
  for (int e = 0; e < edits; ++e) {
    switch (Next() % 7) {
      case 0:  // flip a bit
        if (!v.empty()) v[Next() % v.size()] ^= static_cast<uint8_t>(1u << (Next() % 8));
        break;
      case 1:  // random byte
        if (!v.empty()) v[Next() % v.size()] = static_cast<uint8_t>(Next());
        break;
      case 2:  // interesting byte (lengths and counts at their edges)
        if (!v.empty()) {
          static const uint8_t k[] = {0, 1, 0x7F, 0x80, 0xFE, 0xFF, 30, 31, 32, 64, 70, 250, 251};
          v[Next() % v.size()] = k[Next() % sizeof k];
        }
        break;
      case 3:  // truncate
        if (!v.empty()) v.resize(Next() % v.size());
        break;
      case 4:  // insert random bytes
      {
        size_t at = v.empty() ? 0 : Next() % (v.size() + 1);
        size_t n = 1 + Next() % 16;
        for (size_t i = 0; i < n; ++i) v.insert(v.begin() + static_cast<long>(at), static_cast<uint8_t>(Next()));
        break;
      }
      case 5:  // 32-bit value set to an edge
        if (v.size() >= 4) {
          static const uint32_t k[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000, 251 * 251};
          size_t at = Next() % (v.size() - 3);
          uint32_t x = k[Next() % 8];
          for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
        }
        break;
      case 6:  // duplicate a slice
        if (v.size() > 2 && v.size() < (1u << 20)) {
          size_t a = Next() % v.size(), n = 1 + Next() % (v.size() - a);
          std::vector<uint8_t> slice(v.begin() + static_cast<long>(a), v.begin() + static_cast<long>(a + n));
          v.insert(v.begin() + static_cast<long>(Next() % v.size()), slice.begin(), slice.end());
        }
        break;
    }
  }
  return v;
}

// The seeds as files of their own, for the committed corpus and libFuzzer.
int WriteSeeds(const std::string& dir, const std::vector<std::vector<uint8_t>>& seeds) {
  for (size_t i = 0; i < seeds.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/seed-%03zu", i);
    FILE* f = std::fopen((dir + name).c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
      return 1;
    }
    const bool ok = std::fwrite(seeds[i].data(), 1, seeds[i].size(), f) == seeds[i].size();
    if (std::fclose(f) != 0 || !ok) return 1;
  }
  std::printf("%zu seeds written to %s\n", seeds.size(), dir.c_str());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> seeds;
  VrlFuzzSeeds(seeds);
  if (argc == 3 && std::string(argv[1]) == "--write-seeds") return WriteSeeds(argv[2], seeds);
  if (argc > 1) {
    std::string dir = argv[1];
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string path = dir + "/" + e->d_name;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) continue;
        std::vector<uint8_t> buf;
        int c;
        while ((c = std::fgetc(f)) != EOF) buf.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        seeds.push_back(std::move(buf));
      }
      closedir(d);
    }
  }
  long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 3000;
  seeds.push_back({});
  for (const auto& s : seeds) Run(s);
  for (long i = 0; i < rounds; ++i) {
    std::vector<uint8_t> v;
    if (Next() % 8 == 0) {
      v.resize(Next() % 512);
      for (auto& b : v) b = static_cast<uint8_t>(Next());
    } else {
      v = Mutate(seeds[Next() % seeds.size()]);
    }
    Run(v);
  }
  std::printf("fuzz driver: %zu seeds, %ld mutations, no faults\n", seeds.size(), rounds);
  return 0;
}
