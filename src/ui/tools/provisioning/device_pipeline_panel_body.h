#pragma once

// The pipeline list of the wizard's units: the stage rail over one tile per
// journey, or a hint while there are none. It has no scroll area of its
// own, so it scrolls with the sheet, drawer or panel that holds it. It reads
// the controller's journey cache and is drawn again by refresh().
#include "core/tools/provisioning/device_registry_entry.h"
#include "core/tools/provisioning/wizard/device_journey_view.h"

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace kelzo::provisioning {

class AvBulkProvisionWizard;
class DeviceJourneyTile;

class DevicePipelinePanelBody : public QWidget
{
    Q_OBJECT
public:
    // Opens a registry entry's details; the flag is sequence numbering.
    using EntryOpener = std::function<void(const DeviceRegistryEntry &, bool)>;

    DevicePipelinePanelBody(AvBulkProvisionWizard &controller, bool compact, QWidget *parent = nullptr);

    void setEntryOpener(EntryOpener opener) { m_opener = std::move(opener); }
    void refresh();
    QList<DeviceJourneyTile *> tiles() const;
    // The tile of a port (the device number under sequence numbering), else nullptr.
    DeviceJourneyTile *tileFor(int port) const;

    // Whether the tile of this journey is drawn as the one being worked on.
    static bool isActiveTile(const AvBulkProvisionWizard &controller, const DeviceJourneyView &journey,
                             bool sequenceNumbering);
    // The empty list's line; empty on the steps before the port plan.
    static QString emptyHint(const AvBulkProvisionWizard &controller, bool sequenceNumbering);

private:
    void openLatestEntry(int port);

    AvBulkProvisionWizard &m_controller;
    bool m_compact;
    EntryOpener m_opener;
    QVBoxLayout *m_column = nullptr;
};

} // namespace kelzo::provisioning
