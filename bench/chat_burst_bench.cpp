// The chat window taking what a big channel sends in one go: the time from
// the first byte of a burst to the window showing all of it, each burst on
// a fresh window (off-screen). The bytes go through the IRC component as
// the socket would hand them over, 64 KB at a time with the event loop
// turning in between, so the window's paced updates run as in the program.
// The budget is the second within which the program answers the server's
// PING sent after the burst; here the whole burst is counted from its first
// byte, which is stricter (over a socket, much of a burst is taken while
// it is still being sent).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_budget.h"
#include "chat/window/chat_form.h"
#include "tests/chat/chat_bursts.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "chat_burst_bench";
  static char* argv[] = {name, nullptr};
  static QTemporaryDir* home = nullptr;
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("VRLCHAT_SERVERS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto* made = new QApplication(argc, argv);
    home = new QTemporaryDir;
    qputenv("VRL_HOME", home->path().toUtf8());
    qputenv("XDG_DATA_HOME", home->path().toUtf8());
    return made;
  }();
  return *app;
}

// Processor time of this process so far, in milliseconds: what a burst
// costs, whatever else the machine runs meanwhile.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

const std::function<std::string()> kBursts[] = {
    [] { return vrltest::NamesBurst("me", 20000); },    [] { return vrltest::NamesBurst("me", 100000); },
    [] { return vrltest::NetsplitBurst("me", 10000); }, [] { return vrltest::PrivateBurst("me", 10000); },
    [] { return vrltest::ChannelBurst(20000); },        [] { return vrltest::MixedBurst("me", 300000, 2000); },
};
const char* kNames[] = {"names 20,000",   "names 100,000",  "netsplit 10,000",
                        "private 10,000", "channel 20,000", "mixed 300,000"};

void BM_ChatBurst(benchmark::State& state) {
  App();
  const std::string burst = kBursts[state.range(0)]();
  double worst = 0, worst_cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<vrl::chat::TForm1>();
    form->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ProcessCpuMs();
    for (size_t at = 0; at < burst.size(); at += 65536) {
      form->IrcClient().ProcessReceived(QByteArray::fromStdString(burst.substr(at, 65536)));
      QCoreApplication::processEvents();
    }
    // What is still gathered is shown.
    benchmark::DoNotOptimize(form->NickEntries().size());
    benchmark::DoNotOptimize(form->FindTab(vrl::chat::kChannel)->PlainText().size());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > worst) {
      worst = ms;
      worst_cpu = ProcessCpuMs() - cpu_start;
    }
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  state.SetLabel(kNames[state.range(0)]);
  vrlbench::Figure(state, worst, 1000, "ms");
  // The processor time of that slowest burst.
  state.counters["cpu_ms"] = worst_cpu;
}
BENCHMARK(BM_ChatBurst)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
