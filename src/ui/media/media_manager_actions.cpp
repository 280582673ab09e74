// What the media library does: reloading, adding an image, deleting the
// ticked images, rebuilding the catalog and tapping a row.
#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/data/asset_files.h"
#include "core/data/device_data.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_usage.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/navigator.h"
#include "ui/media/media_deletion.h"
#include "ui/media/media_filter_model.h"
#include "ui/media/media_manager_page.h"
#include "ui/media/media_table_model.h"
#include "ui/media/media_table_view.h"
#include "ui/media/media_texts.h"
#include "ui/widgets/message_bars.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QScrollBar>

namespace kelzo::media {

void MediaManagerPage::showMessage(const QString &text)
{
    showNSnackbar(this, text);
}

// Catalog and usage are read into locals first and reach the table only when both are complete. An
// exception while reading them therefore leaves the old rows, counts and read-only state in place
// and changes only m_error. Clearing m_loading, updateView and reloaded() follow in both cases.
void MediaManagerPage::reload()
{
    m_loading = true;
    m_error.reset();
    layout::MediaCatalogRepository &catalog = m_context.mediaCatalog();
    try {
        // Runs before listEntries so that whatever it changes is already in the list read below.
        if (!catalog.isReadOnly())
            catalog.backfillFromStore();
        QList<layout::MediaCatalogEntry> entries = catalog.listEntries();
        layout::MediaUsageIndex index = layout::buildLocalMediaUsageIndex(m_context.devices().allDevices, m_context.layoutImages(),
                                                                          m_options.deviceId, m_options.layout.get());
        int orphans = 0;
        qint64 orphanBytes = 0;
        // Counted before setContents, because entries and index.usage are moved into the table
        // there. Take one entry of 100 bytes without a usage record, one of 50 bytes in the store
        // with no references, and one with 2 references: the result is 2 orphans and 150 bytes. An
        // entry whose record has no references but is not in the store is left out.
        for (const layout::MediaCatalogEntry &entry : std::as_const(entries)) {
            const auto usage = index.usage.constFind(entry.contentSha256);
            if (usage == index.usage.cend() || (usage->totalRefCount() == 0 && usage->inStore)) {
                ++orphans;
                orphanBytes += entry.byteSize;
            }
        }
        // Read before the rows are replaced and put back afterwards, so a reload keeps the user's
        // place. The scroll bar limits the value to its range when the list has become shorter.
        const int scrolled = m_view->verticalScrollBar()->value();
        m_table->setContents(std::move(entries), std::move(index.usage));
        m_view->verticalScrollBar()->setValue(scrolled);
        // Ticks of images that are gone would count in the selection.
        for (const QString &sha : QStringList(m_table->ticked()))
            if (m_table->rowOf(sha) < 0)
                m_table->setTicked(sha, false);
        m_orphanCount = orphans;
        m_orphanBytes = orphanBytes;
        m_catalogReadOnly = catalog.isReadOnly();
        m_error = catalog.loadError();
    } catch (const std::exception &error) {
        qWarning().noquote() << "Media: reload failed:" << error.what();
        m_error = QString::fromUtf8(error.what());
    }
    m_loading = false;
    // The image in the detail pane may have lost its row. Clearing its sha lets the updateView
    // below close the pane.
    if (m_table->rowOf(m_table->detailSha()) < 0)
        m_table->setDetailSha(QString());
    updateView();
    Q_EMIT reloaded();
}

// In pick mode a tap is the answer: the reference goes out through picked() and as the result of
// popping the page. Without a navigator only the signal carries it. Otherwise the tap selects the
// image for the detail pane. A sha that no longer has a row is ignored.
void MediaManagerPage::tapRow(const QString &sha)
{
    const int row = m_table->rowOf(sha);
    if (row < 0)
        return;
    if (m_options.pickMode) {
        const QString reference = mediaEntryReference(m_table->entry(row));
        Q_EMIT picked(reference);
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop(reference);
        return;
    }
    m_table->setDetailSha(sha);
    updateDetail();
}

void MediaManagerPage::preload()
{
    if (m_catalogReadOnly) {
        showMessage(QStringLiteral("Media catalog is read-only after a load error"));
        return;
    }
    auto *picker = m_context.platform().get<FilePicker>();
    if (!picker) {
        showAdvice(this, QStringLiteral("No file dialog is available here, so no image can be added."));
        return;
    }
    // A file dialog can run its own event loop, in which this page may be destroyed, so self is
    // tested before any member is used again.
    QPointer<MediaManagerPage> self(this);
    const QString path = picker->pickFile(QStringLiteral("Choose an image"),
                                          QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
    if (path.isEmpty() || !self)
        return;
    // Measured before reading, so a huge file is never loaded.
    if (QFileInfo(path).size() > layout::kMaxLayoutImageBytes) {
        showMessage(QStringLiteral("Image is too large (max 2 MB)"));
        return;
    }
    const std::optional<LocalImagePickResult> picked = LocalImagePick::readPicked(path);
    if (!picked) {
        showAdvice(this, QStringLiteral("“%1” is empty or could not be read. Choose another file.").arg(QFileInfo(path).fileName()));
        return;
    }
    // The file may have grown between the measurement and the read, so the bytes actually held are
    // checked too. A size equal to the limit passes both checks.
    if (picked->bytes.size() > layout::kMaxLayoutImageBytes) {
        showMessage(QStringLiteral("Image is too large (max 2 MB)"));
        return;
    }
    // QBuffer needs a modifiable array and picked is const, hence the copy. The reader looks at
    // the content and not at the file name, so a text file renamed to .png is stopped here, before
    // anything is stored.
    QByteArray bytes = picked->bytes;
    QBuffer buffer(&bytes);
    if (!QImageReader(&buffer).canRead()) {
        showAdvice(this, QStringLiteral("“%1” is not an image this app can show. Choose a PNG, JPEG, WebP, GIF or BMP file.")
                             .arg(picked->fileName));
        return;
    }
    // Storing can fail in two ways: an exception, which fills why, or an empty reference, which
    // leaves why empty and shows the bare message.
    std::optional<QString> reference;
    QString why;
    try {
        reference = m_context.layoutImages().putLocalBytes(picked->bytes, picked->extension);
    } catch (const std::exception &error) {
        qWarning().noquote() << "Media: storing an image failed:" << error.what();
        why = QStringLiteral(": ") + kelzo::errorText(error) + QStringLiteral(". Nothing was changed.");
    }
    if (!reference) {
        showMessage(QStringLiteral("Could not save image") + why);
        return;
    }
    // The image is stored first and recorded second, so a failed record leaves a stored image. The
    // reload comes before the advice because it sets m_error, whose text the advice quotes.
    const std::optional<layout::MediaCatalogEntry> recorded = layout::catalogAfterPutLocalBytes(
        m_context.mediaCatalog(), *reference, picked->bytes.size(), layout::mediaTypeFromExtension(picked->extension),
        layout::MediaProvenance::preloaded, picked->fileName);
    reload();
    if (!recorded)
        showAdvice(this, QStringLiteral("The image was stored, but the media catalog could not record it: %1")
                             .arg(m_error.value_or(QStringLiteral("the catalog could not be written"))));
}

// The images are copied out before the question, so ticks changed while it is open do not alter
// what is deleted. The page may be gone when the answer arrives, hence the test of self.
QCoro::Task<> MediaManagerPage::deleteSelected()
{
    if (m_options.pickMode || m_catalogReadOnly || m_table->ticked().isEmpty())
        co_return;
    QPointer<MediaManagerPage> self(this);
    QList<MediaToDelete> images;
    // Counts images, not references: 3 ticked images of which one is used twice give 1.
    int inUse = 0;
    for (const QString &sha : m_table->ticked()) {
        const int row = m_table->rowOf(sha);
        images.append({sha, row >= 0 ? m_table->entry(row).title : sha.left(12)});
        if (m_table->refCount(sha) > 0)
            ++inUse;
    }
    const bool yes = co_await askMediaQuestion(this, deleteSelectionQuestion(int(images.size()), inUse), QStringLiteral("Delete"));
    if (!yes || !self)
        co_return;
    // Failed images are ticked again before reload(), which then drops the ticks of those that
    // have no row.
    const QList<MediaDeleteFailure> failures = deleteMediaAssets(m_context.layoutImages(), m_context.mediaCatalog(), images);
    // The ones that failed stay ticked, ready for another try.
    m_table->clearTicked();
    for (const MediaDeleteFailure &failure : failures)
        m_table->setTicked(failure.image.sha, true);
    reload();
    if (!failures.isEmpty())
        showAdvice(this, deleteFailureText(failures, int(images.size())));
}

QCoro::Task<> MediaManagerPage::rebuildCatalog()
{
    QPointer<MediaManagerPage> self(this);
    const MediaQuestion question{QStringLiteral("Rebuild media catalog?"),
                                 QStringLiteral("Replaces the unreadable catalog with a fresh one rebuilt from stored image "
                                                "files. Titles/tags from the corrupt file are not recovered (a .bak copy was "
                                                "kept if present).")};
    const bool yes = co_await askMediaQuestion(this, question, QStringLiteral("Rebuild"));
    if (!yes || !self)
        co_return;
    // The count only shapes the message: 0 gives "Catalog reset", 1 gives "1 entry", 5 gives "5
    // entries".
    int added = 0;
    try {
        added = m_context.mediaCatalog().rebuildFromStore();
    } catch (const std::exception &error) {
        showAdvice(this, QStringLiteral("Rebuild failed: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    showMessage(added == 0 ? QStringLiteral("Catalog reset")
                           : QStringLiteral("Catalog rebuilt · %1 %2").arg(added).arg(added == 1 ? QStringLiteral("entry")
                                                                                                : QStringLiteral("entries")));
    reload();
}

} // namespace kelzo::media
