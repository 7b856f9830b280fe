#!/bin/sh
# Runs a command inside a private D-Bus session whose Secret Service is a throwaway GNOME Keyring,
# created and unlocked here, so the real libsecret path can be tested without touching the
# user's own keyring. The keyring daemon ends with the session bus.
#   run_with_keyring.sh <command> [args...]
set -eu
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run_with_keyring.sh: $tool is not installed" >&2
    exit 1
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vx-keyring-XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY \
  HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache" \
  XDG_RUNTIME_DIR="$scratch/run" VENDRIX_TEST_SECRET_SERVICE=1 \
  dbus-run-session -- sh -c '
    # --login creates the login keyring with this password and leaves it unlocked.
    printf %s vendrix-test | gnome-keyring-daemon --daemonize --login --components=secrets >/dev/null
    gnome-keyring-daemon --start --components=secrets >/dev/null
    exec "$@"' sh "$@" || status=$?
exit "$status"
