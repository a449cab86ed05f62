#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need,
# only when one of them is missing.
#
# When another package install holds the package manager's lock (unattended upgrades, another
# terminal), apt-get fails at once with "Could not get lock ... held by process": each apt-get
# step then waits for the lock, retrying every QUARVEX_APT_LOCK_RETRY seconds (5) for at most
# QUARVEX_APT_LOCK_WAIT seconds (600), and fails only after that.
set -euo pipefail

packages=(
    build-essential cmake pkg-config patch
    juce-modules-source
    libfreetype-dev libasound2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libexpat1-dev
    libgtest-dev googletest
    fonts-inter fonts-league-mono fonts-dejavu-core
    xvfb xauth openbox libxtst-dev
)

lock_wait_seconds=${QUARVEX_APT_LOCK_WAIT:-600}
lock_retry_seconds=${QUARVEX_APT_LOCK_RETRY:-5}

# Runs the command; while it fails because another program holds the package manager's lock,
# waits and runs it again, within the bound above. Any other failure ends it at once.
run_waiting_for_lock() {
    local waited=0 status output
    output=$(mktemp)
    while :; do
        status=0
        "$@" 2>&1 | tee "$output" || status=${PIPESTATUS[0]}
        if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$output"; then
            rm -f "$output"
            return "$status"
        fi
        if [ "$waited" -ge "$lock_wait_seconds" ]; then
            echo "Another program still holds the package manager's lock after ${waited} s; giving up." >&2
            rm -f "$output"
            return "$status"
        fi
        echo "Another program holds the package manager's lock; waiting for it (${waited} s of at most ${lock_wait_seconds} s)." >&2
        sleep "$lock_retry_seconds"
        waited=$((waited + lock_retry_seconds))
    done
}

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
run_waiting_for_lock "${sudo_cmd[@]}" apt-get update -qq
run_waiting_for_lock env DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
