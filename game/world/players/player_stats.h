// A player's statistics in the structs that carry them (the statistics
// message and the demo's statistics record): one list of which player
// field goes to which struct field, read in both directions.
#pragma once
#include <type_traits>

#include "game/world/players/players.h"

namespace vrl {

// Calls pair(player field, struct field) for every statistic.
template <class P, class S, class F>
void ForEachStat(P& p, S& s, F pair) {
  pair(p.kills, s.kills);
  pair(p.suicides, s.suicides);
  pair(p.deaths, s.deaths);
  pair(p.damagegiven, s.damage_given);
  pair(p.frags, s.frags);
  pair(p.damagetaken, s.damage_received);
  pair(p.impressive, s.impressive);
  pair(p.excellent, s.excellent);
  pair(p.humiliation, s.humiliation);
  pair(p.gauntlet_hits, s.hits_gauntlet);
  pair(p.mg_hits, s.hits_machinegun);
  pair(p.sg_hits, s.hits_shotgun);
  pair(p.gl_hits, s.hits_grenade);
  pair(p.rl_hits, s.hits_rocket);
  pair(p.sh_hits, s.hits_shaft);
  pair(p.pg_hits, s.hits_plasma);
  pair(p.rg_hits, s.hits_railgun);
  pair(p.bfg_hits, s.hits_bfg);
  pair(p.mg_shots, s.shots_machinegun);
  pair(p.sg_shots, s.shots_shotgun);
  pair(p.gl_shots, s.shots_grenade);
  pair(p.rl_shots, s.shots_rocket);
  pair(p.sh_shots, s.shots_shaft);
  pair(p.pg_shots, s.shots_plasma);
  pair(p.rg_shots, s.shots_railgun);
  pair(p.bfg_shots, s.shots_bfg);
}

// The statistics of a player, with the player's id.
template <class S>
S PlayerStatsOf(const Tplayer& p) {
  S s;
  s.player = p.dxid;
  ForEachStat(p, s, [](const auto& from, auto& to) { to = static_cast<std::remove_reference_t<decltype(to)>>(from); });
  return s;
}

// The statistics taken into a player.
template <class S>
void TakePlayerStats(Tplayer& p, const S& s) {
  ForEachStat(p, s, [](auto& to, const auto& from) { to = static_cast<std::remove_reference_t<decltype(to)>>(from); });
}

}  // namespace vrl
