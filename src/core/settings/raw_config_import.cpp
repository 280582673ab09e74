#include "core/settings/raw_config_import.h"

#include "core/data/device_data.h"
#include "core/data/device_identity.h"
#include "core/web_config/web_config_redaction.h"
#include "core/settings/raw_config_encode.h"

#include <QHash>
#include <QRegularExpression>

namespace kelzo {

namespace {

// Puts the stored secrets back into a record exported without them; true
// when anything was hidden.
bool restoreSecrets(Json &record, const Json *stored)
{
    bool hidden = false;
    for (const char *key : {"username", "password"}) {
        if (record.value(key, Json()) == kRawConfigHidden.toStdString()) {
            record[key] = stored ? stored->value(key, Json(std::string())) : Json(std::string());
            hidden = true;
        }
    }
    return webconfig::restoreRecordCredentials(record, stored) || hidden;
}

QString describe(const Json &record, qsizetype index)
{
    const QString tag = jsonText(record, "tag");
    return tag.isEmpty() ? QStringLiteral("Item %1").arg(index) : QStringLiteral("Item %1 (\"%2\")").arg(index).arg(tag);
}

} // namespace

std::optional<QList<Json>> parseRawConfigInput(const QString &text)
{
    Json root;
    try {
        root = parseJson(text.toUtf8());
    } catch (const KelzoException &error) {
        // The parser's own words, without its exception tag.
        QString message = error.message();
        message.remove(QRegularExpression(QStringLiteral("^\\[json\\.exception\\.[a-z_]+\\.\\d+\\] ")));
        throw KelzoException(message);
    }
    QList<Json> records;
    if (root.is_object()) {
        records.append(root);
    } else if (root.is_array()) {
        for (size_t i = 0; i < root.size(); ++i) {
            if (!root[i].is_object())
                throw RawConfigFormatError(QStringLiteral("Invalid: item at index %1 is not an object").arg(i));
            records.append(root[i]);
        }
    } else {
        return std::nullopt;
    }
    return records;
}

QString readRawConfigFilterField(const Json &record, const QString &key)
{
    auto read = [&record](const char *name) -> std::optional<QString> {
        const auto it = record.find(name);
        if (it == record.end() || it->is_null())
            return std::nullopt;
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    };
    std::optional<QString> value;
    if (key == QLatin1String("kvid"))
        value = read("kvid") ? read("kvid") : read("kvId");
    else if (key == QLatin1String("displayname"))
        value = read("displayname") ? read("displayname") : read("displayName");
    else
        value = read(key.toUtf8().constData());
    return value.value_or(QString());
}

QList<Json> filterRawConfig(const QList<Json> &records, const QString &key, const QString &value)
{
    const QString k = key.trimmed();
    const QString needle = value.trimmed().toLower();
    if (k.isEmpty() || needle.isEmpty())
        return records;
    QList<Json> out;
    for (const Json &record : records)
        if (readRawConfigFilterField(record, k).toLower().contains(needle))
            out.append(record);
    return out;
}

namespace {

// The length a shortened layout stood for; nullopt for a whole layout.
std::optional<qint64> shortenedLayoutLength(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    static const QRegularExpression marker(QStringLiteral("^\\[omitted: (\\d+) chars\\]$|…\\[truncated (\\d+) chars\\]$"));
    const QRegularExpressionMatch match = marker.match(QString::fromStdString(value.get_ref<const std::string &>()));
    if (!match.hasMatch())
        return std::nullopt;
    return (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toLongLong();
}

} // namespace

bool isShortenedLayout(const Json &value)
{
    return shortenedLayoutLength(value).has_value();
}

RawConfigPrepared prepareRawConfigImport(const QList<Json> &records, const DeviceData &store)
{
    QHash<QString, QList<Json>> storedByIdentity;
    for (const DeviceItem &device : store.allDevices) {
        try {
            const Json map = device.toMap();
            const QString key = DeviceIdentity::syncIdentityKey(map);
            storedByIdentity[key].append(map);
            // An export without secrets shows an address with a login masked.
            Json shown = map;
            shown["ipaddr"] = webconfig::hideAddressCredentials(jsonText(map, "ipaddr"));
            if (const QString masked = DeviceIdentity::syncIdentityKey(shown); masked != key)
                storedByIdentity[masked].append(map);
        } catch (const KelzoException &) {
        }
    }
    RawConfigPrepared prepared;
    for (qsizetype i = 0; i < records.size(); ++i) {
        Json record = records[i];
        const QList<Json> matches = storedByIdentity.value(DeviceIdentity::syncIdentityKey(record));
        const Json *stored = matches.size() == 1 ? &matches.first() : nullptr;
        const std::optional<qint64> shortened = shortenedLayoutLength(record.value("layoutData", Json()));
        if (shortened == 0) {
            record["layoutData"] = ""; // an empty layout loses nothing when left out
        } else if (shortened) {
            if (!stored) {
                prepared.records.clear();
                prepared.error = QStringLiteral("%1 holds a layout shortened for the on-screen view and matches no "
                                                "device here, so its layout cannot be kept. Nothing was applied: "
                                                "paste the copied text or the exported file, which hold whole layouts.")
                                     .arg(describe(record, i));
                return prepared;
            }
            record["layoutData"] = stored->value("layoutData", Json(std::string()));
            ++prepared.layoutsKept;
        }
        if (restoreSecrets(record, stored))
            ++(stored ? prepared.secretsRestored : prepared.secretsMissing);
        prepared.records.append(std::move(record));
    }
    return prepared;
}

} // namespace kelzo
