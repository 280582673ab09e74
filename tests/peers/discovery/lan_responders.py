#!/usr/bin/env python3
# Scripted TVs and streamers for the LAN discovery tests, run inside a network
# namespace that owns the addresses below. Prints "ready" once everything is
# bound, then one JSON line per M-SEARCH it hears, and exits when its
# standard input closes.
#
# SSDP (group 239.255.255.250:1900), each device answering unicast from its
# own address, once per request, for the targets it serves:
#   .21 a Roku ("roku:ecp"), device-info over HTTP on 8060
#   .22 an LG set (webOS second screen and DIAL), TCP 3001 open
#   .23 a Samsung set (DIAL and its remote-control receiver), "/api/v2/" on 8001
#   .24 a liar: answers every search with a LOCATION that names .28
#   .26 a Google TV ("ssdp:all" only), TCP 6466 open
#   .28 answers no search; device-info over HTTP on 8060 (the liar's victim)
# TCL LAN discovery (UDP 6537, broadcast): .25 answers and opens TCP 6553;
# .29 answers and opens nothing.
# Apple TV: .27 opens its Companion port 49153 (its DNS-SD advert comes from
# the test's mDNS responder).
import json
import select
import socket
import struct
import sys
import threading
import socketserver
from http.server import BaseHTTPRequestHandler

NET = "192.168.0."
GROUP = "239.255.255.250"
DIAL = "urn:dial-multiscreen-org:service:dial:1"
ALL = "ssdp:all"

DEVICES = [
    {"ip": NET + "21", "targets": ["roku:ecp", ALL], "st": "roku:ecp",
     "server": "Roku/9.4.0 UPnP/1.0 Roku/9.4.0", "usn": "uuid:roku:ecp:YN00AB123456",
     "location": "http://192.168.0.21:8060/"},
    {"ip": NET + "22", "targets": ["urn:lge-com:service:webos-second-screen:1", DIAL, ALL],
     "server": "WebOS/4.1.0 UPnP/1.0", "usn": "uuid:7f8a-lg::urn:lge-com:service:webos-second-screen:1",
     "location": "http://192.168.0.22:1826/"},
    {"ip": NET + "23", "targets": [DIAL, "urn:samsung.com:device:RemoteControlReceiver:1", ALL], "st": DIAL,
     "server": "SHP, UPnP/1.0, Samsung UPnP SDK/1.0", "usn": "uuid:0e1f-tv::" + DIAL,
     "location": "http://192.168.0.23:7678/nservice/"},
    {"ip": NET + "24", "targets": None, "server": "Roku/9.4.0 UPnP/1.0", "usn": "uuid:roku:ecp:FAKE",
     "location": "http://192.168.0.28:8060/"},
    {"ip": NET + "26", "targets": [ALL], "st": "upnp:rootdevice", "server": "Linux/5.4 UPnP/1.0 Cast",
     "usn": "uuid:4c1e-cast::upnp:rootdevice", "location": "http://192.168.0.26:8008/ssdp/device-desc.xml"},
]

DEVICE_INFO = """<?xml version="1.0" encoding="UTF-8" ?>
<device-info>
  <serial-number>{serial}</serial-number>
  <model-name>Roku Ultra</model-name>
  <user-device-name>{name}</user-device-name>
</device-info>
"""


def http_server(address, port, routes):
    class Handler(BaseHTTPRequestHandler):
        def do_GET(self):
            body = routes.get(self.path)
            if body is None:
                self.send_response(404)
                self.end_headers()
                return
            data = body.encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    # Not http.server's own server: it looks the address up in DNS when it binds.
    socketserver.ThreadingTCPServer.allow_reuse_address = True
    server = socketserver.ThreadingTCPServer((address, port), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def tcp_listener(address, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, port))
    s.listen(16)
    return s


def udp(address, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, port))
    return s


http_server(NET + "21", 8060, {"/query/device-info": DEVICE_INFO.format(serial="YN00AB123456", name="Den Roku")})
http_server(NET + "28", 8060, {"/query/device-info": DEVICE_INFO.format(serial="VV00VICTIM01", name="Victim Roku")})
http_server(NET + "23", 8001, {"/api/v2/": json.dumps(
    {"device": {"name": "[TV]+Samsung+Q80", "modelName": "QN65Q80", "type": "Samsung SmartTV"}})})
listeners = [tcp_listener(NET + "22", 3001), tcp_listener(NET + "26", 6466), tcp_listener(NET + "25", 6553),
             tcp_listener(NET + "27", 49153)]

ssdp = udp("0.0.0.0", 1900)
ssdp.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton(NET + "21")))
senders = {d["ip"]: udp(d["ip"], 0) for d in DEVICES}

tcl = udp("0.0.0.0", 6537)
tcl_senders = {NET + "25": (udp(NET + "25", 0), "Den TCL", "0A&#0581B&#0582C&#0583D&#0584E&#0585F"),
               NET + "29": (udp(NET + "29", 0), "Spare TCL", "")}

print("ready", flush=True)


def header(text, name):
    for line in text.split("\n"):
        line = line.strip()
        if line.lower().startswith(name.lower() + ":"):
            return line[len(name) + 1:].strip()
    return None


def answer_search(text, sender):
    st = header(text, "ST")
    print(json.dumps({"st": st, "mx": header(text, "MX"), "src": sender[0]}), flush=True)
    for d in DEVICES:
        if d["targets"] is not None and st not in d["targets"]:
            continue
        reply_st = d.get("st", st) if st == ALL else st
        reply = ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n"
                 f"LOCATION: {d['location']}\r\nSERVER: {d['server']}\r\nST: {reply_st}\r\nUSN: {d['usn']}\r\n\r\n")
        senders[d["ip"]].sendto(reply.encode(), sender)


while True:
    readable, _, _ = select.select([ssdp, tcl, sys.stdin], [], [])
    if sys.stdin in readable:
        if not sys.stdin.readline():
            break
        continue
    if ssdp in readable:
        data, sender = ssdp.recvfrom(65535)
        text = data.decode("utf-8", "replace")
        if text.startswith("M-SEARCH"):
            answer_search(text, sender)
    if tcl in readable:
        data, sender = tcl.recvfrom(65535)
        if b":PHONE:" in data:
            for s, name, mac in tcl_senders.values():
                s.sendto(f"4:1:{name}:TV:x:{name}:6:7:{mac}\0".encode(), sender)
