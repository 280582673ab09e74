#!/usr/bin/env python3
# A scripted IP687 unit for the tests: its web server on one bind address
# serves "/lanset.htm" (the LAN settings page), "/tgi/lanset.tgi" (the form
# that takes new settings) and "/tgi/restart.tgi". Prints "ready" once bound,
# writes one JSON line per request (method, path, client address, body) to
# the log file, and exits when its standard input closes.
#
# --root FILE    the page served at "/" (200); without it "/" is not found.
# --reply FILE   a JSON file {"status": int, "body": text} read at each post to
#                lanset.tgi; without it the post is answered 200 "Please wait".
import argparse
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

args = None
log_lock = threading.Lock()


def log(**entry):
    with log_lock:
        entry["t"] = time.time()
        with open(args.log, "a") as f:
            f.write(json.dumps(entry) + "\n")


def lanset_page():
    mac = args.mac.upper() if args.upper_mac else args.mac
    return ("<html><body><form action=/tgi/lanset.tgi method=post>\n"
            "<input type=text name=IP value=%s>\n"
            "<input type=text name=MK value=%s>\n"
            "<input type=text name=MA value=%s>\n"
            "</form></body></html>\n") % (args.ip, args.mask, mac)


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *_):
        pass

    def answer(self, status, body):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        log(method="GET", path=self.path, client=self.client_address[0], body="")
        if self.path == "/lanset.htm":
            self.answer(200, lanset_page())
        elif self.path == "/" and args.root:
            with open(args.root, encoding="utf-8") as f:
                self.answer(200, f.read())
        else:
            self.answer(404, "not found")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        log(method="POST", path=self.path, client=self.client_address[0], body=body,
            contentType=self.headers.get("Content-Type", ""))
        if self.path == "/tgi/lanset.tgi":
            reply = {"status": 200, "body": "<html>Please Wait ...</html>"}
            if args.reply:
                try:
                    with open(args.reply) as f:
                        reply = json.load(f)
                except OSError:
                    pass
            self.answer(reply["status"], reply["body"])
        elif self.path == "/tgi/restart.tgi":
            self.answer(200, "<html>Restarting</html>")
        else:
            self.answer(404, "not found")


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", default="0.0.0.0")
    parser.add_argument("--port", type=int, default=80)
    parser.add_argument("--log", required=True)
    parser.add_argument("--ip", default="192.168.1.239")
    parser.add_argument("--mask", default="255.255.255.0")
    parser.add_argument("--mac", default="00:1c:2d:3e:4f:0a")
    parser.add_argument("--upper-mac", action="store_true")
    parser.add_argument("--reply")
    parser.add_argument("--root")
    args = parser.parse_args()
    server = ThreadingHTTPServer((args.bind, args.port), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("ready", flush=True)
    sys.stdin.readline()
    server.shutdown()


if __name__ == "__main__":
    main()
