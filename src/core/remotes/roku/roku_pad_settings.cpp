#include "core/remotes/roku/roku_pad_settings.h"

#include "core/data/app_data.h"
#include "core/devices/framework/family_objects.h"
#include "core/devices/framework/family_services.h"
#include "core/remotes/roku/family.h"

#include <QPointer>

namespace kelzo::roku {

RokuPadSettings::RokuPadSettings(AppData &store, QObject *parent) : QObject(parent), m_store(store)
{
    setObjectName(QStringLiteral("rokuPadSettings"));
}

RokuPadSettings &RokuPadSettings::of(const FamilyServices &services)
{
    return services.shared<HeldObject<RokuPadSettings>>(family()).value;
}

QList<RokuApp> RokuPadSettings::parseFavorites(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    Json list;
    try {
        list = parseJson(text->toUtf8());
    } catch (const std::exception &) {
        return {};
    }
    if (!list.is_array())
        return {};
    QList<RokuApp> apps;
    for (const Json &entry : list)
        if (std::optional<RokuApp> app = RokuApp::fromJson(entry))
            apps.append(*app);
    return apps;
}

QString RokuPadSettings::favoritesJson(const QList<RokuApp> &apps)
{
    Json list = Json::array();
    for (const RokuApp &app : apps)
        list.push_back(app.toJson());
    return toJsonText(list);
}

QCoro::Task<> RokuPadSettings::load()
{
    QPointer<RokuPadSettings> self(this);
    const std::optional<QString> layout = co_await m_store.get(kLayoutKey);
    if (!self)
        co_return;
    const std::optional<QString> favorites = co_await m_store.get(kFavoritesKey);
    if (!self)
        co_return;
    m_layout = layout == QLatin1String("grid") ? RokuPadLayout::grid : RokuPadLayout::graphic;
    m_favorites = parseFavorites(favorites);
    apply();
}

QCoro::Task<> RokuPadSettings::setLayout(RokuPadLayout layout)
{
    QPointer<RokuPadSettings> self(this);
    m_layout = layout;
    // Named: GCC 12 destroys a ?: temporary of an awaited call twice.
    const QString name = layout == RokuPadLayout::grid ? QStringLiteral("grid") : QStringLiteral("graphic");
    co_await m_store.set(kLayoutKey, name);
    if (self)
        apply();
}

QCoro::Task<> RokuPadSettings::setFavoriteApps(QList<RokuApp> apps)
{
    QPointer<RokuPadSettings> self(this);
    m_favorites = std::move(apps);
    const QString text = favoritesJson(m_favorites);
    co_await m_store.set(kFavoritesKey, text);
    if (self)
        apply();
}

void RokuPadSettings::apply()
{
    ++m_revision;
    Q_EMIT revisionChanged(m_revision);
}

} // namespace kelzo::roku
