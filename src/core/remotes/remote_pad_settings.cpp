#include "core/remotes/remote_pad_settings.h"

#include "core/app/app_context.h"
#include "core/data/app_data.h"

#include <QPointer>
#include <optional>

namespace kelzo {

namespace {
const QString kZoomKey = QStringLiteral("remote_pad_zoom");
const QString kLayoutKey = QStringLiteral("remote_pad_layout");
} // namespace

RemotePadSettings::RemotePadSettings(AppData &store, QObject *parent) : QObject(parent), m_store(store)
{
    setObjectName(QStringLiteral("remotePadSettings"));
}

RemotePadSettings &RemotePadSettings::of(AppContext &context)
{
    if (auto *existing = context.findChild<RemotePadSettings *>(QStringLiteral("remotePadSettings"),
                                                                Qt::FindDirectChildrenOnly))
        return *existing;
    return *new RemotePadSettings(context.settings(), &context);
}

QString RemotePadSettings::zoomName(RemotePadZoom zoom)
{
    switch (zoom) {
    case RemotePadZoom::full:
        return QStringLiteral("full");
    case RemotePadZoom::compact:
        return QStringLiteral("compact");
    case RemotePadZoom::fit:
        break;
    }
    return QStringLiteral("fit");
}

QString RemotePadSettings::layoutName(RemotePadLayout layout)
{
    return layout == RemotePadLayout::grid ? QStringLiteral("grid") : QStringLiteral("graphic");
}

QCoro::Task<> RemotePadSettings::load()
{
    QPointer<RemotePadSettings> self(this);
    const std::optional<QString> zoom = co_await m_store.get(kZoomKey);
    if (!self)
        co_return;
    const std::optional<QString> layout = co_await m_store.get(kLayoutKey);
    if (!self)
        co_return;
    // Exact names only: anything else is the default.
    if (zoom == QLatin1String("full"))
        m_zoom = RemotePadZoom::full;
    else if (zoom == QLatin1String("compact"))
        m_zoom = RemotePadZoom::compact;
    else
        m_zoom = RemotePadZoom::fit;
    m_layout = layout == QLatin1String("grid") ? RemotePadLayout::grid : RemotePadLayout::graphic;
    apply();
}

QCoro::Task<> RemotePadSettings::setZoom(RemotePadZoom zoom)
{
    m_zoom = zoom;
    co_await save();
}

QCoro::Task<> RemotePadSettings::setLayout(RemotePadLayout layout)
{
    m_layout = layout;
    co_await save();
}

QCoro::Task<> RemotePadSettings::save()
{
    QPointer<RemotePadSettings> self(this);
    co_await m_store.set(kZoomKey, zoomName(m_zoom));
    if (!self)
        co_return;
    co_await m_store.set(kLayoutKey, layoutName(m_layout));
    if (!self)
        co_return;
    apply();
}

void RemotePadSettings::apply()
{
    ++m_revision;
    Q_EMIT revisionChanged(m_revision);
}

} // namespace kelzo
