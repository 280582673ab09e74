#include "ui/layout/editor/property_panel/image_properties_section.h"

#include "core/layout/model/image_component.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/image_sizing.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/property_panel_help_label.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace kelzo::layout {

namespace {

constexpr int kImageSliderSteps = 20;

std::shared_ptr<ImageComponent> selectedImageIn(const PropertyPanel &panel)
{
    return std::dynamic_pointer_cast<ImageComponent>(panel.config().selectedComponent);
}

std::optional<double> imageFieldNumber(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QLabel *imageHeading(const QString &text)
{
    auto *heading = new QLabel(text);
    setTextRole(heading, TextRole::strong);
    return heading;
}

const QList<QPair<QString, ImageFit>> &imageFitChoices()
{
    static const QList<QPair<QString, ImageFit>> items{
        {QStringLiteral("Cover"), ImageFit::cover},          {QStringLiteral("Contain"), ImageFit::contain},
        {QStringLiteral("Fill (stretch)"), ImageFit::fill},  {QStringLiteral("Fit width"), ImageFit::fitWidth},
        {QStringLiteral("Fit height"), ImageFit::fitHeight}, {QStringLiteral("Scale down"), ImageFit::scaleDown},
        {QStringLiteral("None"), ImageFit::none}};
    return items;
}

const QList<QPair<QString, ImageAlignment>> &imageAlignmentChoices()
{
    static const QList<QPair<QString, ImageAlignment>> items{
        {QStringLiteral("Center"), ImageAlignment::center},
        {QStringLiteral("Top left"), ImageAlignment::topLeft},
        {QStringLiteral("Top center"), ImageAlignment::topCenter},
        {QStringLiteral("Top right"), ImageAlignment::topRight},
        {QStringLiteral("Center left"), ImageAlignment::centerLeft},
        {QStringLiteral("Center right"), ImageAlignment::centerRight},
        {QStringLiteral("Bottom left"), ImageAlignment::bottomLeft},
        {QStringLiteral("Bottom center"), ImageAlignment::bottomCenter},
        {QStringLiteral("Bottom right"), ImageAlignment::bottomRight}};
    return items;
}

bool alignmentApplies(ImageFit fit)
{
    return fit == ImageFit::cover || fit == ImageFit::contain || fit == ImageFit::scaleDown || fit == ImageFit::none;
}

// A slider over 0..1 in 20 steps.
QSlider *unitSlider(const QString &name, double value)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setRange(0, kImageSliderSteps);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(int(std::lround(std::clamp(value, 0.0, 1.0) * kImageSliderSteps)));
    return slider;
}

// A field that applies each keystroke whose text `read` accepts.
QLineEdit *imageNumberField(PropertyPanel &panel, const QString &key, const QString &text, const char *marker,
                            std::function<void(PropertyPanel &, double)> apply)
{
    QPointer<PropertyPanel> self(&panel);
    QLineEdit *field = panel.ensureLineField(key, text);
    onEachEdit(field, marker, &panel, [self, apply](const QString &typed) {
        const std::optional<double> value = imageFieldNumber(typed);
        if (self && selectedImageIn(*self) && value)
            apply(*self, *value);
    });
    panel.place(field);
    return field;
}

QString imageHelpText()
{
    return QStringLiteral("Use a https URL when the layout should sync across devices.\n\n"
                          "Local images live in the app Media library (App Settings → Media Manager). They transfer "
                          "when you export/import a layout with media or save via MCP with imageAssets.\n\n"
                          "Leave blank when unused.");
}

QString imageUrlFieldText(const ImageComponent &image)
{
    return image.imageSource == ImageSource::local ? QString() : image.imagePath;
}

void addImageSource(PropertyPanel &panel, QVBoxLayout *column, const ImageComponent &image)
{
    QPointer<PropertyPanel> self(&panel);
    const bool local = image.imageSource == ImageSource::local;
    const bool hasPicture = !image.imagePath.trimmed().isEmpty();
    if (local)
        column->addWidget(sectionNote(QStringLiteral("Media library")
                                          + (hasPicture ? QStringLiteral(" · local image") : QString()),
                                      QStringLiteral("imageLocalNote")));
    if (hasPicture) {
        auto *clear = new QPushButton(QStringLiteral("Clear image"));
        clear->setObjectName(QStringLiteral("clearImage"));
        clear->setFlat(true);
        column->addWidget(clear);
        panel.place(clear);
        QObject::connect(clear, &QPushButton::clicked, clear, [self] {
            if (!self || !selectedImageIn(*self))
                return;
            if (QLineEdit *url = self->lineField(QStringLiteral("img_url")))
                url->clear();
            self->forgetProbedImageSize();
            ImageComponent::Changes changes;
            changes.imagePath = QString();
            changes.imageSource = ImageSource::online;
            self->updateImage(changes);
        });
    }
    QLineEdit *url = panel.ensureLineField(QStringLiteral("img_url"), imageUrlFieldText(image));
    url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    onEachEdit(url, "imageUrlEdits", &panel, [self](const QString &typed) {
        const auto shown = self ? selectedImageIn(*self) : nullptr;
        if (!shown)
            return;
        const QString text = typed.trimmed();
        // A local picture stays until a real URL replaces it.
        if (shown->imageSource == ImageSource::local && !isNetworkImagePath(text))
            return;
        self->forgetProbedImageSize();
        ImageComponent::Changes changes;
        changes.imagePath = text;
        changes.imageSource = parseImageSource(Json(), text);
        self->updateImage(changes);
    });
    column->addWidget(labelledField(local ? QStringLiteral("Or paste Image URL (replaces local)")
                                          : QStringLiteral("Image URL"),
                                    url));
    panel.place(url);
    if (!hasPicture)
        return;
    const std::optional<ImageIntrinsicSize> &probed = panel.probedImageSize();
    if (probed && panel.probedImageKey() == image.id + u'|' + image.imagePath) {
        const double ratio = ImageSizing::pixelRatio(probed->width, probed->height);
        column->addWidget(sectionNote(QStringLiteral("Source: %1×%2 (%3:1)")
                                          .arg(probed->width)
                                          .arg(probed->height)
                                          .arg(QString::number(ratio, 'f', 3)),
                                      QStringLiteral("imageSourceSize")));
    }
}

void addImageFrame(PropertyPanel &panel, QVBoxLayout *column, const ImageComponent &image)
{
    QPointer<PropertyPanel> self(&panel);
    column->addWidget(imageHeading(QStringLiteral("Frame")));
    column->addWidget(sectionNote(QStringLiteral("Aspect lock is the link icon between Width and Height")));
    QLineEdit *ratio = panel.ensureLineField(QStringLiteral("img_aspectRatio"),
                                             image.aspectRatio ? ImageSizing::ratioText(*image.aspectRatio) : QString());
    onEachEdit(ratio, "imageAspectEdits", &panel, [self](const QString &typed) {
        const auto shown = self ? selectedImageIn(*self) : nullptr;
        if (!shown)
            return;
        ImageComponent::Changes changes;
        if (typed.trimmed().isEmpty()) {
            changes.clearAspectRatio = true;
            self->updateImage(changes);
            return;
        }
        const std::optional<double> value = imageFieldNumber(typed);
        if (!value || !(*value > 0))
            return;
        const double height = shown->width / *value;
        changes.aspectRatio = *value;
        changes.lockAspectRatio = true;
        changes.height = height;
        self->updateImage(changes);
        if (QLineEdit *heightField = self->lineField(QStringLiteral("height")))
            heightField->setText(ImageSizing::sizeText(height));
    });
    column->addWidget(labelledField(QStringLiteral("Aspect ratio (width ÷ height)"), ratio));
    panel.place(ratio);

    column->addWidget(imageHeading(QStringLiteral("Fit")));
    auto *fit = new QComboBox;
    fit->setObjectName(QStringLiteral("imageFitPicker"));
    for (const auto &[label, value] : imageFitChoices())
        fit->addItem(label, int(value));
    fit->setCurrentIndex(std::max(fit->findData(int(image.fit)), 0));
    column->addWidget(labelledField(QStringLiteral("Object fit"), fit));
    panel.place(fit);
    QObject::connect(fit, &QComboBox::activated, fit, [self, fit](int index) {
        if (!self)
            return;
        ImageComponent::Changes changes;
        changes.fit = ImageFit(fit->itemData(index).toInt());
        self->updateImage(changes);
    });
    if (alignmentApplies(image.fit)) {
        auto *alignment = new QComboBox;
        alignment->setObjectName(QStringLiteral("imageAlignmentPicker"));
        for (const auto &[label, value] : imageAlignmentChoices())
            alignment->addItem(label, int(value));
        alignment->setCurrentIndex(std::max(alignment->findData(int(image.alignment)), 0));
        column->addWidget(labelledField(QStringLiteral("Alignment"), alignment));
        panel.place(alignment);
        QObject::connect(alignment, &QComboBox::activated, alignment, [self, alignment](int index) {
            if (!self)
                return;
            ImageComponent::Changes changes;
            changes.alignment = ImageAlignment(alignment->itemData(index).toInt());
            self->updateImage(changes);
        });
    }
}

void addImageCrop(PropertyPanel &panel, QVBoxLayout *column, const ImageComponent &image)
{
    QPointer<PropertyPanel> self(&panel);
    auto *heading = new QHBoxLayout;
    heading->addWidget(imageHeading(QStringLiteral("Crop")), 1);
    if (image.activeCrop()) {
        auto *reset = new QPushButton(QStringLiteral("Reset"));
        reset->setObjectName(QStringLiteral("resetCrop"));
        reset->setFlat(true);
        heading->addWidget(reset);
        panel.place(reset);
        QObject::connect(reset, &QPushButton::clicked, reset, [self] {
            if (!self)
                return;
            ImageComponent::Changes changes;
            changes.clearCrop = true;
            self->updateImage(changes);
        });
    }
    column->addLayout(heading);
    column->addWidget(sectionNote(QStringLiteral("Normalized source rect (0–1). Apply on Enter or when leaving the field.")));
    const ImageCrop crop = image.crop.value_or(ImageCrop(0, 0, 1, 1));
    const auto commit = [self] {
        if (self)
            self->applyImageCropFromFields();
    };
    const QList<std::tuple<QString, QString, double>> fields{{QStringLiteral("img_cropX"), QStringLiteral("X"), crop.x()},
                                                             {QStringLiteral("img_cropY"), QStringLiteral("Y"), crop.y()},
                                                             {QStringLiteral("img_cropW"), QStringLiteral("Width"), crop.width()},
                                                             {QStringLiteral("img_cropH"), QStringLiteral("Height"), crop.height()}};
    for (qsizetype row = 0; row < 2; ++row) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        for (qsizetype i = row * 2; i < row * 2 + 2; ++i) {
            const auto &[key, label, value] = fields.at(i);
            QLineEdit *field = panel.commitOnBlurNumberField(key, ImageSizing::cropText(value), commit);
            line->addWidget(labelledField(label, field), 1);
            panel.place(field);
        }
        column->addLayout(line);
    }
}

