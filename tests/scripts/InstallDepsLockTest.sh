#!/usr/bin/env bash
# scripts/install-deps.sh against a stub package manager (no real apt): while another install
# holds the package manager's lock, each step waits for it and goes on once it is free; a lock
# held past the bound fails, in bounded time; any other failure fails at once.
set -uo pipefail

script="$1/scripts/install-deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# Every package is reported missing, so the script goes on to apt-get.
cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB

# Fails with apt's lock message for the first LOCKED_CALLS calls (every call when "always"),
# or with another error when OTHER_ERROR is set; counts its calls.
cat > "$work/bin/apt-get" <<'STUB'
#!/bin/sh
calls=$(($(cat "$STUB_STATE/calls" 2>/dev/null || echo 0) + 1))
echo "$calls" > "$STUB_STATE/calls"
echo "$*" >> "$STUB_STATE/arguments"
if [ -n "${OTHER_ERROR:-}" ]; then
    echo "E: Unable to locate package nothing-here" >&2
    exit 100
fi
if [ "$LOCKED_CALLS" = always ] || [ "$calls" -le "$LOCKED_CALLS" ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
    exit 100
fi
exit 0
STUB
chmod +x "$work/bin/"*

passed=0
failed=0
check() {
    if eval "$2"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $1 ($2)"
        failed=$((failed + 1))
    fi
}

run() {
    rm -rf "$work/state"
    mkdir -p "$work/state"
    local started=$SECONDS
    env PATH="$work/bin:$PATH" STUB_STATE="$work/state" QUARVEX_APT_LOCK_RETRY=1 QUARVEX_APT_LOCK_WAIT=3 "$@" \
        bash "$script" > "$work/out" 2>&1
    status=$?
    elapsed=$((SECONDS - started))
    calls=$(cat "$work/state/calls" 2>/dev/null || echo 0)
}

# The lock is held for the first two tries of the update: the script waits, then updates and
# installs.
run LOCKED_CALLS=2
check "waits for a lock held a while" '[ "$status" -eq 0 ]'
check "runs update until it goes through, then install" '[ "$calls" -eq 4 ]'
check "installs after the update" '[ "$(tail -n 1 "$work/state/arguments" | cut -d" " -f1)" = install ]'
check "says that it waits" 'grep -q "waiting for it" "$work/out"'

# Held for good: fails once the bound has passed, not before and not much after.
run LOCKED_CALLS=always
check "fails when the lock stays held" '[ "$status" -ne 0 ]'
check "tries again for the bound" '[ "$calls" -ge 3 ] && [ "$calls" -le 5 ]'
check "stops within the bound" '[ "$elapsed" -ge 3 ] && [ "$elapsed" -le 20 ]'
check "says why it gave up" 'grep -q "giving up" "$work/out"'

# Any other error: fails at once, with apt's own message.
run LOCKED_CALLS=0 OTHER_ERROR=1
check "fails at once on another error" '[ "$status" -ne 0 ] && [ "$calls" -eq 1 ]'
check "passes on apt's message" 'grep -q "Unable to locate package" "$work/out"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
