#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing
# (apt-get runs only then, through sudo when not root), and the npm packages
# of the test peers into the build folder given as the first argument.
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

# The official MCP TypeScript SDK, at the version and with the dependencies
# pinned by tests/peers/mcp/package-lock.json; the agent endpoint's peer test
# finds it here. Installed again only when the lock file changes.
sdk_src=$here/../tests/peers/mcp
sdk=$build/test-peers/mcp-sdk-client
if ! cmp -s "$sdk_src/package-lock.json" "$sdk/installed.lock"; then
  echo "Installing the MCP SDK client into $sdk"
  rm -rf "$sdk"
  mkdir -p "$sdk"
  cp "$sdk_src/package.json" "$sdk_src/package-lock.json" "$sdk/"
  (cd "$sdk" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$sdk_src/package-lock.json" "$sdk/installed.lock"
fi

# The fake Apple TV's SRP (fast-srp-hap) and Ed25519/X25519 (tweetnacl)
# packages, pinned by tests/peers/appletv/package-lock.json; the Apple TV
# tests run the fake with these. Installed again only when the lock file changes.
atv_src=$here/../tests/peers/appletv
atv=$build/test-peers/appletv
if ! cmp -s "$atv_src/package-lock.json" "$atv/installed.lock"; then
  echo "Installing the fake Apple TV's packages into $atv"
  rm -rf "$atv"
  mkdir -p "$atv"
  cp "$atv_src/package.json" "$atv_src/package-lock.json" "$atv/"
  (cd "$atv" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$atv_src/package-lock.json" "$atv/installed.lock"
fi
