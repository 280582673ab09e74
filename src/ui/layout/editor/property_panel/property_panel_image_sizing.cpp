// The property panel's sizing of images and stream previews: the one edit
// entry of each kind, the aspect locks, the probes behind "Reset aspect" and
// "Original size", the crop fields, and the Size card's aspect row.
#include "ui/layout/editor/property_panel/image_sizing.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/property_panel/section_controls.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/layout/shared/stream_size_notes.h"
#include "core/common/detach.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace kelzo::layout {

namespace {

// Null when nothing is selected or the selection is of another kind, so one test by the caller
// covers both.
std::shared_ptr<ImageComponent> selectedImageOf(const PropertyPanelConfig &config)
{
    return std::dynamic_pointer_cast<ImageComponent>(config.selectedComponent);
}

std::shared_ptr<RTSPComponent> selectedStreamOf(const PropertyPanelConfig &config)
{
    return std::dynamic_pointer_cast<RTSPComponent>(config.selectedComponent);
}

// Ties a probed size to both the component and its picture: id "a" with path "b.png" gives
// "a|b.png", so a new picture on the same component gets another key.
QString probedKeyFor(const QString &id, const QString &path)
{
    return id + QLatin1Char('|') + path;
}

} // namespace

// The image edits here all pass through this method, which keeps the probe counter and the crop
// fields in step with them. Without a selected image or an edit sink it does nothing.
void PropertyPanel::updateImage(const ImageComponent::Changes &changes)
{
    if (!selectedImageOf(m_config) || !m_config.edits)
        return;
    // A new picture makes a running probe stale: the probe compares this counter after its wait
    // and drops its result. A caller that wants the new picture probed must therefore start the
    // probe after this edit.
    if (changes.imagePath)
        ++m_imageProbeGeneration;
    ImageSizing::updateImage(editTarget(), *m_config.edits, changes);
    // Passes the whole picture explicitly, because an empty argument would make the fields fall
    // back to the crop stored on the component.
    if (changes.clearCrop)
        syncImageCropControllers(ImageCrop(0, 0, 1, 1));
}

void PropertyPanel::updateRtsp(const RTSPComponent::Changes &changes)
{
    if (!selectedStreamOf(m_config) || !m_config.edits)
        return;
    ImageSizing::updateRtsp(editTarget(), *m_config.edits, changes);
}

// The size and its key describe one probe result, so they are dropped together.
void PropertyPanel::forgetProbedImageSize()
{
    m_probedImageSize.reset();
    m_probedImageKey.clear();
}

// Stores the lock and, where ratioStoredOnLock() gives one, a ratio worked out from the current
// size and stored ratio. The ratio field is rewritten only in that case and otherwise keeps its
// text.
void PropertyPanel::setImageAspectLock(bool locked)
{
    const auto image = selectedImageOf(m_config);
    if (!image)
        return;
    ImageComponent::Changes changes;
    changes.lockAspectRatio = locked;
    const std::optional<double> ratio =
        ImageSizing::ratioStoredOnLock(image->width, image->height, image->aspectRatio, locked);
    changes.aspectRatio = ratio;
    updateImage(changes);
    if (ratio)
        writeField(QStringLiteral("img_aspectRatio"), ImageSizing::ratioText(*ratio));
}

// Same steps as for an image, but through the stream's own edit entry and ratio field.
void PropertyPanel::setRtspAspectLock(bool locked)
{
    const auto stream = selectedStreamOf(m_config);
    if (!stream)
        return;
    RTSPComponent::Changes changes;
    changes.lockAspectRatio = locked;
    const std::optional<double> ratio =
        ImageSizing::ratioStoredOnLock(stream->width, stream->height, stream->aspectRatio, locked);
    changes.aspectRatio = ratio;
    updateRtsp(changes);
    if (ratio)
        writeField(QStringLiteral("rtsp_aspectRatio"), ImageSizing::ratioText(*ratio));
}

