#include "core/app/app_lifecycle.h"

#include "core/app/app_context.h"
#include "core/common/detach.h"
#include "core/layout/document/layout_documents.h"
#include "core/app/mcp_app_context_app.h"
#include "core/mcp/mcp_starter.h"
#include "core/services/http/http_service.h"

#include <QCoreApplication>
#include <QDebug>

namespace kelzo {

AppLifecycle::AppLifecycle(AppContext &context, QObject *parent) : QObject(parent), m_context(context)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { handle(AppLifecycleState::detached); });
}

AppLifecycle::~AppLifecycle()
{
    closeConnections();
}

void AppLifecycle::setWindowShown(bool shown)
{
    m_windowShown = shown;
    settle();
}

void AppLifecycle::setSessionAway(bool away)
{
    m_away = away;
    settle();
}

void AppLifecycle::setApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        // A window of the program has the focus, so the program is shown.
        m_windowShown = true;
        settle();
        break;
    case Qt::ApplicationInactive:
        // Another program has the focus: nothing changes.
        break;
    case Qt::ApplicationHidden:
        setWindowShown(false);
        break;
    case Qt::ApplicationSuspended:
        setSessionAway(true);
        break;
    }
}

void AppLifecycle::settle()
{
    if (m_state == AppLifecycleState::detached)
        return;
    if (m_windowShown && !m_away) {
        handle(AppLifecycleState::resumed);
        return;
    }
    if (!m_windowShown && m_state == AppLifecycleState::resumed)
        handle(AppLifecycleState::hidden);
    handle(AppLifecycleState::paused);
}

void AppLifecycle::handle(AppLifecycleState state)
{
    if (state == m_state || m_state == AppLifecycleState::detached)
        return;
    m_state = state;
    switch (state) {
    case AppLifecycleState::detached:
        qInfo().noquote() << "App detached - closing all connections";
        closeConnections();
        break;
    case AppLifecycleState::resumed:
        qInfo().noquote() << "App resumed - enabling persistent connections if needed";
        m_context.http().onAppResumed();
        break;
    case AppLifecycleState::inactive:
        qInfo().noquote() << "App inactive - managing connections based on device requirements";
        m_context.http().onAppPaused();
        flushLayoutsForBackground();
        break;
    case AppLifecycleState::hidden:
        qInfo().noquote() << "App hidden - managing connections based on device requirements";
        m_context.http().onAppPaused();
        flushLayoutsForBackground();
        break;
    case AppLifecycleState::paused:
        qInfo().noquote() << "App paused - managing connections based on device requirements";
        m_context.http().onAppPaused();
        flushLayoutsForBackground();
        break;
    }
    Q_EMIT changed(state);
}

void AppLifecycle::closeConnections()
{
    // Once per end: the shared HTTP client, the agent listeners and what the agent started.
    if (m_closed)
        return;
    m_closed = true;
    m_context.http().onAppDisposed();
    // Not awaited: the application does not wait for them.
    detach(m_context.mcpStarter().stop(), QStringLiteral("Stopping the agent server"));
    detach(m_context.agent().releaseMcpOwnedResources(), QStringLiteral("Releasing what the agent started"));
}

void AppLifecycle::flushLayoutsForBackground()
{
    // Not awaited: the storage orders it against later saves.
    detach(m_context.layoutDocuments().flushForBackground(), QStringLiteral("Saving the open layouts"));
}

} // namespace kelzo
