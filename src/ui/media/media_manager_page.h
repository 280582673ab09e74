#pragma once

// The library of local layout images: every media catalog entry with its
// thumbnail, type, size, source, use by layouts and date; searching,
// filtering and sorting; adding an image from a file; deleting ticked
// images; the detail pane of one entry beside the table; and the banner that
// offers to rebuild a catalog that could not be read. In pick mode a tap on
// an entry closes the page with the entry's local image reference.
#include "ui/widgets/page_scaffold.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelzo {

class AppContext;

namespace layout {
class LayoutModel;
}

namespace media {

class MediaDetailPane;
class MediaFilterModel;
class MediaTableModel;
class MediaTableView;
class MediaThumbnails;

struct MediaManagerOptions {
    bool pickMode = false;
    // The layout open on the screen that opened the page, possibly unsaved,
    // and its device record: its references count instead of the stored ones.
    std::shared_ptr<const layout::LayoutModel> layout;
    std::optional<qint64> deviceId;

    // From the route's arguments "pickMode" (picking only when it is the
    // value true), "layout" (a std::shared_ptr<const layout::LayoutModel>) and "deviceId".
    static MediaManagerOptions fromArguments(const QVariantMap &arguments);
};

class MediaManagerPage : public PageScaffold
{
    Q_OBJECT
public:
    MediaManagerPage(AppContext &context, const QVariantMap &arguments, QWidget *parent = nullptr);
    MediaManagerPage(AppContext &context, MediaManagerOptions options, QWidget *parent = nullptr);
    ~MediaManagerPage() override;

    bool pickMode() const { return m_options.pickMode; }
    // Usage filters and the orphan wording count the open layout.
    bool liveLayoutAware() const { return m_options.pickMode || m_options.layout != nullptr; }
    bool loading() const { return m_loading; }
    bool catalogReadOnly() const { return m_catalogReadOnly; }
    std::optional<QString> errorText() const { return m_error; }
    int orphanCount() const { return m_orphanCount; }
    qint64 orphanBytes() const { return m_orphanBytes; }
    QString detailSha() const;

    MediaTableModel *tableModel() const { return m_table; }
    MediaFilterModel *rows() const { return m_rows; }
    MediaTableView *tableView() const { return m_view; }
    MediaDetailPane *detailPane() const { return m_pane; }
    MediaThumbnails *thumbnails() const { return m_thumbnails; }

    // Catalog, usage and orphan figures read again; the list, the ticks and
    // the detail entry stay where they still exist.
    void reload();
    void preload();
    QCoro::Task<> deleteSelected();
    QCoro::Task<> rebuildCatalog();
    // Pick mode: closes the page with the entry's reference; browse mode:
    // shows the entry in the detail pane.
    void tapRow(const QString &sha);

Q_SIGNALS:
    void reloaded();
    // Pick mode: the reference the page closes with.
    void picked(const QString &reference);

private:
    void showOrphanLine();
    QWidget *buildBanner();
    QWidget *buildFilterRow();
    QWidget *buildContent();
    QWidget *buildSelectionBar();
    void buildActions();
    void connectFilters();
    void updateView();
    void updateSelection();
    void updateDetail();
    void showMessage(const QString &text);

    AppContext &m_context;
    MediaManagerOptions m_options;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_catalogReadOnly = false;
    int m_orphanCount = 0;
    qint64 m_orphanBytes = 0;

    MediaThumbnails *m_thumbnails;
    MediaTableModel *m_table;
    MediaFilterModel *m_rows;

    QLabel *m_orphanLine = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_deleteSelectedButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QFrame *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_usageBox = nullptr;
    QComboBox *m_sourceBox = nullptr;
    QComboBox *m_categoryBox = nullptr;
    QComboBox *m_sortBox = nullptr;
    QToolButton *m_direction = nullptr;
    QStackedWidget *m_listFaces = nullptr;
    QLabel *m_emptyText = nullptr;
    MediaTableView *m_view = nullptr;
    QWidget *m_paneArea = nullptr;
    MediaDetailPane *m_pane = nullptr;
    QFrame *m_selectionBar = nullptr;
    QLabel *m_selectionCount = nullptr;
    QPushButton *m_selectionDelete = nullptr;
};

} // namespace media
} // namespace kelzo
