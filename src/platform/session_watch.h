#pragma once

// Whether the user is away from the session: the session is locked or the
// system is about to sleep, as logind reports them over D-Bus. Where logind
// does not run, the watch reports nothing and the program stays as it is.
#include <QObject>

namespace kelzo {

class SessionWatch : public QObject
{
    Q_OBJECT
public:
    explicit SessionWatch(QObject *parent = nullptr);
    bool away() const { return m_locked || m_sleeping; }

Q_SIGNALS:
    void awayChanged(bool away);

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);
    void onLock();
    void onUnlock();

private:
    void set(bool locked, bool sleeping);

    bool m_locked = false;
    bool m_sleeping = false;
};

} // namespace kelzo
