/*
 * Subscribes to logind's sleep and lock signals on the system bus and folds them into two flags,
 * locked and sleeping. Each handler changes its own flag and hands the other through unchanged to
 * set(), which stores both and emits awayChanged only when the combined answer flips.
 */
#include "platform/session_watch.h"

#include <QDBusConnection>

namespace kelzo {

namespace {
const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
}

SessionWatch::SessionWatch(QObject *parent) : QObject(parent)
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected())
        return;
    system.connect(kLogin1, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                   QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    const QString session = QStringLiteral("/org/freedesktop/login1/session/auto");
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    system.connect(kLogin1, session, sessionInterface, QStringLiteral("Lock"), this, SLOT(onLock()));
    system.connect(kLogin1, session, sessionInterface, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
}

void SessionWatch::onPrepareForSleep(bool sleeping)
{
    set(m_locked, sleeping);
}

void SessionWatch::onLock()
{
    set(true, m_sleeping);
}

void SessionWatch::onUnlock()
{
    set(false, m_sleeping);
}

void SessionWatch::set(bool locked, bool sleeping)
{
    // Taken before the flags change. Locking and then sleeping emits once, and waking while still
    // locked emits nothing.
    const bool was = away();
    m_locked = locked;
    m_sleeping = sleeping;
    if (away() != was)
        Q_EMIT awayChanged(away());
}

} // namespace kelzo
