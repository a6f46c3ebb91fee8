#!/usr/bin/env bash
# Two installations of the program, each on a virtual display of its own, find each other through
# the local service (started here on loopback); the controller's user types the host's ID and
# password and presses CONNECT, and the viewer shows the host's screen for 10 s. Pictures of both
# displays are saved in the build folder and their paths printed. Nothing opens on the user's own
# display, and every process started is ended at the end.
set -euo pipefail
build_dir=${1:-build}
exec "$build_dir/demo/connect_demo" "$build_dir/bin" "$build_dir"
