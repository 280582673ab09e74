#pragma once

// Reacts to the application's life cycle on behalf of the whole system
// (device pages react for themselves): connections, pending layout saves and
// the agent server.
#include <QObject>

namespace kelzo {

class AppContext;

class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    enum class State { Detached, Resumed, Inactive, Hidden, Paused };
    Q_ENUM(State)

    // Follows the application's state changes and its end while it lives.
    explicit AppLifecycle(AppContext &context, QObject *parent = nullptr);
    // Closes what the detached state closes, without its log line.
    ~AppLifecycle() override;

    void handle(State state);

private:
    void closeConnections();
    void flushLayoutsForBackground();
    AppContext &m_context;
    bool m_closed = false;
};

} // namespace kelzo
