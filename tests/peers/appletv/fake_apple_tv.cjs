'use strict';
// A scripted Apple TV for the Companion tests: pair-setup with a PIN (SRP from
// fast-srp-hap), pair-verify (tweetnacl), then encrypted OPACK requests.
// Usage: node fake_apple_tv.cjs '{"pin":"1234","mode":"normal"}'
// Modes: normal, bad-signature (pair-verify M2 signed wrongly), silent (never
// answers), nested (a frame nesting 100 lists before the first session reply),
// error-reply (key presses answered with "_em"), text-xid ("_x" sent as text),
// forgetful (pairs, then refuses the pairing at pair-verify as unknown).
// Options: "port" to listen on (any free one when missing).
// Prints one JSON line per event on standard output; the first gives the port.
const net = require('net');
const crypto = require('crypto');
const { SRP, SrpServer } = require('fast-srp-hap');
const nacl = require('tweetnacl');

const options = JSON.parse(process.argv[2] || '{}');
const pin = options.pin || '1234';
const mode = options.mode || 'normal';
const emit = (event) => process.stdout.write(JSON.stringify(event) + '\n');

// ---- OPACK ----
function packInt(v, out) {
  if (v === -1) out.push(Buffer.from([0x07]));
  else if (v >= 0 && v <= 39) out.push(Buffer.from([0x08 + v]));
  else if (v >= -128 && v <= 127) { const b = Buffer.alloc(2); b[0] = 0x30; b.writeInt8(v, 1); out.push(b); }
  else if (v >= -32768 && v <= 32767) { const b = Buffer.alloc(3); b[0] = 0x31; b.writeInt16LE(v, 1); out.push(b); }
  else if (v >= -2147483648 && v <= 2147483647) { const b = Buffer.alloc(5); b[0] = 0x32; b.writeInt32LE(v, 1); out.push(b); }
  else { const b = Buffer.alloc(9); b[0] = 0x33; b.writeBigInt64LE(BigInt(v), 1); out.push(b); }
}
function packSized(data, small, long, out) {
  const n = data.length;
  if (n <= 32) out.push(Buffer.from([small + n]));
  else if (n <= 255) out.push(Buffer.from([long, n]));
  else { const b = Buffer.alloc(3); b[0] = long + 1; b.writeUInt16LE(n, 1); out.push(b); }
  out.push(data);
}
function pack(value, out = []) {
  if (value === null || value === undefined) out.push(Buffer.from([0x04]));
  else if (value === true) out.push(Buffer.from([0x01]));
  else if (value === false) out.push(Buffer.from([0x02]));
  else if (typeof value === 'number') packInt(value, out);
  else if (typeof value === 'string') packSized(Buffer.from(value, 'utf8'), 0x40, 0x61, out);
  else if (Buffer.isBuffer(value)) packSized(value, 0x70, 0x91, out);
  else if (Array.isArray(value)) {
    out.push(Buffer.from([0xD0 + Math.min(value.length, 15)]));
    value.forEach((item) => pack(item, out));
    if (value.length >= 15) out.push(Buffer.from([0x03]));
  } else {
    const keys = Object.keys(value);
    out.push(Buffer.from([0xE0 + Math.min(keys.length, 15)]));
    keys.forEach((key) => { pack(key, out); pack(value[key], out); });
    if (keys.length >= 15) out.push(Buffer.from([0x03]));
  }
  return Buffer.concat(out);
}
function unpack(data) {
  let pos = 0;
  const objects = [];
  const keep = (v) => { objects.push(v); return v; };
  const read = () => {
    if (pos >= data.length) throw new Error('end of OPACK data');
    const tag = data[pos++];
    const take = (n) => { if (pos + n > data.length) throw new Error('truncated'); const b = data.subarray(pos, pos + n); pos += n; return b; };
    const le = (n) => { const b = take(n); let v = 0n; for (let i = n - 1; i >= 0; i--) v = (v << 8n) | BigInt(b[i]); return v; };
    if (tag === 0x01) return true;
    if (tag === 0x02) return false;
    if (tag === 0x04) return null;
    if (tag === 0x07) return -1;
    if (tag >= 0x08 && tag <= 0x2f) return tag - 8;
    if (tag >= 0x30 && tag <= 0x33) { const n = 1 << (tag & 0x0f); const v = BigInt.asIntN(8 * n, le(n)); return keep(Number(v)); }
    if (tag >= 0x40 && tag <= 0x60) return keep(take(tag - 0x40).toString('utf8'));
    if (tag >= 0x61 && tag <= 0x64) return keep(take(Number(le(tag & 0x0f))).toString('utf8'));
    if (tag >= 0x70 && tag <= 0x90) return keep(Buffer.from(take(tag - 0x70)));
    if (tag >= 0x91 && tag <= 0x94) return keep(Buffer.from(take(Number(le(1 << ((tag & 0x0f) - 1))))));
    if (tag >= 0xa0 && tag <= 0xc0) return objects[tag - 0xa0];
    if (tag >= 0xd0 && tag <= 0xdf) {
      const list = [];
      if (tag === 0xdf) { while (data[pos] !== 0x03) list.push(read()); pos++; } else for (let i = 0; i < (tag & 0x0f); i++) list.push(read());
      return list;
    }
    if (tag >= 0xe0) {
      const map = {};
      const pair = () => { const k = read(); map[k] = read(); };
      if ((tag & 0x0f) === 0x0f) { while (data[pos] !== 0x03) pair(); pos++; } else for (let i = 0; i < (tag & 0x0f); i++) pair();
      return map;
    }
    throw new Error('unsupported OPACK tag 0x' + tag.toString(16));
  };
  return read();
}

