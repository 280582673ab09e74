#pragma once

// The Commands tab of a layout device's page: every command the device can
// run from its layout (its library commands and the layout's own), in the
// layout's folders and display order, with the name filter, three list
// layouts and a selection for bulk work. It shows and edits the device's
// open layout document: a change is a document edit, so the page that shows
// the layout hears of it, and it is saved with the edit session like any
// other edit of the layout.
#include "core/layout/document/layout_document.h"
#include "ui/layout/commands/command_list_model.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;

namespace kelzo {
class AppContext;
class BusySpinner;
}

namespace kelzo {
class DeviceItem;
}

namespace kelzo::layout {

class CommandFolderActions;
class CommandLibraryActions;
class CommandLibraryHeader;
class CommandRow;
class CommandSection;
class Device;

class CommandLibraryPage : public QWidget
{
    Q_OBJECT
public:
    // Without a document, the device's open one (opened here when nothing
    // holds it yet).
    CommandLibraryPage(AppContext &context, std::shared_ptr<Device> device, std::shared_ptr<LayoutDocument> document,
                       QWidget *parent = nullptr);
    ~CommandLibraryPage() override;

    const std::shared_ptr<LayoutDocument> &document() const { return m_document; }
    bool isLoading() const { return m_loading; }
    const CommandListModel &model() const { return m_model; }
    CommandLibraryHeader *header() const { return m_header; }
    QScrollArea *list() const { return m_scroll; }
    // The rows drawn now, top to bottom.
    const QList<QPointer<CommandRow>> &rows() const { return m_rows; }
    QList<CommandSection *> sections() const;
    // The operations behind the tab's buttons and menus.
    CommandLibraryActions *actions() const { return m_actions; }
    CommandFolderActions *folderActions() const { return m_folderActions; }
    AppContext &appContext() const { return m_context; }
    const DeviceItem &deviceRecord() const;

    // The one way a change reaches the layout: one document edit, told as
    // `change`; the page showing the layout rebuilds its timer macros from it
    // and the edit session saves it. False when the layout refuses edits.
    bool editLayout(const LayoutChange &change, const std::function<void(LayoutModel &)> &apply);

    void setSelectionMode(bool on);
    void onListAndUiMenuSelection(const QString &value);
    void selectAllFilteredCommands();
    void clearCommandSelection();
    void toggleSectionSelection(const QList<const LayoutCommand *> &shown);

protected:
    // Down in the filter field goes to the first row.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The operations change the selection and the open folders they make.
    friend class CommandFolderActions;
    friend class CommandLibraryActions;

    void loadLayout();
    // The commands gathered again from the document, then drawn.
    void refresh();
    void redraw();
    QWidget *centredText(const QString &objectName, const QString &text);
    CommandSection *buildSection(const CommandListModel::Section &section, QWidget *parent);
    void addRows(CommandSection *widget, const CommandListModel::Section &section);
    void onRowTapped(const QString &commandId);
    void moveFocusFrom(CommandRow *row, int step);

    AppContext &m_context;
    std::shared_ptr<Device> m_device;
    std::shared_ptr<LayoutDocument> m_document;
    QMetaObject::Connection m_documentLink;
    QList<LayoutCommand> m_deviceCommands;
    CommandListModel m_model;
    bool m_loading = true;
    CommandLibraryHeader *m_header;
    QScrollArea *m_scroll;
    QPointer<BusySpinner> m_spinner;
    QList<QPointer<CommandRow>> m_rows;
    CommandLibraryActions *m_actions;
    CommandFolderActions *m_folderActions;
};

} // namespace kelzo::layout
