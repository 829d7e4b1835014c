#!/usr/bin/env bash
# Cold start of the till: the time from starting vendra until its "Login Dialog" window is
# shown on the X display, on a demo data directory made once in a temporary folder with its
# own client configuration and station folder. Each run is a new process; the program is ended
# as soon as the window shows. Prints every run and the median.
#
# Goal: a median of at most 1 s.
#
# Needs xdotool and an X display ($DISPLAY, e.g. an Xvfb of your own).
#
# Run: bench/cold_start.sh [runs] [build dir ...]      (default: 9 runs of build-bench)
# With more than one build folder (say, one built before a change), each run starts each of
# them in turn, so that they compare under the same load.
set -euo pipefail
runs=9
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    runs=$1
    shift
fi
builds=()
for b in "${@:-build-bench}"; do
    builds+=("$(cd "$b" && pwd)")
done
build=${builds[0]}
: "${DISPLAY:?an X display is needed, e.g. Xvfb :NN and DISPLAY=:NN}"
# An Xvfb started just before takes a moment to accept clients.
for ((i = 0; i < 100; ++i)); do
    xdotool getdisplaygeometry > /dev/null 2>&1 && break
    sleep 0.1
done
xdotool getdisplaygeometry > /dev/null || { echo "no X display at $DISPLAY" >&2; exit 1; }
root=$(mktemp -d "${TMPDIR:-/tmp}/vendra-cold-start.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/data" "$root/station" "$root/config/vendra"
export XDG_CONFIG_HOME="$root/config"
umask 077
cat > "$XDG_CONFIG_HOME/vendra/client.ini" <<INI
[Aliases]
Rivex=$root/data

[Security]
TablePassword=00112233445566778899AABBCCDDEEFF

[Ports]
COM1=$root/station/COM1.txt
LPT1=$root/station/LPT1.txt
INI
cd "$root/station"
"$build/apps/vendrademo/vendrademo" > /dev/null

now() { date +%s.%N; }

# One start: seconds until the login window is visible. The start asks "Maximise Screen ?"
# before its login: the time from the question to its answer (Escape, which says No) is not
# counted.
start_once() {
    local t0 t1 tq ta pid w
    t0=$(now)
    tq=
    "$1/apps/vendra/vendra" > /dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name '^Login Dialog$' > /dev/null 2>&1; do
        if ! kill -0 "$pid" 2> /dev/null; then
            echo "vendra ended before its login dialog showed" >&2
            exit 1
        fi
        if [ -z "$tq" ] && w=$(xdotool search --onlyvisible --name '^Vendra 1.01 for Windows' \
            2> /dev/null | head -1) && [ -n "$w" ]; then
            tq=$(now)
            xdotool windowfocus --sync "$w" key Escape
            ta=$(now)
        fi
        sleep 0.005
    done
    t1=$(now)
    kill "$pid"
    wait "$pid" 2> /dev/null || true
    if [ -n "$tq" ]; then
        echo "$tq - $t0 + $t1 - $ta" | bc -l
    else
        echo "$t1 - $t0" | bc -l
    fi
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

start_once "$build" > /dev/null # the first start after making the data is not counted
declare -A starts
for ((i = 0; i < runs; ++i)); do
    for b in "${builds[@]}"; do
        starts[$b]+="$(start_once "$b") "
    done
done
for b in "${builds[@]}"; do
    printf '%s\n  start to login: %s\n' "$b" "${starts[$b]}"
    printf '  median %.3f s\n' "$(printf '%s\n' ${starts[$b]} | median)"
done
