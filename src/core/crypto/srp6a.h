#pragma once

// The client side of SRP-6a over the 3072-bit group of RFC 5054 (g = 5) with
// SHA-512, in the form HomeKit accessories check:
//   x = H(s | H(I | ":" | P)), k = H(N | PAD(g)), u = H(PAD(A) | PAD(B)),
//   S = (B - k·g^x)^(a + u·x) mod N, K = H(S),
//   M1 = H(H(N) xor H(g) | H(I) | s | A | B | K), M2 = H(A | M1 | K),
// where A, B, S and g enter K, M1 and M2 in their shortest big-endian form.
// Written on OpenSSL's BIGNUM: OpenSSL's own SRP module hashes with SHA-1 only.
#include <QByteArray>
#include <QByteArrayView>

namespace kelzo::crypto {

constexpr int kSrp3072Bytes = 384;
constexpr int kSrpGenerator = 5;
// RFC 5054 asks for a private value of at least 256 bits.
constexpr int kSrpPrivateValueBytes = 32;

struct Srp6aClientValues
{
    QByteArray publicValue; // A, shortest form
    QByteArray sessionKey;  // K
    QByteArray clientProof; // M1
    // The intermediate values, shortest form, for comparing with other implementations.
    QByteArray u;
    QByteArray k;
    QByteArray x;
    QByteArray premasterSecret; // S
};

// N, 384 bytes.
QByteArray srp3072Prime();
// A fresh secret for one run, from the secure random source.
QByteArray srpNewPrivateValue();

// Throws CryptoError when B mod N is 0, u is 0 or the private value is 0 mod N
// (RFC 5054 requires the run to stop then), or when the library fails.
Srp6aClientValues srp6aClient(QByteArrayView username, QByteArrayView password, QByteArrayView salt,
                              QByteArrayView serverPublic, QByteArrayView privateValue);

// M2 = H(A | M1 | K), the proof the server must send back.
QByteArray srp6aServerProof(QByteArrayView publicValue, QByteArrayView clientProof, QByteArrayView sessionKey);

} // namespace kelzo::crypto
