#pragma once

// One named sweep of the target chooser: a documented factory or bench subnet
// of the maker's equipment, with the adapter set-up it needs.
#include <QString>
#include <QStringList>

namespace kelzo::scanner {

struct TargetSweepProfile {
    QString id;
    QString label;
    QString start;
    QString end;
    QString hint;
    // Documented device addresses on that subnet.
    QStringList keyAddresses;
    // Catalog product numbers (kvId) a host at a key address is likely to be.
    QStringList modelIds;
    // Reference notes shown after "Sources: ".
    QStringList sources;

    bool operator==(const TargetSweepProfile &) const = default;
};

} // namespace kelzo::scanner
