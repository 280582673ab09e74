#!/usr/bin/env python3
# A scripted KV-735 switch for the tests: switch.cgi on a loopback port,
# checking HTTP Basic credentials, keeping the ports' PVIDs and the VLANs,
# answering its tables as JSON with the trailing commas real units write.
# Prints its port once bound, writes one JSON line per request (path, the
# decoded query, whether the credentials matched, arrival and end time) to
# the log file, and exits when its standard input closes.
#
# --status FILE   a JSON file {"status": int, "only": text, "body": text} read
#                 at each request: when it names a status, every request (or
#                 only those whose path and query hold "only") is answered with
#                 it, and with the body when one is given.
import argparse
import base64
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, HTTPServer
from urllib.parse import parse_qs, urlsplit

args = None
lock = threading.Lock()
pvids = {n: 1 for n in range(1, 9)}
vlans = {1: "default"}


def log(**entry):
    with open(args.log, "a") as f:
        f.write(json.dumps(entry) + "\n")


def forced_reply(raw):
    try:
        with open(args.status) as f:
            forced = json.load(f)
    except (OSError, ValueError):
        return None
    if forced.get("only") and forced["only"] not in raw:
        return None
    if not forced.get("status"):
        return None
    return forced["status"], forced.get("body") or "forced"


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *_):
        pass

    def answer(self, status, body):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        start = time.time()
        split = urlsplit(self.path)
        query = {k: v for k, v in parse_qs(split.query, keep_blank_values=True).items()}
        expected = "Basic " + base64.b64encode(("%s:%s" % (args.user, args.password)).encode()).decode()
        authorised = self.headers.get("Authorization") == expected
        status, body = 200, "{}"
        with lock:
            forced = forced_reply(self.path)
            if forced:
                status, body = forced
            elif not authorised:
                status, body = 401, "login"
            elif split.path == "/switch.cgi" and query.get("cmd") == ["get"]:
                target = query.get("target", [""])[0]
                if target == "ports":
                    body = '{"ports": [%s]}' % "".join('{"portNumber": %d, "pvid": %d,},' % (n, p) for n, p in pvids.items())
                elif target == "vlan":
                    body = '{"vlans": [%s]}' % "".join('{"vlanId": %d, "vlanAlias": %s,},' % (v, json.dumps(a)) for v, a in vlans.items())
                else:
                    body = '{"poe": [{"portNumber": "1", "enabled": "true"},]}'
            elif split.path == "/switch.cgi" and query.get("cmd") == ["set"]:
                target = query.get("target", [""])[0]
                select = int(query.get("select", ["0"])[0])
                if target == "ports":
                    pvids[select] = int(query["pvid"][0])
                elif target == "vlan":
                    vlans[select] = query["vlanAlias"][0]
                body = '{"result": "ok",}'
            elif split.path == "/protected/enCurrentCfgFile.do":
                body = "saved"
            else:
                status, body = 404, "no such page"
        # A little work, so that overlapping requests would show in the log.
        time.sleep(0.05)
        log(path=split.path, query=query, raw=self.path, authorised=authorised, sentLogin="Authorization" in self.headers,
            status=status, start=start, end=time.time())
        self.answer(status, body)


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password", default="admin")
    parser.add_argument("--status")
    parser.add_argument("--port", type=int, default=80)
    args = parser.parse_args()
    server = HTTPServer(("127.0.0.1", args.port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.readline()
    server.shutdown()


if __name__ == "__main__":
    main()
