#include "core/crypto/srp6a.h"

#include "core/crypto/crypto_error.h"
#include "core/crypto/digest.h"
#include "core/crypto/secure_random.h"

#include <memory>
#include <openssl/bn.h>

namespace kelzo::crypto {

namespace {

using Bn = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;
using BnCtx = std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)>;

[[noreturn]] void srpFail()
{
    throw CryptoError(QStringLiteral("SRP arithmetic failed: ") + lastOpenSslError());
}

Bn newBn()
{
    Bn bn(BN_new(), &BN_clear_free);
    if (!bn)
        srpFail();
    return bn;
}

Bn fromBytes(QByteArrayView bytes)
{
    Bn bn(BN_bin2bn(reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()), nullptr), &BN_clear_free);
    if (!bn)
        srpFail();
    return bn;
}

Bn fromWord(BN_ULONG word)
{
    Bn bn = newBn();
    if (BN_set_word(bn.get(), word) != 1)
        srpFail();
    return bn;
}

// Shortest big-endian form; zero is one zero byte.
QByteArray shortest(const BIGNUM *bn)
{
    if (BN_is_zero(bn))
        return QByteArray(1, '\0');
    QByteArray out(BN_num_bytes(bn), Qt::Uninitialized);
    BN_bn2bin(bn, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

QByteArray padded(const BIGNUM *bn)
{
    QByteArray out(kSrp3072Bytes, Qt::Uninitialized);
    if (BN_bn2binpad(bn, reinterpret_cast<unsigned char *>(out.data()), kSrp3072Bytes) != kSrp3072Bytes)
        srpFail();
    return out;
}

Bn prime()
{
    Bn n(BN_get_rfc3526_prime_3072(nullptr), &BN_clear_free);
    if (!n)
        srpFail();
    return n;
}

} // namespace

QByteArray srp3072Prime()
{
    return shortest(prime().get());
}

QByteArray srpNewPrivateValue()
{
    return secureRandomBytes(kSrpPrivateValueBytes);
}

Srp6aClientValues srp6aClient(QByteArrayView username, QByteArrayView password, QByteArrayView salt,
                              QByteArrayView serverPublic, QByteArrayView privateValue)
{
    // The 3072-bit group of RFC 5054 has the prime of RFC 3526's 3072-bit group.
    const Bn n = prime();
    const Bn g = fromWord(kSrpGenerator);
    BnCtx ctx(BN_CTX_new(), &BN_CTX_free);
    if (!ctx)
        srpFail();

    Bn a = fromBytes(privateValue);
    if (BN_mod(a.get(), a.get(), n.get(), ctx.get()) != 1)
        srpFail();
    if (BN_is_zero(a.get()))
        throw CryptoError(QStringLiteral("SRP private value is zero"));
    const Bn b = fromBytes(serverPublic);
    Bn bModN = newBn();
    if (BN_mod(bModN.get(), b.get(), n.get(), ctx.get()) != 1)
        srpFail();
    if (BN_is_zero(bModN.get()))
        throw CryptoError(QStringLiteral("SRP server public value is invalid (B mod N = 0)"));

    Bn bigA = newBn();
    if (BN_mod_exp(bigA.get(), g.get(), a.get(), n.get(), ctx.get()) != 1)
        srpFail();

    QByteArray inner(username.data(), username.size());
    inner += ':';
    inner.append(password.data(), password.size());
    QByteArray xInput(salt.data(), salt.size());
    xInput += sha512(inner);
    const Bn x = fromBytes(sha512(xInput));

    const Bn u = fromBytes(sha512(padded(bigA.get()) + padded(b.get())));
    if (BN_is_zero(u.get()))
        throw CryptoError(QStringLiteral("SRP scrambling parameter is zero (u = 0)"));
    const Bn k = fromBytes(sha512(shortest(n.get()) + padded(g.get())));

    // S = (B - k·g^x mod N)^(a + u·x) mod N
    Bn gx = newBn();
    Bn kgx = newBn();
    Bn base = newBn();
    Bn ux = newBn();
    Bn exponent = newBn();
    Bn s = newBn();
    if (BN_mod_exp(gx.get(), g.get(), x.get(), n.get(), ctx.get()) != 1
        || BN_mod_mul(kgx.get(), k.get(), gx.get(), n.get(), ctx.get()) != 1
        || BN_mod_sub(base.get(), b.get(), kgx.get(), n.get(), ctx.get()) != 1
        || BN_mul(ux.get(), u.get(), x.get(), ctx.get()) != 1
        || BN_add(exponent.get(), a.get(), ux.get()) != 1
        || BN_mod_exp(s.get(), base.get(), exponent.get(), n.get(), ctx.get()) != 1)
        srpFail();

    Srp6aClientValues out;
    out.publicValue = shortest(bigA.get());
    out.premasterSecret = shortest(s.get());
    out.sessionKey = sha512(out.premasterSecret);
    out.u = shortest(u.get());
    out.k = shortest(k.get());
    out.x = shortest(x.get());

    QByteArray hnXorHg = sha512(shortest(n.get()));
    const QByteArray hg = sha512(shortest(g.get()));
    for (qsizetype i = 0; i < hnXorHg.size(); ++i)
        hnXorHg[i] = char(hnXorHg[i] ^ hg[i]);
    const Bn xored = fromBytes(hnXorHg);
    QByteArray m1Input = shortest(xored.get());
    m1Input += sha512(username);
    m1Input.append(salt.data(), salt.size());
    m1Input += out.publicValue;
    m1Input += shortest(b.get());
    m1Input += out.sessionKey;
    out.clientProof = sha512(m1Input);
    return out;
}

QByteArray srp6aServerProof(QByteArrayView publicValue, QByteArrayView clientProof, QByteArrayView sessionKey)
{
    QByteArray input(publicValue.data(), publicValue.size());
    input.append(clientProof.data(), clientProof.size());
    input.append(sessionKey.data(), sessionKey.size());
    return sha512(input);
}

} // namespace kelzo::crypto
