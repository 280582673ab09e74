/*
 * Keeps settings as text in a box that the device store owns. The box is asked for at each access,
 * so one that is missing or closed gives no value on reading and drops a write. The typed readers
 * and writers convert over getNow and setNow, and the coroutine forms finish without ever waiting.
 * A failed read is logged and treated as absent, whereas a failed write reaches the caller.
 */
#include "core/data/app_data.h"

#include "core/data/device_data.h"
#include "core/data/kv_store.h"

namespace kelzo {

std::shared_ptr<KvBox> AppData::openSettings() const
{
    auto box = m_devices.settingsBox();
    return box && box->isOpen() ? box : nullptr;
}

bool AppData::isOpen() const { return openSettings() != nullptr; }

namespace {

// A value stored as something other than text is given as its JSON form: the number 5 reads as "5"
// and the boolean true as "true", so getInt and getBool understand them as well. A stored null
// counts as absent.
std::optional<QString> storedText(const std::optional<Json> &value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

void warnUnreadable(const QString &key, const QString &why)
{
    qWarning().noquote() << QStringLiteral("[settings] Cannot read %1: %2").arg(key, why);
}

} // namespace

std::optional<QString> AppData::getNow(const QString &key) const
{
    auto box = openSettings();
    if (!box)
        return std::nullopt;
    std::optional<Json> value;
    try {
        value = box->get(key);
    } catch (const KelzoException &e) {
        warnUnreadable(key, e.message());
        return std::nullopt;
    }
    return storedText(value);
}

QList<std::optional<QString>> AppData::getManyNow(const QStringList &keys) const
{
    // One empty place per key from the start, so every early return still matches the keys by
    // position.
    QList<std::optional<QString>> values(keys.size());
    auto box = openSettings();
    if (!box || keys.isEmpty())
        return values;
    std::vector<KvEntry> entries;
    try {
        entries = box->getMany(std::vector<KvKey>(keys.cbegin(), keys.cend()));
    } catch (const KelzoException &e) {
        warnUnreadable(keys.join(QStringLiteral(", ")), e.message());
        return values;
    }
    for (const KvEntry &entry : entries) {
        const QString key = kvKeyText(entry.key);
        // One unreadable entry costs only its own value; the others are still filled in.
        if (!entry.error.isEmpty()) {
            warnUnreadable(key, entry.error);
            continue;
        }
        // The search goes on after a match, so a key asked for twice gets its value in both
        // places.
        for (qsizetype i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                values[i] = storedText(entry.value);
    }
    return values;
}

void AppData::setNow(const QString &key, const QString &value)
{
    if (auto box = openSettings())
        box->put(key, Json(value));
}

void AppData::removeNow(const QString &key)
{
    if (auto box = openSettings())
        box->remove(key);
}

QCoro::Task<std::optional<QString>> AppData::get(const QString &key) { co_return getNow(key); }

QCoro::Task<QList<std::optional<QString>>> AppData::getMany(QStringList keys) { co_return getManyNow(keys); }

QCoro::Task<void> AppData::set(const QString &key, const QString &value)
{
    setNow(key, value);
    co_return;
}

// An absent value is false, and so is any other spelling, such as "True" or "1".
QCoro::Task<bool> AppData::getBool(const QString &key) { co_return getNow(key) == QStringLiteral("true"); }

QCoro::Task<void> AppData::setBool(const QString &key, std::optional<bool> value)
{
    // An unset value is stored as "false"; the key is not removed.
    setNow(key, value.value_or(false) ? QStringLiteral("true") : QStringLiteral("false"));
    co_return;
}

std::optional<qint64> AppData::parseIntLiteral(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    // The sign comes off before the prefix is looked for, so "-0x10" gives -16. A second sign, as
    // in "+-5", fails the digit check below.
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    const bool hex = t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X"));
    const QString digits = hex ? t.mid(2) : t;
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        const bool ok = hex ? (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f')) : (c >= u'0' && c <= u'9');
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    // A magnitude too large for qint64 gives no value instead of a wrapped number.
    const qint64 magnitude = digits.toLongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

QCoro::Task<std::optional<qint64>> AppData::getInt(const QString &key)
{
    const auto text = getNow(key);
    co_return text ? parseIntLiteral(*text) : std::nullopt;
}

QCoro::Task<void> AppData::setInt(const QString &key, qint64 value)
{
    setNow(key, QString::number(value));
    co_return;
}

QCoro::Task<void> AppData::remove(const QString &key)
{
    removeNow(key);
    co_return;
}

QString AppDataKeys::kv2LayoutHelperBannerDismissedKey(qint64 deviceId)
{
    return QStringLiteral("kv2_layout_helper_banner_dismissed_") + QString::number(deviceId);
}

QString AppDataKeys::remoteDiscoveryCacheKey(const QString &kind)
{
    return QStringLiteral("remote_discovery_cache_") + kind;
}

} // namespace kelzo
