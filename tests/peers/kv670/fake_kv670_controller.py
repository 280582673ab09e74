#!/usr/bin/env python3
"""A fake KV-670 matrix controller on its telnet command line: it sends the
banner "Welcome to the KV-IP604C" when a connection opens and answers the
seven poll commands with their reply headers, each reply ending with an
empty line. It takes "matrix [video|audio] set TX RX" into its matrix.

  --port N    listen on 127.0.0.1:N (0: any free port, printed as "PORT <n>")
  --stdio     talk on standard input and output (behind a telnet daemon)
  --log F     append "<ms since the epoch> <line>" for every command line
              received, and "<ms> <connect>" / "<ms> <close>" for each connection
  --units N   N encoders "TX-01".. and N decoders "RX-01".. in one group,
              decoder n showing encoder n (in place of the small installation)
  --encoder-ip A  the address of the next encoder ("127.0.0.1:8080"), in order
  --decoder-ip A  the address of the next decoder, in order
  --banner-delay MS  send the banner that long after a connection opens
  --rename OLD=NEW    a unit's alias or a group's name NEW in place of OLD
  --replies M how replies go out: "whole" (default), "split" (each in three
              pieces), "joined" (each held back and sent in one write with the
              next one) or "late" (each half a second after its command)

Test commands: "test rename N" renames the first N encoders (the matrix keeps
naming them as before); "test two" answers with two replies in one write; "test
beside" answers with a "matrix audio information:" frame and a "matrix
information:" frame in one write; "test close" closes the connection; "test
mute" leaves every later command of the connection unanswered.
"""
import argparse
import json
import socket
import sys
import threading
import time

BANNER = "Welcome to the KV-IP604C\r\n"
END = "\r\n\r\n"

ENCODERS = [("Laptop", "NCE7200-02D4E6F00101", "127.0.0.11", "Lobby", 1),
            ("Camera", "NCE7200-02D4E6F00102", "127.0.0.12", "Lobby", 2)]
DECODERS = [("Screen", "NCD7200-02D4E6F00201", "127.0.0.21", "Lobby", 1),
            ("Wall-L", "NCD7200-02D4E6F00202", "127.0.0.22", "Hall", 1),
            ("Wall-R", "NCD7200-02D4E6F00203", "127.0.0.23", "Hall", 2)]
WALL = "Hall_2x1"
GROUP_SEQUENCE = {"Lobby": 1, "Hall": 2}


def now_ms():
    return int(time.time() * 1000)


class Controller:
    def __init__(self, log_path, units=0, renames=None):
        self.lock = threading.Lock()
        self.log_path = log_path
        name = lambda n: (renames or {}).get(n, n)
        self.matrix = {name("Screen"): name("Laptop"), name("Wall-L"): name("Camera"), name("Wall-R"): name("Camera")}
        if units:
            self.matrix = {DECODERS[n][0]: ENCODERS[n][0] for n in range(units)}
        self.video = dict(self.matrix)
        self.audio = dict(self.matrix)
        self.wall_tx = name("Camera")
        self.wall_rows = [name("Wall-L"), name("Wall-R")]

    def log(self, text):
        if self.log_path:
            with self.lock, open(self.log_path, "a", encoding="latin-1") as f:
                f.write("%d %s\n" % (now_ms(), text))

    def devices(self):
        units = []
        for kind, table in (("Transmitter", ENCODERS), ("Receiver", DECODERS)):
            for alias, true_name, ip, group, seq in table:
                groups = [{"name": group, "sequence": GROUP_SEQUENCE.get(group, 1)}]
                unit = {"aliasName": alias, "deviceType": kind, "group": groups, "ip": ip, "online": True,
                        "sequence": seq, "trueName": true_name}
                if kind == "Receiver":
                    unit["txName"] = next((t[1] for t in ENCODERS if t[0] == self.matrix[alias]), "")
                units.append(unit)
        return units

    def answer(self, command):
        with self.lock:
            words = command.split()
            if len(words) == 4 and words[:2] == ["matrix", "set"]:
                self.matrix[words[3]] = self.video[words[3]] = self.audio[words[3]] = words[2]
                return None
            if len(words) == 5 and words[0] == "matrix" and words[2] == "set" and words[1] in ("video", "audio"):
                (self.video if words[1] == "video" else self.audio)[words[4]] = words[3]
                if words[1] == "video":
                    self.matrix[words[4]] = words[3]
                return None
            if command == "matrix get":
                return "matrix information:\r\n" + "\r\n".join("%s %s" % (tx, rx) for rx, tx in self.matrix.items()) + END
            if command == "matrix audio get":
                return "matrix audio information:\r\n" + json.dumps(self.audio) + END
            if command == "matrix video get":
                return "matrix video information:\r\n" + "\r\n".join("%s %s" % (tx, rx) for rx, tx in self.video.items()) + END
            if command == "vw get":
                if not any(d[0] == self.wall_rows[0] for d in DECODERS):
                    return "Video wall information:\r\n" + END
                return "Video wall information:\r\n%s %s\r\nRow 1: %s" % (WALL, self.wall_tx, " ".join(self.wall_rows)) + END
            if command == "config get devicejsonstring":
                return "device json string:\r\n" + json.dumps(self.devices()) + END
            if command == "config get scenejsonstring":
                return "scene json string:\r\n" + json.dumps([{"name": "Hall-Split", "sequence": 1},
                                                            {"name": "Hall-Full", "sequence": 2},
                                                            {"name": "Hall_2x1-Left-Wide", "sequence": 3}]) + END
            if command == "config get device status":
                status = [{"aliasname": u[0], "name": u[1]} for u in ENCODERS + DECODERS]
                return "devices status info:\r\n" + json.dumps({"devices status": status}) + END
            if len(words) == 3 and words[:2] == ["test", "rename"]:
                for i in range(min(int(words[2]), len(ENCODERS))):
                    ENCODERS[i] = (ENCODERS[i][0] + "-renamed",) + ENCODERS[i][1:]
                return None
            if command == "test two":
                return ("matrix information:\r\nLaptop Screen" + END + "Video wall information:\r\n%s Laptop" % WALL + END)
            if command == "test beside":
                return ("matrix audio information:\r\n{\"Screen\": \"Camera\"}" + END
                        + "matrix information:\r\nCamera Wall-L" + END)
            return None


