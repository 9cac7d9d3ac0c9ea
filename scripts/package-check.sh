#!/usr/bin/env bash
# Checks the Debian package in BUILD_DIR (default build/package, made by `make package`) as a user
# meets it: validates its desktop files, runs lintian (no errors), installs it with apt-get, runs
# both installed programs and removes it again. Runs as root or with sudo; needs no stdin.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/package}" && pwd)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

debs=("$build"/kestrune_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package-check: expected one kestrune_*.deb in $build" >&2
  exit 1
fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "== $deb (version $version)"
dpkg-deb -f "$deb" Depends Recommends

echo "== desktop entry, AppStream metadata, MIME types"
desktop-file-validate "$here/resources/linux/kestrune.desktop"
appstreamcli validate --no-net "$build/linux/org.kestrune.Kestrune.metainfo.xml"
mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir -p "$mime/packages"
cp "$here/resources/linux/kestrune-mime.xml" "$mime/packages/kestrune.xml"
update-mime-database "$mime"

echo "== lintian"
lintian --fail-on error --display-info "$deb"

echo "== install"
$SUDO apt-get install -y -q "$deb" </dev/null

echo "== kestrune-cli"
got=$(kestrune-cli --version)
if [ "$got" != "kestrune-cli $version" ]; then
  echo "package-check: kestrune-cli --version printed '$got'" >&2
  exit 1
fi
echo "$got"
case_dir="$here/tests/cli/replay/data/colour-split"
replayed=$(cd "$case_dir" && kestrune-cli replay $(cat args) </dev/null)
if [ "$replayed" != "$(cat "$case_dir/expected")" ]; then
  echo "package-check: the installed kestrune-cli replayed differently:" >&2
  echo "$replayed" >&2
  exit 1
fi
echo "replay matches $case_dir/expected"

echo "== file types, as a GIO file manager sees them"
content_type() { gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }
expect_type() {
  local got
  got=$(content_type "$1")
  if [ "$got" != "$2" ]; then
    echo "package-check: $1 is $got, not $2" >&2
    exit 1
  fi
  echo "$1: $got"
}
printf '<?xml version="1.0"?>\n<settings>\n</settings>\n' >"$mime/other.xml"
printf 'Sub Hello()\r\nEnd Sub\r\n' >"$mime/module.krs"
expect_type /usr/lib/kestrune/default.xml application/x-kestrune-session
expect_type "$mime/other.xml" application/xml
expect_type "$mime/module.krs" text/x-kestrune-script
handlers=$(gio mime application/x-kestrune-session)
grep -q 'kestrune.desktop' <<<"$handlers" || {
  echo "package-check: kestrune.desktop does not open session files" >&2
  exit 1
}
echo "kestrune.desktop opens session files; modules open as text"

echo "== kestrune on a virtual display"
[ "$(kestrune --version)" = "kestrune $version" ]
xvfb-run -a -s "-screen 0 1024x768x24" bash "$here/scripts/package-desktop-check.sh" /usr/bin/kestrune \
  /usr/share/applications/kestrune.desktop

echo "== remove"
$SUDO apt-get remove -y -q kestrune </dev/null
if [ -e /usr/bin/kestrune ] || [ -e /usr/lib/kestrune ]; then
  echo "package-check: files left behind after removal" >&2
  exit 1
fi
echo "package-check: all passed"
