#!/usr/bin/env bash
# Runs the program from a build folder, as far as it exists today, connected to the local service
# (started here on loopback; it writes the SConf.ini beside the program). Without a display of its own
# (no DISPLAY and no WAYLAND_DISPLAY) the program runs on a virtual X display, and a picture of
# that display is saved as <build>/run-screenshot.png once the window is up. Ctrl-C ends it.
set -euo pipefail
build_dir=${1:-build}
program="$build_dir/bin/ZandrexRemote"
exec {service_fd}< <("$build_dir/bin/ZandrexLocalService" --port 0 --sconf-folder "$build_dir/bin" & echo "pid $!"; wait)
read -r -t 20 -u "$service_fd" _ service_pid
read -r -t 20 -u "$service_fd" service_port
echo "The local service listens on 127.0.0.1:$service_port"
# The settings file points at this run's service only.
stop_service() {
  kill -TERM "$service_pid" 2>/dev/null || true
  rm -f "$build_dir/bin/SConf.ini"
}
trap stop_service EXIT INT TERM
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  "$program" "${@:2}"
  exit
fi

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp -noreset 2>/dev/null &
xvfb_pid=$!
read -r -t 20 -u "$display_fd" display_number
export DISPLAY=":$display_number"
"$program" "${@:2}" &
program_pid=$!
stop() {
  kill -TERM "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  stop_service
}
trap stop EXIT INT TERM
sleep 5
if "$build_dir/bin/ZandrexScreenGrab" "$build_dir/run-screenshot.png"; then
  echo "The program runs on the virtual display $DISPLAY; its picture: $build_dir/run-screenshot.png (Ctrl-C ends it)"
fi
wait "$program_pid"
