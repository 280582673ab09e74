#include "core/remotes/tcl/tcl_lan_crypto.h"

#include "core/crypto/aes_cbc.h"
#include "core/remotes/remote_error.h"

namespace kelzo::tcl {

QByteArray TclLanCrypto::buildFrame(const QByteArray &payload)
{
    const auto n = quint32(payload.size());
    QByteArray out;
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return out + payload;
}

std::optional<quint32> TclLanCrypto::parseFrameLength(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    return (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) | (quint32(quint8(bytes[2])) << 8)
           | quint32(quint8(bytes[3]));
}

std::optional<QByteArray> TclLanCrypto::initialisationVector()
{
    return std::nullopt;
}

QByteArray TclLanCrypto::key()
{
    return QByteArrayLiteral("pulvirexandoqmig");
}

QByteArray TclLanCrypto::encrypt(const QByteArray &plain, const QByteArray &iv)
{
    return crypto::aes128CbcEncryptBlocks(key(), iv, pkcs7Pad(plain));
}

QByteArray TclLanCrypto::decrypt(const QByteArray &cipher, const QByteArray &iv)
{
    if (cipher.isEmpty())
        return cipher;
    if (cipher.size() % 16 != 0)
        throw RemoteError(RemoteErrorKind::plain,
                          QStringLiteral("TCL AES ciphertext length must be a multiple of 16 (got %1)").arg(cipher.size()));
    return pkcs7Unpad(crypto::aes128CbcDecryptBlocks(key(), iv, cipher));
}

QByteArray TclLanCrypto::pkcs7Pad(const QByteArray &data)
{
    const int pad = 16 - int(data.size() % 16);
    return data + QByteArray(pad, char(pad));
}

QByteArray TclLanCrypto::pkcs7Unpad(const QByteArray &data)
{
    if (data.isEmpty())
        return data;
    const int pad = quint8(data.back());
    if (pad == 0 || pad > 16 || data.size() < pad)
        return data;
    for (qsizetype i = data.size() - pad; i < data.size(); ++i) {
        if (quint8(data[i]) != pad)
            return data;
    }
    return data.left(data.size() - pad);
}

} // namespace kelzo::tcl
