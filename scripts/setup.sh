#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing
# (apt-get runs only then, through sudo when not root), the npm packages of
# the test peers into the build folder given as the first argument, and there
# too the locale the tests also run under where the system has none such.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Debian's nodejs comes without npm; other builds of nodejs bring their own.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing Debian packages: ${missing[*]}" >&2
      echo "Install them as root: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # The tests run these servers themselves on loopback; the services that
  # their packages start on install are stopped and left off.
  if [ -d /run/systemd/system ]; then
    for entry in nginx:nginx.service openssh-server:ssh.service; do
      if [[ " ${missing[*]} " == *" ${entry%%:*} "* ]]; then
        "${as_root[@]}" systemctl disable --now "${entry#*:}" || true
      fi
    done
  fi
fi

. "$here/npm_peer.sh"

# The official MCP TypeScript SDK, at the version and with the dependencies
# pinned by tests/peers/mcp/package-lock.json; the agent endpoint's peer test
# finds it here.
install_npm_peer "$here/../tests/peers/mcp" "$build/test-peers/mcp-sdk-client" "the MCP SDK client"

# The fake Apple TV's SRP (fast-srp-hap) and Ed25519/X25519 (tweetnacl)
# packages, pinned by tests/peers/appletv/package-lock.json; the Apple TV
# tests run the fake with these.
install_npm_peer "$here/../tests/peers/appletv" "$build/test-peers/appletv" "the fake Apple TV's packages"

# The locale of the test command's locale rows (tests/CMakeLists.txt), made
# from the sources of the Debian package locales into the build folder when
# the system has no such locale: no root needed, nothing of the system
# changed. localedef is given a path: a bare name would add the locale to the
# system's locale archive.
test_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  made="$build/locale/$test_locale"
  if [ ! -f "$made/LC_IDENTIFICATION" ]; then
    mkdir -p "$build/locale"
    echo "Making the locale $test_locale in $build/locale"
    localedef --no-archive -i de_DE -f UTF-8 "$made"
  fi
fi
