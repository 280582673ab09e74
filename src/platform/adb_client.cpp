#include "platform/adb_client.h"

#include "platform/kelzo_exception.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QHostInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <utility>

namespace kelzo {

namespace {

constexpr quint32 kCnxn = 0x4e584e43;
constexpr quint32 kAuth = 0x48545541;
constexpr quint32 kOpen = 0x4e45504f;
constexpr quint32 kOkay = 0x59414b4f;
constexpr quint32 kClse = 0x45534c43;
constexpr quint32 kWrte = 0x45545257;
constexpr quint32 kVersion = 0x01000000;
constexpr quint32 kAuthToken = 1;
constexpr quint32 kAuthSignature = 2;
constexpr quint32 kAuthPublicKey = 3;

template <typename T, void (*Free)(T *)>
struct AdbDeleter {
    void operator()(T *p) const { Free(p); }
};
using AdbBn = std::unique_ptr<BIGNUM, AdbDeleter<BIGNUM, BN_clear_free>>;
using AdbBnCtx = std::unique_ptr<BN_CTX, AdbDeleter<BN_CTX, BN_CTX_free>>;
using AdbPkey = std::unique_ptr<EVP_PKEY, AdbDeleter<EVP_PKEY, EVP_PKEY_free>>;
using AdbPkeyCtx = std::unique_ptr<EVP_PKEY_CTX, AdbDeleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using AdbParamBld = std::unique_ptr<OSSL_PARAM_BLD, AdbDeleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using AdbParams = std::unique_ptr<OSSL_PARAM, AdbDeleter<OSSL_PARAM, OSSL_PARAM_free>>;

AdbBn bnFrom(const QByteArray &bytes)
{
    return AdbBn(BN_bin2bn(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), nullptr));
}

QByteArray bnBytes(const BIGNUM *value)
{
    QByteArray out(qMax(1, BN_num_bytes(value)), '\0');
    BN_bn2binpad(value, reinterpret_cast<unsigned char *>(out.data()), int(out.size()));
    return out;
}

void putLe32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The private key from its numbers, with the CRT values derived.
AdbPkey privateKey(const AdbKeyPair &key)
{
    if (!key.isComplete())
        return nullptr;
    AdbBn n = bnFrom(key.n), e = bnFrom(key.e), d = bnFrom(key.d), p = bnFrom(key.p), q = bnFrom(key.q);
    AdbBn dp(BN_new()), dq(BN_new()), qinv(BN_new()), pm1(BN_new()), qm1(BN_new());
    AdbBnCtx ctx(BN_CTX_new());
    if (!n || !e || !d || !p || !q || !dp || !dq || !qinv || !pm1 || !qm1 || !ctx || !BN_sub(pm1.get(), p.get(), BN_value_one())
        || !BN_sub(qm1.get(), q.get(), BN_value_one()) || !BN_mod(dp.get(), d.get(), pm1.get(), ctx.get())
        || !BN_mod(dq.get(), d.get(), qm1.get(), ctx.get()) || !BN_mod_inverse(qinv.get(), q.get(), p.get(), ctx.get()))
        return nullptr;
    AdbBn check(BN_new());
    if (!check || !BN_mul(check.get(), p.get(), q.get(), ctx.get()) || BN_cmp(check.get(), n.get()) != 0)
        return nullptr;
    AdbParamBld build(OSSL_PARAM_BLD_new());
    if (!build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get())
        || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get())
        || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_D, d.get())
        || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get())
        || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get())
        || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get())
        || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get())
        || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv.get()))
        return nullptr;
    AdbParams params(OSSL_PARAM_BLD_to_param(build.get()));
    AdbPkeyCtx context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *made = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0
        || EVP_PKEY_fromdata(context.get(), &made, EVP_PKEY_KEYPAIR, params.get()) <= 0)
        made = nullptr;
    ERR_clear_error();
    return AdbPkey(made);
}

AdbKeyPair makeKeyPair()
{
    AdbPkey key(EVP_RSA_gen(2048));
    if (!key)
        return {};
    AdbKeyPair out;
    const std::pair<const char *, QByteArray *> parts[] = {
        {OSSL_PKEY_PARAM_RSA_N, &out.n}, {OSSL_PKEY_PARAM_RSA_E, &out.e}, {OSSL_PKEY_PARAM_RSA_D, &out.d},
        {OSSL_PKEY_PARAM_RSA_FACTOR1, &out.p}, {OSSL_PKEY_PARAM_RSA_FACTOR2, &out.q}};
    for (const auto &[name, target] : parts) {
        BIGNUM *value = nullptr;
        if (EVP_PKEY_get_bn_param(key.get(), name, &value) != 1)
            return {};
        AdbBn owned(value);
        *target = bnBytes(owned.get());
    }
    return out;
}

} // namespace

// --- streams ---

AdbStream::AdbStream(AdbConnection *connection, quint32 localId) : m_connection(connection), m_localId(localId) {}

