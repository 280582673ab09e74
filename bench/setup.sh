#!/usr/bin/env bash
# The benchmarks' own set-up, run by `make bench` after the project's: the
# agent endpoint benchmark's reference server (the official MCP SDK, pinned by
# bench/mcp_reference/package-lock.json) into <build>/bench-peers/mcp-reference.
# npm runs again only when the lock file changes; the script is copied each time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
src=$here/mcp_reference
dest=$build/bench-peers/mcp-reference
if ! cmp -s "$src/package-lock.json" "$dest/installed.lock"; then
  echo "Installing the MCP SDK reference server into $dest"
  rm -rf "$dest"
  mkdir -p "$dest"
  cp "$src/package.json" "$src/package-lock.json" "$dest/"
  (cd "$dest" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$src/package-lock.json" "$dest/installed.lock"
fi
cp "$src/reference_server.mjs" "$dest/"
