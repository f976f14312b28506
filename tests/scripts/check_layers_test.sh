#!/usr/bin/env bash
# The layer check against small trees made here: each case is one file with
# one include, and the check must pass or fail as the table says and name
# the offending line when it fails. An include written <like/this.h> in the
# table is written in angle brackets, any other in quotes.
#
# Usage: check_layers_test.sh path/to/check-layers.sh
set -euo pipefail
CHECK="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# expect including file                         include
CASES=(
  "pass    game/world/players/players.cpp         common/crc32.h"
  "pass    game/world/players/players.cpp         game/world/map/map_grid.h"
  "pass    game/world/players/players.cpp         players.h"
  "pass    game/frame/hud.cpp                     game/world/players/players.h"
  "pass    game/frame/hud.cpp                     game/platform/power_graph.h"
  "pass    game/world/players/players.cpp         game/protocol/protocol.h"
  "pass    game/console/console_exec.cpp          game/protocol/protocol.h"
  "pass    game/app/key_router.cpp                game/menu/menu_edit.h"
  "pass    game/wiring/install.cpp                game/app/key_router.h"
  "pass    game/console/console_exec.cpp          game/frame/frame_state.h"
  "pass    game/main.cpp                          game/console/console_exec.h"
  "pass    game/wiring/install.cpp                game/frame/frame_state.h"
  "pass    game/frame/hud.cpp                     ../world/players/players.h"
  "pass    tests/frame/hud_test.cpp               tests/world/match/world_fixture.h"
  "pass    tests/e2e/run_test.cpp                 setup/settings.h"
  "pass    chat/window/chat_window.cpp            chat/irc_client.h"
  "fail    game/world/players/players.cpp         game/frame/hud.h"
  "fail    game/world/players/players.cpp         game/console/console_exec.h"
  "fail    game/world/players/players.cpp         game/platform/power_graph.h"
  "fail    game/protocol/protocol.cpp             game/world/players/players.h"
  "fail    game/menu/page.cpp                     game/app/key_router.h"
  "fail    game/world/players/players.cpp         ../../frame/hud.h"
  "fail    game/assets/vtdb.cpp                   game/frame/hud.h"
  "fail    game/assets/vtdb.cpp                   game/sound/sound.h"
  "fail    game/sound/sound.cpp                   game/assets/vtdb.h"
  "fail    game/frame/hud.cpp                     game/console/console_exec.h"
  "fail    game/menu/page.cpp                     game/botapi/host.h"
  "fail    game/console/console_exec.cpp          game/wiring/install.h"
  "fail    common/crc32.cpp                       game/world/players/players.h"
  "fail    chat/irc_client.cpp                    game/world/players/players.h"
  "fail    setup/settings.cpp                     chat/irc_client.h"
  "fail    game/shiny/thing.cpp                   common/crc32.h"
  "fail    tests/world/players/players_test.cpp   game/frame/hud.h"
  "fail    tests/world/players/players_test.cpp   tests/frame/frame_fixture.h"
  "fail    tests/world/players/players_test.cpp   tests/e2e/run_program.h"
  "fail    tests/shiny/thing_test.cpp             common/crc32.h"
  "pass    game/frame/hud.cpp                     <game/world/players/players.h>"
  "pass    game/world/players/players.cpp         <common/crc32.h>"
  "pass    game/world/players/players.cpp         <SDL2/SDL.h>"
  "pass    game/world/players/players.cpp         <sys/stat.h>"
  "pass    game/world/players/players.cpp         <cstdint>"
  "pass    game/menu/page.cpp                     <QtWidgets/QWidget>"
  "fail    game/world/players/players.cpp         <game/frame/hud.h>"
  "fail    game/protocol/protocol.cpp             <game/world/players/players.h>"
  "fail    common/crc32.cpp                       <game/world/players/players.h>"
  "fail    chat/irc_client.cpp                    <setup/settings.h>"
  "fail    tests/world/players/players_test.cpp   <tests/frame/frame_fixture.h>"
  "fail    game/shiny/thing.cpp                   <common/crc32.h>"
  "pass    game/world/state/game_vars.def         common/short_string.h"
  "pass    game/console/console_vars.def          game/world/state/game_vars.def"
  "pass    game/protocol/net_messages.def         <common/byte_io.h>"
  "fail    game/world/state/game_vars.def         game/frame/hud.h"
  "fail    game/world/state/game_vars.def         <game/console/console_exec.h>"
  "fail    game/protocol/net_messages.def         game/world/state/game_vars.def"
  "fail    game/frame/effects.cpp                 game/console/console_vars.def"
  "pass    game/world/events/event_apply.cpp      game/world/state/match_state.h"
  "pass    game/world/steps/player_think.cpp      game/world/weapons/weapons.h"
  "pass    game/world/weapons/damage.cpp          ../items/dropped_items.h"
  "pass    game/frame/hud.cpp                     game/world/steps/player_think.h"
  "pass    tests/world/match/match_test.cpp       tests/world/map/map_builder.h"
  "pass    tests/frame/hud_test.cpp               tests/world/steps/step_fixture.h"
  "fail    game/world/map/map_grid.cpp            game/world/players/players.h"
  "fail    game/world/state/match_state.cpp       game/world/ports/net_port.h"
  "fail    game/world/weapons/damage.cpp          game/world/steps/match_time.h"
  "fail    game/world/items/item_pickup.cpp       <game/world/weapons/combat.h>"
  "fail    game/world/players/aim_input.cpp       ../weapons/weapons.h"
  "fail    game/world/ports/player_io.cpp         game/frame/hud.h"
  "fail    game/world/shiny/thing.cpp             common/crc32.h"
  "fail    game/world/loose.cpp                   common/crc32.h"
  "fail    tests/world/map/map_test.cpp           tests/world/match/world_fixture.h"
  "fail    tests/world/map/map_test.cpp           game/world/players/players.h"
  "pass    tests/world/map/map_test.cpp           tests/world/fixtures/world_fixture.h"
  "pass    tests/frame/hud_test.cpp               tests/world/fixtures/world_fixture.h"
  "pass    tests/world/fixtures/world_fixture.h   game/world/events/event_apply.h"
  "pass    tests/world/fixtures/world_fixture.h   tests/world/map/map_builder.h"
  "fail    tests/world/fixtures/world_fixture.h   game/frame/hud.h"
  "fail    game/world/map/map_grid.cpp            tests/world/fixtures/world_fixture.h"
  "fail    game/frame/hud.cpp                     tests/world/fixtures/world_fixture.h"
  "fail    tests/world/shiny/thing_test.cpp       common/crc32.h"
  "fail    tests/world/loose_test.cpp             common/crc32.h"
)

failures=0
n=0
for row in "${CASES[@]}"; do
  read -r expect from inc <<<"$row"
  n=$((n + 1))
  tree="$WORK/$n"
  mkdir -p "$tree/$(dirname "$from")"
  written="\"$inc\""
  [[ "$inc" == \<* ]] && written="$inc"
  printf '// case %d\n#include <vector>\n\n#include %s\n' "$n" "$written" >"$tree/$from"
  set +e
  out="$(bash "$CHECK" "$tree" 2>&1)"
  rc=$?
  set -e
  if [ "$expect" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL: $from including $inc should pass; the check said:"; echo "$out"; failures=$((failures + 1))
  elif [ "$expect" = fail ]; then
    if [ $rc -ne 1 ]; then
      echo "FAIL: $from including $inc should fail (exit $rc):"; echo "$out"; failures=$((failures + 1))
    elif ! grep -qF "$from" <<<"$out"; then
      echo "FAIL: the report for $from including $inc does not name the file:"; echo "$out"; failures=$((failures + 1))
    fi
  fi
done
echo "check_layers_test: $n cases, $failures failed"
[ "$failures" -eq 0 ]
