#!/usr/bin/env python3
"""An mDNS responder that tells as little as a device may: a browse query gets
the PTR record alone, and the SRV, TXT and address records come only when
asked for by name. Answers one ARC service, "Min-Box", on the interface
address given as the first argument; prints "ready", stops when stdin closes.
"""
import select
import socket
import struct
import sys

GROUP = "224.0.0.251"
TYPE = ["_netaudio-arc", "_udp", "local"]
INSTANCE = ["Min-Box"] + TYPE
HOST = ["min-box", "local"]


def encode(labels):
    return b"".join(bytes([len(l)]) + l.encode() for l in labels) + b"\0"


def read_name(data, pos):
    labels = []
    while data[pos]:
        n = data[pos]
        labels.append(data[pos + 1:pos + 1 + n].decode(errors="replace").lower())
        pos += 1 + n
    return labels, pos + 1


def record(name, rtype, rdata):
    return encode(name) + struct.pack(">HHIH", rtype, 0x8001, 120, len(rdata)) + rdata


def answer(qname, qtype):
    if qname == [l.lower() for l in TYPE] and qtype == 12:
        return record(TYPE, 12, encode(INSTANCE))
    if qname == [l.lower() for l in INSTANCE] and qtype == 33:
        return record(INSTANCE, 33, struct.pack(">HHH", 0, 0, 4440) + encode(HOST))
    if qname == [l.lower() for l in INSTANCE] and qtype == 16:
        return record(INSTANCE, 16, b"\x13router_vers=4.2.1.3")
    if qname == HOST and qtype == 1:
        return record(HOST, 1, socket.inet_aton("127.0.0.1"))
    return None


def main():
    interface = sys.argv[1]
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    sock.bind(("", 5353))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                    socket.inet_aton(GROUP) + socket.inet_aton(interface))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(interface))
    print("ready", flush=True)
    while True:
        readable, _, _ = select.select([sock, sys.stdin], [], [])
        if sys.stdin in readable and not sys.stdin.readline():
            return
        if sock not in readable:
            continue
        data, _ = sock.recvfrom(9000)
        if len(data) < 12 or data[2] & 0x80:
            continue
        count = struct.unpack(">H", data[4:6])[0]
        pos, answers = 12, []
        for _ in range(count):
            qname, pos = read_name(data, pos)
            qtype = struct.unpack(">H", data[pos:pos + 2])[0]
            pos += 4
            found = answer(qname, qtype)
            if found:
                answers.append(found)
        if answers:
            sock.sendto(struct.pack(">HHHHHH", 0, 0x8400, 0, len(answers), 0, 0) + b"".join(answers), (GROUP, 5353))


if __name__ == "__main__":
    main()
