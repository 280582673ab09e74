#!/usr/bin/env python3
"""A scripted Android TV remote (protocol version 2) on loopback.

Two TLS ports that ask for a client certificate: pairing, where it shows a
code made from both certificates and checks the secret the client sends,
and control, where it configures the client, sends a text-field state, a
start message and a ping, and reports what it receives. Events are printed
as JSON lines. Config (JSON argument): {"clientCert": path to the PEM the
client presents, "mode": "normal" | "reject-config", "features": the feature bits offered,
-1 for none, "power": the started flag}.
"""
import hashlib
import json
import os
import socket
import ssl
import sys
import tempfile
import threading
import datetime

try:
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import rsa
    from cryptography.x509.oid import NameOID
except ImportError:
    print(json.dumps({"event": "missing", "reason": "python3-cryptography is not installed"}), flush=True)
    sys.exit(0)

CONFIG = json.loads(sys.argv[1])
LOCK = threading.Lock()


def emit(**event):
    with LOCK:
        print(json.dumps(event), flush=True)


def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def read_varint(data, pos):
    shift = value = 0
    while True:
        byte = data[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        if not byte & 0x80:
            return value, pos
        shift += 7


def field_uint(number, value):
    return varint(number << 3) + varint(value)


def field_bytes(number, value):
    return varint((number << 3) | 2) + varint(len(value)) + value


def decode(data):
    fields, pos = [], 0
    while pos < len(data):
        tag, pos = read_varint(data, pos)
        if tag & 7 == 0:
            value, pos = read_varint(data, pos)
        else:
            length, pos = read_varint(data, pos)
            value = data[pos:pos + length]
            pos += length
        fields.append((tag >> 3, value))
    return fields


def first(fields, number, default=None):
    for n, v in fields:
        if n == number:
            return v
    return default


class Frames:
    def __init__(self, conn):
        self.conn, self.buffer = conn, b""

    def read(self):
        while True:
            if self.buffer:
                try:
                    length, pos = read_varint(self.buffer, 0)
                    if len(self.buffer) >= pos + length:
                        message = self.buffer[pos:pos + length]
                        self.buffer = self.buffer[pos + length:]
                        return message
                except IndexError:
                    pass
            chunk = self.conn.recv(65536)
            if not chunk:
                return None
            self.buffer += chunk

    def write(self, message):
        self.conn.sendall(varint(len(message)) + message)


def make_identity(directory):
    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "fake-android-tv")])
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=30)).sign(key, hashes.SHA256()))
    cert_path, key_path = os.path.join(directory, "tv.pem"), os.path.join(directory, "tv.key")
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return cert, cert_path, key_path


def unsigned(value):
    return value.to_bytes(max(1, (value.bit_length() + 7) // 8), "big")


def pairing_outer(number, payload, status=200):
    return field_uint(1, 2) + field_uint(2, status) + field_bytes(number, payload)


def serve_pairing(conn, server_cert):
    frames = Frames(conn)
    client_der = conn.getpeercert(binary_form=True)
    client_cert = x509.load_der_x509_certificate(client_der)
    emit(event="pairing-client-cert", subject=client_cert.subject.rfc4514_string())
    cn, sn = client_cert.public_key().public_numbers(), server_cert.public_key().public_numbers()
    nonce = os.urandom(2)
    digest = hashlib.sha256(unsigned(cn.n) + unsigned(cn.e) + unsigned(sn.n) + unsigned(sn.e) + nonce).digest()
    code = (bytes([digest[0]]) + nonce).hex().upper()
    replies = {10: 11, 20: 20, 30: 31}
    while True:
        message = frames.read()
        if message is None:
            emit(event="pairing-closed")
            return
        fields = decode(message)
        number = [n for n, _ in fields if n not in (1, 2)][0]
        emit(event="pairing", field=number, version=first(fields, 1), status=first(fields, 2))
        if number == 30 and CONFIG.get("mode") == "reject-config":
            frames.write(pairing_outer(31, b"", status=400))
            continue
        if number in replies:
            frames.write(pairing_outer(replies[number], b""))
            if number == 30:
                emit(event="code", code=code)
        elif number == 40:
            secret = first(decode(first(fields, 40)), 1)
            ok = secret == digest
            emit(event="secret", ok=ok)
            frames.write(pairing_outer(41, b"", status=200 if ok else 402))


def serve_control(conn):
    frames = Frames(conn)
    emit(event="control-open")
    features = CONFIG.get("features", 0xFFFF)
    frames.write(field_bytes(1, field_uint(1, features) if features >= 0 else b""))
    frames.write(field_bytes(21, field_uint(1, 3) + field_uint(2, 9)))
    frames.write(field_bytes(2, b""))
    frames.write(field_bytes(40, field_uint(1, CONFIG.get("power", 1))))
    frames.write(field_bytes(8, field_uint(1, 7)))
    while True:
        message = frames.read()
        if message is None:
            emit(event="control-closed")
            return
        for number, value in decode(message):
            inner = decode(value)
            if number == 1:
                emit(event="configure", features=first(inner, 1), device=[n for n, _ in decode(first(inner, 2))])
            elif number == 2:
                emit(event="set-active", features=first(inner, 1))
            elif number == 9:
                emit(event="ping-response", value=first(inner, 1))
            elif number == 10:
                emit(event="key", code=first(inner, 1), direction=first(inner, 2))
            elif number == 21:
                edit = decode(first(inner, 3))
                status = decode(first(edit, 2))
                emit(event="text", ime=first(inner, 1), field=first(inner, 2), start=first(status, 1),
                     end=first(status, 2), text=first(status, 3).decode("utf-8"))
            elif number == 90:
                emit(event="app-link", link=first(inner, 1).decode("utf-8"))


def listen(context, handler):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)

    def loop():
        while True:
            raw, _ = server.accept()
            try:
                conn = context.wrap_socket(raw, server_side=True)
            except (ssl.SSLError, OSError) as error:
                emit(event="handshake-failed", reason=str(error))
                continue
            threading.Thread(target=lambda: run(conn), daemon=True).start()

    def run(conn):
        try:
            handler(conn)
        except (OSError, ssl.SSLError) as error:
            emit(event="connection-error", reason=str(error))
        finally:
            conn.close()

    threading.Thread(target=loop, daemon=True).start()
    return server.getsockname()[1]


def main():
    directory = tempfile.mkdtemp()
    server_cert, cert_path, key_path = make_identity(directory)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_path, key_path)
    # Only the client certificate the test made is accepted.
    context.verify_mode = ssl.CERT_REQUIRED
    context.load_verify_locations(CONFIG["clientCert"])
    pairing = listen(context, lambda conn: serve_pairing(conn, server_cert))
    control = listen(context, serve_control)
    fingerprint = hashlib.sha1(server_cert.public_bytes(serialization.Encoding.DER)).hexdigest()
    emit(event="listening", pairing=pairing, control=control, fingerprint=fingerprint)
    sys.stdin.read()


main()