AdbStream::~AdbStream()
{
    if (m_connection)
        m_connection->m_streams.remove(m_localId);
}

void AdbStream::deliver(const QByteArray &chunk)
{
    m_data += chunk;
    if (m_waiter)
        m_waiter->release();
}

void AdbStream::remoteClosed()
{
    m_closed = true;
    if (m_waiter)
        m_waiter->release();
}

QCoro::Task<QByteArray> AdbStream::readAll(int timeout_ms)
{
    QPointer<AdbStream> self(this);
    const QDeadlineTimer deadline(timeout_ms);
    while (!m_closed && !deadline.hasExpired()) {
        AdbSignalLatch latch;
        m_waiter = &latch;
        co_await qCoro(&latch, &AdbSignalLatch::released,
                       std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime())));
        if (!self)
            co_return QByteArray();
        m_waiter = nullptr;
    }
    co_return std::exchange(m_data, QByteArray());
}

void AdbStream::close()
{
    if (!m_connection || !m_connection->isConnected())
        throw KelzoException(QStringLiteral("ADB connection is closed"));
    if (!m_closed || m_opened)
        m_connection->sendMessage(kClse, m_localId, m_remoteId, {});
    closeLocally();
}

void AdbStream::closeLocally()
{
    m_closed = true;
    m_opened = false;
    if (m_connection)
        m_connection->m_streams.remove(m_localId);
}

// --- connection ---

AdbConnection::AdbConnection(QString host, quint16 port, AdbKeyPair key, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_port(port), m_key(std::move(key))
{
}

AdbConnection::~AdbConnection()
{
    dropAll();
}

QByteArray AdbConnection::keyComment()
{
    return QByteArrayLiteral("kelzo-control@") + QHostInfo::localHostName().toUtf8();
}

void AdbConnection::dropAll()
{
    m_connected = false;
    for (const QPointer<AdbStream> &stream : std::as_const(m_streams)) {
        if (stream)
            stream->remoteClosed();
    }
    m_streams.clear();
    if (QTcpSocket *socket = m_socket.data()) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (m_connectWaiter)
        m_connectWaiter->release();
}

void AdbConnection::disconnect()
{
    dropAll();
}

void AdbConnection::sendMessage(quint32 command, quint32 arg0, quint32 arg1, const QByteArray &data)
{
    if (!m_socket)
        return;
    m_socket->write(adbFrame({command, arg0, arg1, data}));
    m_socket->flush();
}

QCoro::Task<bool> AdbConnection::connect(int timeout_ms)
{
    QPointer<AdbConnection> self(this);
    dropAll();
    // Bytes left from an earlier connection are no part of this one.
    m_reader.clear();
    m_signed = m_offeredKey = m_refused = m_answered = false;
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    QObject::connect(socket, &QTcpSocket::readyRead, this, &AdbConnection::onReadyRead);
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { dropAll(); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this] { dropAll(); });
    QObject::connect(socket, &QTcpSocket::connected, this, [this] {
        sendMessage(kCnxn, kVersion, kMaxPayload, QByteArrayLiteral("host::\0"));
    });
    AdbSignalLatch latch;
    m_connectWaiter = &latch;
    socket->connectToHost(m_host, m_port);
    co_await qCoro(&latch, &AdbSignalLatch::released, std::chrono::milliseconds(timeout_ms));
    if (!self)
        co_return false;
    m_connectWaiter = nullptr;
    co_return m_connected;
}

void AdbConnection::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray received = m_socket->readAll();
    m_answered = m_answered || !received.isEmpty();
    m_reader.append(received);
    QPointer<AdbConnection> self(this);
    AdbMessage message;
    while (self) {
        switch (m_reader.next(&message)) {
        case AdbFrameReader::Next::needMore:
            return;
        case AdbFrameReader::Next::malformed:
            qWarning().noquote() << QStringLiteral("ADB: malformed message from %1; closing").arg(m_host);
            dropAll();
            return;
        case AdbFrameReader::Next::message:
            handle(message.command, message.arg0, message.arg1, message.data);
            break;
        }
    }
}

