/*
 * Shows one catalog entry, lets the user edit its title, tags and category, and saves or deletes
 * it. setEntry takes in the entry and refreshes the labels, but refills the fields and reloads the
 * picture only when the content hash differs from the one shown. m_entry is the state the rest
 * works from: saveMeta compares the fields with it, loadPicture checks late results against it,
 * and deleteEntry copies from it. A completed save or deletion attempt ends in changed(), on which
 * the library reloads.
 */
#include "ui/media/media_detail_pane.h"

#include "core/layout/images/layout_image_store.h"
#include "ui/base/theme.h"
#include "ui/media/media_deletion.h"
#include "ui/media/media_texts.h"
#include "ui/media/media_thumbnails.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/slot_guard.h"

#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::media {

namespace {

// Heights in device-independent pixels: the limit for a picture, and the fixed height of the label
// while it shows the placeholder icon.
constexpr int kPictureMaxHeight = 120;
constexpr int kNoPictureHeight = 88;

// The tags the pane changed from `read` to `typed`, applied to those stored
// now: a tag the user took out goes, one they added comes, in the order
// typed; a tag another writer added or took out since stays so. With no
// other writer in between it is the list typed.
QStringList editedTags(const QStringList &read, const QStringList &typed, const QStringList &stored)
{
    // With read [a, b], typed [a, c] and stored [a, b, d], the first loop keeps a and adds c, and
    // the second adds only d: the result is [a, c, d]. If stored had lost a in the meantime, a
    // would be dropped too.
    QStringList tags;
    for (const QString &tag : typed)
        if (!read.contains(tag) || stored.contains(tag))
            tags.append(tag);
    for (const QString &tag : stored)
        if (!read.contains(tag) && !typed.contains(tag))
            tags.append(tag);
    return tags;
}

} // namespace

// The order here is the order in the combo box, and fillFields uses the size to tell these fixed
// items from one added for a single entry.
const QStringList &mediaCategories()
{
    static const QStringList categories{QStringLiteral("logo"), QStringLiteral("background"), QStringLiteral("icon"),
                                        QStringLiteral("overlay"), QStringLiteral("other")};
    return categories;
}

// The store and catalog are held by reference, so both must outlive the pane. m_entry starts
// without a hash, so the first setEntry with one counts as another entry and fills everything.
MediaDetailPane::MediaDetailPane(layout::LayoutImageStore &store, layout::MediaCatalogRepository &catalog, QWidget *parent)
    : QWidget(parent), m_store(store), m_catalog(catalog)
{
    setObjectName(QStringLiteral("mediaDetailPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("detailHeading"));
    m_heading->setWordWrap(true);
    setTextRole(m_heading, TextRole::titleMedium);
    layout->addWidget(m_heading);
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setObjectName(QStringLiteral("detailPicture"));
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    // Without an explicit minimum, the label would ask for the full width of its pixmap, and the
    // pane could not be made narrower than the picture it shows.
    m_pictureLabel->setMinimumWidth(1);
    layout->addWidget(m_pictureLabel);
    m_facts = new QLabel(this);
    m_facts->setObjectName(QStringLiteral("detailFacts"));
    m_facts->setWordWrap(true);
    m_facts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(m_facts, TextRole::muted);
    layout->addWidget(m_facts);
    m_dates = new QLabel(this);
    m_dates->setObjectName(QStringLiteral("detailDates"));
    m_dates->setWordWrap(true);
    setTextRole(m_dates, TextRole::muted);
    layout->addWidget(m_dates);

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    layout->addWidget(labelledField(QStringLiteral("Title"), m_title, this));
    m_tags = new QLineEdit(this);
    m_tags->setObjectName(QStringLiteral("detailTags"));
    layout->addWidget(labelledField(QStringLiteral("Tags (comma-separated)"), m_tags, this));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("detailCategory"));
    // “None” carries no item data, which is how saveMeta recognises it: its currentData() is
    // invalid and becomes an empty category list.
    m_category->addItem(QStringLiteral("None"));
    for (const QString &category : mediaCategories())
        m_category->addItem(category, category);
    layout->addWidget(labelledField(QStringLiteral("Category"), m_category, this));

    m_usedBy = new QLabel(this);
    m_usedBy->setObjectName(QStringLiteral("detailUsedBy"));
    setTextRole(m_usedBy, TextRole::strong);
    layout->addWidget(m_usedBy);
    m_hits = new QLabel(this);
    m_hits->setObjectName(QStringLiteral("detailHits"));
    m_hits->setWordWrap(true);
    setTextRole(m_hits, TextRole::muted);
    layout->addWidget(m_hits);

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save meta"), this);
    m_save->setObjectName(QStringLiteral("detailSave"));
    m_save->setIcon(materialIcon(QStringLiteral("save"), colorScheme().onSurface, 18));
    setAccent(m_save);
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("detailDelete"));
    m_delete->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error, 18));
    buttons->addWidget(m_save);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_save, &QPushButton::clicked, this, guarded(this, QStringLiteral("Saving media details"), [this] { saveMeta(); }));
    // deleteEntry is a coroutine that waits for an answer, so its task is handed to detachShown
    // instead of running inside a guarded slot like saveMeta.
    connect(m_delete, &QPushButton::clicked, this,
            [this] { detachShown(this, deleteEntry(), QStringLiteral("Deleting a media asset")); });
    connect(m_title, &QLineEdit::returnPressed, this,
            guarded(this, QStringLiteral("Saving media details"), [this] { saveMeta(); }));
}

