#include "common/library_open.h"

#include <dlfcn.h>
#include <link.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vrl {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr const char* kFatalNames[] = {"SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE", "SIGABRT"};
constexpr size_t kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

LibraryFaultSink g_sink = nullptr;
// The handlers that were there before the loader was called.
struct sigaction g_before[kFatalCount];
// The library being loaded or unloaded, as the line shows it, and which.
char g_shown[512] = {};
const char* g_doing = "loading";
// A line was given: one is enough.
volatile std::sig_atomic_t g_told = 0;

// A library the loader keeps mapped after its last unload (one that
// defines a symbol of which the process holds a single copy, as C++
// compilers make for the static data of inline functions) runs its
// destructors only as the program ends, after its own objects are gone.
// For such a library the watch stays on to the end, for faults in the
// library's own code; the line then goes to standard output alone (or to
// standard error without a sink), as the program's log is written by then.
struct KeptLibrary {
  uintptr_t code_begin = 0, code_end = 0;  // its executable segments, as mapped
  char shown[256] = {};
};
constexpr size_t kMaxKept = 8;
KeptLibrary g_kept[kMaxKept];
volatile std::sig_atomic_t g_kept_count = 0;
struct sigaction g_before_kept[kFatalCount];

// Copies `text` into out[0..size), cut to fit and ended.
void CopyCut(char* out, size_t size, const std::string& text) {
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Points every fatal signal at `handler`, keeping the handlers that were
// there in `before`.
void WatchFatalSignals(void (*handler)(int, siginfo_t*, void*), struct sigaction* before) {
  struct sigaction watch {};
  watch.sa_sigaction = handler;
  sigemptyset(&watch.sa_mask);
  watch.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (size_t i = 0; i < kFatalCount; ++i) ::sigaction(kFatalSignals[i], &watch, &before[i]);
}

// Appends `text` to the line in `out` (of `size` bytes, kept ended).
void Append(char* out, size_t size, const char* text) {
  size_t at = std::strlen(out);
  for (; *text != '\0' && at + 1 < size; ++text) out[at++] = *text;
  out[at] = '\0';
}

size_t FatalIndex(int sig) {
  size_t i = 0;
  while (i + 1 < kFatalCount && kFatalSignals[i] != sig) ++i;
  return i;
}

// Gives the line "Fatal signal N (NAME) while `doing` the library `shown`:
// the program ends." to the sink (`late`: to standard output), or to
// standard error without one.
void TellFatal(int sig, const char* doing, const char* shown, bool late) {
  if (g_told != 0) return;
  g_told = 1;
  const size_t i = FatalIndex(sig);
  char number[12] = {};
  int n = sig > 0 ? sig : 0, k = 0;
  char digits[12];
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0 && k < 11);
  for (int j = 0; j < k; ++j) number[j] = digits[k - 1 - j];
  char line[700] = {};
  for (const char* part : {"Fatal signal ", static_cast<const char*>(number), " (", kFatalNames[i], ") while ", doing,
                           " the library ", shown, ": the program ends."})
    Append(line, sizeof line, part);
  if (g_sink != nullptr && !late) {
    g_sink(line);
    return;
  }
  Append(line, sizeof line, "\n");
  const int fd = g_sink != nullptr ? STDOUT_FILENO : STDERR_FILENO;
  [[maybe_unused]] const ssize_t written = ::write(fd, line, std::strlen(line));
}

