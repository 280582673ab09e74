#!/usr/bin/env python3
"""The KV-752 units' preview streams for the tests: a GStreamer RTSP server
on each given address at port 554, serving a moving test picture at
/chn0/sub as the units do. Prints "ready" once all listen and "PLAY <address>
<path>" for every stream a client sets up.

  unit_cameras.py ADDRESS...
"""
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402

Gst.init(None)
servers = []


def on_client(server, client, address):
    def on_describe(_client, context):
        print("PLAY %s %s" % (address, context.uri.abspath), flush=True)
    client.connect("describe-request", on_describe)


for address in sys.argv[1:]:
    server = GstRtspServer.RTSPServer()
    server.set_address(address)
    server.set_service("554")
    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(
        "( videotestsrc is-live=true pattern=ball ! video/x-raw,format=I420,width=320,height=180,framerate=10/1 "
        "! jpegenc quality=60 ! rtpjpegpay name=pay0 pt=26 )")
    # A pipeline per client: Debian 12's RTSP server aborts now and then
    # (gst_rtsp_media_get_rates) when several clients set up one shared media.
    factory.set_shared(False)
    server.get_mount_points().add_factory("/chn0/sub", factory)
    server.connect("client-connected", on_client, address)
    if server.attach(None) == 0:
        print("cannot listen on %s:554" % address, file=sys.stderr, flush=True)
        sys.exit(1)
    servers.append(server)
print("ready", flush=True)
GLib.MainLoop().run()
