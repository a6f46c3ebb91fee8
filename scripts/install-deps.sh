#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks use.
# Idempotent and quiet: when everything is present it only runs dpkg-query.
set -euo pipefail

PACKAGES=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config git ca-certificates
  # a compiler cache: rebuilds and worktrees reuse what was compiled once (used when present)
  ccache
  # a faster linker (used when present)
  lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # a test program that crashes prints every thread's stack through the debugger (tests/support/crash_stacks.cpp)
  gdb
  # clang compiles the everyday build (Makefile) and the fuzz harnesses, with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # 32-bit builds: the test library of the wrong architecture for the native-library loader
  gcc-multilib
  # text, files, network, widgets; time-zone rules (the date tests run in fixed zones)
  tzdata qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-httpserver-dev
  # the program's icons are SVG pictures
  qt6-svg-dev
  # the marketing pop-up's embedded browser (ui/webpopup) and its engine's helper process
  qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  libqt6opengl6-dev libgl-dev
  # storage, crypto, compression, formats
  libsqlcipher-dev sqlcipher sqlite3 libssl-dev zlib1g-dev libzip-dev libqrencode-dev
  # an archiver nobody here wrote, to read back the log archives in the tests
  7zip
  # Python's zipfile and Info-ZIP's zip write the foreign and hostile archives of the unpacking tests
  python3 zip
  # a QR decoder nobody here wrote, to read back the program's QR bitmaps in the tests
  libzbar-dev
  nlohmann-json3-dev
  # real-time media
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-nice gstreamer1.0-tools libnice-dev
  # H.264 decoding that takes any stream a peer sends (openh264dec wants the profile in the caps)
  gstreamer1.0-libav
  coturn
  # X11: screen, input, monitors, cursor; a virtual display for the tests
  libx11-dev libxcb1-dev libxext-dev libxtst-dev libxrandr-dev libxfixes-dev libxi-dev libxss-dev
  libxcomposite-dev libxdamage-dev libxkbfile-dev libxkbcommon-dev xvfb x11-xserver-utils x11-xkb-utils xauth xdotool
  # the desktop's own reader of URL-scheme handlers, for the console-link registration tests
  xdg-utils
  # a clipboard reader of another process, for the clipboard tests
  xclip
  # a private message bus where the session-change tests play logind
  dbus-daemon
  # the pipe bridge's tests: a notification daemon that hands each notification to a script, and a
  # tray host that embeds icons on a bare X server
  dunst trayer
  # the desktop's proxy settings the pipe bridge reads (their schema; GIO comes with GStreamer's)
  libglib2.0-dev gsettings-desktop-schemas
  # the privacy screen's message: Xft over RENDER, and a font to draw it with
  libxft-dev libxrender-dev fonts-dejavu-core
  # the font every form and dialog asks for
  fonts-roboto-unhinted
  # the viewer's status texts
  fonts-open-sans
  # Chinese and Japanese texts: one font with both (Qt falls back to it for their characters)
  fonts-wqy-microhei
  # cursor shapes: the theme's images by name, and a theme to read them from; PNG for the images
  libxcursor-dev adwaita-icon-theme libpng-dev
  # rights and credentials: password checks, default access lists on folders
  libpam0g-dev libacl1-dev
  # printing; the tests run a spooler of their own (the machine's is never used)
  libcups2-dev cups-daemon cups-client
  # network namespaces for tests
  iproute2
  # a second standard WebRTC engine for the native tests (Python, OpenSSL's DTLS)
  python3-aiortc
  # TLS and HTTP clients nobody here wrote, for the local service's tests
  curl openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
APT=(apt-get -o DPkg::Lock::Timeout=600 -qq -y --no-install-recommends)
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${#missing[@]} package(s): ${missing[*]}"
  $SUDO "${APT[@]}" update >/dev/null
  $SUDO "${APT[@]}" install "${missing[@]}" >/dev/null
fi

# A standard WebRTC engine that the native tests talk to, written in TypeScript: Node and npm
# from Debian (a Node already installed is used as it is), the engine from the lock file.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "install-deps: installing nodejs npm"
  $SUDO "${APT[@]}" update >/dev/null
  $SUDO "${APT[@]}" install nodejs npm >/dev/null
fi
peer_dir="$(cd "$(dirname "$0")/.." && pwd)/tests/native/standard_peer"
# The mark is written only when npm has finished: an install that was stopped half-way leaves a
# node_modules folder without it, and the next run installs again instead of taking it as done.
peer_mark="$peer_dir/node_modules/.zr-installed"
if [ ! -f "$peer_mark" ] || [ "$peer_dir/package-lock.json" -nt "$peer_mark" ]; then
  echo "install-deps: installing the standard peer's Node packages"
  (cd "$peer_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null && touch "$peer_mark")
fi

# Google Benchmark built for release in /usr/local, where CMake looks before /usr: Debian's
# libbenchmark-dev is built without NDEBUG and warns that its timings may be off. The release
# tarball comes from the Debian archive this script installs from anyway (the same bytes as the
# project's own release), checked against its digest; it is built only when /usr/local holds no
# build of the pinned version.
benchmark_version=1.7.1
benchmark_sha256=6430e4092653380d9dc4ccb45a1e2dc9259d581f4866dc0759713126056bc1d7
benchmark_config=/usr/local/lib/cmake/benchmark/benchmarkConfigVersion.cmake
# Each step checked by hand: errexit does not hold inside a function whose failure is handled.
build_release_benchmark() (
  work="$(mktemp -d)" || exit 1
  trap 'rm -rf "$work"' EXIT
  tarball="$work/benchmark.tar.gz"
  source_dir="$work/benchmark-$benchmark_version"
  curl -fsSL --retry 2 -o "$tarball" \
    "http://deb.debian.org/debian/pool/main/b/benchmark/benchmark_$benchmark_version.orig.tar.gz" &&
    echo "$benchmark_sha256  $tarball" | sha256sum --check --quiet &&
    tar -xzf "$tarball" -C "$work" &&
    cmake -S "$source_dir" -B "$source_dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX=/usr/local -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
      -DBENCHMARK_INSTALL_DOCS=OFF -DBENCHMARK_ENABLE_WERROR=OFF >/dev/null &&
    cmake --build "$source_dir/build" >/dev/null &&
    $SUDO cmake --install "$source_dir/build" >/dev/null
)
if ! grep -qs "PACKAGE_VERSION \"$benchmark_version\"" "$benchmark_config"; then
  echo "install-deps: building Google Benchmark $benchmark_version (release)"
  # Only the benchmarks' timing overhead depends on it: without the archive they build against
  # the distribution's library, and nothing else is held up.
  build_release_benchmark || echo "install-deps: Google Benchmark $benchmark_version could not be built;" \
    "the benchmarks use the distribution's build (it says its timings may be off)"
fi