void MediaDetailPane::setEntry(const layout::MediaCatalogEntry &entry, std::optional<layout::MediaAssetUsage> usage,
                               bool readOnly)
{
    // Has to be worked out before m_entry is replaced in the next step; afterwards both hashes
    // would be equal, and neither the fields nor the picture would ever change.
    const bool other = entry.contentSha256 != m_entry.contentSha256;
    m_entry = entry;
    m_usage = std::move(usage);
    m_readOnly = readOnly;
    if (other)
        fillFields();

    m_heading->setText(entry.title);
    m_facts->setText(QStringLiteral("sha %1… · %2 · %3 · %4 · %5")
                         .arg(entry.contentSha256.left(12), entry.mediaType, formatMediaSize(entry.byteSize),
                              layout::mediaProvenanceName(entry.provenance), mediaResidencyName(entry.residency)));
    m_dates->setText(QStringLiteral("Created %1 · Updated %2 · Last used %3")
                         .arg(formatMediaDate(entry.createdAtMs), formatMediaDate(entry.updatedAtMs),
                              formatMediaDate(entry.lastUsedAtMs)));
    m_usedBy->setText(QStringLiteral("Used by %1 ref(s)").arg(refCount()));
    QStringList lines;
    if (m_usage)
        for (const layout::MediaUsageHit &hit : m_usage->hits)
            lines.append(QStringLiteral("· %1 (id %2) ×%3").arg(hit.deviceName).arg(hit.deviceId).arg(hit.refCount));
    m_hits->setText(lines.join(u'\n'));
    m_hits->setVisible(!lines.isEmpty());
    for (QWidget *edit : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_tags), static_cast<QWidget *>(m_category),
                          static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_delete)})
        edit->setEnabled(!readOnly);
    const QString why = readOnly ? QStringLiteral("The media catalog is read-only: rebuild it first") : QString();
    m_save->setToolTip(why);
    m_delete->setToolTip(why);
    if (other)
        loadPicture();
}

void MediaDetailPane::fillFields()
{
    m_title->setText(m_entry.title);
    m_tags->setText(m_entry.tags.join(QStringLiteral(", ")));
    // A category the pane does not offer is shown as it is and kept by a save.
    while (m_category->count() > mediaCategories().size() + 1)
        m_category->removeItem(m_category->count() - 1);
    const QString first = m_entry.categories.isEmpty() ? QString() : m_entry.categories.first();
    // The search goes by item data, with “None” at 0: “icon” is found at 3. A category outside the
    // five fixed ones gives -1 and is appended at 6; the loop above removes it again when the next
    // entry is filled in.
    int at = first.isEmpty() ? 0 : m_category->findData(first);
    if (at < 0) {
        m_category->addItem(first, first);
        at = m_category->count() - 1;
    }
    m_category->setCurrentIndex(at);
}

// Without usage information the count is 0, both in the label and in the delete question.
qint64 MediaDetailPane::refCount() const
{
    return m_usage ? m_usage->totalRefCount() : 0;
}

// Only scales the decoded picture again; the file is not read on a resize.
void MediaDetailPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showPicture();
}

void MediaDetailPane::loadPicture()
{
    // The old picture goes first, so the placeholder stands in while the new one is decoded, and
    // stays if there is no local file or the store throws.
    m_picture = QImage();
    showPicture();
    std::optional<QString> path;
    try {
        if (m_entry.localRef)
            path = m_store.getCachedFilePath(*m_entry.localRef);
    } catch (const std::exception &error) {
        qWarning().noquote() << "Media: reading the image store failed:" << error.what();
    }
    if (!path)
        return;
    // Decoded once at the largest size the pane shows it: its width now (the
    // window's, when the pane is not laid out yet) and the height limit.
    const qreal ratio = devicePixelRatioF();
    // The 32 are the left and right margins of 16 set in the constructor. A pane still 100 wide in
    // a window of 1000 gives max(100, 400) - 32 = 368; at a ratio of 2 the bound is 736 × 240
    // device pixels.
    const int paneWidth = qMax(width(), window()->width() * 2 / 5) - 32;
    const QSize bound = QSize(qMax(1, paneWidth), kPictureMaxHeight) * ratio;
    const QString sha = m_entry.contentSha256;
    decodeMediaImageLater(
        this, [file = *path, bound] { return decodeMediaImage(file, bound, false); },
        [this, sha, ratio](QImage image) {
            // The pane may have moved on to another entry while this image was being decoded; a
            // late result must not replace that entry's picture.
            if (sha != m_entry.contentSha256)
                return;
            // Lets showPicture work in device-independent sizes: 480 × 240 pixels at a ratio of 2
            // count as 240 × 120.
            image.setDevicePixelRatio(ratio);
            m_picture = std::move(image);
            showPicture();
        });
}

