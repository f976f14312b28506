// A small library for the library check's tests, linked by every linker:
// one export that is none a compression module has, and a table of
// addresses the loader relocates and then protects.
namespace {

int Twice(int x) { return 2 * x; }
int Thrice(int x) { return 3 * x; }

int (*const kSteps[])(int) = {Twice, Thrice};

}  // namespace

extern "C" __attribute__((visibility("default"))) int VrlSmallModuleStep(int which, int x) {
  return kSteps[which & 1](x);
}

#ifdef VRL_SMALL_CRASHES
// The crashing variant: a fault while the loader runs its constructors.
__attribute__((constructor)) static void FaultAtLoad() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
#endif
