#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

const char *const fitNames[] = {"cover", "contain", "fill", "fitWidth", "fitHeight", "scaleDown", "none"};
const char *const alignmentNames[] = {"center",     "topLeft",     "topCenter",    "topRight",   "centerLeft",
                                      "centerRight", "bottomLeft", "bottomCenter", "bottomRight"};

// The text form of a value; none for null.
std::optional<QString> nameOf(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return valueText(value);
}

template <typename Enum, size_t N>
Enum enumFromName(const Json &value, const char *const (&names)[N])
{
    const auto name = nameOf(value);
    if (name)
        for (size_t i = 1; i < N; ++i)
            if (*name == QLatin1String(names[i]))
                return Enum(i);
    return Enum(0);
}

} // namespace

QString imageSourceName(ImageSource value)
{
    switch (value) {
    case ImageSource::asset:
        return QStringLiteral("asset");
    case ImageSource::local:
        return QStringLiteral("local");
    case ImageSource::online:
        break;
    }
    return QStringLiteral("online");
}

QString imageFitName(ImageFit value)
{
    return QLatin1String(fitNames[int(value)]);
}

QString imageAlignmentName(ImageAlignment value)
{
    return QLatin1String(alignmentNames[int(value)]);
}

ImageFit parseImageFit(const Json &value)
{
    return enumFromName<ImageFit>(value, fitNames);
}

ImageAlignment parseImageAlignment(const Json &value)
{
    return enumFromName<ImageAlignment>(value, alignmentNames);
}

