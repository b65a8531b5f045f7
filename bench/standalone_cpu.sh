#!/usr/bin/env bash
# The message thread of the real Standalone apps (the full chain and the edition), measured as a
# user runs them: on an X server (Xvfb) with a window manager (openbox), playing a song through a
# sound server's null sink. Prints a table of the main thread's share of one core per view, with
# the song playing and with the transport stopped (the edition's main view also after a click on a
# style chip). Timing-dependent: not part of the test suite.
#
#   bench/standalone_cpu.sh [BUILD_DIR] [--seconds=N] [--perf=DIR] [--only=full-chain|edition]
#
# BUILD_DIR (default build) is a Release tree configured with -DVYR_EXTRA_PRODUCTS=0. Needs
# xvfb-run, openbox, pulseaudio (with pactl) and ALSA's PulseAudio plug-in (libasound2-plugins).
set -euo pipefail
cd "$(dirname "$0")/.."
build="build"
if [[ $# -gt 0 && "$1" != --* ]]; then
  build="$1"
  shift
fi
tool="$build/bench/vyr_standalone_cpu"
if [[ ! -x "$tool" ]]; then
  echo "no $tool: build the target vyr_standalone_cpu in a tree configured with -DVYR_EXTRA_PRODUCTS=0" >&2
  exit 2
fi

if [[ "${VYR_STANDALONE_CPU_INNER:-}" != 1 ]]; then
  # A sound server with a null sink, started here only when none answers; the apps reach it through
  # ALSA's default device.
  started_pulse=""
  if ! pactl info > /dev/null 2>&1; then
    pulseaudio -D --exit-idle-time=-1 2> /dev/null || true
    for _ in $(seq 50); do pactl info > /dev/null 2>&1 && break; sleep 0.1; done
    started_pulse=1
  fi
  if ! pactl list short sinks | grep -q null; then
    pactl load-module module-null-sink > /dev/null
  fi
  server="$(pactl info | sed -n 's/^Server String: //p')"
  status=0
  # The apps run in a home of their own: the server is named, not looked up through the home.
  VYR_STANDALONE_CPU_INNER=1 PULSE_SERVER="unix:$server" PULSE_COOKIE="${PULSE_COOKIE:-$HOME/.config/pulse/cookie}" \
    xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" "$build" "$@" || status=$?
  if [[ -n "$started_pulse" ]]; then
    pulseaudio --kill 2> /dev/null || true
  fi
  exit "$status"
fi

openbox > /dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2> /dev/null || true' EXIT
sleep 1
"$tool" "$@"
