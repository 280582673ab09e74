#!/usr/bin/env python3
"""A scripted adbd on loopback: the ADB handshake with RSA authentication and
shell streams.

It sends a token, checks a signature against the keys it was allowed (with
python3-cryptography), and on an offered public key checks the key's
Android form and, in "approve" mode, allows it as the set's user would.
Each "shell:" stream gets the output the config gives for its command
(exact text, or a prefix), then is closed. Events are printed as JSON lines.
Config (JSON argument): {"mode": "approve" | "deny" | "silent",
"outputs": {command: output}, "prefixOutputs": {prefix: output}}.
"""
import base64
import json
import os
import socket
import struct
import sys
import threading

try:
    from cryptography.exceptions import InvalidSignature
    from cryptography.hazmat.primitives import hashes
    from cryptography.hazmat.primitives.asymmetric import padding, rsa, utils
except ImportError:
    print(json.dumps({"event": "missing", "reason": "python3-cryptography is not installed"}), flush=True)
    sys.exit(0)

CONFIG = json.loads(sys.argv[1])
LOCK = threading.Lock()
ALLOWED = []

CNXN, AUTH, OPEN, OKAY, CLSE, WRTE = (struct.unpack("<I", c)[0] for c in (b"CNXN", b"AUTH", b"OPEN", b"OKAY", b"CLSE", b"WRTE"))


def emit(**event):
    with LOCK:
        print(json.dumps(event), flush=True)


def send(conn, command, arg0, arg1, data=b""):
    header = struct.pack("<6I", command, arg0, arg1, len(data), sum(data) & 0xFFFFFFFF, command ^ 0xFFFFFFFF)
    conn.sendall(header + data)


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_message(conn):
    header = read_exact(conn, 24)
    if header is None:
        return None
    command, arg0, arg1, length, checksum, magic = struct.unpack("<6I", header)
    if magic != command ^ 0xFFFFFFFF:
        raise ValueError("bad magic")
    data = read_exact(conn, length) if length else b""
    if data is None:
        return None
    if sum(data) & 0xFFFFFFFF != checksum:
        raise ValueError("bad checksum")
    return command, arg0, arg1, data


def parse_android_key(text):
    """The public key from its Android form, with its Montgomery values checked."""
    blob_b64, _, comment = text.rstrip(b"\0").partition(b" ")
    blob = base64.b64decode(blob_b64)
    words, n0inv = struct.unpack("<2I", blob[:8])
    if words != 64 or len(blob) != 8 + 256 + 256 + 4:
        raise ValueError("bad key size")
    n = int.from_bytes(blob[8:264], "little")
    rr = int.from_bytes(blob[264:520], "little")
    e = struct.unpack("<I", blob[520:524])[0]
    if (n * n0inv) % (1 << 32) != (1 << 32) - 1:
        raise ValueError("bad n0inv")
    if rr != pow(2, 4096, n):
        raise ValueError("bad rr")
    return rsa.RSAPublicNumbers(e, n).public_key(), comment.decode()


def verify(token, signature):
    for key in ALLOWED:
        try:
            key.verify(signature, token, padding.PKCS1v15(), utils.Prehashed(hashes.SHA1()))
            return True
        except InvalidSignature:
            pass
    return False


def output_for(command):
    outputs = CONFIG.get("outputs", {})
    if command in outputs:
        return outputs[command]
    for prefix, output in CONFIG.get("prefixOutputs", {}).items():
        if command.startswith(prefix):
            return output
    return ""


def serve(conn):
    token = os.urandom(20)
    next_id = 100
    online = False
    while True:
        message = read_message(conn)
        if message is None:
            emit(event="closed")
            return
        command, arg0, arg1, data = message
        if command == CNXN:
            emit(event="cnxn", version=arg0, banner=data.rstrip(b"\0").decode())
            send(conn, AUTH, 1, 0, token)
        elif command == AUTH and arg0 == 2:
            ok = verify(token, data)
            emit(event="signature", ok=ok)
            if ok:
                online = True
                send(conn, CNXN, 0x01000000, 256 * 1024, b"device::ro.product.name=fake;ro.product.model=FakeTV;\0")
            else:
                token = os.urandom(20)
                send(conn, AUTH, 1, 0, token)
        elif command == AUTH and arg0 == 3:
            key, comment = parse_android_key(data)
            emit(event="key-offered", comment=comment)
            mode = CONFIG.get("mode", "approve")
            if mode == "approve":
                ALLOWED.append(key)
                online = True
                send(conn, CNXN, 0x01000000, 256 * 1024, b"device::ro.product.name=fake;ro.product.model=FakeTV;\0")
            elif mode == "deny":
                conn.close()
                emit(event="denied")
                return
            # silent: the prompt is never answered.
        elif command == OPEN and online:
            destination = data.rstrip(b"\0").decode("utf-8")
            next_id += 1
            local = arg0
            emit(event="open", destination=destination)
            send(conn, OKAY, next_id, local)
            if destination.startswith("shell:"):
                output = output_for(destination[len("shell:"):]).encode("utf-8")
                if output:
                    send(conn, WRTE, next_id, local, output)
                send(conn, CLSE, next_id, local)
            else:
                send(conn, CLSE, next_id, local)
        elif command in (OKAY, CLSE):
            pass
        else:
            emit(event="unexpected", command=command)


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)

    def run(conn):
        try:
            serve(conn)
        except (OSError, ValueError) as error:
            emit(event="error", reason=str(error))
        finally:
            conn.close()

    def loop():
        while True:
            conn, _ = server.accept()
            # Each reply goes out at once, so a command's opening, output and
            # close can reach the client together, as from a quick set.
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            emit(event="connection")
            threading.Thread(target=run, args=(conn,), daemon=True).start()

    threading.Thread(target=loop, daemon=True).start()
    emit(event="listening", port=server.getsockname()[1])
    sys.stdin.read()


main()
