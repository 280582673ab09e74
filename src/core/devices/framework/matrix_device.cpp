/*
 * Keeps a matrix's current state and decides when a new one may replace it. publish, publishLocal
 * and show all end in put, which compares old and new and signals only a difference. The counter
 * m_localChanges orders polls against user actions: a pass begun at 4 is dropped by publish once a
 * local change has made it 5.
 */
#include "core/devices/framework/matrix_device.h"

#include <QPointer>

namespace kelzo {

namespace {

// Flattens number, role, link and name of each port, then the admin right, into one byte string,
// so a change in any of them shows up as a changed status.
DeviceSnapshot snapshotOf(const MatrixState &state)
{
    DeviceSnapshot shot;
    shot.inputs = state.inputs;
    shot.outputs = state.outputs;
    shot.presets = state.presets;
    QByteArray status;
    for (const MatrixPort &port : state.ports) {
        status += QByteArray::number(port.port) + ':' + QByteArray::number(int(port.role)) + ':'
                  + QByteArray::number(int(port.link)) + ':' + port.name.toUtf8() + '\n';
    }
    status += state.admin ? "admin" : "user";
    shot.status = status;
    return shot;
}

} // namespace

QString statusFilterText(std::optional<PortRole> filter)
{
    return filter ? portRoleText(*filter) : QStringLiteral("All");
}

std::optional<PortRole> statusFilterOf(const QString &text)
{
    for (PortRole role : {PortRole::input, PortRole::output, PortRole::management})
        if (text == statusFilterText(role))
            return role;
    return std::nullopt;
}

void MatrixDevice::setViewOptions(const MatrixViewOptions &options)
{
    if (options == m_options)
        return;
    // Stored before the hook runs, so an override that reads viewOptions() sees the new values.
    m_options = options;
    viewOptionsChanged();
    announce(DeviceChange::selection);
}

Json MatrixDevice::parsePorts(const Json &)
{
    return ports;
}

bool MatrixDevice::publish(const PollPass &pass, MatrixState state)
{
    if (!passIsCurrent(pass))
        return false;
    m_answered = true;
    put(std::move(state), {});
    return true;
}

void MatrixDevice::publishLocal(MatrixState state)
{
    // Counted before put emits, so a slot that checks a running pass already finds it outdated.
    ++m_localChanges;
    put(std::move(state), {});
}

void MatrixDevice::show(MatrixState state)
{
    put(std::move(state), {});
}

void MatrixDevice::put(MatrixState state, DeviceChanges extra)
{
    // The comparison needs the old state, so it comes before the move; the signal comes after it,
    // so slots read the new state.
    const DeviceChanges what = changesBetween(snapshotOf(m_state), snapshotOf(state)) | extra;
    m_state = std::move(state);
    if (what)
        Q_EMIT changed(what);
}

void MatrixDevice::setReach(DeviceReach reach, const QString &problem)
{
    // Only a change of reach is signalled. A new reason for a device that stays unreachable is
    // stored silently.
    const bool changedReach = reach != m_reach;
    m_reach = reach;
    m_reachProblem = reach == DeviceReach::unreachable ? problem : QString();
    if (changedReach)
        Q_EMIT reachChanged(reach);
}

QCoro::Task<bool> MatrixDevice::readBeforeSending()
{
    if (m_answered)
        co_return true;
    // The object may be deleted while the read is awaited, so `self` is tested before the member
    // is touched. The read counts only if it set m_answered, through publish or markAnswered.
    QPointer<MatrixDevice> self(this);
    co_await getAllSettings();
    co_return self && m_answered;
}

} // namespace kelzo
