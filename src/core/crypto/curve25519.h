#pragma once

// Ed25519 signatures (RFC 8032) and X25519 key agreement (RFC 7748) with
// raw 32-byte keys.
#include <QByteArray>
#include <QByteArrayView>

namespace kelzo::crypto {

struct Ed25519KeyPair
{
    QByteArray seed;      // the 32-byte private key
    QByteArray publicKey; // 32 bytes
};

struct X25519KeyPair
{
    QByteArray privateKey; // 32 bytes
    QByteArray publicKey;  // 32 bytes
};

// All throw CryptoError for keys of the wrong size or a library failure.
Ed25519KeyPair ed25519Generate();
Ed25519KeyPair ed25519FromSeed(QByteArrayView seed);
QByteArray ed25519Sign(QByteArrayView seed, QByteArrayView message);
// False for a signature that does not verify, or a key or signature of the wrong size.
bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);

X25519KeyPair x25519Generate();
// Also throws for a peer key that gives the all-zero secret.
QByteArray x25519SharedSecret(QByteArrayView privateKey, QByteArrayView peerPublicKey);

} // namespace kelzo::crypto
