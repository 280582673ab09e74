#pragma once

// Walks the run's ports one by one after (or between) runs: the reviewed
// port's record and probe result, paging and jumping, and a watch that
// isolates that port and scans the factory addresses. Drawn from the
// controller each time.
#include <QFrame>
#include <functional>

namespace kelzo::provisioning {

class AvBulkProvisionWizard;

class PortLedgerReviewCard : public QFrame
{
    Q_OBJECT
public:
    PortLedgerReviewCard(AvBulkProvisionWizard &controller, bool recordOpen, std::function<void(bool)> onRecordOpen,
                         QWidget *parent = nullptr);

    static QString headline(const AvBulkProvisionWizard &controller);
    // "Watching", "Preview watch", "Live", "Stale" or "Review".
    static QString stateChip(const AvBulkProvisionWizard &controller);
};

} // namespace kelzo::provisioning
