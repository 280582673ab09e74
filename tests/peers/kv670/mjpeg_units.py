#!/usr/bin/env python3
"""Many KV-670 encoders' web servers in one: every connection to "/stream"
gets a motion-JPEG stream of the given picture, five frames a second, and
"/capture.jpg" the picture itself. Prints "PORT <n>" once it listens.

  --picture F   the JPEG file to serve
"""
import argparse
import http.server
import socketserver
import time


class Handler(http.server.BaseHTTPRequestHandler):
    picture = b""

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/capture.jpg"):
            self.send_response(200)
            self.send_header("Content-Type", "image/jpeg")
            self.send_header("Content-Length", str(len(self.picture)))
            self.end_headers()
            self.wfile.write(self.picture)
            return
        if not self.path.startswith("/stream"):
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "multipart/x-mixed-replace;boundary=frame")
        self.end_headers()
        try:
            while True:
                self.wfile.write(b"--frame\r\nContent-Type: image/jpeg\r\nContent-Length: %d\r\n\r\n" % len(self.picture))
                self.wfile.write(self.picture + b"\r\n")
                self.wfile.flush()
                time.sleep(0.2)
        except OSError:
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--picture", required=True)
    args = parser.parse_args()
    with open(args.picture, "rb") as f:
        Handler.picture = f.read()
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
