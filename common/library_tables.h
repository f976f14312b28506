// The tables of a shared library that the dynamic loader follows before
// any of the library's code runs, judged from the file against its loaded
// segments. From the dynamic section the loader takes the addresses of the
// string and symbol tables, the symbol hash tables, the version tables,
// the relocation tables and the init and fini arrays and routines; it
// reads each where it is mapped, writes each relocation's target, and
// calls the routines. A table (or a target, or a routine) outside the
// loaded segments makes it read, write or jump into memory that is not
// the library's, which ends the process; so does an init, fini or preinit
// array without its size, whose size the loader reads all the same. A
// symbol hash chain that never ends keeps the loader's symbol look-up
// going for ever. Such a library is refused here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vrl {

// Reads `size` bytes of the file at `offset` into `out`; false when the
// file does not hold them all.
using LibraryFileReader = std::function<bool(uint64_t offset, uint8_t* out, size_t size)>;

// The most bytes of tables read to judge one library, whatever the file's
// size: of the largest libraries there are, some 15 megabytes are read.
// The most searches for the segment that holds a relocation's target (a
// target in the segment of the one before needs none), and the most
// entries of the chains of a symbol hash table, which are held in memory
// while they are followed. A library whose tables reach further is refused
// as too large to check, so that judging any file takes well under a
// second and a few tens of megabytes.
constexpr uint64_t kTableBytesChecked = 128u << 20;
constexpr uint64_t kTargetSearches = 1u << 22;
constexpr uint64_t kHashChains = 1u << 21;
// The most dynamic entries read (real libraries have a few dozen).
constexpr uint64_t kDynamicEntries = 1u << 16;

// Judges the tables of a library whose headers CheckElfHeaders judged fit
// (`head`, the first `head_size` bytes of the file; `read` reads any part
// of that file): empty when every table, target and routine lies where the
// loader finds it mapped, every count fits its table and every chain the
// loader follows ends, else why not, in a few words.
std::string DynamicTablesRefusal(const uint8_t* head, size_t head_size, const LibraryFileReader& read);

}  // namespace vrl