void addImageZoomAndStyle(PropertyPanel &panel, QVBoxLayout *column, const ImageComponent &image)
{
    QPointer<PropertyPanel> self(&panel);
    column->addWidget(imageHeading(QStringLiteral("Zoom")));
    QLineEdit *scale = imageNumberField(panel, QStringLiteral("img_scale"), QString::number(image.scale, 'f', 2),
                                        "imageScaleEdits", [](PropertyPanel &p, double value) {
                                            if (!(value > 0))
                                                return;
                                            ImageComponent::Changes changes;
                                            changes.scale = value;
                                            p.updateImage(changes);
                                        });
    column->addWidget(labelledField(QStringLiteral("Scale (1 = normal)"), scale));
    auto *focal = new QHBoxLayout;
    focal->setSpacing(8);
    QLineEdit *focalX = imageNumberField(panel, QStringLiteral("img_focalX"), QString::number(image.focalX, 'f', 2),
                                         "imageFocalXEdits", [](PropertyPanel &p, double value) {
                                             ImageComponent::Changes changes;
                                             changes.focalX = std::clamp(value, 0.0, 1.0);
                                             p.updateImage(changes);
                                         });
    QLineEdit *focalY = imageNumberField(panel, QStringLiteral("img_focalY"), QString::number(image.focalY, 'f', 2),
                                         "imageFocalYEdits", [](PropertyPanel &p, double value) {
                                             ImageComponent::Changes changes;
                                             changes.focalY = std::clamp(value, 0.0, 1.0);
                                             p.updateImage(changes);
                                         });
    focal->addWidget(labelledField(QStringLiteral("Focal X (0–1)"), focalX), 1);
    focal->addWidget(labelledField(QStringLiteral("Focal Y (0–1)"), focalY), 1);
    column->addLayout(focal);

    column->addWidget(imageHeading(QStringLiteral("Style")));
    auto *opacityRow = new QHBoxLayout;
    opacityRow->addWidget(new QLabel(QStringLiteral("Opacity")));
    QSlider *opacity = unitSlider(QStringLiteral("imageOpacity"), image.opacity);
    auto *opacityValue = new QLabel(QString::number(std::clamp(image.opacity, 0.0, 1.0), 'f', 2));
    opacityValue->setObjectName(QStringLiteral("imageOpacityValue"));
    opacityRow->addWidget(opacity, 1);
    opacityRow->addWidget(opacityValue);
    column->addLayout(opacityRow);
    panel.place(opacity);
    QObject::connect(opacity, &QSlider::valueChanged, opacity, [self, opacityValue](int step) {
        const double value = double(step) / kImageSliderSteps;
        opacityValue->setText(QString::number(value, 'f', 2));
        if (!self)
            return;
        ImageComponent::Changes changes;
        changes.opacity = value;
        self->updateImage(changes);
    });

    QLineEdit *radius = imageNumberField(panel, QStringLiteral("img_borderRadius"),
                                         QString::number(image.borderRadius, 'f', 0), "imageRadiusEdits",
                                         [](PropertyPanel &p, double value) {
                                             if (value < 0)
                                                 return;
                                             ImageComponent::Changes changes;
                                             changes.borderRadius = value;
                                             p.updateImage(changes);
                                         });
    column->addWidget(labelledField(QStringLiteral("Border radius"), radius));

    auto *grayscale = new ToggleSwitch(QStringLiteral("Grayscale"));
    grayscale->setObjectName(QStringLiteral("imageGrayscale"));
    grayscale->setChecked(image.grayscale);
    column->addWidget(grayscale);
    panel.place(grayscale);
    QObject::connect(grayscale, &QCheckBox::clicked, grayscale, [self](bool on) {
        if (!self)
            return;
        ImageComponent::Changes changes;
        changes.grayscale = on;
        self->updateImage(changes);
    });

    const auto send = [self](const ImageComponent::Changes &changes) {
        if (self)
            self->updateImage(changes);
    };
    QWidget *tint = panel.buildColorRow(
        QStringLiteral("Tint"), image.tintColor.value_or(colorScheme().primary),
        sendsAs<ImageComponent::Changes, QColor>(send, &ImageComponent::Changes::tintColor),
        image.tintColor ? raises<ImageComponent::Changes>(send, &ImageComponent::Changes::clearTintColor)
                        : std::function<void()>());
    tint->setObjectName(QStringLiteral("imageTintRow"));
    column->addWidget(tint);

    auto *strengthRow = new QHBoxLayout;
    strengthRow->addWidget(new QLabel(QStringLiteral("Tint strength")));
    QSlider *strength = unitSlider(QStringLiteral("imageTintStrength"), image.tintStrength);
    strengthRow->addWidget(strength, 1);
    column->addLayout(strengthRow);
    panel.place(strength);
    QObject::connect(strength, &QSlider::valueChanged, strength, [self](int step) {
        if (!self)
            return;
        ImageComponent::Changes changes;
        changes.tintStrength = double(step) / kImageSliderSteps;
        self->updateImage(changes);
    });
}

} // namespace

