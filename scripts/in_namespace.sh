#!/bin/sh
# Runs a command as root of its own user and network namespace with loopback
# up, so a test may bind port 80 and make network namespaces and veth pairs of
# its own whoever runs it, and nothing it sends leaves the namespace.
# Where user namespaces are not allowed the command runs as it is, and the
# test names what it has to skip.
if ! unshare --user --map-root-user --net --mount true 2>/dev/null; then
  echo "in_namespace: no user namespace can be made here; running without one" >&2
  exec "$@"
fi
exec unshare --user --map-root-user --net --mount sh -c '
  ip link set lo up || exit 1
  # ip netns keeps its namespaces in /run/netns: a private one, made where it
  # is missing by a private /run.
  if [ -d /run/netns ]; then
    mount -t tmpfs kelzo-netns /run/netns
  else
    mount -t tmpfs kelzo-run /run && mkdir /run/netns && unset XDG_RUNTIME_DIR
  fi || exit 1
  exec "$@"' in_namespace "$@"
