#pragma once

// The Roku page's choices that outlive it: the pad layout (graphic remote or
// grid of every ECP key) and the pinned channels, one set per application,
// loaded at start-up and announced through `revision`.
#include "core/devices/framework/family_services.h"
#include "core/remotes/roku/roku_app.h"

#include <QList>
#include <QObject>
#include <QCoro/QCoroTask>

namespace kelzo {
class AppData;
} // namespace kelzo

namespace kelzo::roku {

enum class RokuPadLayout { graphic, grid };

class RokuPadSettings : public QObject
{
    Q_OBJECT
public:
    static inline const QString kLayoutKey = QStringLiteral("remote_roku_pad_layout");
    static inline const QString kFavoritesKey = QStringLiteral("remote_roku_favorite_apps");

    explicit RokuPadSettings(AppData &store, QObject *parent = nullptr);
    // The one instance of the application, made on first use.
    static RokuPadSettings &of(const FamilyServices &services);

    RokuPadLayout layout() const { return m_layout; }
    const QList<RokuApp> &favoriteApps() const { return m_favorites; }
    int revision() const { return m_revision; }

    QCoro::Task<> load();
    QCoro::Task<> setLayout(RokuPadLayout layout);
    QCoro::Task<> setFavoriteApps(QList<RokuApp> apps);
    void apply();

    // Unusable entries are skipped; text that is not a JSON list gives none.
    static QList<RokuApp> parseFavorites(const std::optional<QString> &text);
    static QString favoritesJson(const QList<RokuApp> &apps);

Q_SIGNALS:
    void revisionChanged(int revision);

private:
    AppData &m_store;
    RokuPadLayout m_layout = RokuPadLayout::graphic;
    QList<RokuApp> m_favorites;
    int m_revision = 0;
};

} // namespace kelzo::roku
