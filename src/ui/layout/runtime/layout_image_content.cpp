/*
 * Turns an image component into pixels in two stages. refresh() chooses the source and ends with
 * either a decoded picture or a fallback state. Painting then reads only that state: paintEvent()
 * draws the layer from render(), which calls paintContent() and adds the effects. The same crop
 * and fit helpers serve decoding and painting, so the decoded size matches what is drawn.
 */
#include "ui/layout/runtime/layout_image_content.h"

#include "ui/layout/runtime/elided_lines.h"
#include "ui/layout/runtime/layout_online_image.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

// Horizontal and vertical position as -1 (left or top), 0 (centre) or 1 (right or bottom).
std::pair<double, double> alignmentFactors(ImageAlignment alignment)
{
    switch (alignment) {
    case ImageAlignment::topLeft: return {-1, -1};
    case ImageAlignment::topCenter: return {0, -1};
    case ImageAlignment::topRight: return {1, -1};
    case ImageAlignment::centerLeft: return {-1, 0};
    case ImageAlignment::center: return {0, 0};
    case ImageAlignment::centerRight: return {1, 0};
    case ImageAlignment::bottomLeft: return {-1, 1};
    case ImageAlignment::bottomCenter: return {0, 1};
    case ImageAlignment::bottomRight: return {1, 1};
    }
    return {0, 0};
}

// The part of the picture that is laid out: the crop window, else all of it;
// in the picture's own pixels.
QRectF sourceWindow(const ImageComponent &component, const QSizeF &natural)
{
    const std::optional<ImageCrop> crop = component.activeCrop();
    if (!crop)
        return QRectF(QPointF(0, 0), natural);
    // The crop is held as fractions: x 0.25 and width 0.5 of a 400 px wide picture give a window
    // from 100 to 300.
    return QRectF(crop->x() * natural.width(), crop->y() * natural.height(), crop->width() * natural.width(),
                  crop->height() * natural.height());
}

double zoomOf(const ImageComponent &component)
{
    return component.scale == 1 ? 1.0 : std::clamp(component.scale, 0.1, 5.0);
}

// Works in place and reads pixels as 32-bit values, so the image must be in a 32-bit premultiplied
// format, as render()'s layer is. The clamp to alpha keeps each result a valid premultiplied
// pixel; opaque pure red becomes 54.
void makeGrey(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Premultiplied channels scale alike, so the weighted sum stays premultiplied.
            const int grey = std::clamp(int(std::lround(0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p))), 0,
                                        qAlpha(p));
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
}

} // namespace

// An empty picture or box gives an empty rectangle, which also keeps the divisions below from
// dividing by zero. A 400x200 picture in a 100x100 box becomes 100x50 with contain and 200x100
// with cover.
QRectF fittedImageRect(const QSizeF &picture, const QRectF &box, ImageFit fit, ImageAlignment alignment)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    QSizeF size;
    switch (fit) {
    case ImageFit::fill: size = box.size(); break;
    case ImageFit::contain: size = picture.scaled(box.size(), Qt::KeepAspectRatio); break;
    case ImageFit::cover: size = picture.scaled(box.size(), Qt::KeepAspectRatioByExpanding); break;
    case ImageFit::fitWidth:
        size = QSizeF(box.width(), picture.height() * box.width() / picture.width());
        break;
    case ImageFit::fitHeight:
        size = QSizeF(picture.width() * box.height() / picture.height(), box.height());
        break;
    case ImageFit::none: size = picture; break;
    case ImageFit::scaleDown:
        size = picture.scaled(box.size(), Qt::KeepAspectRatio);
        // scaleDown is contain that never enlarges: a 50x50 picture in a 100x100 box stays 50x50.
        if (size.width() > picture.width() || size.height() > picture.height())
            size = picture;
        break;
    }
    const auto [ax, ay] = alignmentFactors(alignment);
    // The factor becomes a share of the free space: 0, one half or all of it. The free space is
    // negative when the picture is larger than the box, so a centred 200 px picture in a 100 px
    // box starts at -50.
    return QRectF(box.left() + (box.width() - size.width()) * (ax + 1) / 2,
                  box.top() + (box.height() - size.height()) * (ay + 1) / 2, size.width(), size.height());
}

LayoutImageContent::LayoutImageContent(ImageComponent component, LayoutImageSources sources, bool isEditMode,
                                       QWidget *parent)
    : QWidget(parent), m_component(std::move(component)), m_sources(std::move(sources)), m_isEditMode(isEditMode)
{
    setObjectName(QStringLiteral("imageContent"));
    resize(std::max(1, int(std::lround(m_component.width))), std::max(1, int(std::lround(m_component.height))));
    // The spinner must exist before refresh(), since both outcomes of a refresh touch it.
    m_spinner = new BusySpinner(this, QColor(0xFF757575u), 3);
    m_spinner->hide();
    refresh();
}

LayoutImageContent::~LayoutImageContent() = default;

void LayoutImageContent::setComponent(const ImageComponent &component)
{
    m_component = component;
    refresh();
}