def serve(controller, read_line, write, mode, banner_delay_ms=0):
    held = []
    hold = threading.Lock()

    def flush():
        # A reply left without a partner goes out on its own.
        with hold:
            if held:
                write("".join(held))
                held.clear()

    time.sleep(banner_delay_ms / 1000.0)
    write(BANNER)
    muted = False
    while True:
        line = read_line()
        if line is None:
            return
        command = line.strip("\r\n\0 ")
        if not command:
            continue
        controller.log(command)
        if command == "test close":
            return
        if command == "test mute":
            muted = True
        if muted:
            continue
        reply = controller.answer(command)
        if reply is None:
            continue
        if mode == "split":
            third = max(1, len(reply) // 3)
            for piece in (reply[:third], reply[third:2 * third], reply[2 * third:]):
                write(piece)
                time.sleep(0.05)
        elif mode == "joined":
            with hold:
                held.append(reply)
                if len(held) == 2:
                    write("".join(held))
                    held.clear()
                else:
                    threading.Timer(1.0, flush).start()
        elif mode == "late":
            threading.Timer(0.5, write, args=(reply,)).start()
        else:
            write(reply)


def serve_socket(controller, conn, mode, banner_delay_ms):
    controller.log("<connect>")
    with conn:
        stream = conn.makefile("rb")
        lock = threading.Lock()

        def read_line():
            data = stream.readline()
            return data.decode("latin-1") if data else None

        def write(text):
            with lock:
                try:
                    conn.sendall(text.encode("latin-1"))
                except OSError:
                    pass

        try:
            serve(controller, read_line, write, mode, banner_delay_ms)
            # The reader still holds the socket open: end the connection itself.
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
    controller.log("<close>")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int)
    parser.add_argument("--stdio", action="store_true")
    parser.add_argument("--log")
    parser.add_argument("--replies", default="whole", choices=["whole", "split", "joined", "late"])
    parser.add_argument("--encoder-ip", action="append", default=[])
    parser.add_argument("--decoder-ip", action="append", default=[])
    parser.add_argument("--units", type=int, default=0)
    parser.add_argument("--banner-delay", type=int, default=0)
    parser.add_argument("--rename", action="append", default=[])
    args = parser.parse_args()
    if args.units:
        ENCODERS[:] = [("TX-%02d" % n, "NCE7200-02D4E6F1%04d" % n, "127.0.0.1", "Lobby", n) for n in range(1, args.units + 1)]
        DECODERS[:] = [("RX-%02d" % n, "NCD7200-02D4E6F2%04d" % n, "127.0.0.1", "Lobby", n) for n in range(1, args.units + 1)]
    if args.units and args.encoder_ip:
        args.encoder_ip = args.encoder_ip * args.units
    for i, ip in enumerate(args.encoder_ip[:len(ENCODERS)]):
        ENCODERS[i] = ENCODERS[i][:2] + (ip,) + ENCODERS[i][3:]
    for i, ip in enumerate(args.decoder_ip[:len(DECODERS)]):
        DECODERS[i] = DECODERS[i][:2] + (ip,) + DECODERS[i][3:]
    renames = dict(pair.split("=", 1) for pair in args.rename)
    for table in (ENCODERS, DECODERS):
        for i, unit in enumerate(table):
            table[i] = (renames.get(unit[0], unit[0]),) + unit[1:3] + (renames.get(unit[3], unit[3]),) + unit[4:]
    GROUP_SEQUENCE.update({renames.get(group, group): sequence for group, sequence in list(GROUP_SEQUENCE.items())})
    controller = Controller(args.log, args.units, renames)
    if args.stdio:
        if sys.stdin.isatty():
            # No echo and no line-end translation on output: the replies keep their CR LF.
            import termios
            attrs = termios.tcgetattr(sys.stdin.fileno())
            attrs[1] &= ~termios.OPOST
            attrs[3] &= ~termios.ECHO
            termios.tcsetattr(sys.stdin.fileno(), termios.TCSANOW, attrs)
        lock = threading.Lock()

        def read_line():
            data = sys.stdin.buffer.readline()
            return data.decode("latin-1") if data else None

        def write(text):
            with lock:
                sys.stdout.buffer.write(text.encode("latin-1"))
                sys.stdout.buffer.flush()

        controller.log("<connect>")
        try:
            serve(controller, read_line, write, args.replies, args.banner_delay)
        except OSError:
            pass
        controller.log("<close>")
        return
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port or 0))
    server.listen(8)
    print("PORT %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve_socket, args=(controller, conn, args.replies, args.banner_delay), daemon=True).start()


if __name__ == "__main__":
    main()
