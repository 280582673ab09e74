/*
 * Holds one zoom and one layout and keeps them in step with the settings store. load reads both
 * values, the setters change a field and hand over to save, which writes both, and each path ends
 * in apply, whose signal tells listeners to read the fields again. The store calls are coroutines,
 * so the object may be gone when one resumes.
 */
#include "core/remotes/remote_pad_settings.h"

#include "core/data/app_data.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/framework/family_objects.h"
#include "core/devices/framework/family_services.h"
#include "core/services/service_provider.h"

#include <QPointer>
#include <optional>

namespace kelzo {

namespace {
const QString kZoomKey = QStringLiteral("remote_pad_zoom");
const QString kLayoutKey = QStringLiteral("remote_pad_layout");

// No family's: every remote page shares the one set, kept with the
// families' long-lived objects.
const FamilyDescriptor &padSettingsHolder()
{
    static const FamilyDescriptor descriptor = [] {
        FamilyDescriptor holder;
        holder.name = QStringLiteral("Remote pads");
        holder.services = FamilyService::settings;
        // The held type has to match the cast in of(), which throws std::bad_cast on any other.
        holder.shared = [](const FamilyServices &services) -> std::unique_ptr<FamilyObject> {
            return std::make_unique<HeldObject<RemotePadSettings>>(services.settings());
        };
        return holder;
    }();
    return descriptor;
}
} // namespace

RemotePadSettings::RemotePadSettings(AppData &store, QObject *parent) : QObject(parent), m_store(store)
{
    setObjectName(QStringLiteral("remotePadSettings"));
}

RemotePadSettings &RemotePadSettings::of(ServiceProvider &services)
{
    return dynamic_cast<HeldObject<RemotePadSettings> &>(services.familyObjects().of(padSettingsHolder())).value;
}

QString RemotePadSettings::zoomName(RemotePadZoom zoom)
{
    // fit leaves the switch and shares the final return with values outside the enum.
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
    // Turns null if the object is destroyed during an await; it is checked before members are
    // touched again.
    QPointer<RemotePadSettings> self(this);
    const std::optional<QString> zoom = co_await m_store.get(kZoomKey);
    if (!self)
        co_return;
    // Both values are read before either field changes, so listeners see one combined update. A
    // value that was not stored compares unequal to each name and gives the default.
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
    // Set before saving, because save writes what the fields hold.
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
    // m_layout is read after the first write has finished, so a layout changed meanwhile is the
    // one stored.
    co_await m_store.set(kLayoutKey, layoutName(m_layout));
    if (!self)
        co_return;
    apply();
}

void RemotePadSettings::apply()
{
    // Counted up before the signal, so a slot calling revision() sees the number it was passed. It
    // rises even when neither value changed.
    ++m_revision;
    Q_EMIT revisionChanged(m_revision);
}

} // namespace kelzo
