// Copies of real libraries spoilt as a file can be spoilt: cut short to
// 3,000 bytes; built for another processor than this build's (the header's
// machine field changed); or with the program header of its dynamic section
// pointing past every loaded segment (by address) or past the end of the
// file (by offset), the file's size and its loaded segments intact.
#pragma once
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vrltest {

inline void CutShort(const std::string& path) { std::filesystem::resize_file(path, 3000); }

inline void ForAnotherMachine(const std::string& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  constexpr std::streamoff kMachine = 18;  // e_machine, at the same place in every class
  uint16_t machine = 0;
  f.seekg(kMachine);
  f.read(reinterpret_cast<char*>(&machine), sizeof machine);
  machine = machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
  f.seekp(kMachine);
  f.write(reinterpret_cast<const char*>(&machine), sizeof machine);
}

namespace spoilt_detail {

// Rewrites the dynamic section's program header of the library at `path`
// (one of this build's) with `move`, given the end of the loaded segments'
// memory and the file's size; false when the file has no such header.
template <typename Move>
bool MoveDynamic(const std::string& path, Move move) {
  using Ehdr = ElfW(Ehdr);
  using Phdr = ElfW(Phdr);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  Ehdr h{};
  if (!f.read(reinterpret_cast<char*>(&h), sizeof h) || h.e_phentsize != sizeof(Phdr)) return false;
  std::vector<Phdr> table(h.e_phnum);
  f.seekg(static_cast<std::streamoff>(h.e_phoff));
  if (!f.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size() * sizeof(Phdr))))
    return false;
  uint64_t loaded_end = 0;
  for (const Phdr& p : table)
    if (p.p_type == PT_LOAD && p.p_vaddr + p.p_memsz > loaded_end) loaded_end = p.p_vaddr + p.p_memsz;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].p_type != PT_DYNAMIC) continue;
    move(table[i], loaded_end, std::filesystem::file_size(path));
    f.seekp(static_cast<std::streamoff>(h.e_phoff + i * sizeof(Phdr)));
    return static_cast<bool>(f.write(reinterpret_cast<const char*>(&table[i]), sizeof(Phdr)));
  }
  return false;
}

}  // namespace spoilt_detail

// The dynamic section's address a megabyte past the end of the loaded
// segments, on a page of its own (the loader reads it there once mapped).
inline bool MoveDynamicOutsideLoads(const std::string& path) {
  return spoilt_detail::MoveDynamic(path, [](ElfW(Phdr) & p, uint64_t loaded_end, uint64_t) {
    p.p_vaddr = (loaded_end + (1u << 20)) & ~uint64_t{0xFFF};
  });
}

// The dynamic section's place in the file a megabyte past its end.
inline bool MoveDynamicPastFileEnd(const std::string& path) {
  return spoilt_detail::MoveDynamic(
      path, [](ElfW(Phdr) & p, uint64_t, uint64_t file_size) { p.p_offset = file_size + (1u << 20); });
}

}  // namespace vrltest
