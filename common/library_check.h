// A shared library's file judged from its headers before the dynamic
// loader maps it. The loader maps a library's segments as its program
// headers place them; a file cut short leaves pages of such a mapping with
// no file behind them, and the first touch of one ends the process. Before
// any of the library's code runs the loader also reads its dynamic section,
// program header table, notes and thread-local data where their headers
// say they are mapped, and protects its relocated range: each must lie
// inside one loaded segment (the relocated range in the pages of one, as
// the loader protects it page by page), or the loader reads (or protects)
// memory that is not the library's; then it follows the tables the
// dynamic section points to (library_tables.h). The compression modules
// and the bot plug-in are checked here first, and a library this build
// cannot run (another machine, class or byte order) is named as such.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl {

enum class ElfVerdict {
  kOk,
  kNotElf,         // no ELF identification at its start
  kOtherClass,     // 32-bit for a 64-bit build, or the other way round
  kOtherEncoding,  // the other byte order
  kOtherMachine,   // another processor
  kBadHeaders,     // header sizes, version or program header table out of place
  kCutShort,       // the headers or a loadable segment reach past the end of the file
  kOutsideLoads,   // a segment the loader reads lies outside every loaded segment
  kOutsideFile,    // a segment the loader reads lies past the end of the file
};

// How much of a file's start is read for its headers; a program header
// table beyond it is refused (linkers put it right after the ELF header).
constexpr size_t kElfHeadBytes = 64 * 1024;

// Judges the headers in `head`, the first `head_size` bytes of a file of
// `file_size` bytes (head_size <= file_size): the identification against
// this build's class, byte order and machine, the header's sizes, every
// loadable segment's range in the file against the file's size and in
// memory against the address space and the segments before it, and every
// segment the loader reads (dynamic section, interpreter name, program
// header table, notes, thread-local data, unwind table) inside one
// loadable segment by address, the pages of the relocated range inside the
// pages of one, and each inside the file by offset.
// For kOutsideLoads and kOutsideFile, `segment` (when given) receives the
// type of the segment at fault.
ElfVerdict CheckElfHeaders(const uint8_t* head, size_t head_size, uint64_t file_size, uint32_t* segment = nullptr);

// The reason a refusal line gives for a verdict, in a few words; for a
// segment out of place, naming what the segment of type `segment` holds.
std::string ElfVerdictText(ElfVerdict verdict, uint32_t segment = 0);

// Reads the headers of the file at `path` and judges them, then the tables
// its dynamic section points to: empty when the library may be mapped,
// else why not, in a few words.
std::string LibraryRefusal(const std::string& path);

}  // namespace vrl
