/*
 * Keeps the last status record and builds the shown matrix state from it. A record that was read
 * comes in through takeStatus(), a local change through setLocally(); both update m_status first
 * and then have reflect() run on it.
 */
#include "core/devices/kinds/status_matrix/status_record_device.h"

#include "core/devices/framework/routed_matrix_state.h"

namespace kelzo::sxmatrix {

StatusRecordDevice::StatusRecordDevice(const FamilyServices &context, StatusMatrixRow row, SxStatusRecord status,
                                       RecordRouting routing)
    : PresetMapDevice(context, std::move(row)), m_status(std::move(status)), m_routing(std::move(routing))
{
}

bool StatusRecordDevice::takeStatus(const SxStatusRecord &status)
{
    m_status = status;
    reflect();
    return true;
}

void StatusRecordDevice::showStatus()
{
    // Reflected first, so the published state has what the family changed.
    reflect();
    publishLocal(derive());
}

void StatusRecordDevice::setLocally(const QString &group, int index, int value)
{
    m_status.set(group, index, value);
    showStatus();
    Q_EMIT changed(DeviceChange::status);
}

MatrixState StatusRecordDevice::derive() const
{
    QList<int> feeds;
    // Inputs are stored from 0 and shown from 1: a stored 2 gives 3, and the fallback -1 gives 0.
    for (int o = 1; o <= m_routing.routed; ++o)
        feeds << m_status.value(m_routing.group, o - 1, -1) + 1;
    return routedMatrixState(namesOf(m_status, QStringLiteral("inputs"), QStringLiteral("Input"), row().inputs),
                             namesOf(m_status, QStringLiteral("outputs"), QStringLiteral("Output"), row().outputs), feeds,
                             namesOf(m_status, QStringLiteral("presets"), m_routing.presetStem, row().presets));
}

} // namespace kelzo::sxmatrix
