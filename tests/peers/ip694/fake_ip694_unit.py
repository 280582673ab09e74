#!/usr/bin/env python3
# A scripted IP694 endpoint for the network namespace tests. Run inside the
# unit's namespace, where it owns 192.168.0.200 (the unit) and 192.168.0.202
# (a neighbour unit). Prints "ready" once bound, then one JSON line per
# datagram it receives, and exits when its standard input closes.
#
# - "scan" on 13003/13002/8002 (unicast, broadcast or group 230.0.0.15):
#   answers with two channels of unit aa:bb:cc:dd:ee:ff.
# - the allocation "config" of aa-bb-cc-dd-ee-ff-00-00: answers "config ok"
#   to the sender. For 11-22-33-44-55-66-00-00 the unit stays silent and the
#   neighbour sends a "registe" and a "config ok" to the sender instead.
# - the name-and-network "config": the unit registers at the sender's port
#   13010 twice from one port and once from a second; the neighbour once.
# - SCHD frames on 1180 are logged.
# - Each argument MAC@ADDRESS[@NAME] adds the decoder channel of one more unit
#   to the scan answers (the namespace must own its address for unicast scans).
# - "--no-factory-unit" leaves the two channels of aa:bb:cc:dd:ee:ff out of
#   the scan answers.
import json
import select
import socket
import struct
import sys
import time

UNIT = "192.168.0.200"
NEIGHBOUR = "192.168.0.202"
GROUP = "230.0.0.15"
MAGIC = bytes([0x6D, 0x76, 0x54, 0x70])


def frame(obj):
    payload = (json.dumps(obj, separators=(",", ":")) + "\n").encode()
    length = len(payload) + 10
    lo, hi = length & 0xFF, (length >> 8) & 0xFF
    return MAGIC + bytes([lo, hi, 0, (-(lo + hi)) & 0xFF, 0, 0]) + payload


def decode(data):
    if len(data) <= 10 or data[:4] != MAGIC:
        return None
    try:
        obj = json.loads(data[10:].decode("utf-8", "replace").strip())
    except ValueError:
        return None
    return obj if isinstance(obj, dict) else None


def udp(address, port, group=False):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, port))
    if group:
        s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                     struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton(UNIT)))
    return s


def param_keys(obj):
    keys = []
    for p in obj.get("params", []):
        if isinstance(p, dict):
            keys.extend(p.keys())
    return keys


EXTRA_UNITS = []
FACTORY_UNIT = "--no-factory-unit" not in sys.argv[1:]
for arg in sys.argv[1:]:
    if arg == "--no-factory-unit":
        continue
    mac, address, *name = arg.split("@")
    unit = {"mac": mac, "ip": "[%s]:0|112" % address, "type": 24}
    if name:
        unit["name"] = name[0]
    EXTRA_UNITS.append(unit)

listeners = {}
for port in (13003, 13002, 8002):
    listeners[udp("0.0.0.0", port, group=True)] = port
for port in (13000, 13001, 1180):
    listeners[udp("0.0.0.0", port)] = port
# The neighbour's socket and the unit's registration sockets (made at its
# new address when it gets one) also receive answers.
neighbour = udp(NEIGHBOUR, 14003)
listeners[neighbour] = 14003
registration = {}


def registration_socket(address, port):
    if (address, port) not in registration:
        s = udp(address, port)
        registration[(address, port)] = s
        listeners[s] = port
    return registration[(address, port)]


def param(obj, key):
    for p in obj.get("params", []):
        if isinstance(p, dict) and key in p:
            return p[key]
    return None

print("ready", flush=True)


def log(**entry):
    print(json.dumps(entry), flush=True)


while True:
    readable, _, _ = select.select(list(listeners) + [sys.stdin], [], [])
    if sys.stdin in readable:
        if not sys.stdin.readline():
            break
        continue
    for s in readable:
        data, sender = s.recvfrom(65535)
        obj = decode(data)
        port = listeners[s]
        log(port=port, src=sender[0], sport=sender[1], hex=data.hex() if obj is None else None, json=obj,
            to=s.getsockname()[0])
        if obj is None:
            continue
        cmd = obj.get("cmd")
        mac = obj.get("mac", "")
        if cmd == "scan":
            factory = [
                {"mac": "AA:BB:CC:DD:EE:FF", "ip": "[192.168.0.200]:0|112", "type": 24, "name": " Lobby "},
                {"mac": "aabbccddeeff0001", "model": "E1"}] if FACTORY_UNIT else []
            s.sendto(frame({"cmd": "scan", "devices": factory + EXTRA_UNITS}), sender)
        elif cmd == "config" and "additional param/dhcp2" in param_keys(obj):
            if mac == "aa-bb-cc-dd-ee-ff-00-00":
                s.sendto(frame({"cmd": "config ok", "mac": mac}), sender)
            else:
                neighbour.sendto(frame({"cmd": "registe", "mac": "99-88-77-66-55-44-00-00"}), sender)
                neighbour.sendto(frame({"cmd": "config ok", "mac": mac}), sender)
        elif cmd == "config" and "video channels[0]/name" in param_keys(obj):
            target = (sender[0], 13010)
            address = param(obj, "additional param/ip").split("]")[0].lstrip("[")
            reg_a = registration_socket(address, 14001)
            reg_b = registration_socket(address, 14002)
            registe = frame({"cmd": "registe", "mac": mac})
            reg_a.sendto(registe, target)
            time.sleep(0.1)
            reg_a.sendto(registe, target)
            reg_b.sendto(registe, target)
            neighbour.sendto(frame({"cmd": "registe", "mac": "99-88-77-66-55-44-00-00"}), target)
