// The chat window's handling of server lines after the IRC component has
// classified them: the bytes arrive as if from the server, and the window's
// handlers (tabs, nick list, topic, kicks, renames, CTCP, notices) run on an
// off-screen display. Nothing is sent (there is no connection) and nothing
// is written. Tabs other than the channel's are closed when there are more
// than a few, and the window is made afresh now and then so that its state
// stays small.
#include <QApplication>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chat/window/chat_form.h"
#include "fuzz/fuzz_seeds.h"
#include "tests/chat/chat_bursts.h"

// The font configuration library keeps allocations for the life of the
// process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "chat_window_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings are looked for beside the program, where there are none.
    std::error_code ec;
    const auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    qputenv("VRL_HOME", QByteArray::fromStdString(dir));
    qputenv("VRLCHAT_SERVERS", "127.0.0.1:1");
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace

// The window keeps state from input to input (its lines, nicks and tabs,
// and the toolkit's caches of fonts and layouts), so nearly every input
// allocates more than it frees. libFuzzer would take each for a possible
// leak and scan the whole heap after it, a thousand times before it stops
// checking; the scans are left out from the start. Leaks are still looked
// for by the test suite's run of this target, at its end.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char no_leak_scans[] = "-detect_leaks=0";
  args.assign(*argv, *argv + *argc);
  // Right after the program name, so that a flag given on the command line
  // still wins.
  args.insert(args.begin() + 1, no_leak_scans);
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
  return 0;
}

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const char* texts[] = {
      ":irc.test 001 me :Welcome\r\n:irc.test 005 me PREFIX=(ov)@+ CHANMODES=b,k,l,imnst :ok\r\n"
      ":irc.test 332 me #vrl :the topic\r\n:irc.test 353 me = #vrl :me @op +voice plain\r\n"
      ":irc.test 366 me #vrl :End\r\n",
      ":bob!b@h PRIVMSG #vrl :\x03"
      "04hello\x02 all\r\n:bob!b@h PRIVMSG me :private words\r\n"
      ":bob!b@h PRIVMSG #vrl :\x01"
      "ACTION waves\x01\r\n:bob!b@h NOTICE me :note\r\n",
      ":a!u@h JOIN #vrl\r\n:a!u@h NICK :b\r\n:b!u@h MODE #vrl +ov b b\r\n:b!u@h PART #vrl :bye\r\n"
      ":c!u@h QUIT :gone\r\n",
      ":op!o@h KICK #vrl me :out\r\n:irc.test 433 * me :in use\r\n:irc.test 999 me :odd\r\n"
      ":bob!b@h TOPIC #vrl :new topic\r\nPING :irc.test\r\n",
      ":NickServ!s@services.test NOTICE me :identify\r\n:bob!b@h PRIVMSG me :\x01VERSION\x01\r\n",
  };
  for (const char* t : texts) seeds.emplace_back(t, t + std::strlen(t));
  // A big channel's bursts, cut small: a names reply, a netsplit, more
  // private talkers than tabs are kept for, a busy channel and a mix.
  for (const std::string& burst :
       {vrltest::NamesBurst("me", 400), vrltest::NetsplitBurst("me", 150), vrltest::PrivateBurst("me", 40),
        vrltest::ChannelBurst(300), vrltest::MixedBurst("me", 600, 40)})
    seeds.emplace_back(burst.begin(), burst.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App();
  static std::unique_ptr<vrl::chat::TForm1> form;
  static int uses = 0;
  if (!form || ++uses % 500 == 0) {
    form.reset();
    form = std::make_unique<vrl::chat::TForm1>();
  }
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  bytes.append("\r\n");  // no part of a line is kept for the next input
  form->IrcClient().ProcessReceived(bytes);
  // Making a tab and clearing a page cost more than most inputs: private
  // tabs stay open for the next inputs (a nick that talks again finds its
  // tab) until there are more than a few, and the channel page, which keeps
  // its newest lines only, is cleared now and then.
  if (form->TabCaptions().size() > 8) {
    for (int i = static_cast<int>(form->TabCaptions().size()) - 1; i > 0; --i) form->CloseTab(i);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  if (uses % 64 == 0)
    if (vrl::chat::TUser* channel = form->FindTab(vrl::chat::kChannel)) channel->Clear();
  return 0;
}
