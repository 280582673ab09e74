#pragma once

// A matrix whose state is the last status record it read: the kit keeps the
// record and shows its routing and names; the family reflects it into its
// typed settings and the record's maps.
#include "core/devices/kinds/status_matrix/status_matrix_device.h"

namespace kelzo::sxmatrix {

// Where a status record holds the routing, and the stem of a preset it names not.
struct RecordRouting
{
    // The group of each routed output's input, from 0.
    QString group;
    // Outputs 1 to `routed` take an input; the others follow them.
    int routed = 0;
    QString presetStem = QStringLiteral("Preset");
};

class StatusRecordDevice : public PresetMapDevice
{
    Q_OBJECT
public:
    StatusRecordDevice(const FamilyServices &context, StatusMatrixRow row, SxStatusRecord status, RecordRouting routing);

protected:
    // The record just kept, into the family's typed state and maps.
    virtual void reflect() = 0;
    // The record as it stands now, reflected and shown at once.
    void showStatus();
    // Sets one value of a group of the record and shows it at once, with
    // more than the routing to show.
    void setLocally(const QString &group, int index, int value);
    MatrixState derive() const override;
    bool takeStatus(const SxStatusRecord &status) final;

    SxStatusRecord m_status;

private:
    RecordRouting m_routing;
};

} // namespace kelzo::sxmatrix
