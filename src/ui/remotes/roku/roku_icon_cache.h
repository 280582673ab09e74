#pragma once

// The channel icons of one Roku page, fetched once per address with the
// page's ECP client and kept while the page lives. A failed fetch is kept as
// failed, so the generic icon shows without asking again.
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <memory>
#include <optional>

namespace kelzo {
class HttpClient;
}

namespace kelzo::roku {

class RokuIconCache : public QObject
{
    Q_OBJECT
public:
    explicit RokuIconCache(std::shared_ptr<HttpClient> http, QObject *parent = nullptr);

    // The icon once fetched (a null pixmap when the fetch failed); nothing
    // while it is being fetched, which starts on the first ask.
    std::optional<QPixmap> icon(const QString &url);

Q_SIGNALS:
    void iconReady(const QString &url);

private:
    std::shared_ptr<HttpClient> m_http;
    QHash<QString, std::optional<QPixmap>> m_icons;
};

// The pixmap cut to a rounded square of `size` with corners of `radius`.
QPixmap roundedIcon(const QPixmap &source, int size, int radius, qreal devicePixelRatio);

} // namespace kelzo::roku