// Keeps the width and fits the height to the picture's real ratio, then locks it. The path is
// taken by value because the coroutine still needs it after the wait, when a caller's string may
// be gone.
QCoro::Task<> PropertyPanel::probeAndApplyImageAspect(QString path, ImageSource source)
{
    const auto image = selectedImageOf(m_config);
    if (!image)
        co_return;
    // The panel can be destroyed during the wait, so everything needed afterwards is copied first
    // and the panel is reached only through this guarded pointer.
    const QPointer<PropertyPanel> self(this);
    const QString id = image->id;
    // Taking a new number also cancels any earlier probe, so of several started in a row only the
    // last one applies its result.
    const quint64 generation = ++m_imageProbeGeneration;
    const LayoutImageSources sources = m_config.imageSources;
    const std::chrono::milliseconds timeout = m_config.imageProbeTimeout;
    const std::optional<ImageIntrinsicSize> size = co_await probeImageIntrinsicSize(sources, path, source, timeout);
    // The pointer must be tested before the counter is read through it. A superseded probe ends
    // silently, without even a failure message.
    if (!self || self->m_imageProbeGeneration != generation)
        co_return;
    // The selection is read again: another component may be shown by now, and the edit would land
    // on that one.
    const auto now = selectedImageOf(self->m_config);
    if (!now || now->id != id)
        co_return;
    if (!size) {
        self->showImageProbeFailed();
        co_return;
    }
    self->m_probedImageSize = size;
    self->m_probedImageKey = probedKeyFor(id, path);
    const double ratio = ImageSizing::pixelRatio(size->width, size->height);
    // With a width of 300 and a picture of 800 by 400, the ratio is 2 and the height becomes 150.
    const double height = now->width / ratio;
    ImageComponent::Changes changes;
    changes.aspectRatio = ratio;
    changes.lockAspectRatio = true;
    changes.height = height;
    // This change carries no path, so it leaves the probe counter alone.
    self->updateImage(changes);
    self->writeField(QStringLiteral("height"), ImageSizing::sizeText(height));
    self->writeField(QStringLiteral("img_aspectRatio"), ImageSizing::ratioText(ratio));
    self->requestRebuild();
}

// Unlike the aspect reset, this replaces the width as well as the height with the picture's pixel
// size. The guards around the wait are the same.
QCoro::Task<> PropertyPanel::probeAndResetToOriginalSize()
{
    const auto image = selectedImageOf(m_config);
    if (!image)
        co_return;
    const QPointer<PropertyPanel> self(this);
    const QString id = image->id;
    const QString path = image->imagePath;
    const quint64 generation = ++m_imageProbeGeneration;
    const LayoutImageSources sources = m_config.imageSources;
    const std::chrono::milliseconds timeout = m_config.imageProbeTimeout;
    const std::optional<ImageIntrinsicSize> size =
        co_await probeImageIntrinsicSize(sources, path, image->imageSource, timeout);
    if (!self || self->m_imageProbeGeneration != generation)
        co_return;
    const auto now = selectedImageOf(self->m_config);
    if (!now || now->id != id)
        co_return;
    if (!size) {
        self->showImageProbeFailed();
        co_return;
    }
    // The size belongs to the path read before the wait; if the image now has another picture,
    // applying it would give that picture a foreign size.
    if (now->imagePath != path)
        co_return;
    self->m_probedImageSize = size;
    self->m_probedImageKey = probedKeyFor(id, path);
    const double ratio = ImageSizing::pixelRatio(size->width, size->height);
    ImageComponent::Changes changes;
    changes.width = size->width;
    changes.height = size->height;
    changes.aspectRatio = ratio;
    changes.lockAspectRatio = true;
    self->updateImage(changes);
    self->writeField(QStringLiteral("width"), ImageSizing::sizeText(size->width));
    self->writeField(QStringLiteral("height"), ImageSizing::sizeText(size->height));
    self->writeField(QStringLiteral("img_aspectRatio"), ImageSizing::ratioText(ratio));
    self->requestRebuild();
}

