#!/usr/bin/env python3
"""A fake KV-752 matrix controller: KVY text commands over a command line
that ends every reply with the prompt "KV-IP694C>".

  --port N   listen on 127.0.0.1:N (0: any free port, printed as "PORT <n>")
  --stdio    talk on standard input and output (behind a telnet daemon)
  --log F    append every command line received to F
  --units E D  E encoders and D decoders (3 and 4 by default); decoders 003
             and 004 make the video wall, the others are single decoders
  --wall H P  the video wall's handle and current preset (01 and 01 by default)
  --net A.B.C  the units' addresses in that network (encoders .11 up,
             decoders .101 up), e.g. a loopback one that test cameras serve

  --greeting trickle  the welcome line, then a byte every 0.9 s and never
             a prompt (commands are still answered)

Test commands: "KVY TEST SPLIT" answers in three pieces, "KVY TEST TWO"
answers twice in one write, "KVY TEST DROP" hangs up without an answer the
first time it is sent (a file beside the log remembers it across processes),
"KVY TEST SLOW" answers in ten pieces over a second, "KVY TEST STEADY"
answers 45 lines of a hundred characters over four and a half seconds, "KVY TEST
TRICKLE" answers a byte a second and never ends, "KVY TEST STALL" answers
one byte and nothing more, "KVY TEST FLOOD" answers as fast as it can and
never ends, "KVY TEST LOG" answers a line of a hundred characters every
tenth of a second and never ends.
"""
import argparse
import os
import re
import socket
import sys
import threading
import time

PROMPT = "KV-IP694C>"
GREETING = "\r\nWelcome to the KV-IP694C\r\n" + PROMPT

ENCODERS = {"001": ("Laptop", "192.168.001.011"), "002": ("PC", "192.168.001.012"), "003": ("Camera", "192.168.001.013")}
DECODERS = {"001": ("Lobby", "192.168.001.031"), "002": ("Conference", "192.168.001.032"),
            "003": ("Wall-L", "192.168.001.033"), "004": ("Wall-R", "192.168.001.034")}
ONLINE = {"001": "ON", "002": "ON", "003": "DISCONNECTED"}
WALL = ("01", "01")


def add_units(encoders, decoders, net):
    """More (or fewer) units than the default installation, and their addresses."""
    global ENCODERS, DECODERS, ONLINE
    enc = {}
    for n in range(1, encoders + 1):
        eid = "%03d" % n
        enc[eid] = ENCODERS.get(eid, ("Source-%s" % eid, "192.168.001.%03d" % (10 + n)))
    dec = {}
    for n in range(1, decoders + 1):
        did = "%03d" % n
        dec[did] = DECODERS.get(did, ("Display-%s" % did, "192.168.002.%03d" % n))
    if net:
        enc = {k: (v[0], "%s.%d" % (net, 10 + int(k))) for k, v in enc.items()}
        dec = {k: (v[0], "%s.%d" % (net, 100 + int(k))) for k, v in dec.items()}
    ENCODERS, DECODERS = enc, dec
    ONLINE = {k: ONLINE.get(k, "ON") for k in enc}


class Controller:
    def __init__(self, log_path):
        self.lock = threading.Lock()
        self.log_path = log_path
        self.routes = {"001": "001", "002": "001", "003": "002", "004": "000"}
        self.routes = {d: self.routes.get(d, "001") for d in DECODERS}
        self.enc_names = {k: v[0] for k, v in ENCODERS.items()}
        self.dec_names = {k: v[0] for k, v in DECODERS.items()}
        self.volume = {k: 80 for k in DECODERS}

    def log(self, line):
        if self.log_path:
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(line + "\n")

    def drop_once(self):
        if not self.log_path:
            return True
        marker = self.log_path + ".dropped"
        if os.path.exists(marker):
            return False
        open(marker, "w").close()
        return True

    def status(self):
        lines = ["LAN IP 192.168.001.010", "In  EDID  IP  Status Audio"]
        for eid, (_, ip) in ENCODERS.items():
            lines.append("%s 1080P %s %s HDMI" % (eid, ip, ONLINE[eid]))
        lines.append("Out FromIn IP Status Res Mode")
        for did, (_, ip) in DECODERS.items():
            mode = "WALL" if did in ("003", "004") else "VIDEO"
            state = "OFF" if did == "004" else "ON"
            lines.append("%s %s %s %s 1080P %s" % (did, self.routes[did], ip, state, mode))
        lines.append("=== end ===")
        return "\r\n".join(lines)

    def wall_status(self):
        if "004" not in DECODERS:
            return "VW  Col Row Preset Name"
        return "\r\n".join(["VW  Col Row Preset Name", "%s 2 1 %s Wall-01" % WALL, "OutID", "003", "004",
                            "CFG Name", "%s Default" % WALL[1], "Group FromIn Layout", "G1 %s H2V1" % self.routes["003"]])

    def search(self):
        lines = ["Scan Device Result", "Project Control Input", "NO. Port IP MAC ID"]
        for n, (eid, (_, ip)) in enumerate(ENCODERS.items(), 1):
            lines.append("%d %d %s 00:11:22:33:44:%s %s" % (n, n, ip, eid[1:], eid))
        lines += ["Project Control Output", "NO. Port IP MAC ID"]
        for n, (did, (_, ip)) in enumerate(DECODERS.items(), 1):
            lines.append("%d %d %s 00:11:22:33:55:%s %s" % (n, n, ip, did[1:], did))
        return "\r\n".join(lines)

    def answer(self, command):
        """The reply text (without prompt), or None to hang up."""
        c = command.strip()
        with self.lock:
            if c == "KVY GET STATUS":
                return self.status()
            if c == "KVY GET WALL STATUS":
                return self.wall_status()
            if c in ("KVY SEARCH", "KVY SEARCH STATUS"):
                return self.search()
            m = re.match(r"^KVY GET DEC (\d+) STATUS$", c)
            if m and m.group(1) in DECODERS:
                d = m.group(1)
                return "\r\n".join(["No. Status Res Audio Mode Rate Name",
                                    "%s On 1080P HDMI VIDEO 60 %s" % (d, self.dec_names[d]),
                                    ">>IP", DECODERS[d][1], "Output Type Volume", "HDMI %d" % self.volume[d],
                                    "SWITCH %s" % self.routes[d]])
            m = re.match(r"^KVY GET ENC (\d+) STATUS$", c)
            if m and m.group(1) in ENCODERS:
                e = m.group(1)
                return "\r\n".join(["No. Video Audio Res Rate Source Name",
                                    "%s On On 1080P 60 HDMI %s" % (e, self.enc_names[e]),
                                    ">>IP", ENCODERS[e][1], "AudioInterface Volume", "ANALOG 50"])
            m = re.match(r"^KVY SET DEC (\d+) SWITCH (\d+)( .*)?$", c)
            if m:
                self.routes[m.group(1)] = m.group(2)
                return "OK"
            m = re.match(r"^KVY SET (DEC|ENC) (\d+) NAME (\S+)$", c)
            if m:
                (self.dec_names if m.group(1) == "DEC" else self.enc_names)[m.group(2)] = m.group(3)
                return "OK"
            m = re.match(r"^KVY SET DEC (\d+) AUOUTVOL (\d+)$", c)
            if m:
                self.volume[m.group(1)] = int(m.group(2))
                return "OK"
            if c == "KVY TEST DROP":
                return None if self.drop_once() else "OK"
            if c.startswith("KVY "):
                return "OK"
            return "Unknown command: " + c


