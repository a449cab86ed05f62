#!/usr/bin/env bash
# Runs a program on an X display of its own, as a user's desktop has one: a virtual X server
# (Xvfb, 1920 x 1200, 24 bits) with a window manager (openbox). Both go when the program ends.
# A test program that is only asked for its list of tests runs without them.
set -u

for argument in "$@"; do
    if [ "$argument" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done

scratch=$(mktemp -d)
server=""
manager=""

finish() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT

# The server picks a free display itself and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/server.log" &
server=$!

for _ in $(seq 200); do
    [ -s "$scratch/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done

if [ ! -s "$scratch/display" ]; then
    echo "with-display: the virtual X server did not start:" >&2
    cat "$scratch/server.log" >&2
    exit 1
fi

export DISPLAY=":$(head -n 1 "$scratch/display")"

# openbox runs the start-up command once it manages the screen.
openbox --sm-disable --startup "touch $scratch/manager-ready" >"$scratch/manager.log" 2>&1 &
manager=$!

for _ in $(seq 200); do
    [ -e "$scratch/manager-ready" ] && break
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.05
done

if [ ! -e "$scratch/manager-ready" ]; then
    echo "with-display: the window manager did not start:" >&2
    cat "$scratch/manager.log" >&2
    exit 1
fi

"$@"
