#!/usr/bin/env bash
# Installs every Debian package that building, testing, packaging and benchmarking Kestrune needs.
# Returns at once when all of them are already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libqt6opengl6-dev
  libgl-dev libxkbcommon-dev
  libpcre2-dev libpugixml-dev libsqlite3-dev zlib1g-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev fluidsynth fluid-soundfont-gm
  libvterm-dev lua5.4
  xvfb xauth x11-apps xdotool imagemagick fonts-dejavu-core
  busybox sox python3 xdg-utils openssl
  lintian desktop-file-utils appstream shared-mime-info libglib2.0-bin librsvg2-bin
  libutf8proc-dev fonts-noto-cjk fonts-noto-color-emoji
  qtkeychain-qt6-dev gnome-keyring libsecret-tools dbus
  qt6-speech-dev qt6-speech-speechd-plugin at-spi2-core python3-pyatspi python3-gi
  qt6-declarative-dev
  speech-dispatcher
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -ne 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

# The integration tests need a real telnet server. Debian's busybox lacks the telnetd applet, so
# the binary comes out of the busybox-static package, unpacked beside the tree rather than
# installed over the system's busybox.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tools="${KESTRUNE_TOOLS_DIR:-$here/.tools}"
if [ ! -x "$tools/busybox" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && apt-get download busybox-static >/dev/null 2>&1 ||
     { $SUDO apt-get update -q && apt-get download busybox-static; })
  dpkg -x "$tmp"/busybox-static_*.deb "$tmp/x"
  mkdir -p "$tools"
  cp "$tmp/x/bin/busybox" "$tools/busybox"
fi