// ---- TLV8 ----
function tlvWrite(items) {
  const out = [];
  for (const [type, value] of items) {
    let offset = 0;
    do {
      const chunk = value.subarray(offset, offset + 255);
      out.push(Buffer.from([type, chunk.length]), chunk);
      offset += chunk.length;
    } while (offset < value.length);
  }
  return Buffer.concat(out);
}
function tlvRead(data) {
  const map = {};
  let pos = 0;
  while (data.length - pos >= 2) {
    const type = data[pos];
    const length = data[pos + 1];
    const value = data.subarray(pos + 2, pos + 2 + length);
    map[type] = map[type] ? Buffer.concat([map[type], value]) : Buffer.from(value);
    pos += 2 + length;
  }
  return map;
}

// ---- crypto ----
const hkdf = (ikm, salt, info) => Buffer.from(crypto.hkdfSync('sha512', ikm, Buffer.from(salt), Buffer.from(info), 32));
const namedNonce = (name) => Buffer.concat([Buffer.alloc(4), Buffer.from(name)]);
function counterNonce(counter) { const b = Buffer.alloc(12); b.writeBigUInt64LE(BigInt(counter), 0); return b; }
function seal(key, nonce, plain, aad) {
  const c = crypto.createCipheriv('chacha20-poly1305', key, nonce, { authTagLength: 16 });
  if (aad) c.setAAD(aad, { plaintextLength: plain.length });
  return Buffer.concat([c.update(plain), c.final(), c.getAuthTag()]);
}
function open(key, nonce, data, aad) {
  const d = crypto.createDecipheriv('chacha20-poly1305', key, nonce, { authTagLength: 16 });
  if (aad) d.setAAD(aad, { plaintextLength: data.length - 16 });
  d.setAuthTag(data.subarray(data.length - 16));
  return Buffer.concat([d.update(data.subarray(0, data.length - 16)), d.final()]);
}
const sha512 = (...parts) => crypto.createHash('sha512').update(Buffer.concat(parts)).digest();
const stripZeros = (b) => { let i = 0; while (i < b.length - 1 && b[i] === 0) i++; return b.subarray(i); };

// ---- the Apple TV ----
const accessoryId = Buffer.from('FAKE-APPLE-TV-01');
const accessoryKeys = nacl.sign.keyPair();
const pairings = new Map(); // controller id (hex) -> long-term public key