void AdbConnection::handle(quint32 command, quint32 arg0, quint32 arg1, const QByteArray &data)
{
    switch (command) {
    case kAuth:
        if (arg0 != kAuthToken || m_connected)
            return;
        if (!m_signed) {
            // A known key: the signature is enough.
            m_signed = true;
            const QByteArray signature = AdbService::signToken(m_key, data);
            if (!signature.isEmpty()) {
                sendMessage(kAuth, kAuthSignature, 0, signature);
                return;
            }
        }
        if (!m_offeredKey) {
            // Unknown: offer the public key; the device asks its user.
            m_offeredKey = true;
            QByteArray offer = AdbService::androidPublicKey(m_key);
            offer.append('\0');
            sendMessage(kAuth, kAuthPublicKey, 0, offer);
            return;
        }
        // Asked again after the offer: the user declined.
        m_refused = true;
        dropAll();
        return;
    case kCnxn:
        m_connected = true;
        if (m_connectWaiter)
            m_connectWaiter->release();
        return;
    case kOkay:
        if (AdbStream *stream = m_streams.value(arg1)) {
            stream->m_remoteId = arg0;
            if (!stream->m_opened) {
                stream->m_opened = true;
                if (stream->m_waiter)
                    stream->m_waiter->release();
            }
        }
        return;
    case kWrte:
        if (AdbStream *stream = m_streams.value(arg1)) {
            sendMessage(kOkay, arg1, arg0, {});
            stream->deliver(data);
        }
        return;
    case kClse:
        if (AdbStream *stream = m_streams.value(arg1)) {
            m_streams.remove(arg1);
            stream->remoteClosed();
        }
        return;
    default:
        return;
    }
}

QCoro::Task<std::unique_ptr<AdbStream>> AdbConnection::open(const QString &destination, int timeout_ms)
{
    if (!m_connected || !m_socket)
        throw KelzoException(QStringLiteral("ADB connection is closed"));
    QPointer<AdbConnection> self(this);
    const quint32 localId = m_nextLocalId++;
    std::unique_ptr<AdbStream> stream(new AdbStream(this, localId));
    m_streams.insert(localId, stream.get());
    sendMessage(kOpen, localId, 0, destination.toUtf8() + QByteArray(1, '\0'));
    AdbSignalLatch latch;
    stream->m_waiter = &latch;
    co_await qCoro(&latch, &AdbSignalLatch::released, std::chrono::milliseconds(timeout_ms));
    stream->m_waiter = nullptr;
    if (!self)
        throw KelzoException(QStringLiteral("ADB connection is closed"));
    if (!stream->m_opened && !stream->m_closed) {
        stream->closeLocally();
        throw KelzoException(QStringLiteral("ADB stream did not open within %1 ms").arg(timeout_ms));
    }
    co_return stream;
}

// --- service ---

std::unique_ptr<AdbConnection> AdbService::createConnection(const QString &host, quint16 port, const AdbKeyPair &key)
{
    return std::make_unique<AdbConnection>(host, port, key);
}

QCoro::Task<AdbKeyPair> AdbService::generateKeyPair()
{
    const AdbKeyPair key = co_await QtConcurrent::run(makeKeyPair);
    if (!key.isComplete())
        throw KelzoException(QStringLiteral("ADB key generation failed"));
    co_return key;
}

QByteArray AdbService::signToken(const AdbKeyPair &key, const QByteArray &token)
{
    AdbPkey pkey = privateKey(key);
    if (!pkey)
        return {};
    AdbPkeyCtx ctx(EVP_PKEY_CTX_new(pkey.get(), nullptr));
    size_t length = 0;
    QByteArray signature;
    if (ctx && EVP_PKEY_sign_init(ctx.get()) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) > 0
        && EVP_PKEY_sign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(token.constData()),
                         size_t(token.size())) > 0) {
        signature.resize(qsizetype(length));
        if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(token.constData()), size_t(token.size())) > 0)
            signature.resize(qsizetype(length));
        else
            signature.clear();
    }
    ERR_clear_error();
    return signature;
}

QByteArray AdbService::androidPublicKey(const AdbKeyPair &key)
{
    AdbBn n = bnFrom(key.n), e = bnFrom(key.e);
    AdbBnCtx ctx(BN_CTX_new());
    if (!n || !e || !ctx || BN_num_bits(n.get()) != 2048)
        return {};
    // Words of the modulus, n0inv = -1 / n mod 2^32, and R^2 mod n with R = 2^2048.
    AdbBn r32(BN_new()), n0(BN_new()), n0inv(BN_new()), rr(BN_new());
    if (!r32 || !n0 || !n0inv || !rr || !BN_set_bit(r32.get(), 32) || !BN_mod(n0.get(), n.get(), r32.get(), ctx.get())
        || !BN_mod_inverse(n0inv.get(), n0.get(), r32.get(), ctx.get()) || !BN_sub(n0inv.get(), r32.get(), n0inv.get())
        || !BN_set_bit(rr.get(), 4096) || !BN_mod(rr.get(), rr.get(), n.get(), ctx.get()))
        return {};
    QByteArray blob;
    putLe32(blob, 64);
    putLe32(blob, quint32(BN_get_word(n0inv.get())));
    QByteArray le(256, '\0');
    BN_bn2lebinpad(n.get(), reinterpret_cast<unsigned char *>(le.data()), 256);
    blob += le;
    BN_bn2lebinpad(rr.get(), reinterpret_cast<unsigned char *>(le.data()), 256);
    blob += le;
    putLe32(blob, quint32(BN_get_word(e.get())));
    return blob.toBase64() + ' ' + AdbConnection::keyComment();
}

} // namespace kelzo
