// The property panel's two ways to give an image a picture of the media
// library: a file chosen on this computer, stored and catalogued first, or an
// entry chosen on the library page. Either ends by reading the picture's size.
#include "ui/layout/editor/property_panel/property_panel.h"

#include "core/app/app_context.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/data/asset_files.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_usage.h"
#include "ui/base/navigator.h"
#include "ui/widgets/message_bars.h"

#include <QLineEdit>

namespace kelzo::layout {

namespace {

constexpr int kPickMessageSeconds = 4;

} // namespace

void PropertyPanel::pickImageFromDevice()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !std::dynamic_pointer_cast<ImageComponent>(m_config.selectedComponent))
        return;
    const QPointer<PropertyPanel> self(this);
    const QString imageId = m_config.selectedComponent->id;
    AppContext &context = navigator->context();
    // The file dialog runs its own event loop: the panel may be gone after it,
    // or show another component.
    const std::optional<LocalImagePickResult> picked = LocalImagePick::pickImage(context.platform());
    if (!self || !picked || !stillShowsImage(imageId))
        return;
    if (picked->bytes.size() > kMaxLayoutImageBytes) {
        showNSnackbar(this, QStringLiteral("Image is too large (max 2 MB)"), kPickMessageSeconds);
        return;
    }
    LayoutImageStore &store = m_config.imageSources.store ? *m_config.imageSources.store : context.layoutImages();
    std::optional<QString> reference;
    QString why;
    try {
        reference = store.putLocalBytes(picked->bytes, picked->extension);
    } catch (const std::exception &error) {
        reference.reset();
        why = QStringLiteral(": ") + errorText(error) + QStringLiteral(". Nothing was changed.");
    }
    if (!reference) {
        showNSnackbar(this, QStringLiteral("Could not save image") + why, kPickMessageSeconds);
        return;
    }
    // A catalog that cannot take the entry does not keep the picture off the image.
    catalogAfterPutLocalBytes(context.mediaCatalog(), *reference, picked->bytes.size(),
                              mediaTypeFromExtension(picked->extension), MediaProvenance::picked, picked->fileName);
    applyLibraryImage(*reference);
}

QCoro::Task<> PropertyPanel::pickImageFromLibrary()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !std::dynamic_pointer_cast<ImageComponent>(m_config.selectedComponent))
        co_return;
    const QPointer<PropertyPanel> self(this);
    const QString imageId = m_config.selectedComponent->id;
    QVariantMap arguments{{QStringLiteral("pickMode"), true}, {QStringLiteral("deviceId"), m_config.deviceId}};
    if (m_config.document)
        arguments.insert(QStringLiteral("layout"), QVariant::fromValue(m_config.document->model()));
    const QVariant chosen = co_await navigator->pushNamedForResult(QStringLiteral("/MediaManagerPage"), arguments);
    const QString reference = chosen.toString().trimmed();
    if (!self || reference.isEmpty() || !self->stillShowsImage(imageId))
        co_return;
    self->applyLibraryImage(reference);
}

bool PropertyPanel::stillShowsImage(const QString &imageId)
{
    if (m_config.selectedComponent && m_config.selectedComponent->id == imageId)
        return true;
    showNSnackbar(this, QStringLiteral("The image was removed or deselected while its picture was chosen: nothing was changed."),
                  kPickMessageSeconds);
    return false;
}

void PropertyPanel::applyLibraryImage(const QString &reference)
{
    if (!std::dynamic_pointer_cast<ImageComponent>(m_config.selectedComponent))
        return;
    if (QLineEdit *url = lineField(QStringLiteral("img_url")))
        url->clear();
    forgetProbedImageSize();
    ImageComponent::Changes changes;
    changes.imagePath = reference;
    changes.imageSource = ImageSource::local;
    updateImage(changes);
    detach(probeAndApplyImageAspect(reference, ImageSource::local), QStringLiteral("Reading the image size"));
}

} // namespace kelzo::layout
