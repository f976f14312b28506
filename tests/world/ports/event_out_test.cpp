// What this program sends, through the one vocabulary of event_out.h: each
// operation reaches its transport entry with the bytes of the message, and
// the kind's row decides whether the copy is acknowledged and whether a
// broadcast goes out once more; only the sender-chosen kinds take the
// site's choice, and no other send can be given one.
#include "game/world/ports/event_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

struct Copy {
  std::string to;
  uint8_t kind;
  bool acknowledged;
  bool operator==(const Copy&) const = default;
};
std::vector<Copy>& Copies() {
  static std::vector<Copy> c;
  return c;
}
std::ostream& operator<<(std::ostream& os, const Copy& c) {
  return os << c.to << ' ' << int(c.kind) << (c.acknowledged ? " acknowledged" : " plain");
}

class EventOut : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorldServices();
    SetNetworkRole(NetRole::kLocal);
    Copies().clear();
    auto& port = NetPort();
    port.SendToAll = [](const uint8_t* m, size_t, bool a) { Copies().push_back({"all", m[0], a}); };
    port.SendToHost = [](const uint8_t* m, size_t, bool a) { Copies().push_back({"host", m[0], a}); };
    port.SendToAddress = [](const std::string& ip, uint16_t, const uint8_t* m, size_t, bool a) {
      Copies().push_back({"address " + ip, m[0], a});
    };
    port.SendToAllExcept = [](const std::string& ip, uint16_t, const uint8_t* m, size_t, bool a) {
      Copies().push_back({"all but " + ip, m[0], a});
    };
    port.ScheduleRebroadcast = [](const uint8_t* m, size_t) { Copies().push_back({"again", m[0], true}); };
  }
  void TearDown() override {
    ResetWorldServices();
    SetNetworkRole(NetRole::kLocal);
  }
};

TEST_F(EventOut, EachOperationTakesTheRowsDelivery) {
  SetNetworkRole(NetRole::kServer);
  SendToAll(ItemTakenMsg{});
  SendToAll(MatchStateMsg{.mode = kMatchStarts});
  SendToAll(MatchStateMsg{.mode = kMatchOver});
  SendToAll(TimeWarningMsg{.warning = 0});
  SendToAll(TimeWarningMsg{.warning = 1});
  SendToAddress("10.0.0.5", 1, MatchStateMsg{.mode = kMatchOver});
  RelayToOthers("10.0.0.6", 2, SayMsg{});
  RelayToOthers("10.0.0.6", 2, CeaseFireMsg{});
  SendToHost(ShaftStartMsg{});
  SendToAll(ShaftStartMsg{});
  SendToAll(ObjDestroyMsg{}, SendAs::kPlain);
  SendToHost(VoteMsg{}, SendAs::kReliable);
  EXPECT_EQ(Copies(), (std::vector<Copy>{{"all", MMP_ITEMTAKEN, true},
                                         {"again", MMP_ITEMTAKEN, true},
                                         {"all", MMP_MATCHSTATE, true},
                                         {"again", MMP_MATCHSTATE, true},
                                         {"all", MMP_MATCHSTATE, true},
                                         {"all", MMP_TIMEWARNING, true},
                                         {"all", MMP_TIMEWARNING, false},
                                         {"address 10.0.0.5", MMP_MATCHSTATE, true},
                                         {"all but 10.0.0.6", MMP_SAY, false},
                                         {"all but 10.0.0.6", MMP_CEASEFIRE, true},
                                         {"host", MMP_SHAFTSTART, false},
                                         {"all", MMP_SHAFTSTART, true},
                                         {"all", TMP_cl_ObjDestroy, false},
                                         {"host", MMP_VOTE, true}}));
}

TEST_F(EventOut, ThisMachinesMessageGoesByRole) {
  for (const NetRole role : {NetRole::kLocal, NetRole::kServer, NetRole::kClient}) {
    SetNetworkRole(role);
    SendFromThisMachine(CeaseFireMsg{});
    SendFromThisMachine(CallVoteMsg{}, SendAs::kReliable);
  }
  EXPECT_EQ(Copies(), (std::vector<Copy>{{"all", MMP_CEASEFIRE, false},
                                         {"all", MMP_CALLVOTE, true},
                                         {"host", MMP_CEASEFIRE, false},
                                         {"host", MMP_CALLVOTE, true}}));
}

// A site cannot pass a choice for a kind whose row makes it, must pass one
// for a sender-chosen kind, and cannot send a kind that is never sent.
template <class M>
concept TakesAFlag = requires(const M& m) {
  SendToAll(m, true);
};
template <class M>
concept TakesAChoice = requires(const M& m) {
  SendToAll(m, SendAs::kReliable);
};
template <class M>
concept SendsAlone = requires(const M& m) {
  SendToAll(m);
};

TEST_F(EventOut, OnlySenderChosenKindsTakeTheSitesChoice) {
  static_assert(!TakesAFlag<DamageMsg> && !TakesAFlag<ObjDestroyMsg>);
  static_assert(!TakesAChoice<DamageMsg> && SendsAlone<DamageMsg>);
  static_assert(TakesAChoice<ObjDestroyMsg> && !SendsAlone<ObjDestroyMsg>);
  static_assert(!TakesAChoice<BulletImpactMsg> && !SendsAlone<BulletImpactMsg>);
  SUCCEED();
}

}  // namespace
}  // namespace vrl
