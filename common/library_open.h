// Maps a library that passed the check (library_check.h) with the system's
// loader, and unmaps it again, watched: should the loader (or the
// library's own code that it runs, its constructors and destructors) fail
// with a fatal signal, the lines printed so far are already out, and one
// last line names the library being loaded or unloaded before the signal
// takes its course. The bot plug-in and the compression modules are mapped
// and unmapped through here, so that they are unmapped before the program
// ends.
#pragma once
#include <string>

namespace vrl {

// Where the last line goes: `line` must reach standard output and the
// program's log. It runs inside a signal handler, so it may only make
// calls a handler may make (write, open, rename ...; no allocation).
using LibraryFaultSink = void (*)(const char* line);

// Sets the sink of the last line (a program sets it once at start);
// without one the line goes to standard error.
void SetLibraryFaultSink(LibraryFaultSink sink);

// Flushes standard output, then maps the library at `path` (an absolute
// path) with RTLD_NOW | RTLD_LOCAL while SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT are answered with the line "Fatal signal N (NAME) while loading
// the library `shown`: the program ends." (then the handler that was there
// before takes the signal). Returns the handle, or nullptr with `error`
// set to what the loader said.
void* OpenLibraryWatched(const std::string& path, const std::string& shown, std::string* error);

// Flushes standard output, then unmaps the library of `handle` (from
// OpenLibraryWatched; nothing for nullptr), which runs its destructors and
// fini routines when this was its last use, watched as above, the line
// reading "while unloading the library `shown`". A library the loader
// keeps mapped all the same (as it does a C++ library with a symbol of
// which the process holds one copy) runs them only as the process ends:
// its code stays watched to the end, the same line going to standard
// output alone (standard error without a sink).
void CloseLibraryWatched(void* handle, const std::string& shown);

}  // namespace vrl
