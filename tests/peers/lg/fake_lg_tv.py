#!/usr/bin/env python3
"""A scripted LG webOS TV on loopback.

A TLS WebSocket server that speaks the TV's second-screen protocol: the
prompted registration (approved at once, on command, or refused), requests
answered from a small state (power, mute), and a pointer socket at the path
it names, which it can also name on another host. Every frame it receives
is printed as a JSON event line; commands arrive as JSON lines on stdin.

Commands: {"cmd": "approve" | "deny" | "close" | "closePointer"}, {"cmd": "set", "key", "value"}
and {"cmd": "send", "text"}, which sends a text frame on every main socket.

Config (JSON argument): {"cert", "key": PEM paths; "clientKey": the key it
knows ("" for none); "newKey": the key it issues; "approval": "auto" |
"manual" | "deny"; "powerState": text or null; "mute": bool; "pointer":
"same" | "foreign" | "plain" | "missing"; "silent": URIs it never answers;
"errorUris": URIs answered by an error frame with an empty payload; "port":
the port to listen on, 0 for a free one}.
"""
import asyncio
import json
import ssl
import sys
import threading

try:
    import websockets
except ImportError:
    print(json.dumps({"event": "missing", "reason": "python3-websockets is not installed"}), flush=True)
    sys.exit(0)

CONFIG = json.loads(sys.argv[1])
STATE = {
    "clientKey": CONFIG.get("clientKey", ""),
    "powerState": CONFIG.get("powerState", "Active"),
    "mute": CONFIG.get("mute", False),
    "pointer": CONFIG.get("pointer", "same"),
    "approval": CONFIG.get("approval", "auto"),
}
LOCK = threading.Lock()
MAIN_SOCKETS = set()
POINTER_SOCKETS = set()
WAITING = []  # (socket, id) of registrations waiting for the user
POINTER_PATH = "/resources/8d3ea2c1f0/netinput.pointer.sock"


def emit(**event):
    with LOCK:
        print(json.dumps(event), flush=True)


async def send(ws, message):
    await ws.send(json.dumps(message))


def registered(msg_id):
    return {"type": "registered", "id": msg_id, "payload": {"client-key": STATE["clientKey"]}}


def denied(msg_id):
    return {"type": "error", "id": msg_id, "error": "403 User denied access", "payload": {}}


async def approve_waiting(accept):
    waiting = list(WAITING)
    WAITING.clear()
    for ws, msg_id in waiting:
        try:
            if accept:
                STATE["clientKey"] = CONFIG.get("newKey", "issued-key-1")
                await send(ws, registered(msg_id))
            else:
                await send(ws, denied(msg_id))
        except websockets.ConnectionClosed:
            pass


async def on_register(ws, frame):
    msg_id = frame.get("id")
    payload = frame.get("payload") or {}
    key = payload.get("client-key")
    if key:
        if key == STATE["clientKey"]:
            await send(ws, registered(msg_id))
        else:
            await send(ws, denied(msg_id))
        return
    await send(ws, {"type": "response", "id": msg_id, "payload": {"pairingType": "PROMPT", "returnValue": True}})
    emit(event="prompt", id=msg_id)
    WAITING.append((ws, msg_id))
    if STATE["approval"] == "auto":
        await approve_waiting(True)
    elif STATE["approval"] == "deny":
        await approve_waiting(False)


def pointer_address():
    port = STATE["port"]
    mode = STATE["pointer"]
    if mode == "foreign":
        return "wss://127.0.0.2:%d%s" % (port, POINTER_PATH)
    if mode == "plain":
        return "http://127.0.0.1:%d%s" % (port, POINTER_PATH)
    return "wss://127.0.0.1:%d%s" % (port, POINTER_PATH)


async def on_request(ws, frame):
    msg_id = frame.get("id")
    uri = frame.get("uri", "")
    payload = frame.get("payload") or {}
    if uri in CONFIG.get("silent", []):
        return
    if uri in CONFIG.get("errorUris", []):
        await send(ws, {"type": "error", "id": msg_id, "payload": {}})
        return
    reply = {"returnValue": True}
    if uri.endswith("/power/getPowerState"):
        if STATE["powerState"] is not None:
            reply["state"] = STATE["powerState"]
    elif uri == "ssap://audio/getMute":
        reply["mute"] = STATE["mute"]
    elif uri == "ssap://audio/setMute":
        STATE["mute"] = bool(payload.get("mute"))
    elif uri == "ssap://system/turnOff":
        STATE["powerState"] = "Suspend"
    elif uri.endswith("/getPointerInputSocket"):
        if STATE["pointer"] != "missing":
            reply["socketPath"] = pointer_address()
    await send(ws, {"type": "response", "id": msg_id, "payload": reply})


async def main_socket(ws):
    MAIN_SOCKETS.add(ws)
    emit(event="connection", host=(ws.local_address or ("",))[0])
    try:
        async for text in ws:
            frame = json.loads(text)
            kind = frame.get("type")
            if kind == "register":
                emit(event="register", id=frame.get("id"), raw=text, payload=frame.get("payload"))
                await on_register(ws, frame)
            elif kind == "request":
                emit(event="request", id=frame.get("id"), uri=frame.get("uri"), payload=frame.get("payload"),
                     raw=text)
                await on_request(ws, frame)
    except websockets.ConnectionClosed:
        pass
    finally:
        MAIN_SOCKETS.discard(ws)
        WAITING[:] = [entry for entry in WAITING if entry[0] is not ws]
        emit(event="closed")


async def pointer_socket(ws):
    POINTER_SOCKETS.add(ws)
    emit(event="pointer-open", host=(ws.local_address or ("",))[0])
    try:
        async for text in ws:
            emit(event="pointer", frame=text)
    except websockets.ConnectionClosed:
        pass
    POINTER_SOCKETS.discard(ws)
    emit(event="pointer-closed")


async def handler(ws, path=None):
    path = path if path is not None else ws.path
    if path == POINTER_PATH:
        await pointer_socket(ws)
    else:
        await main_socket(ws)


async def on_command(command):
    name = command.get("cmd")
    if name == "approve":
        await approve_waiting(True)
    elif name == "deny":
        await approve_waiting(False)
    elif name == "set":
        STATE[command["key"]] = command.get("value")
    elif name == "close":
        for ws in list(MAIN_SOCKETS):
            await ws.close()
    elif name == "closePointer":
        for ws in list(POINTER_SOCKETS):
            await ws.close()
    elif name == "send":
        for ws in list(MAIN_SOCKETS):
            await ws.send(command["text"])
    emit(event="done", cmd=name)


def read_commands(loop):
    for line in sys.stdin:
        line = line.strip()
        if line:
            asyncio.run_coroutine_threadsafe(on_command(json.loads(line)), loop)
    loop.call_soon_threadsafe(loop.stop)


async def serve():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CONFIG["cert"], CONFIG["key"])
    server = await websockets.serve(handler, "127.0.0.1", CONFIG.get("port", 0), ssl=context)
    port = server.sockets[0].getsockname()[1]
    STATE["port"] = port
    try:
        # The same port on another loopback address: a "foreign" host the client must not open.
        await websockets.serve(handler, "127.0.0.2", port, ssl=context)
    except OSError:
        pass
    threading.Thread(target=read_commands, args=(asyncio.get_running_loop(),), daemon=True).start()
    emit(event="listening", port=port)


def main():
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    loop.run_until_complete(serve())
    loop.run_forever()


if __name__ == "__main__":
    main()