QWidget *ImagePropertiesSection::build(PropertyPanel &panel)
{
    const std::shared_ptr<ImageComponent> image = selectedImageIn(panel);
    if (!image)
        return nullptr;
    QPointer<PropertyPanel> self(&panel);
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QString(), column, QStringLiteral("imageCard"));
    column->addWidget(
        new PropertyPanelHelpLabel(QStringLiteral("Image"), QStringLiteral("Image source"), imageHelpText()));
    addImageSource(panel, column, *image);

    auto *lock = new ToggleSwitch(QStringLiteral("Lock on canvas"));
    lock->setObjectName(QStringLiteral("imageLockOnCanvas"));
    lock->setChecked(image->locked);
    column->addWidget(lock);
    column->addWidget(sectionNote(image->locked ? QStringLiteral("Drag pans the canvas. Tap to select, tap again to "
                                                                 "deselect. Unlock (or the canvas chip) to move.")
                                                : QStringLiteral("When on, drag pans through this image instead of "
                                                                 "moving it."),
                                  QStringLiteral("imageLockNote")));
    panel.place(lock);
    QObject::connect(lock, &QCheckBox::clicked, lock, [self](bool on) {
        if (!self)
            return;
        ImageComponent::Changes changes;
        changes.locked = on;
        self->updateImage(changes);
    });

    addImageFrame(panel, column, *image);
    addImageCrop(panel, column, *image);
    addImageZoomAndStyle(panel, column, *image);
    return card;
}

} // namespace kelzo::layout
