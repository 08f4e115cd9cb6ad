#!/usr/bin/env bash
# Runs a command on the X display named by DISPLAY with a window manager beside it when one is
# installed (openbox), and says so through KE_WINDOW_MANAGER: a window leaves full screen at its
# old size only through a window manager.
set -euo pipefail
if command -v openbox >/dev/null 2>&1; then
  ready=$(mktemp -u)
  openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  trap 'kill "$wm" 2>/dev/null || true; rm -f "$ready"' EXIT
  # openbox runs the start-up command once it manages the screen.
  for _ in $(seq 200); do
    if [ -e "$ready" ]; then break; fi
    sleep 0.05
  done
  if [ -e "$ready" ]; then export KE_WINDOW_MANAGER=openbox; fi
fi
"$@"
