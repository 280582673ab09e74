#!/usr/bin/env bash
# The benchmarks' own set-up, run by `make bench` after the project's: the
# agent endpoint benchmark's reference server (the official MCP SDK, pinned by
# bench/mcp_reference/package-lock.json) into <build>/bench-peers/mcp-reference.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
. "$here/../scripts/npm_peer.sh"
install_npm_peer "$here/mcp_reference" "$build/bench-peers/mcp-reference" "the MCP SDK reference server"
cp "$here/mcp_reference/reference_server.mjs" "$build/bench-peers/mcp-reference/"
