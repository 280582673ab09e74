#include "core/sync/sync_payload.h"

#include "platform/kelzo_exception.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kelzo {

QString wireName(SyncReceiveOperation operation)
{
    switch (operation) {
    case SyncReceiveOperation::replaceAll: return QStringLiteral("replace_all");
    case SyncReceiveOperation::upsertKeepOthers: return QStringLiteral("upsert_keep_others");
    case SyncReceiveOperation::insertOnly: return QStringLiteral("insert_only");
    }
    return QStringLiteral("upsert_keep_others");
}

SyncReceiveOperation syncOperationFromWire(const QString &name)
{
    if (name == QLatin1String("replace_all"))
        return SyncReceiveOperation::replaceAll;
    if (name == QLatin1String("insert_only"))
        return SyncReceiveOperation::insertOnly;
    return SyncReceiveOperation::upsertKeepOthers;
}

Json SyncRequestPayload::toMap() const
{
    Json j = Json::object();
    j["version"] = version;
    j["operation"] = wireName(operation);
    Json list = Json::array();
    for (const Json &device : devices)
        list.push_back(device);
    j["devices"] = std::move(list);
    if (senderName)
        j["senderName"] = *senderName;
    if (sentAt)
        j["sentAt"] = *sentAt;
    if (imageAssets && imageAssets->is_object() && !imageAssets->empty())
        j["imageAssets"] = *imageAssets;
    j["deviceCount"] = devices.size();
    return j;
}

namespace {

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (!it->is_string())
        throw KelzoException(QStringLiteral("Invalid sync payload: `%1` must be text.").arg(QLatin1String(key)));
    return it->get<QString>();
}

} // namespace

SyncRequestPayload SyncRequestPayload::fromUnknownJson(const Json &value)
{
    SyncRequestPayload payload;
    if (value.is_array()) {
        payload.operation = SyncReceiveOperation::replaceAll;
        for (const Json &e : value) {
            if (e.is_object())
                payload.devices.append(e);
        }
        return payload;
    }
    if (!value.is_object())
        throw KelzoException(QStringLiteral("Invalid sync payload: expected JSON map/list."));
    const auto devices = value.find("devices");
    if (devices == value.end() || !devices->is_array())
        throw KelzoException(QStringLiteral("Invalid sync payload: `devices` must be a JSON list."));
    for (const Json &e : *devices) {
        if (e.is_object())
            payload.devices.append(e);
    }
    if (const auto assets = value.find("imageAssets"); assets != value.end() && assets->is_object())
        payload.imageAssets = *assets;
    if (const auto version = value.find("version"); version != value.end() && version->is_number_integer())
        payload.version = version->get<int>();
    const auto operation = optionalText(value, "operation");
    payload.operation = syncOperationFromWire(operation.value_or(QString()));
    payload.senderName = optionalText(value, "senderName");
    payload.sentAt = optionalText(value, "sentAt");
    return payload;
}

namespace sync {

QString makeSyncToken()
{
    static_assert(sizeof(kSyncTokenAlphabet) - 1 == 32, "five bits a character");
    QString token;
    token.reserve(kSyncTokenLength);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < kSyncTokenLength; ++i)
        token.append(QLatin1Char(kSyncTokenAlphabet[random->bounded(32)]));
    return token;
}

QString normalizeSyncToken(const QString &typed)
{
    QString token;
    token.reserve(typed.size());
    for (const QChar c : typed) {
        if (c.isSpace() || c == QLatin1Char('-'))
            continue;
        const QChar upper = c.toUpper();
        if (upper == QLatin1Char('O'))
            token.append(QLatin1Char('0'));
        else if (upper == QLatin1Char('I') || upper == QLatin1Char('L'))
            token.append(QLatin1Char('1'));
        else
            token.append(upper);
    }
    return token;
}

QString groupedSyncToken(const QString &token)
{
    QStringList groups;
    for (qsizetype at = 0; at < token.size(); at += 4)
        groups.append(token.mid(at, 4));
    return groups.join(QLatin1Char('-'));
}

bool constantTimeEquals(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const qsizetype shorter = qMin(x.size(), y.size());
    const QByteArray &longer = x.size() >= y.size() ? x : y;
    quint64 acc = quint64(x.size()) ^ quint64(y.size());
    for (qsizetype i = 0; i < shorter; ++i)
        acc |= quint8(x[i] ^ y[i]);
    for (qsizetype i = shorter; i < longer.size(); ++i)
        acc |= quint8(longer[i]);
    return acc == 0;
}

QString sentAtNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QByteArray discoveryRequestDatagram()
{
    return QByteArray(kDiscoverRequest) + '\n';
}

bool isDiscoveryRequest(const QByteArray &datagram)
{
    return QString::fromUtf8(datagram).trimmed() == QLatin1String(kDiscoverRequest);
}

QByteArray discoveryReplyDatagram(const QString &host, int port)
{
    return QByteArray(kDiscoverReplyPrefix) + host.toUtf8() + '\t' + QByteArray::number(port) + '\n';
}

std::optional<SyncRecipient> parseDiscoveryReply(const QByteArray &datagram)
{
    const QString text = QString::fromUtf8(datagram).trimmed();
    const QString prefix = QString::fromLatin1(kDiscoverReplyPrefix);
    if (!text.startsWith(prefix))
        return std::nullopt;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList parts = text.mid(prefix.size()).trimmed().split(space, Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int port = parts.at(1).toInt(&ok, 10);
    return SyncRecipient{parts.at(0), ok ? port : int(kReceivePort)};
}

} // namespace sync
} // namespace kelzo
