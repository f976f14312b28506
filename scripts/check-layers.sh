#!/usr/bin/env bash
# Fails when a source file includes a header from a folder above its own.
#
# Usage: scripts/check-layers.sh [ROOT]   (ROOT defaults to this checkout)
#
# The layers, lowest first (a folder may include its own headers and those
# of the folders listed for it):
#   common
#   game/platform, game/protocol       common
#   game/world                         common, game/protocol, and in
#                                      itself its folders in their order:
#     state, ports, map, objects, players, match, items, weapons, steps,
#     events (each may include those before it)
#   game/assets, game/sound            + game/platform, game/world
#   game/frame                         + game/assets, game/sound
#   game/console                       + game/frame
#   game/net                           + game/console
#   game/demo                          + game/net
#   game/menu, game/botapi             + game/demo
#   game/app                           + game/menu, game/botapi
#   game/main.cpp, game/wiring         every game folder
#   editor                             common, game/assets (map format, asset readers)
#   chat, setup                        common
#   tools                              common and the game libraries
#   bench, fuzz, tests/e2e             anything
# A test folder tests/X stands in the layer of X (tests/world/map of
# game/world/map, tests/common of common, ...) and includes fixtures of
# tests/Y only where X may include Y. tests/world/fixtures holds the
# fixtures that set up and reset the whole world: it stands above the
# world's folders and every test may include it (no game source may).
# A folder under game/, game/world/ or tests/ that is not in this list is
# an error, so that a new folder gets its place on purpose; so is a source
# file straight in game/world or tests/world. The layers above game/world
# see it as one layer.
#
# Includes are read as written: "dir/file.h" from the root, "./x.h" and
# "../x.h" from the including file's folder, and "file.h" from the
# including file's own folder (always allowed). <dir/file.h> is read from
# the root too when dir is a project folder; other angle includes (<vector>,
# <SDL2/SDL.h>) are system headers and left alone. Headers, sources and the
# .def tables that headers include are all read.
set -euo pipefail

ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$ROOT"

dirs=()
for d in common game editor chat setup tools tests bench fuzz; do
  [ -d "$d" ] && dirs+=("$d")
done
[ ${#dirs[@]} -gt 0 ] || { echo "check-layers: no source folders under $ROOT" >&2; exit 2; }

{ grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.def' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "${dirs[@]}" || true; } |
awk '
function set(layer, list) { allowed[layer] = " " layer " " list " " }
BEGIN {
  g1 = "common"
  set("common", "")
  set("game/platform", g1)
  set("game/protocol", g1)
  set("game/world", g1 " game/protocol")
  # The folders of the world, lowest first.
  nworld = split("state ports map objects players match items weapons steps events", world_order, " ")
  below = g1 " game/protocol"
  for (i = 1; i <= nworld; i++) {
    set("game/world/" world_order[i], below)
    below = below " game/world/" world_order[i]
  }
  # Test fixtures over the whole world, for the tests of any folder.
  set("tests/world/fixtures", below)
  g2 = g1 " game/platform game/protocol game/world"
  set("game/assets", g2)
  set("game/sound", g2)
  g3 = g2 " game/assets game/sound"
  set("game/frame", g3)
  g4 = g3 " game/frame"
  set("game/console", g4)
  g5 = g4 " game/console"
  set("game/net", g5)
  g6 = g5 " game/net"
  set("game/demo", g6)
  g7 = g6 " game/demo"
  set("game/menu", g7)
  set("game/botapi", g7)
  g8 = g7 " game/menu game/botapi"
  set("game/app", g8)
  all_game = g8 " game/app"
  set("game", all_game)
  set("editor", "common game/assets")
  set("chat", "common")
  set("setup", "common")
  set("tools", all_game)
  top = 1
  bad = 0
}
# The layer a path belongs to; "" for paths outside the project folders
# (left alone), "?" for a project folder missing from the order.
function layer_of(p,   n, c) {
  n = split(p, c, "/")
  if (c[1] == "common" || c[1] == "editor" || c[1] == "chat" || c[1] == "setup" || c[1] == "tools") return c[1]
  if (c[1] == "bench" || c[1] == "fuzz") return "top"
  if (c[1] == "game") {
    if (n == 2 || c[2] == "wiring") return "game"
    if (c[2] == "world") return world_layer(c[3], n)
    if (("game/" c[2]) in allowed) return "game/" c[2]
    return "?"
  }
  if (c[1] == "tests") {
    if (n == 2) return "top"
    if (c[2] == "e2e") return "top"
    if (c[2] == "wiring") return "game"
    if (c[2] == "common" || c[2] == "editor" || c[2] == "chat" || c[2] == "setup" || c[2] == "tools") return c[2]
    if (c[2] == "world" && c[3] == "fixtures" && n > 3) return "tests/world/fixtures"
    if (c[2] == "world") return world_layer(c[3], n)
    if (("game/" c[2]) in allowed) return "game/" c[2]
    return "?"
  }
  return ""
}
# The layer of a path under game/world/ or tests/world/ whose third part is
# `folder` and which has `n` parts: "?" for a file straight in world/ or in a
# folder missing from the order.
function world_layer(folder, n) {
  if (n > 3 && ("game/world/" folder) in allowed) return "game/world/" folder
  return "?"
}
# Joins a relative include onto the folder of the including file.
function resolve(dir, inc,   parts, n, i, out, m, k, s) {
  n = split(dir "/" inc, parts, "/")
  m = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") { if (m > 0) m--; else return "../" inc; continue }
    out[++m] = parts[i]
  }
  s = ""
  for (k = 1; k <= m; k++) s = s (k > 1 ? "/" : "") out[k]
  return s
}
{
  # grep prints file:line:text
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  angle = (text ~ /include[[:space:]]*</)
  inc = text
  if (angle) { sub(/^[^<]*</, "", inc); sub(/>.*/, "", inc); shown = "<" inc ">" }
  else { sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc); shown = "\"" inc "\"" }
  if (inc !~ /\//) next                       # own folder, or a system header
  dir = file; sub(/\/[^\/]*$/, "", dir)
  target = inc
  if (angle) {
    if (layer_of(inc) == "") next             # a system header
  } else if (inc ~ /^\.\.?\//) target = resolve(dir, inc)
  from = layer_of(file)
  to = layer_of(target)
  if (from == "?") {
    if (!(file in reported)) { print file ": its folder has no place in the layer order"; reported[file] = 1; bad++ }
    next
  }
  if (to == "") {
    if (inc ~ /^\.\.?\//) { print file ":" line ": includes " shown " outside the project folders"; bad++ }
    next
  }
  if (to == "?") { print file ":" line ": includes " shown " from a folder with no place in the layer order"; bad++; next }
  if (from == "top" || from == to) next
  # Fixtures of the whole world serve every test, and no game source.
  if (to == "tests/world/fixtures") {
    if (file ~ /^tests\//) next
    print file ":" line ": " from " may not include " shown " (test fixtures)"
    bad++
    next
  }
  # Outside the world its folders are one layer.
  if (from !~ /^(game|tests)\/world\// && to ~ /^game\/world\//) to = "game/world"
  if (to == "top" || index(allowed[from], " " to " ") == 0) {
    print file ":" line ": " from " may not include " shown " (" to ")"
    bad++
  }
}
END {
  if (bad > 0) { print "check-layers: " bad " include(s) or folder(s) out of the layer order"; exit 1 }
  print "check-layers: every include points down"
}
'
