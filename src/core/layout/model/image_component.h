#pragma once

// A picture on a layout page, from the image store, the network or the
// application's own assets, with its fit, zoom, crop and colour effects; and
// the value types the stream preview and the image store share with it.
#include "core/layout/model/ui_component.h"

#include <QHash>
#include <utility>

namespace kelzo::layout {

enum class ImageSource { online, asset, local };
enum class ImageFit { cover, contain, fill, fitWidth, fitHeight, scaleDown, none };
enum class ImageAlignment {
    center, topLeft, topCenter, topRight, centerLeft, centerRight, bottomLeft, bottomCenter, bottomRight
};

QString imageSourceName(ImageSource value);
QString imageFitName(ImageFit value);
QString imageAlignmentName(ImageAlignment value);
ImageFit parseImageFit(const Json &value);
ImageAlignment parseImageAlignment(const Json &value);
ImageSource parseImageSource(const Json &value, const QString &imagePath);
bool isLocalLayoutImageRef(const QString &text);
bool isNetworkImagePath(const QString &text);

// The shown part of a picture, as fractions of its width and height.
class ImageCrop
{
public:
    ImageCrop(double x, double y, double width, double height) : m_x(x), m_y(y), m_width(width), m_height(height) {}

    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    bool isWhole() const;

    // Clamped into the picture; none when nothing of it is left.
    static std::optional<ImageCrop> normalize(double x, double y, double width, double height);
    // Never none: the whole picture when normalising leaves nothing.
    static ImageCrop fromJson(const Json &object);
    Json toJson() const;
    // Horizontal and vertical alignment, each -1..1, that shows this window.
    std::pair<double, double> alignForFactors() const;

    bool operator==(const ImageCrop &other) const = default;

private:
    double m_x, m_y, m_width, m_height;
};

size_t qHash(const ImageCrop &crop, size_t seed = 0);

class ImageComponent : public UIComponent
{
public:
    explicit ImageComponent(QString id = {}, QString imagePath = {}, double x = 0, double y = 0, double width = 0,
                            double height = 0);

    QString imagePath;
    ImageSource imageSource = ImageSource::online;
    ImageFit fit = ImageFit::cover;
    ImageAlignment alignment = ImageAlignment::center;
    double scale = 1;
    double focalX = 0.5;
    double focalY = 0.5;
    std::optional<ImageCrop> crop;
    double opacity = 1;
    bool grayscale = false;
    std::optional<QColor> tintColor;
    double tintStrength = 0;
    double borderRadius = 0;
    bool lockAspectRatio = false;
    std::optional<double> aspectRatio;
    bool locked = false;

    std::optional<ImageCrop> activeCrop() const;

    static ImageComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const ImageComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }

    struct Changes
    {
        std::optional<double> x{}, y{}, width{}, height{};
        std::optional<qint64> zIndex{};
        std::optional<QString> imagePath{};
        std::optional<ImageSource> imageSource{};
        std::optional<ImageFit> fit{};
        std::optional<ImageAlignment> alignment{};
        std::optional<double> scale{}, focalX{}, focalY{};
        std::optional<ImageCrop> crop{};
        bool clearCrop = false;
        std::optional<double> opacity{};
        std::optional<bool> grayscale{};
        std::optional<QColor> tintColor{};
        bool clearTintColor = false;
        std::optional<double> tintStrength{}, borderRadius{};
        std::optional<bool> lockAspectRatio{};
        std::optional<double> aspectRatio{};
        bool clearAspectRatio = false;
        std::optional<bool> locked{};
    };
    ImageComponent copyWithLayout(const Changes &changes) const;
    ImageComponent copyWithLayout() const;
};

} // namespace kelzo::layout