def serve(controller, read_line, write, greeting="prompt"):
    if greeting == "trickle":
        write(GREETING[:-len(PROMPT)])

        def trickle():
            try:
                while True:
                    time.sleep(0.9)
                    write(".")
            except OSError:
                pass
        threading.Thread(target=trickle, daemon=True).start()
    else:
        write(GREETING)
    while True:
        line = read_line()
        if line is None:
            return
        command = line.strip("\r\n")
        if not command.strip():
            continue
        controller.log(command.strip())
        if command.strip() == "KVY TEST SPLIT":
            for piece in ("first piece, ", "second piece, ", "last piece\r\n" + PROMPT):
                write(piece)
                time.sleep(0.05)
            continue
        if command.strip() == "KVY TEST TWO":
            write("first\r\n" + PROMPT + "\r\nsecond\r\n" + PROMPT)
            continue
        if command.strip() == "KVY TEST SLOW":
            for n in range(10):
                write("line %d of a long answer\r\n" % n)
                time.sleep(0.1)
            write(PROMPT)
            continue
        if command.strip() == "KVY TEST STEADY":
            for n in range(45):
                write(("line %d of a long answer " % n).ljust(98, ".") + "\r\n")
                time.sleep(0.1)
            write(PROMPT)
            continue
        if command.strip() == "KVY TEST FLOOD":
            while True:
                write("y" * 4096)
        if command.strip() == "KVY TEST LOG":
            while True:
                write("a line that does not end the answer".ljust(98, ".") + "\r\n")
                time.sleep(0.1)
        if command.strip() == "KVY TEST TRICKLE":
            while True:
                write("x")
                time.sleep(1)
        if command.strip() == "KVY TEST STALL":
            write("x")
            while read_line() is not None:
                pass
            return
        reply = controller.answer(command)
        if reply is None:
            return
        write(reply + "\r\n" + PROMPT)


def serve_socket(controller, conn, greeting):
    with conn:
        stream = conn.makefile("rb")

        def read_line():
            data = stream.readline()
            return data.decode("latin-1") if data else None

        def write(text):
            conn.sendall(text.encode("latin-1"))

        try:
            serve(controller, read_line, write, greeting)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int)
    parser.add_argument("--stdio", action="store_true")
    parser.add_argument("--log")
    parser.add_argument("--units", type=int, nargs=2, metavar=("E", "D"))
    parser.add_argument("--net")
    parser.add_argument("--wall", nargs=2, metavar=("H", "P"))
    parser.add_argument("--greeting", choices=("prompt", "trickle"), default="prompt")
    args = parser.parse_args()
    if args.wall:
        global WALL
        WALL = tuple(args.wall)
    if args.units or args.net:
        add_units(*(args.units or (len(ENCODERS), len(DECODERS))), args.net)
    controller = Controller(args.log)
    if args.stdio:
        def read_line():
            data = sys.stdin.buffer.readline()
            return data.decode("latin-1") if data else None

        def write(text):
            sys.stdout.buffer.write(text.encode("latin-1"))
            sys.stdout.buffer.flush()

        serve(controller, read_line, write, args.greeting)
        return
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port or 0))
    server.listen(8)
    print("PORT %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve_socket, args=(controller, conn, args.greeting), daemon=True).start()


if __name__ == "__main__":
    main()
