#include "ui/widgets/material_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>

namespace kelzo {

namespace {

const QString &iconFamily()
{
    static const QString family = [] {
        const QString path =
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        if (!QFile::exists(path))
            return QString();
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

} // namespace

bool materialIconsAvailable()
{
    return !iconFamily().isEmpty();
}

QFont materialIconFont(int pixelSize)
{
    QFont font;
    if (materialIconsAvailable())
        font = QFont(iconFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QPixmap materialIconPixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (!materialIconsAvailable())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(materialIconFont(size));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
    return pixmap;
}

QIcon materialIcon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    icon.addPixmap(materialIconPixmap(name, size, color), QIcon::Normal);
    QColor disabled = color;
    disabled.setAlphaF(0.38f);
    icon.addPixmap(materialIconPixmap(name, size, disabled), QIcon::Disabled);
    return icon;
}

} // namespace kelzo
