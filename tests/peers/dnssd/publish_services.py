#!/usr/bin/env python3
"""Advertises DNS-SD services with python3-zeroconf, a real mDNS responder.

Reads one JSON list of services from the first argument:
  [{"type": "_netaudio-chan._udp", "name": "Out 1@Stage-Box", "port": 4455,
    "host": "stage-box", "address": "10.9.0.2", "txt": {"id": "1"}}, ...]
answers on the interface address given as the second argument, prints "ready"
once every service is registered, and withdraws them when stdin closes.
"""
import json
import socket
import sys

from zeroconf import IPVersion, ServiceInfo, Zeroconf


def main():
    services = json.loads(sys.argv[1])
    interface = sys.argv[2]
    zc = Zeroconf(interfaces=[interface], ip_version=IPVersion.V4Only)
    infos = []
    for s in services:
        kind = s["type"] + ".local."
        info = ServiceInfo(
            kind,
            s["name"] + "." + kind,
            addresses=[socket.inet_aton(s["address"])],
            port=s["port"],
            properties=s.get("txt", {}),
            server=s["host"] + ".local.",
        )
        zc.register_service(info, allow_name_change=False)
        infos.append(info)
    print("ready", flush=True)
    sys.stdin.read()
    for info in infos:
        zc.unregister_service(info)
    zc.close()


if __name__ == "__main__":
    main()
