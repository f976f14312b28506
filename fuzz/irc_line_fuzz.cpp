// Server bytes through the chat's receive path: line assembly, decoding,
// classification, the CTCP answers and the ISUPPORT reader, plus the
// window's colour stripping and nick list over the same lines (joins,
// parts, quits, kicks, renames and modes), which must stay consistent.
// Nothing here outlives an input: without sanitizers, 20,000 inputs peak
// at well under 1 MB of heap. Under the address sanitizer a run's memory
// still grows, by the sanitizer's own keeping (freed blocks held back, the
// stack of each allocation recorded once per distinct path); with
// ASAN_OPTIONS=quarantine_size_mb=0:malloc_context_size=0 it stays flat.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chat/chat_text.h"
#include "chat/irc_parse.h"
#include "fuzz/fuzz_seeds.h"
#include "tests/chat/chat_bursts.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const char* lines[] = {
      ":irc.test 001 ann :Welcome ann!~a@127.0.0.1\r\n:irc.test 005 ann PREFIX=(qaohv)~&@%+ "
      "CHANMODES=beI,k,l,imnst NICKLEN=9 CASEMAPPING=ascii :ok\r\n",
      ":irc.test 353 ann = #vrl :ann @bob +carl %dan ~eve\r\n:irc.test 366 ann #vrl :End\r\n",
      "PING :irc.test\r\n:bob!b@h PRIVMSG #vrl :\x03"
      "04hello\x02 all\r\n",
      ":bob!b@h PRIVMSG ann :\x01PING 1 2\x01\r\n:bob!b@h PRIVMSG ann :\x01"
      "DCC SEND f 3232235777 5000 12\x01\r\n",
      ":bob!b@h MODE #vrl +ovb-k ann bob *!*@x key\r\n:bob!b@h KICK #vrl ann :out\r\n",
      ":bob!b@h TOPIC #c :\r\n:bob!b@h PART #c :bye\r\n:bob!b@h NICK :rob\r\n:bob!b@h QUIT :\r\n",
  };
  for (const char* l : lines) seeds.emplace_back(l, l + std::strlen(l));
  for (const std::string& burst : {vrltest::NetsplitBurst("me", 150), vrltest::MixedBurst("me", 400, 40)})
    seeds.emplace_back(burst.begin(), burst.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrl::chat;
  TLineAssembler assembler;
  std::vector<QByteArray> lines;
  // Two reads, split in the middle, as a socket may deliver them.
  const size_t half = size / 2;
  assembler.Feed(reinterpret_cast<const char*>(data), static_cast<int64_t>(half), lines);
  assembler.Feed(reinterpret_cast<const char*>(data) + half, static_cast<int64_t>(size - half), lines);
  if (assembler.Pending() > TLineAssembler::kMaxLine) __builtin_trap();
  TServerSupport support;
  TNickList nicks;
  for (const QByteArray& raw : lines) {
    const QByteArray clean = CleanReceivedLine(raw);
    if (clean.isEmpty()) continue;
    const QString line = DecodeIrcLine(clean);
    const IrcEvent e = ClassifyLine(line);
    if (e.kind == IrcEventKind::UnknownNumeric && e.numeric == QStringLiteral("005")) support.ParseIsupport(e.Tokens());
    nicks.SetSupport(support);
    const QStringList answers = CtcpAnswerLines(e, QStringLiteral("v"), QStringLiteral("default"),
                                                QStringLiteral("<<none>>"), QStringLiteral("now"));
    (void)answers;
    StripIrcColors(line);
    if (e.kind == IrcEventKind::Numeric353) nicks.Fill(e.text);
    if (e.kind == IrcEventKind::Join) nicks.Add(e.shortfrom);
    if (e.kind == IrcEventKind::Raw && WordAt(line, 1) == QStringLiteral("MODE"))
      nicks.ApplyModes(WordAt(line, 3), WordsFrom(line, 4));
    if (e.kind == IrcEventKind::NickChange) nicks.Rename(e.shortfrom, e.text);
    if (e.kind == IrcEventKind::Quit || e.kind == IrcEventKind::Part) nicks.Remove(e.shortfrom);
    if (e.kind == IrcEventKind::Kick) nicks.Remove(WordAt(line, 3));
    if (nicks.Count() > TNickList::kMaxNicks) __builtin_trap();
  }
  // Every entry is found where it is listed, and listed once.
  const QStringList& entries = nicks.Entries();
  if (entries.size() != nicks.Count()) __builtin_trap();
  for (int i = 0; i < entries.size(); ++i)
    if (nicks.Find(entries[i]) != i) __builtin_trap();
  return 0;
}