function handleConnection(socket) {
  let buffer = Buffer.alloc(0);
  let srp = null;
  let sessionKey = null;
  let verify = null;
  let cipher = null;
  let sentNested = false;

  const sendFrame = (type, body) => {
    const header = Buffer.from([type, 0, 0, 0]);
    let payload = body;
    if (cipher && body.length > 0) {
      header.writeUIntBE(body.length + 16, 1, 3);
      payload = seal(cipher.sendKey, counterNonce(cipher.sendCounter++), body, header);
    } else {
      header.writeUIntBE(body.length, 1, 3);
    }
    socket.write(Buffer.concat([header, payload]));
  };
  const reply = (type, items) => sendFrame(type, pack({ _pd: tlvWrite(items) }));

  function pairSetup(tlv) {
    const state = tlv[6][0];
    if (state === 1) {
      const salt = crypto.randomBytes(16);
      do {
        srp = new SrpServer(SRP.params.hap, salt, Buffer.from('Pair-Setup'), Buffer.from(pin), crypto.randomBytes(32));
      } while (srp.computeB()[0] === 0); // B enters the proof in its shortest form
      srp.salt = salt;
      reply(4, [[6, Buffer.from([2])], [2, salt], [3, srp.computeB()]]);
    } else if (state === 3) {
      const A = tlv[3];
      srp.setA(A);
      let proof = null;
      try {
        srp.checkM1(tlv[4]);
        sessionKey = srp.computeK();
        proof = srp.computeM2();
      } catch (e) {
        // S enters K in its shortest form; fast-srp-hap pads it.
        const K = sha512(stripZeros(srp._S));
        const hN = sha512(SRP.params.hap.N.toBuffer(true));
        const hG = sha512(SRP.params.hap.g.toBuffer(true));
        for (let i = 0; i < hN.length; i++) hN[i] ^= hG[i];
        const M1 = sha512(hN, sha512(Buffer.from('Pair-Setup')), srp.salt, A, srp.computeB(), K);
        if (M1.equals(tlv[4])) { sessionKey = K; proof = sha512(A, M1, K); }
      }
      if (!proof) { emit({ event: 'wrong-pin' }); reply(4, [[6, Buffer.from([4])], [7, Buffer.from([2])]]); return; }
      reply(4, [[6, Buffer.from([4])], [4, proof]]);
    } else if (state === 5) {
      const key = hkdf(sessionKey, 'Pair-Setup-Encrypt-Salt', 'Pair-Setup-Encrypt-Info');
      const sub = tlvRead(open(key, namedNonce('PS-Msg05'), tlv[5]));
      const signed = Buffer.concat([hkdf(sessionKey, 'Pair-Setup-Controller-Sign-Salt', 'Pair-Setup-Controller-Sign-Info'), sub[1], sub[3]]);
      if (!nacl.sign.detached.verify(signed, sub[10], sub[3])) { reply(4, [[6, Buffer.from([6])], [7, Buffer.from([2])]]); return; }
      if (mode !== 'forgetful') pairings.set(sub[1].toString('hex'), sub[3]);
      const name = unpack(sub[17]);
      const accessoryInfo = Buffer.concat([hkdf(sessionKey, 'Pair-Setup-Accessory-Sign-Salt', 'Pair-Setup-Accessory-Sign-Info'), accessoryId, Buffer.from(accessoryKeys.publicKey)]);
      const signature = Buffer.from(nacl.sign.detached(accessoryInfo, accessoryKeys.secretKey));
      const sealed = seal(key, namedNonce('PS-Msg06'), tlvWrite([[1, accessoryId], [3, Buffer.from(accessoryKeys.publicKey)], [10, signature]]));
      emit({ event: 'paired', controllerId: sub[1].toString('utf8'), name: name.name });
      reply(4, [[6, Buffer.from([6])], [5, sealed]]);
    }
  }

  function pairVerify(tlv) {
    const state = tlv[6][0];
    if (state === 1) {
      const own = nacl.box.keyPair();
      const clientKey = tlv[3];
      const shared = Buffer.from(nacl.scalarMult(own.secretKey, clientKey));
      const key = hkdf(shared, 'Pair-Verify-Encrypt-Salt', 'Pair-Verify-Encrypt-Info');
      const signature = Buffer.from(nacl.sign.detached(Buffer.concat([Buffer.from(own.publicKey), accessoryId, clientKey]), accessoryKeys.secretKey));
      if (mode === 'bad-signature') signature[0] ^= 0xff;
      verify = { own, clientKey, shared, key };
      reply(6, [[6, Buffer.from([2])], [3, Buffer.from(own.publicKey)], [5, seal(key, namedNonce('PV-Msg02'), tlvWrite([[1, accessoryId], [10, signature]]))]]);
    } else if (state === 3) {
      const sub = tlvRead(open(verify.key, namedNonce('PV-Msg03'), tlv[5]));
      const ltpk = pairings.get(sub[1].toString('hex'));
      const signed = Buffer.concat([verify.clientKey, sub[1], Buffer.from(verify.own.publicKey)]);
      if (!ltpk || !nacl.sign.detached.verify(signed, sub[10], ltpk)) { reply(6, [[6, Buffer.from([4])], [7, Buffer.from([2])]]); return; }
      reply(6, [[6, Buffer.from([4])]]);
      cipher = {
        sendKey: hkdf(verify.shared, '', 'ServerEncrypt-main'), sendCounter: 0,
        receiveKey: hkdf(verify.shared, '', 'ClientEncrypt-main'), receiveCounter: 0,
      };
      emit({ event: 'verified' });
    }
  }

  function session(message) {
    const name = message._i;
    const content = message._c || {};
    emit({ event: 'request', name, x: message._x });
    if (name === '_hidC') emit({ event: 'hid', code: content._hidC, state: content._hBtS, x: message._x });
    if (mode === 'nested' && !sentNested) {
      sentNested = true;
      sendFrame(8, Buffer.concat([Buffer.alloc(100, 0xd1), Buffer.from([0x08])]));
    }
    const answer = { _t: 3, _x: mode === 'text-xid' ? String(message._x) : message._x, _c: {} };
    if (name === '_sessionStart') answer._c = { _sid: 4242 };
    if (name === '_hidC' && mode === 'error-reply') answer._em = 'not allowed';
    sendFrame(8, pack(answer));
  }

  function onFrame(type, header, payload) {
    if (mode === 'silent') return;
    if (cipher && payload.length > 0) payload = open(cipher.receiveKey, counterNonce(cipher.receiveCounter++), payload, header);
    const message = unpack(payload);
    if (type === 3 || type === 4) pairSetup(tlvRead(message._pd));
    else if (type === 5 || type === 6) pairVerify(tlvRead(message._pd));
    else if (type === 8) session(message);
  }

  socket.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    while (buffer.length >= 4) {
      const length = buffer.readUIntBE(1, 3);
      if (buffer.length < 4 + length) break;
      const header = buffer.subarray(0, 4);
      const payload = buffer.subarray(4, 4 + length);
      buffer = buffer.subarray(4 + length);
      try {
        onFrame(header[0], Buffer.from(header), Buffer.from(payload));
      } catch (e) {
        emit({ event: 'error', message: String(e && e.message) });
        socket.destroy();
        return;
      }
    }
  });
  socket.on('error', () => {});
}

// A line "move <port>" on standard input closes the listening port and opens
// the given one (0: any free port), as a TV whose Companion port changed does;
// sessions already open stay.
let server = null;
function listen(port) {
  server = net.createServer(handleConnection);
  server.on('error', (e) => emit({ event: 'error', message: String(e && e.message) }));
  server.listen(port, '127.0.0.1', () => emit({ event: 'listening', port: server.address().port }));
}
listen(Number(options.port) || 0);
let commands = '';
process.stdin.on('data', (chunk) => {
  commands += chunk.toString('utf8');
  let end;
  while ((end = commands.indexOf('\n')) >= 0) {
    const [command, port] = commands.slice(0, end).trim().split(/\s+/);
    commands = commands.slice(end + 1);
    if (command === 'move') { server.close(); listen(Number(port) || 0); }
  }
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
