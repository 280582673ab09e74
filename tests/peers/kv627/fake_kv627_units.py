#!/usr/bin/env python3
# Scripted KV-627 units for the tests. Each unit owns one address and serves:
#   UDP 9002  the discovery request: answers with its 44-byte record, sent from
#             its own address to the sender address and port the request names;
#   TCP 9001  binary commands: answers by connecting back, from its own address,
#             to the sender address the frame names, port 51011;
#   TCP 9999  the console: echoes each line and answers it, then a prompt
#             (each connection logged with its time).
# Prints "ready" once everything is bound, writes one JSON line per request to
# the log file, and exits when its standard input closes.
#
# --unit ip,name,role,groupId[,flag...]   role "tx" or "rx"; flags:
#     silent       the console accepts connections and says nothing
#     rebooting    "reboot" is answered "Rebooting..." (else only echoed)
#     keepgroup    "set_group_id" answers "Ok" but the group id stays
#     names=IP     the discovery record names IP instead of the unit's address
#     mac=MAC      the unit's MAC (else one made from its address), as a unit
#                  that took a new address keeps its own
import argparse
import json
import select
import socket
import sys
import threading
import time

MAGIC = b"IPTV_CMD"
REPLY_PORT = 51011


def frame(code, payload, sender, port):
    length = len(payload) + 1
    header = MAGIC + socket.inet_aton(sender) + bytes([port >> 8, port & 0xFF, 0x74,
                                                      code >> 8, code & 0xFF, length >> 8, length & 0xFF])
    header += bytes([sum(header[15:19]) & 0xFF])
    return header + payload + bytes([sum(payload) & 0xFF])


def decode(data):
    if len(data) < 21 or not data.startswith(MAGIC) or data[14] != 0x74:
        return None
    length = data[17] * 256 + data[18]
    if len(data) < 20 + length:
        return None
    return {"sender": socket.inet_ntoa(data[8:12]), "port": data[12] * 256 + data[13],
            "code": data[15] * 256 + data[16], "payload": data[20:19 + length]}


class Unit:
    def __init__(self, spec):
        parts = spec.split(",")
        self.ip, self.name, self.role = parts[0], parts[1], parts[2]
        self.group_id = int(parts[3])
        self.silent = "silent" in parts[4:]
        self.says_rebooting = "rebooting" in parts[4:]
        self.keeps_group = "keepgroup" in parts[4:]
        self.mac = "00:1A:2B:%02X:%02X:%02X" % tuple(int(x) for x in self.ip.split(".")[1:])
        self.named_ip = self.ip
        for flag in parts[4:]:
            if flag.startswith("names="):
                self.named_ip = flag[len("names="):]
            if flag.startswith("mac="):
                self.mac = flag[len("mac="):]
        self.lock = threading.Lock()

    def record(self):
        name = self.name.encode("latin-1")[:32].ljust(32, b"\0")
        return (name + socket.inet_aton(self.named_ip) + bytes([0x23, 0x29]) +
                bytes([self.group_id >> 8, self.group_id & 0xFF, 1 if self.role == "tx" else 0, 1, 2, 3]))


log_lock = threading.Lock()
log_file = None


def log(**entry):
    with log_lock:
        entry["t"] = time.time()
        log_file.write(json.dumps(entry) + "\n")
        log_file.flush()


def reply_to(unit, host, code, payload):
    try:
        s = socket.create_connection((host, REPLY_PORT), timeout=3, source_address=(unit.ip, 0))
        s.sendall(frame(code, payload, unit.ip, 9001))
        s.close()
    except OSError as e:
        log(unit=unit.ip, channel="reply", error=str(e))


