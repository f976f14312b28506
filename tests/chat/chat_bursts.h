// What a big channel sends a chat client in one go, as server bytes: a
// names reply of many nicks, a netsplit, a private message from each of
// many nicks, a busy channel, and a long mix of everything. Used by the
// whole-program test, the benchmark and the fuzz seeds (in small sizes).
#pragma once
#include <string>

namespace vrltest {

inline const char* kBurstServer = "irc.test";

// The names reply of `count` nicks "<prefix><i>" for #vrl, about 50 nicks
// per line as servers cut it, ended by 366.
inline std::string NamesBurst(const std::string& me, int count, const std::string& prefix = "n") {
  std::string out, line;
  const std::string head = std::string(":") + kBurstServer + " 353 " + me + " = #vrl :";
  for (int i = 0; i < count; ++i) {
    if (line.empty()) line = head;
    line += (i % 17 == 0 ? "@" : i % 5 == 0 ? "+" : "") + prefix + std::to_string(i) + ' ';
    if (line.size() > 440 || i + 1 == count) {
      out += line + "\r\n";
      line.clear();
    }
  }
  out += std::string(":") + kBurstServer + " 366 " + me + " #vrl :End of NAMES list\r\n";
  return out;
}

// `count` names, then each of them quits.
inline std::string NetsplitBurst(const std::string& me, int count) {
  std::string out = NamesBurst(me, count, "s");
  for (int i = 0; i < count; ++i) out += ":s" + std::to_string(i) + "!u@split.test QUIT :far.test near.test\r\n";
  return out;
}

// One private message from each of `count` nicks.
inline std::string PrivateBurst(const std::string& me, int count) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += ":p" + std::to_string(i) + "!u@h.test PRIVMSG " + me + " :hello from number " + std::to_string(i) + "\r\n";
  return out;
}

// `count` lines said in #vrl by a few nicks.
inline std::string ChannelBurst(int count) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += ":talker" + std::to_string(i % 7) + "!u@h.test PRIVMSG #vrl :line " + std::to_string(i) +
           " of a busy channel, with some words to lay out\r\n";
  return out;
}

// `count` lines of every kind from `nicks` nicks: joins, parts, quits, nick
// changes, modes, channel and private messages, notices and actions.
inline std::string MixedBurst(const std::string& me, int count, int nicks) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const std::string nick = "m" + std::to_string((i * 7919LL) % nicks);
    const std::string from = ":" + nick + "!u@h.test ";
    switch (i % 12) {
      case 0:
        out += from + "JOIN #vrl\r\n";
        break;
      case 1:
        out += from + "PART #vrl :later\r\n";
        break;
      case 2:
        out += from + "QUIT :gone\r\n";
        break;
      case 3:
        out += from + "MODE #vrl +ov " + nick + " " + nick + "\r\n";
        break;
      case 4:
        out += from + "PRIVMSG " + me + " :private line " + std::to_string(i) + "\r\n";
        break;
      case 5:
        out += from + "NOTICE #vrl :notice " + std::to_string(i) + "\r\n";
        break;
      case 6:
        out += from +
               "PRIVMSG #vrl :\x01"
               "ACTION waves " +
               std::to_string(i) + "\x01\r\n";
        break;
      case 7:
        out += from + "NICK :" + nick + "x\r\n:" + nick + "x!u@h.test NICK :" + nick + "\r\n";
        break;
      default:
        out += from +
               "PRIVMSG #vrl :\x03"
               "04line\x02 " +
               std::to_string(i) + " in the mix\r\n";
        break;
    }
  }
  return out;
}

}  // namespace vrltest
