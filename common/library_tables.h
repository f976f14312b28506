// The tables of a shared library that the dynamic loader follows before
// any of the library's code runs, judged from the file against its loaded
// segments. From the dynamic section the loader takes the addresses of the
// string and symbol tables, the symbol hash tables, the version tables,
// the relocation tables and the init and fini arrays and routines; it
// reads each where it is mapped, writes each relocation's target, and
// calls the routines. A table (or a target, or a routine) outside the
// loaded segments makes it read, write or jump into memory that is not
// the library's, which ends the process; such a library is refused here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vrl {

// Reads `size` bytes of the file at `offset` into `out`; false when the
// file does not hold them all.
using LibraryFileReader = std::function<bool(uint64_t offset, uint8_t* out, size_t size)>;

// The most bytes of tables read to judge one library, beyond four times
// the file's size: tables in the file are read about once each, and what
// the loader zero-fills (where a table could claim any size) adds at most
// this much. A library whose tables reach further is refused as too large
// to check.
constexpr uint64_t kTableBytesBeyondFile = 64u << 20;

// Judges the tables of a library whose headers CheckElfHeaders judged fit
// (`head`, the first `head_size` bytes of the file of `file_size` bytes;
// `read` reads any part of that file): empty when every table, target and
// routine lies where the loader finds it mapped and every count fits its
// table, else why not, in a few words.
std::string DynamicTablesRefusal(const uint8_t* head, size_t head_size, uint64_t file_size,
                                 const LibraryFileReader& read);

}  // namespace vrl
