#pragma once

// The picture of an image component in its box: an application asset, an
// online picture or a local picture of the media library, placed with the
// component's fit, alignment and crop, then zoomed about its focal point,
// made grey and tinted, faded and given rounded corners. A missing or broken
// picture shows a placeholder saying why in edit mode, and nothing to the
// operator. Pictures are decoded at the size they are shown.
#include "core/layout/images/layout_image_provider.h"
#include "core/layout/model/image_component.h"
#include "ui/layout/runtime/layout_online_image.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace kelzo {
class BusySpinner;
}

namespace kelzo::layout {

// Where a picture of natural size `picture` lands in `box` with the fit and
// alignment (it may reach outside the box).
QRectF fittedImageRect(const QSizeF &picture, const QRectF &box, ImageFit fit, ImageAlignment alignment);

class LayoutImageContent : public QWidget
{
    Q_OBJECT
public:
    static QColor placeholderColor() { return QColor(0xFFE0E0E0u); }

    LayoutImageContent(ImageComponent component, LayoutImageSources sources, bool isEditMode, QWidget *parent = nullptr);
    ~LayoutImageContent() override;

    const ImageComponent &component() const { return m_component; }
    void setComponent(const ImageComponent &component);

    bool showsPicture() const { return !m_picture.isNull(); }
    // The placeholder shows (edit mode only), with this message (may be empty).
    bool showsPlaceholder() const { return !showsPicture() && m_isEditMode; }
    QString placeholderMessage() const { return showsPlaceholder() ? m_message : QString(); }
    bool isLoading() const { return m_loading; }
    // The decoded picture and the size it has in its file.
    QImage picture() const { return m_picture; }
    QSize naturalSize() const { return m_natural; }
    LayoutOnlineImage *onlineImage() const { return m_online; }

    // The content and its effects as painted into the box, at the given scale.
    QImage render(qreal devicePixelRatio) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void refreshOnce();
    void showFallback(const QString &message, bool loading = false);
    bool decode(const QString &file);
    QSizeF boxSize() const;
    double decodeScale(const QSizeF &natural) const;
    void paintContent(QPainter &painter, const QRectF &box) const;

    ImageComponent m_component;
    LayoutImageSources m_sources;
    bool m_isEditMode;
    QPointer<LayoutOnlineImage> m_online;
    BusySpinner *m_spinner = nullptr;
    QImage m_picture;
    QSize m_natural;
    QString m_decodedFile;
    QSize m_decodedSize;
    QString m_message;
    bool m_loading = false;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
};

} // namespace kelzo::layout
