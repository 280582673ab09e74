#pragma once

// The page on which the pages of a layout are managed in one go: their
// order, names, navigation icons and colours, whether each shows in the
// navigation, and adding, duplicating and removing pages. Everything is done
// on a copy of the layout; Save hands the copy back with the order and the
// names, Cancel (or Back) hands back nothing.
#include "core/layout/document/page_configuration.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMetaType>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo {
class DevicePage;
class PageScaffold;
}

namespace kelzo::layout {

class LayoutDocument;

// How a page added here can start besides blank: each fills that page of the
// screen's copy of the layout, shown over `over`. Either may be empty, and is
// then not offered.
struct PageStarters
{
    std::function<QCoro::Task<std::optional<QString>>(QWidget *over, std::shared_ptr<LayoutDocument> draft,
                                                      QString pageId)>
        fromTemplate;
    std::function<QCoro::Task<>(QWidget *over, std::shared_ptr<LayoutDocument> draft, QString pageId)> fromKit;
};

class ConfigurePagesPage : public QWidget
{
    Q_OBJECT
public:
    ConfigurePagesPage(std::shared_ptr<LayoutModel> draft, QString currentPageId, PageStarters starters = {},
                       QWidget *parent = nullptr);

    const std::shared_ptr<LayoutModel> &draft() const { return m_draft; }
    QStringList orderedIds() const { return m_orderedIds; }
    PageScaffold *scaffold() const { return m_scaffold; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *addButton() const { return m_add; }
    // The row at a position and its parts, found by object name
    // ("nameField", "iconButton", "colorButton", "visibilityButton",
    // "duplicateButton", "removeButton", "dragHandle", "controlCount").
    QFrame *row(int index) const;
    template <typename T>
    T *rowPart(int index, const QString &name) const
    {
        QFrame *frame = row(index);
        return frame ? frame->findChild<T *>(name) : nullptr;
    }

    // Moves the row at `from` so that it ends up at `to`.
    void moveRow(int from, int to);
    QCoro::Task<> addPage();
    void duplicatePage(int index);
    QCoro::Task<> removePage(int index);
    QCoro::Task<> pickPageIcon(QString pageId);
    QCoro::Task<> pickPageColor(QString pageId);
    // The result Save closes with.
    ConfigurePagesDialogResult result();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PagePtr pageById(const QString &id) const;
    void syncDraftPageOrder();
    void rebuildRows(int focusRow = -1);
    QFrame *buildRow(int index);
    void close(const std::optional<ConfigurePagesDialogResult> &result);

    std::shared_ptr<LayoutModel> m_draft;
    // The catalogs edit the copy through it.
    std::shared_ptr<LayoutDocument> m_draftDocument;
    PageStarters m_starters;
    QString m_currentPageId;
    QStringList m_orderedIds;
    QHash<QString, QString> m_names;
    PageScaffold *m_scaffold;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    QList<QFrame *> m_rowFrames;
    QToolButton *m_add;
    QPushButton *m_cancel;
    QPushButton *m_save;
    int m_dragFrom = -1;
    bool m_closed = false;
};

// Opens the page over the host on a copy of the layout; none for a layout
// without pages, on Cancel or Back.
QCoro::Task<std::optional<ConfigurePagesDialogResult>> showConfigurePagesDialog(DevicePage *host,
                                                                                QString currentPageId,
                                                                                const LayoutModel &layout,
                                                                                PageStarters starters = {});

// The icon picker of a page row: a pick, an empty pick for the default
// icon ("Default"), or none for Cancel.
QCoro::Task<std::optional<std::optional<qint64>>> showPageNavIconPicker(QWidget *context,
                                                                        std::optional<qint64> current);

} // namespace kelzo::layout

Q_DECLARE_METATYPE(kelzo::layout::ConfigurePagesDialogResult)