def serve_binary(unit, conn):
    data = b""
    conn.settimeout(2)
    try:
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    conn.close()
    f = decode(data)
    if f is None:
        log(unit=unit.ip, channel="tcp", bad=data.hex())
        return
    code, p = f["code"], f["payload"]
    log(unit=unit.ip, channel="tcp", code=code, payload=p.hex(), sender=f["sender"], port=f["port"])
    with unit.lock:
        if code == 0x13:
            answer = (0x14, bytes([0, unit.group_id >> 8, unit.group_id & 0xFF]))
        elif code == 0x05 and len(p) >= 2:
            unit.group_id = p[0] * 256 + p[1]
            answer = (0x06, bytes([0]))
        elif code == 0x1F:
            answer = (0x20, bytes([0]) + unit.name.encode("latin-1")[:32].ljust(32, b"\0"))
        elif code == 0x1D:
            unit.name = p.rstrip(b"\0").decode("latin-1")
            answer = None
        else:
            answer = None
    if answer:
        reply_to(unit, f["sender"], *answer)


def console_answer(unit, line):
    words = line.split(" ", 1)
    verb, rest = words[0], (words[1] if len(words) > 1 else "")
    with unit.lock:
        if verb == "get_device_name":
            return unit.name
        if verb == "get_group_id":
            return str(unit.group_id)
        if verb == "set_group_id":
            if not unit.keeps_group:
                unit.group_id = int(rest)
            return "Ok"
        if verb == "get_static_ip":
            gateway = ".".join(unit.ip.split(".")[:3] + ["1"])
            return "Ip : %s\r\nNetmask: 255.255.255.0\r\nGateway: %s" % (unit.ip, gateway)
        if verb == "get_mac_address":
            return unit.mac
        if verb == "set_dhcp" or verb == "set_static_ip":
            return "OK"
        if verb == "reboot" and unit.says_rebooting:
            return "Rebooting..."
        if verb == "set_device_name":
            unit.name = rest
            return "Ok"
    return None


def serve_console(unit, conn):
    buffer = b""
    try:
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                break
            buffer += chunk
            while b"\n" in buffer:
                raw, buffer = buffer.split(b"\n", 1)
                line = raw.strip(b"\r").decode("latin-1")
                if not line:
                    continue
                log(unit=unit.ip, channel="telnet", line=line)
                if unit.silent:
                    continue
                out = line + "\r\n"
                answer = console_answer(unit, line)
                if answer is not None:
                    out += answer + "\r\n"
                conn.sendall((out + "> ").encode("latin-1"))
                if line == "reboot":
                    conn.close()
                    return
    except OSError:
        pass
    conn.close()


def accept_loop(unit, server, handler):
    while True:
        try:
            conn, _ = server.accept()
        except OSError:
            return
        if handler is serve_console:
            log(unit=unit.ip, channel="connect")
        threading.Thread(target=handler, args=(unit, conn), daemon=True).start()


def listen_tcp(ip, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((ip, port))
    s.listen(16)
    return s


def main():
    global log_file
    parser = argparse.ArgumentParser()
    parser.add_argument("--unit", action="append", default=[])
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    log_file = open(args.log, "a")
    units = [Unit(spec) for spec in args.unit]

    discovery = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    discovery.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    discovery.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    discovery.bind(("0.0.0.0", 9002))
    senders = {}
    for unit in units:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind((unit.ip, 0))
        senders[unit.ip] = s
        threading.Thread(target=accept_loop, args=(unit, listen_tcp(unit.ip, 9001), serve_binary), daemon=True).start()
        threading.Thread(target=accept_loop, args=(unit, listen_tcp(unit.ip, 9999), serve_console), daemon=True).start()

    print("ready", flush=True)
    while True:
        readable, _, _ = select.select([discovery, sys.stdin], [], [])
        if sys.stdin in readable:
            if not sys.stdin.readline():
                return
        if discovery in readable:
            data, (source, source_port) = discovery.recvfrom(4096)
            f = decode(data)
            log(channel="udp", source=source, code=f["code"] if f else None,
                sender=f["sender"] if f else None, port=f["port"] if f else None)
            if f is None or f["code"] != 0xFE:
                continue
            host = f["sender"] if f["sender"] != "0.0.0.0" else source
            for unit in units:
                senders[unit.ip].sendto(frame(0xFF, unit.record(), unit.ip, 9002), (host, f["port"]))


if __name__ == "__main__":
    main()
