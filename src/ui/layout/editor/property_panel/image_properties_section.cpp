/*
 * Builds the editor card for the selected image. build() takes that image from the panel's config
 * and passes one column through helpers that append the source, frame, crop, zoom and style
 * controls, so call order is screen order. Controls are seeded from the image as it is at build
 * time. Their handlers hold a guarded pointer to the panel, and an edit made here is a Changes
 * object filled only with the touched fields and given to updateImage; the crop fields instead ask
 * the panel to read all four texts together. An edit causes the panel to be built again, which is
 * why state is not synchronised between controls.
 */
#include "ui/layout/editor/property_panel/image_properties_section.h"

#include "core/layout/model/image_component.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/property_panel/framing_controls.h"
#include "ui/layout/editor/property_panel/image_sizing.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/property_panel_help_label.h"
#include "ui/layout/editor/property_panel/section_controls.h"
#include "ui/layout/editor/property_panel/section_pickers.h"
#include "core/common/detach.h"
#include "ui/layout/runtime/layout_image_content.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/number_field.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace kelzo::layout {

namespace {

// One step is worth 0.05. A stored value between steps is shown at the nearest one: 0.37 × 20 =
// 7.4 puts the slider on step 7, which reads back as 0.35. The stored value stays 0.37 until the
// slider is used.
constexpr int kImageSliderSteps = 20;

// Gives null both when nothing is selected and when the selection is another kind. Handlers call
// this again when they run instead of keeping the image from build time, because the selection can
// have changed since.
std::shared_ptr<ImageComponent> selectedImageIn(const PropertyPanel &panel)
{
    return std::dynamic_pointer_cast<ImageComponent>(panel.config().selectedComponent);
}

QLabel *imageHeading(const QString &text)
{
    auto *heading = new QLabel(text);
    setTextRole(heading, TextRole::strong);
    return heading;
}

// Center has to stay the first entry: addImageFrame falls back to index 0 when the stored
// alignment is not found in this list.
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

// Decides whether the alignment picker is built at all. With a fit outside these four the picker
// is left out, while the image's stored alignment is not touched.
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
    // Clamping comes first so that a stored value outside 0 to 1 lands on an end of the slider,
    // for example 1.4 on step 20. Rounding to the nearest step avoids the downward bias of a plain
    // cast. The value is set before the callers connect their handlers, so building the slider
    // sends no edit.
    slider->setValue(int(std::lround(std::clamp(value, 0.0, 1.0) * kImageSliderSteps)));
    return slider;
}

// Each step taken by the keyboard applies at once; a drag by the mouse applies
// where it ends, because the edit builds the panel again and a new slider
// would end the drag.
void onUnitSliderMoves(QSlider *slider, std::function<void(double)> apply)
{
    // While the mouse holds the handle, valueChanged still fires but is skipped here, and the
    // release handler below sends the final position. Changes made without holding the handle,
    // such as arrow keys, pass through at once. The slider is also the context object, so both
    // connections end with it.
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider, apply](int step) {
        if (!slider->isSliderDown())
            apply(double(step) / kImageSliderSteps);
    });
    // Sends the value where the handle was let go, for example step 13 as 0.65. This runs even
    // when the handle ends on the step where it started.
    QObject::connect(slider, &QSlider::sliderReleased, slider,
                     [slider, apply] { apply(double(slider->value()) / kImageSliderSteps); });
}

