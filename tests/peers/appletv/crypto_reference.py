#!/usr/bin/python3
# Reference values from Debian's python3-srp (RFC 5054 mode, SHA-512, the 3072-bit group)
# and python3-cryptography, for comparing the Apple TV pairing code with them.
# Reads one JSON request per argument and prints one JSON answer per line.
import hashlib
import json
import sys

import srp
from srp import _pysrp
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

_pysrp.rfc5054_enable()

# The 3072-bit group of RFC 5054 (Appendix A), generator 5.
N_3072_HEX = (
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA6"
    "3B139B22514A08798E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245"
    "E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F2411"
    "7C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08"
    "CA18217C32905E462E36CE3BE39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9"
    "DE2BCBF6955817183995497CEA956AE515D2261898FA051015728E5A8AAAC42DAD33170D"
    "04507A33A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7"
    "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864D8760273"
    "3EC86A64521F2B18177B200CBBE117577A615D6C770988C0BAD946E208E24FA074E5AB31"
    "43DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF")


def hexint(value):
    return _pysrp.long_to_bytes(value).hex()


def srp_values(req):
    salt = bytes.fromhex(req["salt"])
    user = _pysrp.User(b"Pair-Setup", req["pin"].encode(), hash_alg=srp.SHA512, ng_type=srp.NG_CUSTOM,
                       n_hex=N_3072_HEX, g_hex="5", bytes_a=bytes.fromhex(req["a"]))
    _, a_pub = user.start_authentication()
    n, g = _pysrp.get_ng(srp.NG_CUSTOM, N_3072_HEX, "5")
    x = _pysrp.gen_x(hashlib.sha512, salt, b"Pair-Setup", req["pin"].encode())
    verifier = _pysrp.long_to_bytes(pow(g, x, n))
    server = _pysrp.Verifier(b"Pair-Setup", salt, verifier, a_pub, hash_alg=srp.SHA512, ng_type=srp.NG_CUSTOM,
                             n_hex=N_3072_HEX, g_hex="5", bytes_b=bytes.fromhex(req["b"]))
    _, b_pub = server.get_challenge()
    user.process_challenge(salt, b_pub)
    return {"N": hexint(n), "g": g, "A": a_pub.hex(), "B": b_pub.hex(), "u": hexint(user.u), "k": hexint(user.k),
            "x": hexint(user.x), "S": hexint(user.S), "K": user.K.hex()}


def hkdf(req):
    out = HKDF(algorithm=hashes.SHA512(), length=32, salt=req["salt"].encode() or None,
               info=req["info"].encode()).derive(bytes.fromhex(req["ikm"]))
    return {"okm": out.hex()}


def chacha(req):
    sealed = ChaCha20Poly1305(bytes.fromhex(req["key"])).encrypt(
        bytes.fromhex(req["nonce"]), bytes.fromhex(req["plain"]), bytes.fromhex(req["aad"]) or None)
    return {"sealed": sealed.hex()}


for arg in sys.argv[1:]:
    request = json.loads(arg)
    print(json.dumps({"srp": srp_values, "hkdf": hkdf, "chacha": chacha}[request["op"]](request)))