// Then the signal takes its course through the handler that was there
// before: a fault comes again when this handler returns; a signal that
// was sent is sent again.
void PassOn(int sig, const siginfo_t* info, const struct sigaction& before) {
  ::sigaction(sig, &before, nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

void OnFatalSignalInLoader(int sig, siginfo_t* info, void*) {
  TellFatal(sig, g_doing, g_shown, false);
  PassOn(sig, info, g_before[FatalIndex(sig)]);
}

// The instruction that faulted, or 0 where this build cannot tell.
uintptr_t FaultingInstruction(const void* context) {
  if (context == nullptr) return 0;
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

void OnFatalSignalInKeptLibrary(int sig, siginfo_t* info, void* context) {
  const uintptr_t at = FaultingInstruction(context);
  for (std::sig_atomic_t k = 0; k < g_kept_count; ++k)
    if (at != 0 && at >= g_kept[k].code_begin && at < g_kept[k].code_end)
      TellFatal(sig, "unloading", g_kept[k].shown, true);
  PassOn(sig, info, g_before_kept[FatalIndex(sig)]);
}

// Where a mapped library's executable segments lie (by its load address
// and name, as the loader's list of mapped libraries has it).
struct MappedCode {
  uintptr_t base = 0;
  const char* name = "";
  bool found = false;
  uintptr_t begin = UINTPTR_MAX, end = 0;
};

int FindMappedCode(struct dl_phdr_info* info, size_t, void* data) {
  auto* code = static_cast<MappedCode*>(data);
  if (info->dlpi_addr != code->base || info->dlpi_name == nullptr || std::strcmp(info->dlpi_name, code->name) != 0)
    return 0;
  code->found = true;
  for (size_t i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD || (p.p_flags & PF_X) == 0) continue;
    const uintptr_t begin = code->base + p.p_vaddr;
    if (begin < code->begin) code->begin = begin;
    if (begin + p.p_memsz > code->end) code->end = begin + p.p_memsz;
  }
  return 1;
}

// The libraries mapped here, by handle: their names and load addresses as
// the loader's list of mapped libraries has them. Never destroyed, so that
// a library unmapped as the program ends still finds its entry.
struct Opened {
  void* handle;
  std::string name;
  uintptr_t base;
};
std::vector<Opened>& OpenedLibraries() {
  static auto* opened = new std::vector<Opened>;
  return *opened;
}

// Keeps the watch on for a library still mapped after its unload.
void WatchKeptLibrary(const MappedCode& code, const std::string& shown) {
  const std::sig_atomic_t k = g_kept_count;
  if (static_cast<size_t>(k) >= kMaxKept || code.begin >= code.end) return;
  g_kept[k].code_begin = code.begin;
  g_kept[k].code_end = code.end;
  CopyCut(g_kept[k].shown, sizeof g_kept[k].shown, shown);
  g_kept_count = k + 1;
  if (k == 0) WatchFatalSignals(OnFatalSignalInKeptLibrary, g_before_kept);
}

// The fatal signals answered for the library `shown` while the loader
// runs (`doing` it), from construction to destruction.
class LoaderWatch {
 public:
  LoaderWatch(const char* doing, const std::string& shown) {
    std::fflush(nullptr);
    CopyCut(g_shown, sizeof g_shown, shown);
    g_doing = doing;
    WatchFatalSignals(OnFatalSignalInLoader, g_before);
  }
  ~LoaderWatch() {
    for (size_t i = 0; i < kFatalCount; ++i) ::sigaction(kFatalSignals[i], &g_before[i], nullptr);
  }
  LoaderWatch(const LoaderWatch&) = delete;
  LoaderWatch& operator=(const LoaderWatch&) = delete;
};

}  // namespace

void SetLibraryFaultSink(LibraryFaultSink sink) { g_sink = sink; }

void* OpenLibraryWatched(const std::string& path, const std::string& shown, std::string* error) {
  const LoaderWatch watch("loading", shown);
  ::dlerror();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* why = handle == nullptr ? ::dlerror() : nullptr;
  if (handle == nullptr && error != nullptr) *error = why != nullptr ? why : "";
  struct link_map* map = nullptr;
  if (handle != nullptr && ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
    OpenedLibraries().push_back({handle, map->l_name, static_cast<uintptr_t>(map->l_addr)});
  return handle;
}

void CloseLibraryWatched(void* handle, const std::string& shown) {
  if (handle == nullptr) return;
  std::string name;
  MappedCode code;
  auto& opened = OpenedLibraries();
  const auto it = std::find_if(opened.begin(), opened.end(), [&](const Opened& o) { return o.handle == handle; });
  if (it != opened.end()) {
    name = it->name;
    code.base = it->base;
    code.name = name.c_str();
    opened.erase(it);
  }
  {
    const LoaderWatch watch("unloading", shown);
    ::dlclose(handle);
  }
  if (!name.empty() && ::dl_iterate_phdr(FindMappedCode, &code) != 0 && code.found) WatchKeptLibrary(code, shown);
}

}  // namespace vrl
