#pragma once

// One media catalog entry in full beside the library: its picture, hash,
// type, size, origin and dates, its title, tags and category to edit and
// save, the layouts that use it, and deleting it. Edits stay while the same
// entry is shown again after a reload; another entry refills the fields.
#include "core/layout/images/media_catalog.h"
#include "core/layout/images/media_usage.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelzo::media {

class MediaDetailPane : public QWidget
{
    Q_OBJECT
public:
    MediaDetailPane(layout::LayoutImageStore &store, layout::MediaCatalogRepository &catalog, QWidget *parent = nullptr);

    void setEntry(const layout::MediaCatalogEntry &entry, std::optional<layout::MediaAssetUsage> usage, bool readOnly);
    QString sha() const { return m_entry.contentSha256; }

    // Stores the title, tags and category the user changed over the record
    // as stored now; false when the catalog refused, or the record was
    // deleted since (not stored again, and the pane says so).
    bool saveMeta();
    QCoro::Task<> deleteEntry();

Q_SIGNALS:
    // After a save or a deletion: the library reloads.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillFields();
    void loadPicture();
    void showPicture();
    qint64 refCount() const;

    layout::LayoutImageStore &m_store;
    layout::MediaCatalogRepository &m_catalog;
    layout::MediaCatalogEntry m_entry;
    std::optional<layout::MediaAssetUsage> m_usage;
    bool m_readOnly = false;
    QImage m_picture;
    QSize m_pictureBound;

    QLabel *m_heading;
    QLabel *m_pictureLabel;
    QLabel *m_facts;
    QLabel *m_dates;
    QLineEdit *m_title;
    QLineEdit *m_tags;
    QComboBox *m_category;
    QLabel *m_usedBy;
    QLabel *m_hits;
    QPushButton *m_save;
    QPushButton *m_delete;
};

// The categories an entry is filed under.
const QStringList &mediaCategories();

} // namespace kelzo::media