// Falls back to the component's own size, at least 1 by 1, while the widget has an empty size, so
// the scale and the layer have a usable box.
QSizeF LayoutImageContent::boxSize() const
{
    if (!size().isEmpty())
        return size();
    return QSizeF(std::max(m_component.width, 1.0), std::max(m_component.height, 1.0));
}

// Safe to re-enter: setPath() and reportDecodeError() emit changed() while refreshOnce() is still
// running, and that calls back into here. The nested call only leaves a flag, and the outer loop
// runs another pass once the current one is done, so passes never interleave.
void LayoutImageContent::refresh()
{
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    do {
        m_refreshAgain = false;
        refreshOnce();
    } while (m_refreshAgain);
    m_refreshing = false;
    update();
}

void LayoutImageContent::refreshOnce()
{
    const QString path = m_component.imagePath.trimmed();
    const ImageSource source = m_component.imageSource;
    const bool usesStore = source == ImageSource::online || source == ImageSource::local;
    const bool validStorePath = (source == ImageSource::online && isNetworkImagePath(path))
                                || (source == ImageSource::local && isLocalLayoutImageRef(path));
    // Drops the resolver when the path is not one for the store. The QPointer becomes null, so a
    // later valid path builds a new one.
    if (!usesStore || !validStorePath || path.isEmpty())
        delete m_online;
    // Tested before the source checks, so an empty path gives this message for every source.
    if (path.isEmpty()) {
        showFallback(QStringLiteral("No image"));
        return;
    }
    if (source == ImageSource::online && !validStorePath) {
        showFallback(QStringLiteral("Enter https://… URL"));
        return;
    }
    if (source == ImageSource::local && !validStorePath) {
        showFallback(QStringLiteral("Choose an image from device"));
        return;
    }
    if (source == ImageSource::asset) {
        const std::optional<QString> file = layoutAssetFilePath(m_sources.assetRoot, path);
        // An unresolved path and a file that does not decode end in the same message.
        if (!file || !decode(*file))
            showFallback(QStringLiteral("Missing asset"));
        return;
    }
    if (!m_online) {
        m_online = new LayoutOnlineImage(m_sources, path, this);
        // Signals emitted while the resolver was being constructed came before this connection;
        // its state is read directly below instead.
        connect(m_online, &LayoutOnlineImage::changed, this, &LayoutImageContent::refresh);
    } else {
        // A new path resolves afresh and tells through changed().
        m_online->setPath(path);
    }
    if (m_online->isLoading()) {
        showFallback(QString(), true);
        return;
    }
    if (const std::optional<QString> file = m_online->filePath()) {
        if (!decode(*file)) {
            // The fallback comes first because reportDecodeError() changes the resolver's state
            // and asks for another pass. That pass then shows either the renewed loading or the
            // failure message.
            showFallback(QString(), true);
            m_online->reportDecodeError();
        }
        return;
    }
    showFallback(m_online->failureMessage());
}

// Clears the decoded file and size along with the picture, so the next decode() must read the file
// again, even at the same path. This matters after a refetch.
void LayoutImageContent::showFallback(const QString &message, bool loading)
{
    m_picture = QImage();
    m_decodedFile.clear();
    m_decodedSize = QSize();
    m_message = message;
    m_loading = loading;
    // The loading state is kept in both modes, but only edit mode shows the spinner.
    m_spinner->setVisible(loading && m_isEditMode);
}

// The share of the file's pixels needed on screen, at most 1. A 4000x2000 picture contained in a
// 200x100 box at device ratio 2 and no zoom gives 0.05 * 2 = 0.1.
double LayoutImageContent::decodeScale(const QSizeF &natural) const
{
    const QRectF window = sourceWindow(m_component, natural);
    const QRectF shown = fittedImageRect(window.size(), QRectF(QPointF(0, 0), boxSize()), m_component.fit,
                                         m_component.alignment);
    if (window.isEmpty() || shown.isEmpty())
        return 1;
    // fill can scale the axes differently; the larger factor keeps enough detail for both.
    const double scale = std::max(shown.width() / window.width(), shown.height() / window.height()) * zoomOf(m_component)
                         * std::max(devicePixelRatioF(), 1.0);
    return std::min(scale, 1.0);
}

// On failure the previous picture and its keys are left as they were; the callers replace them
// through showFallback().
bool LayoutImageContent::decode(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    QSize natural = stored;
    // The reader reports the size before rotation, while fit and crop work on the upright picture.
    // A 4000x3000 file turned by 90 degrees has a natural size of 3000x4000.
    if (stored.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        natural.transpose();
    QSize target;
    if (stored.isValid()) {
        const double scale = decodeScale(natural);
        if (scale < 1)
            target = QSize(std::max(1, int(std::ceil(stored.width() * scale))),
                           std::max(1, int(std::ceil(stored.height() * scale))));
    }
    // Changes that leave the file and target size alone, such as a new tint, reuse the picture
    // without reading the file.
    if (file == m_decodedFile && target == m_decodedSize && !m_picture.isNull()) {
        m_message.clear();
        m_loading = false;
        m_spinner->hide();
        return true;
    }
    if (target.isValid())
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) {
        qInfo().noquote() << QStringLiteral("LayoutImage: cannot decode %1: %2").arg(m_component.id, reader.errorString());
        return false;
    }
    m_picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // With no size known in advance, the full-size decoded image supplies it.
    m_natural = stored.isValid() ? natural : image.size();
    m_decodedFile = file;
    m_decodedSize = target;
    m_message.clear();
    m_loading = false;
    m_spinner->hide();
    return true;
}

