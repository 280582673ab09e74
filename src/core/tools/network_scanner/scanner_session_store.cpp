#include "core/tools/network_scanner/scanner_session_store.h"

#include "core/common/json.h"
#include "core/data/app_data.h"
#include "platform/kelzo_exception.h"

#include <algorithm>

namespace kelzo::scanner {

namespace {

// Absent, or an array whose every element passes the check.
template <typename Check>
bool arrayOrAbsent(const Json &object, const char *key, Check check)
{
    const auto it = object.find(key);
    if (it == object.end())
        return true;
    if (!it->is_array())
        return false;
    return std::all_of(it->begin(), it->end(), check);
}

} // namespace

QString ScannerSessionStore::encode(const QDateTime &savedAt, const QStringList &aliveIps,
                                    const QStringList &switchCandidateIps)
{
    Json record = Json::object();
    record["savedAt"] = savedAt.toLocalTime().toString(Qt::ISODateWithMs);
    record["aliveIps"] = aliveIps;
    record["switchCandidateIps"] = switchCandidateIps;
    record["kelzoDevices"] = Json::array();
    return toJsonText(record);
}

std::optional<ScannerSessionSnapshot> ScannerSessionStore::decode(const QString &text, const QDateTime &now)
{
    if (text.isEmpty())
        return std::nullopt;
    Json record;
    try {
        record = parseJson(text.toUtf8());
    } catch (const KelzoException &) {
        return std::nullopt;
    }
    if (!record.is_object())
        return std::nullopt;
    const auto savedAt = record.find("savedAt");
    if (savedAt != record.end() && !savedAt->is_string())
        return std::nullopt;
    const auto isString = [](const Json &e) { return e.is_string(); };
    if (!arrayOrAbsent(record, "aliveIps", isString) || !arrayOrAbsent(record, "switchCandidateIps", isString) ||
        !arrayOrAbsent(record, "kelzoDevices", [](const Json &e) { return e.is_object(); }))
        return std::nullopt;
    ScannerSessionSnapshot snapshot;
    snapshot.savedAt = now;
    if (savedAt != record.end()) {
        const QDateTime parsed = QDateTime::fromString(savedAt->get<QString>(), Qt::ISODateWithMs);
        if (parsed.isValid())
            snapshot.savedAt = parsed;
    }
    const auto candidates = record.find("switchCandidateIps");
    if (candidates != record.end())
        snapshot.switchCandidateIps = candidates->get<QStringList>();
    return snapshot;
}

QCoro::Task<void> ScannerSessionStore::save(QStringList aliveIps, QStringList switchCandidateIps)
{
    co_await m_settings.set(kKey, encode(QDateTime::currentDateTime(), aliveIps, switchCandidateIps));
}

QCoro::Task<std::optional<ScannerSessionSnapshot>> ScannerSessionStore::load()
{
    const std::optional<QString> stored = co_await m_settings.get(kKey);
    if (!stored)
        co_return std::nullopt;
    co_return decode(*stored, QDateTime::currentDateTime());
}

} // namespace kelzo::scanner