bool isLocalLayoutImageRef(const QString &text)
{
    // Only the form the image store writes: a typed "kv2local:../x" is no picture of the library.
    const QString trimmed = text.trimmed();
    const QLatin1String prefix("kv2local:");
    if (!trimmed.startsWith(prefix) || trimmed.size() != prefix.size() + 64)
        return false;
    return std::all_of(trimmed.begin() + prefix.size(), trimmed.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

bool isNetworkImagePath(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"));
}

ImageSource parseImageSource(const Json &value, const QString &imagePath)
{
    if (isLocalLayoutImageRef(imagePath))
        return ImageSource::local;
    if (isNetworkImagePath(imagePath))
        return ImageSource::online;
    const auto name = nameOf(value);
    if (name == QStringLiteral("asset"))
        return ImageSource::asset;
    if (name == QStringLiteral("online"))
        return ImageSource::online;
    if (name == QStringLiteral("local"))
        return ImageSource::local;
    return imagePath.trimmed().isEmpty() ? ImageSource::online : ImageSource::asset;
}

bool ImageCrop::isWhole() const
{
    return m_x <= 0.000001 && m_y <= 0.000001 && m_width >= 0.999999 && m_height >= 0.999999;
}

std::optional<ImageCrop> ImageCrop::normalize(double x, double y, double width, double height)
{
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);
    width = std::clamp(width, 0.0, 1.0);
    height = std::clamp(height, 0.0, 1.0);
    if (x + width > 1)
        width = 1 - x;
    if (y + height > 1)
        height = 1 - y;
    if (width < 0.0001 || height < 0.0001)
        return std::nullopt;
    return ImageCrop(x, y, width, height);
}

ImageCrop ImageCrop::fromJson(const Json &object)
{
    const auto crop = normalize(optionalReal(object, "x").value_or(0), optionalReal(object, "y").value_or(0),
                                optionalReal(object, "width").value_or(1), optionalReal(object, "height").value_or(1));
    return crop.value_or(ImageCrop(0, 0, 1, 1));
}

Json ImageCrop::toJson() const
{
    Json object = Json::object();
    put(object, "x", m_x);
    put(object, "y", m_y);
    put(object, "width", m_width);
    put(object, "height", m_height);
    return object;
}

std::pair<double, double> ImageCrop::alignForFactors() const
{
    const double h = m_width >= 0.999999999 ? 0 : m_x * 2 / (1 - m_width) - 1;
    const double v = m_height >= 0.999999999 ? 0 : m_y * 2 / (1 - m_height) - 1;
    return {std::clamp(h, -1.0, 1.0), std::clamp(v, -1.0, 1.0)};
}

size_t qHash(const ImageCrop &crop, size_t seed)
{
    return qHashMulti(seed, crop.x(), crop.y(), crop.width(), crop.height());
}

ImageComponent::ImageComponent(QString id_, QString imagePath_, double x_, double y_, double width_, double height_)
    : UIComponent(QStringLiteral("image"), std::move(id_), x_, y_, width_, height_), imagePath(std::move(imagePath_))
{
}

std::optional<ImageCrop> ImageComponent::activeCrop() const
{
    if (!crop || crop->isWhole())
        return std::nullopt;
    return crop;
}

ImageComponent ImageComponent::fromJson(const Json &object)
{
    ImageComponent image;
    image.imagePath = optionalText(object, "imagePath").value_or(QString());
    const Json &tint = jsonMember(object, "tintColor");
    if (tint.is_number_integer())
        image.tintColor = QColor::fromRgba(tint.is_number_unsigned() ? quint32(tint.get<quint64>())
                                                                     : quint32(tint.get<qint64>()));
    else if (tint.is_number_float() && std::isfinite(tint.get<double>()))
        image.tintColor = QColor::fromRgba(quint32(qint64(std::trunc(tint.get<double>()))));
    if (const Json &cropObject = jsonMember(object, "crop"); cropObject.is_object()) {
        const ImageCrop crop = ImageCrop::fromJson(cropObject);
        if (!crop.isWhole())
            image.crop = crop;
    } else {
        const auto cropX = optionalReal(object, "cropX");
        const auto cropY = optionalReal(object, "cropY");
        const auto cropWidth = optionalReal(object, "cropWidth");
        const auto cropHeight = optionalReal(object, "cropHeight");
        if (cropX || cropY || cropWidth || cropHeight) {
            const auto crop = ImageCrop::normalize(cropX.value_or(0), cropY.value_or(0), cropWidth.value_or(1),
                                                   cropHeight.value_or(1));
            if (crop && !crop->isWhole())
                image.crop = crop;
        }
    }
    image.readCommonJson(object);
    image.imageSource = parseImageSource(jsonMember(object, "imageSource"), image.imagePath);
    image.fit = parseImageFit(jsonMember(object, "fit"));
    image.alignment = parseImageAlignment(jsonMember(object, "alignment"));
    image.scale = optionalReal(object, "scale").value_or(1);
    image.focalX = optionalReal(object, "focalX").value_or(0.5);
    image.focalY = optionalReal(object, "focalY").value_or(0.5);
    image.opacity = optionalReal(object, "opacity").value_or(1);
    image.tintStrength = optionalReal(object, "tintStrength").value_or(0);
    image.borderRadius = optionalReal(object, "borderRadius").value_or(0);
    image.grayscale = optionalBool(object, "grayscale").value_or(false);
    image.lockAspectRatio = optionalBool(object, "lockAspectRatio").value_or(false);
    image.locked = optionalBool(object, "locked").value_or(false);
    image.aspectRatio = optionalReal(object, "aspectRatio");
    return image;
}

Json ImageComponent::toJson() const
{
    Json object = commonJson();
    put(object, "imagePath", imagePath);
    put(object, "imageSource", imageSourceName(imageSource));
    put(object, "fit", imageFitName(fit));
    if (alignment != ImageAlignment::center)
        put(object, "alignment", imageAlignmentName(alignment));
    if (scale != 1)
        put(object, "scale", scale);
    if (focalX != 0.5)
        put(object, "focalX", focalX);
    if (focalY != 0.5)
        put(object, "focalY", focalY);
    if (crop && !crop->isWhole())
        put(object, "crop", crop->toJson());
    if (opacity != 1)
        put(object, "opacity", opacity);
    if (grayscale)
        put(object, "grayscale", true);
    if (tintColor)
        put(object, "tintColor", argbOf(*tintColor));
    if (tintStrength > 0)
        put(object, "tintStrength", tintStrength);
    if (borderRadius > 0)
        put(object, "borderRadius", borderRadius);
    if (lockAspectRatio)
        put(object, "lockAspectRatio", true);
    if (aspectRatio)
        put(object, "aspectRatio", *aspectRatio);
    if (locked)
        put(object, "locked", true);
    putGroupIndexValues(object);
    return object;
}

ImageComponent ImageComponent::copyWithLayout(const Changes &changes) const
{
    ImageComponent copy = *this;
    copy.x = changes.x.value_or(x);
    copy.y = changes.y.value_or(y);
    copy.width = changes.width.value_or(width);
    copy.height = changes.height.value_or(height);
    copy.zIndex = changes.zIndex.value_or(zIndex);
    copy.imagePath = changes.imagePath.value_or(imagePath);
    copy.imageSource = changes.imageSource.value_or(imageSource);
    copy.fit = changes.fit.value_or(fit);
    copy.alignment = changes.alignment.value_or(alignment);
    copy.scale = changes.scale.value_or(scale);
    copy.focalX = changes.focalX.value_or(focalX);
    copy.focalY = changes.focalY.value_or(focalY);
    copy.crop = changes.clearCrop ? std::nullopt : (changes.crop ? changes.crop : crop);
    copy.opacity = changes.opacity.value_or(opacity);
    copy.grayscale = changes.grayscale.value_or(grayscale);
    copy.tintColor = changes.clearTintColor ? std::nullopt : (changes.tintColor ? changes.tintColor : tintColor);
    copy.tintStrength = changes.tintStrength.value_or(tintStrength);
    copy.borderRadius = changes.borderRadius.value_or(borderRadius);
    copy.lockAspectRatio = changes.lockAspectRatio.value_or(lockAspectRatio);
    copy.aspectRatio =
        changes.clearAspectRatio ? std::nullopt : (changes.aspectRatio ? changes.aspectRatio : aspectRatio);
    copy.locked = changes.locked.value_or(locked);
    return copy;
}

ImageComponent ImageComponent::copyWithLayout() const
{
    return copyWithLayout(Changes());
}

const QStringList &ImageComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("imagePath"), QStringLiteral("imageSource"), QStringLiteral("fit"),
        QStringLiteral("alignment"), QStringLiteral("aspectRatio"), QStringLiteral("lockAspectRatio"),
        QStringLiteral("locked"), QStringLiteral("opacity"), QStringLiteral("scale"), QStringLiteral("focalX"),
        QStringLiteral("focalY"), QStringLiteral("crop"), QStringLiteral("borderRadius"),
        QStringLiteral("grayscale"), QStringLiteral("tintColor"), QStringLiteral("tintStrength")};
    return keys;
}

bool ImageComponent::operator==(const ImageComponent &) const = default;

} // namespace kelzo::layout
