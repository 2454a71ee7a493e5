#!/usr/bin/env bash
# scripts/demo-install: the first start lays out every program file; the next keeps what the user changed
# (Chart.ind, chartind.dat, user.cfg) and brings the rest up to date.
# Usage: test_demo_install.sh DEMO_INSTALL
set -euo pipefail
install=${1:?usage: test_demo_install.sh DEMO_INSTALL}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bin=$tmp/bin run=$tmp/run
mkdir -p "$bin"
files=(zubpro Chart.ind chartind.dat user.cfg Simplified.lng desksim.ini)
fail() { echo "FAIL: $*"; exit 1; }
build() { for f in "${files[@]}" desksim; do echo "$1 $f" >"$bin/$f"; done; }
expect() { [ "$(cat "$run/$1")" = "$2" ] || fail "$1 holds '$(cat "$run/$1")', not '$2'"; }

build first
"$install" "$bin" "$run"
for f in "${files[@]}"; do expect "$f" "first $f"; done
[ ! -e "$run/desksim" ] || fail "the desk's program was laid into the program folder"

for f in Chart.ind chartind.dat user.cfg; do echo "changed by the user" >"$run/$f"; done
build second
"$install" "$bin" "$run"
for f in Chart.ind chartind.dat user.cfg; do expect "$f" "changed by the user"; done
for f in zubpro Simplified.lng desksim.ini; do expect "$f" "second $f"; done

# A file the user removed comes back from the build.
rm "$run/Chart.ind"
"$install" "$bin" "$run"
expect Chart.ind "second Chart.ind"
echo "demo-install keeps the user's files"
