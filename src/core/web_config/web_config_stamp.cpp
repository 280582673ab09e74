#include "core/web_config/web_config_stamp.h"

#include "core/web_config/web_config_redaction.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace kelzo::webconfig {

namespace {

// Hex digits of the digest kept: enough to tell two states of one entry apart.
constexpr int kStampDigits = 16;

} // namespace

QString entryStamp(const Json &entry)
{
    if (!entry.is_object())
        return QString();
    Json plain = entry;
    plain.erase(kStampKey.toStdString());
    // The map-ordered form sorts every object's keys, so an editor that
    // writes the keys in another order leaves the stamp as it was.
    const std::string canonical = nlohmann::json::parse(plain.dump(-1, ' ', false, Json::error_handler_t::replace)).dump();
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(canonical), QCryptographicHash::Sha256).toHex();
    const auto id = entry.find("id");
    const QString idText = id != entry.end() && id->is_number_integer() ? QString::number(id->get<qint64>()) : QString();
    return idText + u':' + QString::fromLatin1(digest.left(kStampDigits));
}

std::optional<qint64> stampedId(const Json &stamp)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(-?[0-9]{1,19}):[0-9a-f]{%1}").arg(kStampDigits)));
    if (!stamp.is_string())
        return std::nullopt;
    const QString text = stamp.get<QString>();
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 id = match.capturedView(1).toLongLong(&ok);
    // Only the id as entryStamp writes it: "05" or "-0" is no stamp given out.
    return ok && QString::number(id) == match.capturedView(1) ? std::optional(id) : std::nullopt;
}

Json givenOutEntry(const DeviceItem &device)
{
    Json entry = redactDeviceMap(device.toMap());
    entry[kStampKey.toStdString()] = entryStamp(entry);
    return entry;
}

Json givenOutEntries(const QList<DeviceItem> &devices)
{
    Json list = Json::array();
    for (const DeviceItem &device : devices)
        list.push_back(givenOutEntry(device));
    return list;
}

std::optional<Json> takeStamp(Json &entry)
{
    const auto it = entry.find(kStampKey.toStdString());
    if (it == entry.end())
        return std::nullopt;
    std::optional<Json> stamp = *it;
    entry.erase(it);
    return stamp;
}

} // namespace kelzo::webconfig
