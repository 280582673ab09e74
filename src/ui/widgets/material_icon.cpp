#include "ui/widgets/material_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QtEndian>

namespace kelzo {

namespace {

// The font package installs the same face as WOFF and WOFF2 too, under the
// same family, and the font database picks the WOFF2: decompressing it took
// ten milliseconds of every start. Registered under a family name of its own,
// the TrueType file is the only face the icons can resolve to. The name is as
// long as the original, so the name table keeps its layout.
QByteArray withOwnFamilyName(QByteArray font)
{
    const QByteArray from = QByteArrayLiteral("Material Icons");
    const QByteArray to = QByteArrayLiteral("Kelzo UI Icons");
    static_assert(sizeof("Material Icons") == sizeof("Kelzo UI Icons"));
    const auto u16 = [&font](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    const auto u32 = [&font](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    // UTF-16BE, as the Windows and Unicode name records store it.
    const auto wide = [](const QByteArray &text) {
        QByteArray out;
        for (char c : text)
            out.append('\0').append(c);
        return out;
    };
    constexpr qsizetype kDirectory = 12, kRecord = 16;
    if (font.size() < kDirectory)
        return font;
    for (int i = 0; i < u16(4) && kDirectory + kRecord * (i + 1) <= font.size(); ++i) {
        const qsizetype record = kDirectory + kRecord * i;
        if (font.mid(record, 4) != "name")
            continue;
        const qsizetype start = u32(record + 8), length = u32(record + 12);
        if (start < 0 || length < 0 || start + length > font.size())
            return font;
        QByteArray table = font.mid(start, length);
        table.replace(wide(from), wide(to)).replace(from, to);
        font.replace(start, length, table);
        break;
    }
    return font;
}

const QString &iconFamily()
{
    static const QString family = [] {
        const QString path =
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const int id = QFontDatabase::addApplicationFontFromData(withOwnFamilyName(file.readAll()));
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
