#include "core/web_config/web_config_stamp.h"

#include "core/web_config/web_config_redaction.h"

#include <QCryptographicHash>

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

std::optional<qint64> stampedId(const QString &stamp)
{
    const qsizetype colon = stamp.indexOf(u':');
    bool ok = false;
    const qint64 id = colon > 0 ? QStringView(stamp).left(colon).toLongLong(&ok) : 0;
    return ok ? std::optional(id) : std::nullopt;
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

std::optional<QString> takeStamp(Json &entry)
{
    const auto it = entry.find(kStampKey.toStdString());
    if (it == entry.end())
        return std::nullopt;
    std::optional<QString> stamp;
    if (it->is_string())
        stamp = it->get<QString>();
    entry.erase(it);
    return stamp;
}

} // namespace kelzo::webconfig
