#include "core/app/app_lifecycle.h"

#include "core/app/app_context.h"
#include "core/mcp/mcp_app_context_app.h"
#include "core/mcp/mcp_starter.h"

#include <QDebug>
#include <QGuiApplication>

namespace kelzo {

AppLifecycle::AppLifecycle(AppContext &context, QObject *parent) : QObject(parent), m_context(context)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            switch (state) {
            case Qt::ApplicationActive:
                handle(State::Resumed);
                break;
            case Qt::ApplicationInactive:
                handle(State::Inactive);
                break;
            case Qt::ApplicationHidden:
                handle(State::Hidden);
                break;
            case Qt::ApplicationSuspended:
                handle(State::Paused);
                break;
            }
        });
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { handle(State::Detached); });
    }
}

AppLifecycle::~AppLifecycle()
{
    closeConnections();
}

void AppLifecycle::handle(State state)
{
    switch (state) {
    case State::Detached:
        qInfo().noquote() << "App detached - closing all connections";
        closeConnections();
        break;
    case State::Resumed:
        qInfo().noquote() << "App resumed - enabling persistent connections if needed";
        m_closed = false;
        break;
    case State::Inactive:
        qInfo().noquote() << "App inactive - managing connections based on device requirements";
        flushLayoutsForBackground();
        break;
    case State::Hidden:
        qInfo().noquote() << "App hidden - managing connections based on device requirements";
        flushLayoutsForBackground();
        break;
    case State::Paused:
        qInfo().noquote() << "App paused - managing connections based on device requirements";
        flushLayoutsForBackground();
        break;
    }
}

void AppLifecycle::closeConnections()
{
    // Once per end: the shared HTTP client, the agent listeners and what the agent started.
    if (m_closed)
        return;
    m_closed = true;
    // Started, not awaited: the application does not wait for them.
    m_context.mcpStarter().stop();
    m_context.agent().releaseMcpOwnedResources();
}

void AppLifecycle::flushLayoutsForBackground()
{
    // Pending layout saves are written here once the layout storage exists.
}

} // namespace kelzo
