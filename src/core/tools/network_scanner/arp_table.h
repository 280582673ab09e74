#pragma once

// MAC addresses of neighbours from the kernel's ARP table, the table that
// `arp -n` prints, read from /proc/net/arp: no program is run.
#include <QString>
#include <optional>

namespace kelzo::scanner {

class ArpTable
{
public:
    static inline const QString kKernelTable = QStringLiteral("/proc/net/arp");

    explicit ArpTable(QString path = kKernelTable) : m_path(std::move(path)) {}

    // The MAC of the address, lower case with colons; none when the table has
    // no complete entry for it or cannot be read.
    std::optional<QString> lookupMacAddress(const QString &ip) const;

    // The same over the table's text: the first line whose address field is
    // exactly ip (10.0.0.1 is not 10.0.0.10) and that holds a MAC of six
    // two-digit groups separated by ":" or "-"; the all-zero MAC of an
    // incomplete entry gives none.
    static std::optional<QString> macFromTable(const QString &table, const QString &ip);

private:
    QString m_path;
};

} // namespace kelzo::scanner
