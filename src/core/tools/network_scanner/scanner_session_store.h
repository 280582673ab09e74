#pragma once

// The summary of the last scan in the settings store: the answering
// addresses and the switch candidates the provisioning wizard offers.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <optional>

namespace kelzo {
class AppData;
}

namespace kelzo::scanner {

struct ScannerSessionSnapshot {
    QDateTime savedAt;
    QStringList switchCandidateIps;
};

class ScannerSessionStore
{
public:
    static inline const QString kKey = QStringLiteral("tools_network_scanner_last_session");

    explicit ScannerSessionStore(AppData &settings) : m_settings(settings) {}

    QCoro::Task<void> save(QStringList aliveIps, QStringList switchCandidateIps);
    // None for a missing, empty or malformed record (which stays stored).
    QCoro::Task<std::optional<ScannerSessionSnapshot>> load();

    // The record's text, compact, with the time given.
    static QString encode(const QDateTime &savedAt, const QStringList &aliveIps, const QStringList &switchCandidateIps);
    // The snapshot of a stored text; `now` stands in for a missing or unreadable "savedAt".
    static std::optional<ScannerSessionSnapshot> decode(const QString &text, const QDateTime &now);

private:
    AppData &m_settings;
};

} // namespace kelzo::scanner