// A field that applies each keystroke whose text is a number by `rule`.
QLineEdit *imageNumberField(PropertyPanel &panel, const QString &key, const QString &text, const char *marker,
                            NumberRule rule, std::function<void(PropertyPanel &, double)> apply)
{
    // The handler can run long after this function has returned, so it holds a guarded pointer,
    // which turns null when the panel is destroyed. A plain reference would dangle.
    QPointer<PropertyPanel> self(&panel);
    QLineEdit *field = panel.ensureLineField(key, text);
    // The signal's text argument is ignored and the field is read again through `rule`. Text the
    // rule refuses gives no value, so a half-typed number leaves the image as it was instead of
    // storing a made-up one. The selection is checked first, so a keystroke arriving after the
    // selection moved to another kind is dropped.
    onEachEdit(field, marker, &panel, [self, apply, field, rule](const QString &) {
        if (!self || !selectedImageIn(*self))
            return;
        if (const std::optional<double> value = readNumberField(field, rule))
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

// A local picture shows an empty URL field, because its path is not something to edit as a URL.
// Paths from other sources are shown as stored.
QString imageUrlFieldText(const ImageComponent &image)
{
    return image.imageSource == ImageSource::local ? QString() : image.imagePath;
}

void addImageSource(PropertyPanel &panel, QVBoxLayout *column, const ImageComponent &image)
{
    QPointer<PropertyPanel> self(&panel);
    const bool local = image.imageSource == ImageSource::local;
    // A path of nothing but spaces counts as no picture: the Clear button, the size note and the
    // preview are then left out, and the note for a local source loses its second half.
    const bool hasPicture = !image.imagePath.trimmed().isEmpty();
    auto *fromDevice = new QPushButton(materialIcon(QStringLiteral("folder_open"), colorScheme().primary, 18),
                                       QStringLiteral("Choose from device…"));
    fromDevice->setObjectName(QStringLiteral("chooseImageFromDevice"));
    column->addWidget(fromDevice);
    panel.place(fromDevice);
    QObject::connect(fromDevice, &QPushButton::clicked, fromDevice, [self] {
        if (self)
            self->pickImageFromDevice();
    });
    // Both choose buttons only start a pick on the panel; neither handler builds a Changes object
    // itself.
    auto *fromLibrary = new QPushButton(materialIcon(QStringLiteral("photo_library"), colorScheme().primary, 18),
                                        QStringLiteral("Choose from library…"));
    fromLibrary->setObjectName(QStringLiteral("chooseImageFromLibrary"));
    column->addWidget(fromLibrary);
    panel.place(fromLibrary);
    QObject::connect(fromLibrary, &QPushButton::clicked, fromLibrary, [self] {
        if (self)
            detach(self->pickImageFromLibrary(), QStringLiteral("Choosing a library image"));
    });
    // The note takes the place of the path, which the URL field leaves out for a local source.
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
            // The field is looked up by key at click time, since it is created further down, after
            // this handler is connected. The lookup can give null, hence the test.
            if (QLineEdit *url = self->lineField(QStringLiteral("img_url")))
                url->clear();
            // The measured size belongs to the picture being removed, so it is dropped before the
            // path changes.
            self->forgetProbedImageSize();
            // Path and source change in one edit. If only the path were emptied, the image would
            // still count as local, and the card would keep the media library note and the
            // "replaces local" caption.
            ImageComponent::Changes changes;
            changes.imagePath = QString();
            changes.imageSource = ImageSource::online;
            self->updateImage(changes);
        });
    }
    QLineEdit *url = panel.ensureLineField(QStringLiteral("img_url"), imageUrlFieldText(image));
    url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    // Runs on each edit of the URL and asks the panel for the current image again, because the
    // `image` reference from build time may no longer be valid. For an image that is not local,
    // partial text is stored as it is typed. For a local one, typing "htt" changes nothing, and
    // the switch happens with the first keystroke that makes the text a network path.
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
        // The JSON argument is a default-constructed value, so the new source can be derived only
        // from the text. Setting it together with the path keeps the two from disagreeing.
        changes.imageSource = parseImageSource(Json(), text);
        self->updateImage(changes);
    });
    column->addWidget(scrollingLabelledField(local ? QStringLiteral("Or paste Image URL (replaces local)")
                                                   : QStringLiteral("Image URL"),
                                             url));
    panel.place(url);
    // The rest describes an existing picture. The buttons and the URL field above are built
    // without one too, since they are the way to get one.
    if (!hasPicture)
        return;
    const std::optional<ImageIntrinsicSize> &probed = panel.probedImageSize();
    // The panel holds one probed size, so its key must match this image's id and path joined by a
    // bar. For id "a" and path "p.png" that is "a|p.png". A size measured for another image, or
    // for an earlier path of this one, fails the comparison and is not shown.
    if (probed && panel.probedImageKey() == image.id + u'|' + image.imagePath) {
        // A probe of 1920×1080 gives a ratio of about 1.778, shown in front of ":1". A height of 0
        // gives 1 instead of a division by zero.
        const double ratio = ImageSizing::pixelRatio(probed->width, probed->height);
        column->addWidget(sectionNote(QStringLiteral("Source: %1×%2 (%3:1)")
                                          .arg(probed->width)
                                          .arg(probed->height)
                                          .arg(shownNumber(ratio, 3)),
                                      QStringLiteral("imageSourceSize")));
    }
    column->addWidget(imageHeading(QStringLiteral("Preview")));
    // Drawn as the canvas draws it in edit mode, every setting included.
    auto *preview = new LayoutImageContent(image, panel.config().imageSources, true);
    preview->setObjectName(QStringLiteral("imagePreview"));
    preview->setFixedHeight(80);
    column->addWidget(preview);
}