// Reads the four crop fields as one value, with three outcomes: unreadable text is replaced by the
// stored crop, a whole-picture crop is stored as no crop, and anything else is stored as read.
void PropertyPanel::applyImageCropFromFields()
{
    if (!selectedImageOf(m_config))
        return;
    const QLineEdit *x = lineField(QStringLiteral("img_cropX"));
    const QLineEdit *y = lineField(QStringLiteral("img_cropY"));
    const QLineEdit *w = lineField(QStringLiteral("img_cropW"));
    const QLineEdit *h = lineField(QStringLiteral("img_cropH"));
    const ImageSizing::CropFromFields read =
        x && y && w && h ? ImageSizing::cropFromFieldTexts(x->text(), y->text(), w->text(), h->text())
                         : ImageSizing::CropFromFields{};
    if (read.reading == ImageSizing::CropReading::unreadable) {
        // No edit is made; the empty argument brings back the values of the component.
        syncImageCropControllers(std::nullopt);
        return;
    }
    ImageComponent::Changes changes;
    if (read.reading == ImageSizing::CropReading::whole) {
        // updateImage() resets the fields itself when the crop is cleared, so no sync is needed
        // here.
        changes.clearCrop = true;
        updateImage(changes);
        return;
    }
    changes.crop = read.crop;
    updateImage(changes);
    // Writes the crop back as it was read, so the fields show the stored values in their standard
    // text form.
    syncImageCropControllers(read.crop);
}

void PropertyPanel::syncImageCropControllers(const std::optional<ImageCrop> &crop)
{
    const auto image = selectedImageOf(m_config);
    // The given crop wins, then the one on the component, then the whole picture. Crops are
    // fractions of the picture, so 0, 0, 1, 1 means uncropped.
    const ImageCrop shown = crop ? *crop : image && image->crop ? *image->crop : ImageCrop(0, 0, 1, 1);
    writeField(QStringLiteral("img_cropX"), ImageSizing::cropText(shown.x()));
    writeField(QStringLiteral("img_cropY"), ImageSizing::cropText(shown.y()));
    writeField(QStringLiteral("img_cropW"), ImageSizing::cropText(shown.width()));
    writeField(QStringLiteral("img_cropH"), ImageSizing::cropText(shown.height()));
}

// Needs no probe: the ratio and height come from the stream's current width, height and stored
// ratio, so the edit is made at once. The width is not changed.
void PropertyPanel::applyRtspAspectReset()
{
    const auto stream = selectedStreamOf(m_config);
    if (!stream)
        return;
    const ImageSizing::AspectReset reset = ImageSizing::rtspAspectReset(stream->width, stream->height, stream->aspectRatio);
    RTSPComponent::Changes changes;
    changes.aspectRatio = reset.ratio;
    changes.lockAspectRatio = true;
    changes.height = reset.height;
    updateRtsp(changes);
    writeField(QStringLiteral("height"), ImageSizing::sizeText(reset.height));
    writeField(QStringLiteral("rtsp_aspectRatio"), ImageSizing::ratioText(reset.ratio));
}

void PropertyPanel::applyRtspOriginalSize()
{
    const auto stream = selectedStreamOf(m_config);
    if (!stream)
        return;
    // The size may be unknown, in which case the user gets a message and the stream stays as it
    // is. The document pointer passed on can be null.
    const std::optional<QSizeF> source = StreamSizeNotes::sourceSize(*stream, m_config.document.get());
    if (!source) {
        showRtspSourceSizeUnknown();
        return;
    }
    // A source of 1280 by 720 gives about 1.78; storing it with both sides keeps the locked ratio
    // in agreement with the new size.
    const double ratio = source->width() / source->height();
    RTSPComponent::Changes changes;
    changes.width = source->width();
    changes.height = source->height();
    changes.aspectRatio = ratio;
    changes.lockAspectRatio = true;
    updateRtsp(changes);
    writeField(QStringLiteral("width"), ImageSizing::sizeText(source->width()));
    writeField(QStringLiteral("height"), ImageSizing::sizeText(source->height()));
    writeField(QStringLiteral("rtsp_aspectRatio"), ImageSizing::ratioText(ratio));
}

