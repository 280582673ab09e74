#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelzo {

namespace {

// The font package installs the same face as WOFF and WOFF2 too, under the
// same family, and the font database picks the WOFF2: decompressing it took
// ten milliseconds of every start. Registered under a family name of its own,
// the TrueType file is the only face the icons can resolve to. The name is as
// long as the original, so the name table keeps its layout and is changed in
// place.
void giveOwnFamilyName(char *font, qsizetype size)
{
    const QByteArray from = QByteArrayLiteral("Material Icons");
    const QByteArray to = QByteArrayLiteral("Kelzo UI Icons");
    static_assert(sizeof("Material Icons") == sizeof("Kelzo UI Icons"));
    const auto u16 = [font](qsizetype at) { return qFromBigEndian<quint16>(font + at); };
    const auto u32 = [font](qsizetype at) { return qFromBigEndian<quint32>(font + at); };
    // UTF-16BE, as the Windows and Unicode name records store it.
    const auto wide = [](const QByteArray &text) {
        QByteArray out;
        for (char c : text)
            out.append('\0').append(c);
        return out;
    };
    const auto replaceAll = [](char *begin, char *end, const QByteArray &what, const QByteArray &with) {
        for (char *at = std::search(begin, end, what.cbegin(), what.cend()); at != end;
             at = std::search(at + what.size(), end, what.cbegin(), what.cend()))
            std::copy(with.cbegin(), with.cend(), at);
    };
    constexpr qsizetype kDirectory = 12, kRecord = 16;
    if (size < kDirectory)
        return;
    for (int i = 0; i < u16(4) && kDirectory + kRecord * (i + 1) <= size; ++i) {
        const qsizetype record = kDirectory + kRecord * i;
        if (std::memcmp(font + record, "name", 4) != 0)
            continue;
        const qsizetype start = u32(record + 8), length = u32(record + 12);
        if (start < 0 || length < 0 || start + length > size)
            return;
        replaceAll(font + start, font + start + length, wide(from), wide(to));
        replaceAll(font + start, font + start + length, from, to);
        return;
    }
}

// The file's bytes in a private mapping of it, kept for the life of the
// process (the font database reads the face from them): the pages come from
// the file cache as they are read, and only the name table's page is copied.
QByteArray mappedFontFile(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat info {};
    void *mapped = MAP_FAILED;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        mapped = ::mmap(nullptr, size_t(info.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return QByteArray();
    giveOwnFamilyName(static_cast<char *>(mapped), qsizetype(info.st_size));
    return QByteArray::fromRawData(static_cast<const char *>(mapped), qsizetype(info.st_size));
}

const QString &iconFamily()
{
    static const QString family = [] {
        const QByteArray font =
            mappedFontFile("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        if (font.isEmpty())
            return QString();
        const int id = QFontDatabase::addApplicationFontFromData(font);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// Sets its button's icon at the button's first show, then goes.
class IconWhenShown : public QObject
{
public:
    IconWhenShown(QAbstractButton *button, QString name, QColor color)
        : QObject(button), m_name(std::move(name)), m_color(color)
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *button = static_cast<QAbstractButton *>(watched);
            button->removeEventFilter(this);
            if (button->icon().isNull())
                button->setIcon(materialIcon(m_name, m_color));
            deleteLater();
        }
        return false;
    }

private:
    QString m_name;
    QColor m_color;
};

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

void setMaterialIconWhenShown(QAbstractButton *button, const QString &name, const QColor &color)
{
    if (button->isVisible())
        button->setIcon(materialIcon(name, color));
    else
        new IconWhenShown(button, name, color);
}

} // namespace kelzo
