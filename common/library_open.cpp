#include "common/library_open.h"

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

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

// Appends `text` to the line in `out` (of `size` bytes, kept ended).
void Append(char* out, size_t size, const char* text) {
  size_t at = std::strlen(out);
  for (; *text != '\0' && at + 1 < size; ++text) out[at++] = *text;
  out[at] = '\0';
}

void OnFatalSignalInLoader(int sig, siginfo_t* info, void*) {
  size_t i = 0;
  while (i + 1 < kFatalCount && kFatalSignals[i] != sig) ++i;
  char number[12] = {};
  int n = sig > 0 ? sig : 0, k = 0;
  char digits[12];
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0 && k < 11);
  for (int j = 0; j < k; ++j) number[j] = digits[k - 1 - j];
  char line[700] = {};
  for (const char* part : {"Fatal signal ", static_cast<const char*>(number), " (", kFatalNames[i], ") while ", g_doing,
                           " the library ", static_cast<const char*>(g_shown), ": the program ends."})
    Append(line, sizeof line, part);
  if (g_sink != nullptr) {
    g_sink(line);
  } else {
    Append(line, sizeof line, "\n");
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, std::strlen(line));
  }
  // Then the signal takes its course through the handler that was there
  // before: a fault comes again when this handler returns; a signal that
  // was sent is sent again.
  ::sigaction(sig, &g_before[i], nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

// The fatal signals answered for the library `shown` while the loader
// runs (`doing` it), from construction to destruction.
class LoaderWatch {
 public:
  LoaderWatch(const char* doing, const std::string& shown) {
    std::fflush(nullptr);
    const size_t n = shown.size() < sizeof g_shown - 1 ? shown.size() : sizeof g_shown - 1;
    std::memcpy(g_shown, shown.data(), n);
    g_shown[n] = '\0';
    g_doing = doing;
    struct sigaction watch {};
    watch.sa_sigaction = OnFatalSignalInLoader;
    sigemptyset(&watch.sa_mask);
    watch.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (size_t i = 0; i < kFatalCount; ++i) ::sigaction(kFatalSignals[i], &watch, &g_before[i]);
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
  return handle;
}

void CloseLibraryWatched(void* handle, const std::string& shown) {
  if (handle == nullptr) return;
  const LoaderWatch watch("unloading", shown);
  ::dlclose(handle);
}

}  // namespace vrl
