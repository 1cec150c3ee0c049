#!/usr/bin/env bash
# Keeps the console's areas in layers: a file of an area may include headers of its own area and
# of the layers below it, never of a peer in its own layer nor of a layer above; nor may it
# declare anything in the namespace of such an area (a type declared ahead names that area as
# much as its header would). Tests (*_test.cpp, *_test_support.h) are held to the same rule
# upwards: a test that composes a higher area belongs with that area's tests. A test may bring a
# peer's part where the composition hands its area one (the rundown store behind the device
# area's GPI actions, the knob's arithmetic behind the replay desk).
#
# The layers, bottom to top (an area is a folder console/<area>/, its subfolders included):
#   1  foundation        (with foundation/station: the contracts every area uses, and
#                         FoundationParts, the foundation's share of the station)
#   2  serverlink        (ServerLinkParts: the foundation's share and the link's)
#   3  mediadb rundown devices
#   4  parts             (StationParts: every share, for the areas above; it alone sees layer 3
#                         whole)
#   5  newsroom windows playout shotbox replay mainwindow
#   6  app               (the composition; app/wiring joins one area to another)
# A new area is added to its layer here and in README.md's Layout.
#
# Usage: check_console_layers.sh [SOURCE_ROOT]    (default: the folder above this script)
#        check_console_layers.sh --self-test
set -euo pipefail

readonly LAYERS="foundation:1 serverlink:2 mediadb:3 rundown:3 devices:3 parts:4 newsroom:5
windows:5 playout:5 shotbox:5 replay:5 mainwindow:5 app:6"

check() {
  local root="$1"
  [[ -d "$root/console" ]] || { echo "no console/ under $root" >&2; return 2; }
  (
    cd "$root"
    find console -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
      sort -z | xargs -0 -r grep -H -n -E \
        -e '^[[:space:]]*#[[:space:]]*include[[:space:]]+"console/' \
        -e '^[[:space:]]*namespace[[:space:]]+[A-Za-z_]' |
      awk -v layers="$LAYERS" '
        BEGIN {
          n = split(layers, pairs, /[[:space:]]+/)
          for (i = 1; i <= n; ++i) { split(pairs[i], kv, ":"); layer[kv[1]] = kv[2] }
          bad = 0
        }
        {
          # file:line:#include "console/<area>/..."  or  file:line:namespace <name> ...
          file = $0; sub(/:.*/, "", file)
          rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
          text = substr(rest, length(line) + 2)
          split(file, f, "/")
          from = f[2]
          test = file ~ /(_test\.cpp|_test_support\.h)$/
          if (!(from in layer)) { printf "%s: area \"%s\" is in no layer\n", file, from; bad = 1; next }
          if (text ~ /^[[:space:]]*namespace/) {
            # A namespace named after an area is that area'"'"'s: declaring a type in it ahead
            # names the area as surely as including its header does. Other namespaces are free.
            to = text; sub(/^[[:space:]]*namespace[[:space:]]+/, "", to); sub(/[^A-Za-z0-9_].*/, "", to)
            if (!(to in layer) || from == to) next
            what = "declares in namespace " to
          } else {
            inc = text; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
            split(inc, t, "/")
            to = t[2]
            if (!(to in layer)) { printf "%s:%s: includes %s of area \"%s\", which is in no layer\n", file, line, inc, to; bad = 1; next }
            if (from == to) next
            what = "includes " inc
          }
          if (layer[to] > layer[from]) {
            printf "%s:%s: %s, a higher layer (%s above %s)\n", file, line, what, to, from; bad = 1
          } else if (layer[to] == layer[from] && !test) {
            printf "%s:%s: %s of its peer %s (one layer: neither names the other)\n", file, line, what, to; bad = 1
          }
        }
        END { exit bad }'
  )
}

self_test() {
  local dir
  dir="$(mktemp -d)"
  trap 'rm -rf "$dir"' RETURN
  mkdir -p "$dir/console/foundation" "$dir/console/rundown/ui" "$dir/console/devices" \
    "$dir/console/app/wiring"
  printf '#include "console/foundation/a.h"\n' > "$dir/console/rundown/ui/down.cpp"
  printf 'namespace foundation {\nclass A;\n}\nnamespace op = foundation::op;\n' \
    > "$dir/console/rundown/ahead.h"
  printf '#include "console/devices/b.h"\n#include "console/rundown/c.h"\n' \
    > "$dir/console/app/wiring/join.cpp"
  printf '#include "console/rundown/c.h"\n' > "$dir/console/devices/peer_test.cpp"
  check "$dir" > /dev/null || { echo "self-test: a sound tree was refused" >&2; return 1; }
  local case out
  for case in 'foundation/up.h:#include "console/serverlink/x.h"' \
              'devices/peer.cpp:  #  include "console/rundown/x.h"' \
              'rundown/ui/up.cpp:#include "console/newsroom/x.h"' \
              'nowhere/x.cpp:#include "console/foundation/a.h"' \
              'foundation/ahead.h:namespace rundown {' \
              'devices/ahead.h:  namespace mediadb::detail {' \
              'foundation/ui/up_test.cpp:#include "console/serverlink/x.h"' \
              'mediadb/ui/up_test_support.h:#include "console/app/wiring/x.h"'; do
    local file="${case%%:*}" text="${case#*:}"
    mkdir -p "$dir/console/$(dirname "$file")"
    printf '%s\n' "$text" > "$dir/console/$file"
    if out="$(check "$dir")"; then
      echo "self-test: console/$file was let through" >&2; return 1
    fi
    grep -q "console/$file" <<< "$out" || { echo "self-test: not named: $out" >&2; return 1; }
    rm "$dir/console/$file"
  done
  echo "self-test passed"
}

if [[ "${1:-}" == "--self-test" ]]; then
  self_test
else
  root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
  if check "$root"; then echo "console layers: every include and declaration points down"; else
    echo "console layers: includes or declarations point up or sideways (see the layer list in $0)" >&2
    exit 1
  fi
fi