void LayoutImageContent::resizeEvent(QResizeEvent *)
{
    // A third of the shorter side within 12 to 32 px: a 200x60 box gives 20.
    const int side = std::clamp(std::min(width(), height()) / 3, 12, 32);
    m_spinner->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
    // The size shown decides the size decoded.
    if (!m_decodedFile.isEmpty())
        refresh();
}

void LayoutImageContent::paintContent(QPainter &painter, const QRectF &box) const
{
    if (!m_picture.isNull()) {
        const QRectF window = sourceWindow(m_component, m_natural);
        const QRectF target = fittedImageRect(window.size(), box, m_component.fit, m_component.alignment);
        // The window is in natural pixels but the decoded picture may be smaller. With 4000 px
        // decoded to 400, sx is 0.1 and a window starting at 1000 is read from 100.
        const double sx = double(m_picture.width()) / std::max(1, m_natural.width());
        const double sy = double(m_picture.height()) / std::max(1, m_natural.height());
        const QRectF source(window.x() * sx, window.y() * sy, window.width() * sx, window.height() * sy);
        painter.save();
        // Cuts off what cover or none places outside the box, while keeping the clip that render()
        // has set.
        painter.setClipRect(box, Qt::IntersectClip);
        painter.drawImage(target, m_picture, source);
        painter.restore();
        return;
    }
    if (!m_isEditMode)
        return;
    painter.fillRect(box, placeholderColor());
    if (m_loading)
        return; // the spinner is the placeholder's content
    const qreal icon = std::clamp(std::min(box.width(), box.height()) * 0.3, 14.0, 40.0);
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    const qreal lineHeight = QFontMetricsF(font).height();
    const QStringList lines = m_message.isEmpty() ? QStringList()
                                                  : elidedLines(m_message, font, box.width() - 8, 2);
    const qreal textHeight = lines.isEmpty() ? 0 : 4 + lines.size() * lineHeight;
    // Centres icon and text as one block: in a box 100 high, a 30 px icon with 20 px of text
    // starts at 25.
    const qreal top = box.top() + (box.height() - icon - textHeight) / 2;
    const QPixmap glyph = materialIconPixmap(QStringLiteral("image"), int(icon), QColor(0xFF9E9E9Eu), painter.device()->devicePixelRatioF());
    painter.drawPixmap(QRectF(box.center().x() - icon / 2, top, icon, icon), glyph, glyph.rect());
    if (!lines.isEmpty()) {
        painter.setPen(QColor(0xFF616161u));
        drawElidedLines(painter, QRectF(box.left() + 4, top + icon + 4, box.width() - 8, textHeight), m_message, 2);
    }
}

// Draws into a transparent layer so that grey and tint work on the finished content. Grey comes
// before tint, otherwise the tint would lose its colour.
QImage LayoutImageContent::render(qreal devicePixelRatio) const
{
    const QSizeF box = boxSize();
    const qreal ratio = std::max(devicePixelRatio, 1.0);
    QImage layer(QSize(std::max(1, int(std::ceil(box.width() * ratio))), std::max(1, int(std::ceil(box.height() * ratio)))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    const QRectF area(QPointF(0, 0), box);
    {
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const double zoom = zoomOf(m_component);
        if (zoom != 1) {
            const QPointF focal(std::clamp(m_component.focalX, 0.0, 1.0) * box.width(),
                                std::clamp(m_component.focalY, 0.0, 1.0) * box.height());
            // Keeps the focal point in place while scaling: with the focal point at x 50 and zoom
            // 2, a point at 100 moves to 150.
            painter.translate(focal);
            painter.scale(zoom, zoom);
            painter.translate(-focal);
        }
        // Set after the zoom, so the clip scales with the content; at zoom 0.5 it is a half-size
        // box.
        painter.setClipRect(area);
        paintContent(painter, area);
    }
    if (m_component.grayscale)
        makeGrey(layer);
    const double tint = std::clamp(m_component.tintStrength, 0.0, 1.0);
    if (m_component.tintColor && tint > 0) {
        QPainter painter(&layer);
        painter.setOpacity(tint);
        painter.fillRect(area, *m_component.tintColor);
    }
    return layer;
}

void LayoutImageContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity applies to the finished layer as a whole, so picture and tint fade together.
    painter.setOpacity(std::clamp(m_component.opacity, 0.0, 1.0));
    const double radius = std::max(m_component.borderRadius, 0.0);
    if (radius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), radius, radius);
        painter.setClipPath(rounded);
    }
    painter.drawImage(QRectF(rect()), render(devicePixelRatioF()));
}

} // namespace kelzo::layout