void addImageFrame(PropertyPanel &panel, QVBoxLayout *column, const ImageComponent &image)
{
    QPointer<PropertyPanel> self(&panel);
    column->addWidget(imageHeading(QStringLiteral("Frame")));
    column->addWidget(sectionNote(QStringLiteral("Aspect lock is the link icon between Width and Height")));
    // The ratio field and the fit picker are shared controls. They receive the panel's updateImage
    // as a member pointer, so their edits take the same path as the ones built here.
    addAspectRatioField(panel, column, QStringLiteral("img_aspectRatio"), "imageAspectEdits", image,
                        &PropertyPanel::updateImage);
    column->addWidget(imageHeading(QStringLiteral("Fit")));
    addFitPicker(panel, column, QStringLiteral("imageFitPicker"), image, &PropertyPanel::updateImage);
    // The fit is tested once, at build time. After a change of fit, the picker appears or
    // disappears with the next build.
    if (alignmentApplies(image.fit)) {
        auto *alignment = new QComboBox;
        alignment->setObjectName(QStringLiteral("imageAlignmentPicker"));
        for (const auto &[label, value] : imageAlignmentChoices())
            alignment->addItem(label, int(value));
        // findData returns -1 for a value that is not in the list, and max turns that into 0, the
        // Center entry. This changes only what is displayed: selecting an index from code does not
        // emit activated, so no edit is sent.
        alignment->setCurrentIndex(std::max(alignment->findData(int(image.alignment)), 0));
        column->addWidget(labelledField(QStringLiteral("Alignment"), alignment));
        panel.place(alignment);
        // The enum travels as an int in the item data and is cast back here, so the labels can be
        // reworded freely without affecting what is stored.
        QObject::connect(alignment, &QComboBox::activated, alignment, [self, alignment](int index) {
            if (!self)
                return;
            ImageComponent::Changes changes;
            changes.alignment = ImageAlignment(alignment->itemData(index).toInt());
            self->updateImage(changes);
        });
    }
}

