// Small checks and counts the network code shares: the form of dotted
// address texts, who a sender is, and the player slots by kind.
#pragma once
#include <cstdint>
#include <string_view>

namespace vrl {

// True for a text of more than 6 characters with exactly three dots and no
// character from "A" (code 65) up; digits, dots, blanks, signs and ":" pass.
bool IsValidAddress(std::string_view text);
// True when the text holds no ".".
bool IsInvalidAddress(std::string_view text);

// "127.0.0.1" and the address of any occupied player slot or spectator
// (any port); on a client also its server's address.
bool IsKnownAddress(std::string_view address);
// The address a client's server has.
bool IsServerAddress(std::string_view address);
// The address and the port a client's server has.
bool IsServerEndpoint(std::string_view address, uint16_t port);
// While a connect is pending: the server's address and the port the
// connect named (the server being joined may answer from there).
bool IsConnectEndpoint(std::string_view address, uint16_t port);
// While a connect is pending, the join answer may come from the port the
// connect named: the server's port is learned from that answer.
bool IsJoinAnswerFromConnectPort(uint8_t kind, std::string_view address, uint16_t port);

// Occupied slots: remote and not a bot; bots (control kind 2).
uint8_t RemoteHumanCount();
uint8_t BotCount();

}  // namespace vrl