void PropertyPanel::showImageProbeFailed()
{
    showNSnackbar(this, QStringLiteral("Could not read image size — check the URL or asset"), kMessageBarSeconds);
}

void PropertyPanel::showRtspSourceSizeUnknown()
{
    showNSnackbar(this, QStringLiteral("Stream size not known yet — play the stream or set ratio manually"),
                  kMessageBarSeconds);
}

// Builds the lock button, its state text and the two size actions for an image or a stream. Other
// kinds, and an empty selection, give null, which the caller must handle.
QWidget *PropertyPanel::buildAspectControls()
{
    const ComponentPtr c = m_config.selectedComponent;
    const auto image = std::dynamic_pointer_cast<ImageComponent>(c);
    const auto stream = std::dynamic_pointer_cast<RTSPComponent>(c);
    if (!image && !stream)
        return nullptr;
    // Exactly one of the two pointers is set here, since the case with neither has already
    // returned.
    const bool locked = image ? image->lockAspectRatio : stream->lockAspectRatio;
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("aspectControls"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    auto *lock = new QToolButton;
    lock->setObjectName(QStringLiteral("aspectLockButton"));
    lock->setCheckable(true);
    lock->setChecked(locked);
    const QString lockText = locked ? QStringLiteral("Unlock aspect ratio") : QStringLiteral("Lock aspect ratio");
    lock->setToolTip(lockText);
    lock->setAccessibleName(lockText);
    lock->setIcon(materialIcon(locked ? QStringLiteral("link") : QStringLiteral("link_off"),
                               locked ? colorScheme().primary : colorScheme().onSurfaceVariant, 20));
    auto *state = new QLabel(locked ? QStringLiteral("Aspect locked") : QStringLiteral("Aspect free"));
    state->setObjectName(QStringLiteral("aspectState"));
    top->addWidget(lock);
    top->addWidget(state, 1);
    column->addLayout(top);
    // One above the other: side by side they are wider than the sidebar.
    auto *actions = new QVBoxLayout;
    actions->setSpacing(4);
    auto *reset = new QPushButton(QStringLiteral("Reset aspect"));
    reset->setObjectName(QStringLiteral("resetAspect"));
    reset->setFlat(true);
    auto *original = new QPushButton(QStringLiteral("Original size"));
    original->setObjectName(QStringLiteral("originalSize"));
    original->setFlat(true);
    actions->addWidget(reset);
    actions->addWidget(original);
    column->addLayout(actions);
    place(lock);
    place(reset);
    place(original);
    // The handlers keep only this flag, not the component, so they act on whatever is selected at
    // the time of the click.
    const bool isImage = bool(image);
    // The captured lock state is the one the button was built with, and a click asks for its
    // opposite.
    connect(lock, &QToolButton::clicked, this, [this, isImage, locked] {
        if (isImage)
            setImageAspectLock(!locked);
        else
            setRtspAspectLock(!locked);
    });
    connect(reset, &QPushButton::clicked, this, [this, isImage] {
        if (!isImage) {
            applyRtspAspectReset();
            return;
        }
        // Path and source are read at the click, so the probe looks at the current picture rather
        // than the one shown when the row was built.
        const auto shown = selectedImageOf(m_config);
        if (shown)
            detach(probeAndApplyImageAspect(shown->imagePath, shown->imageSource), QStringLiteral("Reading the image size"));
    });
    connect(original, &QPushButton::clicked, this, [this, isImage] {
        // The image path waits for a probe and so runs detached; the stream path finishes within
        // the click.
        if (isImage)
            detach(probeAndResetToOriginalSize(), QStringLiteral("Reading the image size"));
        else
            applyRtspOriginalSize();
    });
    return holder;
}

} // namespace kelzo::layout