void MediaDetailPane::showPicture()
{
    if (m_picture.isNull()) {
        m_pictureLabel->setFixedHeight(kNoPictureHeight);
        m_pictureLabel->setPixmap(materialIconPixmap(QStringLiteral("broken_image"), 40, QColor(0x9E, 0x9E, 0x9E), devicePixelRatioF()));
        return;
    }
    const QSizeF natural = m_picture.deviceIndependentSize();
    // Fits the picture into the label's width and the height limit, but never enlarges it. A 240 ×
    // 120 picture in a label 160 wide becomes 160 × 80; a 40 × 40 one would scale up to 120 × 120
    // and is bounded back to 40 × 40.
    const QSizeF shown = natural.scaled(QSizeF(qMax(1, m_pictureLabel->width()), kPictureMaxHeight), Qt::KeepAspectRatio)
                             .boundedTo(natural);
    m_pictureLabel->setFixedHeight(qMax(1, qCeil(shown.height())));
    // Scaled in device pixels and then marked with the ratio, so it stays sharp on high-density
    // screens. m_picture itself is left alone, so repeated resizes do not lose quality.
    QPixmap pixmap = QPixmap::fromImage(m_picture.scaled((shown * devicePixelRatioF()).toSize(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_pictureLabel->setPixmap(pixmap);
}

bool MediaDetailPane::saveMeta()
{
    // Checked here as well as through the disabled button, since saveMeta is public and can be
    // called directly.
    if (m_readOnly)
        return false;
    // What the pane read and what its fields would store now: only a field
    // the user changed is written, over the record as it is stored now, so
    // what another window or the agent changed since stays.
    const layout::MediaCatalogEntry read = m_entry;
    const QString typed = m_title->text().trimmed();
    // A title of blanks only is stored as “Image”, so an entry is not saved from here without a
    // title.
    const QString title = typed.isEmpty() ? QStringLiteral("Image") : typed;
    const QStringList tags = parseMediaTags(m_tags->text());
    const QVariant category = m_category->currentData();
    const QStringList categories = category.isValid() ? QStringList{category.toString()} : QStringList();
    bool deleted = false;
    std::optional<layout::MediaCatalogEntry> stored;
    try {
        // The callback edits the record as the catalog holds it at this moment, not the copy in
        // m_entry. An absent record is left absent and reported through `deleted`, so a save
        // cannot bring a deleted entry back.
        stored = m_catalog.editEntry(read.contentSha256, [&](std::optional<layout::MediaCatalogEntry> &record) {
            if (!record) {
                deleted = true;
                return;
            }
            // The update time moves only when a field was written; saving with nothing changed
            // leaves the date alone.
            bool edited = false;
            if (title != read.title) {
                record->title = title;
                edited = true;
            }
            if (tags != read.tags) {
                record->tags = editedTags(read.tags, tags, record->tags);
                edited = true;
            }
            if (categories != read.categories) {
                record->categories = categories;
                edited = true;
            }
            if (edited)
                record->updatedAtMs = QDateTime::currentMSecsSinceEpoch();
        });
    } catch (const std::exception &error) {
        // The fields are not refilled here, so what the user typed is still there for another try.
        showAdvice(this, QStringLiteral("Could not save “%1”: %2").arg(title, QString::fromUtf8(error.what())));
        return false;
    }
    if (deleted) {
        showAdvice(this, QStringLiteral("“%1” was deleted after it was opened here; it was not saved again.").arg(read.title));
        // The library shows what is stored now.
        Q_EMIT changed();
        return false;
    }
    // Relies on editEntry returning the record whenever it neither threw nor found it gone. The
    // fields must be refilled here, because a reload that passes the same hash to setEntry leaves
    // them alone. changed() comes last, when entry and fields already agree.
    m_entry = *stored;
    // What was stored is what the fields show now.
    fillFields();
    Q_EMIT changed();
    return true;
}

QCoro::Task<> MediaDetailPane::deleteEntry()
{
    if (m_readOnly)
        co_return;
    // The pane can be destroyed while the question is open; after the wait, no member may be
    // touched until this pointer has been checked.
    QPointer<MediaDetailPane> self(this);
    // Copied before the wait, because setEntry may show another entry meanwhile: what is deleted
    // is the image the question named.
    const MediaToDelete image{m_entry.contentSha256, m_entry.title};
    const bool yes = co_await askMediaQuestion(this, deleteOneQuestion(image.title, refCount()), QStringLiteral("Delete"));
    if (!yes || !self)
        co_return;
    const QList<MediaDeleteFailure> failures = deleteMediaAssets(m_store, m_catalog, {image});
    if (!failures.isEmpty())
        showAdvice(this, deleteFailureText(failures, 1));
    // Whatever happened, the library shows what is stored now.
    Q_EMIT changed();
}

} // namespace kelzo::media