// Seeds four fields from the stored crop and commits them as one rectangle. Unlike the number
// fields of the zoom group, they do not apply on each keystroke, since a rectangle changed one
// digit at a time would pass through windows nobody asked for.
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
            // Removing the crop needs its own flag. A Changes object whose crop is merely unset,
            // as in the other edits here, means the crop was not touched.
            changes.clearCrop = true;
            self->updateImage(changes);
        });
    }
    column->addLayout(heading);
    column->addWidget(sectionNote(QStringLiteral("Normalized source rect (0–1). Apply on Enter or when leaving the field.")));
    // Without a stored crop the fields show 0, 0, 1 and 1, the whole picture.
    // ImageSizing::cropFromFieldTexts reads those same four numbers back as "whole", not as a
    // window.
    const ImageCrop crop = image.crop.value_or(ImageCrop(0, 0, 1, 1));
    // The callback carries no value and is shared by the four fields. Whichever of them is left,
    // the panel reads the crop from all the fields.
    const auto commit = [self] {
        if (self)
            self->applyImageCropFromFields();
    };
    // The order matters, because the loop below lays the entries out in pairs: X and Y on the
    // first line, Width and Height on the second.
    const QList<std::tuple<QString, QString, double>> fields{{QStringLiteral("img_cropX"), QStringLiteral("X"), crop.x()},
                                                             {QStringLiteral("img_cropY"), QStringLiteral("Y"), crop.y()},
                                                             {QStringLiteral("img_cropW"), QStringLiteral("Width"), crop.width()},
                                                             {QStringLiteral("img_cropH"), QStringLiteral("Height"), crop.height()}};
    for (qsizetype row = 0; row < 2; ++row) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        // Row 0 takes entries 0 and 1, row 1 takes entries 2 and 3. Adding a field to the list
        // therefore also means changing these bounds.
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
    // The scale must be above 0, so a typed 0 or a negative number sends nothing. imageNumberField
    // has already placed the field with the panel, which leaves only the label and the layout to
    // do here.
    QLineEdit *scale = imageNumberField(panel, QStringLiteral("img_scale"), shownNumber(image.scale, 2),
                                        "imageScaleEdits", NumberRule::positive, [](PropertyPanel &p, double value) {
                                            ImageComponent::Changes changes;
                                            changes.scale = value;
                                            p.updateImage(changes);
                                        });
    column->addWidget(labelledField(QStringLiteral("Scale (1 = normal)"), scale));
    auto *focal = new QHBoxLayout;
    focal->setSpacing(8);
    QLineEdit *focalX = imageNumberField(panel, QStringLiteral("img_focalX"), shownNumber(image.focalX, 2),
                                         "imageFocalXEdits", NumberRule::any, [](PropertyPanel &p, double value) {
                                             ImageComponent::Changes changes;
                                             // The rule lets any number through and the clamp
                                             // brings it into range, so typing 1.5 stores 1 and
                                             // typing -0.2 stores 0. The focal Y field does the
                                             // same.
                                             changes.focalX = std::clamp(value, 0.0, 1.0);
                                             p.updateImage(changes);
                                         });
    QLineEdit *focalY = imageNumberField(panel, QStringLiteral("img_focalY"), shownNumber(image.focalY, 2),
                                         "imageFocalYEdits", NumberRule::any, [](PropertyPanel &p, double value) {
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
    // The text starts from the stored opacity, not from the slider's step. For 0.37 the label
    // holds 0.37 while the slider stands at 0.35, until the first move rewrites the label.
    auto *opacityValue = new QLabel(shownNumber(std::clamp(image.opacity, 0.0, 1.0), 2));
    opacityValue->setObjectName(QStringLiteral("imageOpacityValue"));
    opacityRow->addWidget(opacity, 1);
    opacityRow->addWidget(opacityValue);
    column->addLayout(opacityRow);
    panel.place(opacity);
    // The number is meant for dragging: hidden at first, it appears when the handle is pressed.
    // Nothing here hides it again; the edit sent on release leads to a newly built row, where it
    // starts hidden.
    opacityValue->hide();
    QObject::connect(opacity, &QSlider::sliderPressed, opacityValue, [opacityValue] { opacityValue->show(); });
    // Follows each step during a drag, while onUnitSliderMoves holds the edit back until release.
    // Step 7 reads 0.35.
    QObject::connect(opacity, &QSlider::valueChanged, opacityValue, [opacityValue](int step) {
        opacityValue->setText(shownNumber(double(step) / kImageSliderSteps, 2));
    });
    onUnitSliderMoves(opacity, [self](double value) {
        if (!self)
            return;
        ImageComponent::Changes changes;
        changes.opacity = value;
        self->updateImage(changes);
    });

    // Unlike the scale, the radius accepts 0, which gives square corners, so its rule is
    // nonNegative and not positive.
    QLineEdit *radius = imageNumberField(panel, QStringLiteral("img_borderRadius"),
                                         shownNumber(image.borderRadius, 0), "imageRadiusEdits",
                                         NumberRule::nonNegative, [](PropertyPanel &p, double value) {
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
    // clicked is emitted for a user's action and not for setChecked, so seeding the switch above
    // sends no edit.
    QObject::connect(grayscale, &QCheckBox::clicked, grayscale, [self](bool on) {
        if (!self)
            return;
        ImageComponent::Changes changes;
        changes.grayscale = on;
        self->updateImage(changes);
    });

    // One sender serves both actions of the colour row. sendsAs wraps a picked colour into a
    // Changes object as its tintColor, and raises sends one with the clear flag set.
    const auto send = [self](const ImageComponent::Changes &changes) {
        if (self)
            self->updateImage(changes);
    };
    // An image without a tint shows the theme's primary colour as a starting point, which is not
    // stored until a colour is picked. In that case the clear action is an empty function, as
    // there is nothing to remove.
    QWidget *tint = panel.buildColorRow(
        QStringLiteral("Tint"), image.tintColor.value_or(colorScheme().primary),
        sendsAs<ImageComponent::Changes, QColor>(send, &ImageComponent::Changes::tintColor),
        image.tintColor ? raises<ImageComponent::Changes>(send, &ImageComponent::Changes::clearTintColor)
                        : std::function<void()>());
    tint->setObjectName(QStringLiteral("imageTintRow"));
    column->addWidget(tint);

    auto *strengthRow = new QHBoxLayout;
    strengthRow->addWidget(new QLabel(QStringLiteral("Tint strength")));
    // The strength slider is built even when no tint is set, so the strength can be chosen before
    // or after the colour. It uses the same 0.05 steps as the opacity but has no number beside it.
    QSlider *strength = unitSlider(QStringLiteral("imageTintStrength"), image.tintStrength);
    strengthRow->addWidget(strength, 1);
    column->addLayout(strengthRow);
    panel.place(strength);
    onUnitSliderMoves(strength, [self](double value) {
        if (!self)
            return;
        ImageComponent::Changes changes;
        changes.tintStrength = value;
        self->updateImage(changes);
    });
}

} // namespace

QWidget *ImagePropertiesSection::build(PropertyPanel &panel)
{
    // Holding the shared pointer for the whole build keeps the image alive for the helpers, which
    // take it by plain reference.
    const std::shared_ptr<ImageComponent> image = selectedImageIn(panel);
    if (!image)
        return nullptr;
    QPointer<PropertyPanel> self(&panel);
    // sectionCard sets this pointer to the card's layout, so it must be called before anything is
    // added to the column.
    QVBoxLayout *column = nullptr;
    QFrame *card = sectionCard(QString(), column, QStringLiteral("imageCard"));
    column->addWidget(
        new PropertyPanelHelpLabel(QStringLiteral("Image"), QStringLiteral("Image source"), imageHelpText()));
    addImageSource(panel, column, *image);

    addLockOnCanvas(panel, column, QStringLiteral("imageLockOnCanvas"),
                    QStringLiteral("When on, drag pans through this image instead of moving it."), *image,
                    &PropertyPanel::updateImage);

    addImageFrame(panel, column, *image);
    addImageCrop(panel, column, *image);
    addImageZoomAndStyle(panel, column, *image);
    return card;
}

} // namespace kelzo::layout
