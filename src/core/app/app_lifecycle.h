#pragma once

// The application's life cycle as a desktop program lives it, for one
// application instance. Losing keyboard focus is not leaving the program: a
// main window that is shown, focused or not, is resumed; minimised or hidden
// is hidden and then paused; the session locked or the system about to sleep
// is paused; quitting is detached. The root reactions (the HTTP client's
// connections, pending layout saves, the agent server) run here; device pages
// follow `changed`, which reports each state once, in order.
#include "core/common/app_lifecycle_state.h"

#include <QObject>

namespace kelzo {

class AppContext;

class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    // Follows the application's end and its window states while it lives.
    explicit AppLifecycle(AppContext &context, QObject *parent = nullptr);
    // Closes what the detached state closes, without its log line.
    ~AppLifecycle() override;

    AppLifecycleState state() const { return m_state; }

    // What the desktop reports.
    void setWindowShown(bool shown);
    void setSessionAway(bool away); // locked, or the system about to sleep
    void setApplicationState(Qt::ApplicationState state);

    // Enters `state` unless it is the current one: the root reactions, then `changed`.
    void handle(AppLifecycleState state);

Q_SIGNALS:
    void changed(AppLifecycleState state);

private:
    void settle();
    void closeConnections();
    void flushLayoutsForBackground();

    AppContext &m_context;
    AppLifecycleState m_state = AppLifecycleState::resumed;
    bool m_windowShown = true;
    bool m_away = false;
    bool m_closed = false;
};

} // namespace kelzo
