/*
 * Shows the commands as a scrolling list of sections and rows, drawn from a list model that holds
 * the filter, view mode, selection and open state. A user action changes the model and then calls
 * redraw, which throws the old widgets away and builds new ones. An edit of the layout takes a
 * longer way: the document's changed signal leads to refresh, which gives the model new contents
 * before it redraws. Until the deferred load has run, both steps stop early and the spinner stays.
 * Since widgets live only until the next redraw, whatever must survive one belongs in the model or
 * has to be saved and restored by redraw.
 */
#include "ui/layout/commands/command_library_page.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/exec/scheduler/scheduler_command_library.h"
#include "core/layout/model/layout_device.h"
#include "ui/base/theme.h"
#include "ui/layout/commands/command_folder_actions.h"
#include "ui/layout/commands/command_library_actions.h"
#include "ui/layout/commands/command_library_header.h"
#include "ui/layout/commands/command_row.h"
#include "ui/layout/commands/command_section.h"
#include "ui/layout/model/layout_edit_advice.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QCheckBox>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Gives 0 for a device whose record has no id set.
qint64 deviceRecordId(const Device &device)
{
    return device.item.id.isSet() ? device.item.id.get() : 0;
}

// Without a filter the whole section is counted, with one only what matches: a folder of 5
// commands with 2 hits reads "5 command(s)" or "2 command(s) matching filter".
QString countText(const CommandListModel &model, const CommandListModel::Section &section)
{
    return model.query().isEmpty() ? QString::number(section.commands.size()) + QStringLiteral(" command(s)")
                                   : QString::number(section.shown.size()) + QStringLiteral(" command(s) matching filter");
}

} // namespace

// Builds the frame, wires the header and puts the reading of the commands off to loadLayout. A
// document passed in is used as it is; only a null one makes the page open the device's own.
CommandLibraryPage::CommandLibraryPage(AppContext &context, std::shared_ptr<Device> device,
                                       std::shared_ptr<LayoutDocument> document, QWidget *parent)
    : QWidget(parent), m_context(context), m_device(std::move(device)), m_document(std::move(document))
{
    setObjectName(QStringLiteral("commandLibraryPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new CommandLibraryHeader(this);
    column->addWidget(m_header);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("commandList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(m_scroll);
    column->addWidget(m_scroll, 1);
    // Both helpers come before the connections that name them, and the folder operations are built
    // on the command operations, so this order must stay.
    m_actions = new CommandLibraryActions(*this);
    m_folderActions = new CommandFolderActions(*this, *m_actions);

    connect(m_header, &CommandLibraryHeader::selectionModeToggled, this,
            [this] { setSelectionMode(!m_model.selectionMode()); });
    // Text typed while the page is still loading is kept in the model; the redraw then updates
    // only the header, and the filter takes effect with the first list drawn.
    connect(m_header, &CommandLibraryHeader::filterChanged, this, [this](const QString &text) {
        m_model.setFilterText(text);
        redraw();
    });
    connect(m_header, &CommandLibraryHeader::listAndUiMenuSelected, this, &CommandLibraryPage::onListAndUiMenuSelection);
    connect(m_header, &CommandLibraryHeader::selectAllFiltered, this, &CommandLibraryPage::selectAllFilteredCommands);
    connect(m_header, &CommandLibraryHeader::clearSelection, this, &CommandLibraryPage::clearCommandSelection);
    connect(m_header, &CommandLibraryHeader::newCommandClicked, m_actions, &CommandLibraryActions::showCreateCommandPage);
    connect(m_header, &CommandLibraryHeader::newFolderClicked, this,
            [this] { detachShown(this, m_folderActions->addFolder(), QStringLiteral("Adding a folder")); });
    connect(m_header, &CommandLibraryHeader::insertOnLayoutClicked, this, [this] {
        detachShown(this, m_actions->insertCommandsOnLayout(), QStringLiteral("Inserting commands on the layout"));
    });
    connect(m_header, &CommandLibraryHeader::moveSelectedClicked, this, [this] {
        detachShown(this, m_actions->promptBulkMoveToFolder(), QStringLiteral("Moving the selected commands"));
    });
    connect(m_header, &CommandLibraryHeader::deleteSelectedClicked, this, [this] {
        detachShown(this, m_actions->deleteSelectedCommands(), QStringLiteral("Deleting the selected commands"));
    });
    // Lets eventFilter see the Down key before the field does.
    m_header->filterField()->installEventFilter(this);
    m_header->showState(m_model);
    m_header->filterField()->setFocus();

    // The document is there from the start, so that a change made before the
    // list has loaded is an edit of the open layout like any other.
    try {
        // If opening throws, m_document stays null and redraw later shows the error text in place
        // of the list.
        if (!m_document)
            m_document = m_context.layoutDocuments().open(deviceRecordId(*m_device));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error loading command library: ") + errorText(e);
    }
    // The first frame shows the progress indicator; the list follows.
    m_spinner = new BusySpinner(this, colorScheme().primary);
    m_spinner->setObjectName(QStringLiteral("commandLibraryLoading"));
    // The scroll area now owns the spinner, and the first full redraw deletes it like any other
    // content, which is why the member is a QPointer.
    m_scroll->setWidget(m_spinner);
    // With the page as context the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &CommandLibraryPage::loadLayout);
}

CommandLibraryPage::~CommandLibraryPage()
{
    // The document is shared and may outlive the page. QObject's own cleanup would cut the link
    // only after members such as m_model are gone, so it is cut here, while they still exist.
    // Without a link this does nothing.
    disconnect(m_documentLink);
}

// The reference points into the shared device, which the page keeps alive.
const DeviceItem &CommandLibraryPage::deviceRecord() const
{
    return m_device->item;
}

// Runs once. The device's commands are read here and kept, and each refresh joins them with the
// layout as it is then. If reading them fails the list stays empty, and the layout's own commands
// can still be shown.
void CommandLibraryPage::loadLayout()
{
    try {
        m_deviceCommands = CommandLibrary::convertToLayoutCommands(CommandLibrary::extractDeviceCommands(*m_device));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error loading command library: ") + errorText(e);
    }
    // Connecting this late loses no edit, because the refresh below reads the document's current
    // layout.
    if (m_document)
        m_documentLink = connect(m_document.get(), &LayoutDocument::changed, this, [this] { refresh(); });
    // Must come before refresh, which returns at once while this is set and would leave the
    // spinner up.
    m_loading = false;
    refresh();
}

bool CommandLibraryPage::editLayout(const LayoutChange &change, const std::function<void(LayoutModel &)> &apply)
{
    // The document's notice redraws the list.
    return editLayoutOrAdvise(m_document.get(), this, change, apply);
}

bool CommandLibraryPage::eventFilter(QObject *watched, QEvent *event)
{
    // The key cast is valid only after the type check before it. With no row to go to, as during
    // loading or when nothing matches, Down is left to the field.
    if (watched == m_header->filterField() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && !m_rows.isEmpty() && m_rows.first()) {
        m_rows.first()->setFocus(Qt::TabFocusReason);
        m_scroll->ensureWidgetVisible(m_rows.first(), 0, 24);
        // Consumes the key, so the field does not act on it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Brings the model up to date with the document and then draws. Without a document the contents
// are left alone and redraw shows the error text.
void CommandLibraryPage::refresh()
{
    if (m_loading)
        return;
    if (m_document)
        m_model.setContents(CommandListContents(m_deviceCommands, m_document->layout()));
    redraw();
}

// The label has no parent; the caller must hand it to the scroll area, which then owns it.
QWidget *CommandLibraryPage::centredText(const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextRole(label, TextRole::secondary);
    return label;
}

// Replaces everything in the scroll area by what the model says now, keeping scroll position and
// row focus. The header is updated first, even during loading and when only a message is shown.
void CommandLibraryPage::redraw()
{
    m_header->showState(m_model, m_document && !m_document->layout().pages.isEmpty());
    if (m_loading)
        return;
    // The focus is remembered by command id, because the row widget that has it is about to be
    // replaced.
    QString focusedId;
    for (const QPointer<CommandRow> &row : std::as_const(m_rows))
        if (row && row->hasFocus())
            focusedId = row->commandId();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Cleared before any of the early returns, so a message in place of the list leaves no old
    // rows for the keyboard to reach. A replaced row that still asks to move the focus is then not
    // found by moveFocusFrom.
    m_rows.clear();
    // The old content goes later: a row may be what is telling of the change.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        // takeWidget gives the ownership back, so without this each redraw would leave a whole
        // widget tree behind.
        old->deleteLater();
    }
    if (!m_document) {
        m_scroll->setWidget(centredText(QStringLiteral("commandListError"), QStringLiteral("Error loading command library")));
        return;
    }
    // Tested before the sections, so that a layout without commands is not reported as a filter
    // that matches nothing.
    if (m_model.contents().orderedCommands().isEmpty()) {
        m_scroll->setWidget(centredText(QStringLiteral("commandListEmpty"), QStringLiteral("No commands available")));
        return;
    }
    const QList<CommandListModel::Section> sections = m_model.sections();
    if (sections.isEmpty()) {
        m_scroll->setWidget(centredText(QStringLiteral("commandListNoMatch"), QStringLiteral("No commands match filter")));
        return;
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("commandListContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 4, 12, 12);
    column->setSpacing(8);
    for (const CommandListModel::Section &section : sections)
        column->addWidget(buildSection(section, content));
    column->addStretch(1);
    m_scroll->setWidget(content);
    // Only useful once the new content is in place. The bar limits the value to its range: 900
    // restored on a bar that ends at 400 gives 400.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // When the focus was elsewhere, such as in the filter field, focusedId is empty and no row
    // with an id takes the focus away.
    for (const QPointer<CommandRow> &row : std::as_const(m_rows))
        if (row && row->commandId() == focusedId) {
            row->setFocus();
            break;
        }
}

// Turns one section of the model into its widget: the kind decides the texts, icon and folder
// menu, and the rest is common to all kinds. The caller places the widget in the column.
CommandSection *CommandLibraryPage::buildSection(const CommandListModel::Section &section, QWidget *parent)
{
    using Kind = CommandListModel::Section::Kind;
    CommandSection::Inputs inputs;
    inputs.open = m_model.isOpen(section);
    inputs.countText = countText(m_model, section);
    QString selectLabel;
    switch (section.kind) {
    case Kind::folder:
        inputs.objectName = QStringLiteral("folderSection");
        inputs.icon = QStringLiteral("folder");
        inputs.iconColor = colorScheme().primary;
        inputs.title = section.folder.name;
        inputs.boldTitle = true;
        inputs.folderActions = true;
        selectLabel = QStringLiteral("Select all commands matching filter in folder ") + section.folder.name;
        break;
    case Kind::orphaned:
        inputs.objectName = QStringLiteral("orphanedSection");
        inputs.icon = QStringLiteral("warning");
        // A fixed colour, where the other two kinds take theirs from the colour scheme.
        inputs.iconColor = QColor(0xFFFFB300u);
        inputs.title = QStringLiteral("Invalid folder reference");
        // Replaces the count set above with one that also tells the user what is wrong, and with
        // no filter how to mend it.
        inputs.countText = m_model.query().isEmpty()
                               ? QString::number(section.commands.size())
                                     + QStringLiteral(" command(s) — folderId does not match any folder (e.g. broken JSON "
                                                      "or migration). Use “Move to folder” to fix.")
                               : QString::number(section.shown.size())
                                     + QStringLiteral(" command(s) matching filter — folderId does not match any folder.");
        selectLabel = QStringLiteral("Select all commands matching filter in invalid folder reference section");
        break;
    case Kind::uncategorized:
        inputs.objectName = QStringLiteral("uncategorizedSection");
        inputs.icon = QStringLiteral("folder_off");
        inputs.iconColor = colorScheme().outline;
        inputs.title = QStringLiteral("Uncategorized");
        selectLabel = QStringLiteral("Select all commands matching filter in uncategorized section");
        break;
    }
    // Outside selection mode, or when no command is shown, label and state keep their defaults.
    // The state is worked out from the shown commands alone, so those the filter hides do not
    // affect it.
    if (m_model.selectionMode() && !section.shown.isEmpty()) {
        inputs.selectLabel = selectLabel;
        inputs.selectState = m_model.sectionCheckState(section.shown);
    }
    auto *widget = new CommandSection(inputs, parent);
    // Folder sections share one object name, so the key tells them apart. The prefix keeps ids
    // clear of the fixed names: a folder with the id "orphanedSection" gets "f:orphanedSection".
    widget->setProperty("sectionKey", section.kind == Kind::folder ? QStringLiteral("f:") + section.folder.id
                                                                    : inputs.objectName);
    // The section is captured by value, since the list it came from is gone when redraw returns.
    // The open state goes to the model first, because the redraw replaces this very widget.
    connect(widget, &CommandSection::openChanged, this, [this, section](bool open) {
        m_model.setOpen(section, open);
        redraw();
    });
    // Plain pointers to commands, not copies. The refresh that changes the contents also redraws,
    // so the sections on view are built from the current ones.
    const QList<const LayoutCommand *> shown = section.shown;
    connect(widget, &CommandSection::selectClicked, this, [this, shown] { toggleSectionSelection(shown); });
    if (section.kind == Kind::folder) {
        const QString folderId = section.folder.id;
        connect(widget, &CommandSection::folderActionsRequested, this,
                [this, folderId](QToolButton *anchor) { m_folderActions->showFolderMenu(folderId, anchor); });
    }
    // A closed section gets no rows at all, so the arrow keys pass over its commands.
    if (inputs.open)
        addRows(widget, section);
    return widget;
}

// Appends to m_rows in drawing order. As redraw builds the sections from top to bottom, the index
// in m_rows is the position on screen, which moveFocusFrom relies on.
void CommandLibraryPage::addRows(CommandSection *widget, const CommandListModel::Section &section)
{
    if (section.shown.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No commands in this folder"), widget);
        none->setObjectName(QStringLiteral("emptyFolderText"));
        none->setContentsMargins(16, 4, 8, 8);
        setTextRole(none, TextRole::secondary);
        widget->body()->addWidget(none);
        return;
    }
    const bool orphaned = section.kind == CommandListModel::Section::Kind::orphaned;
    for (const LayoutCommand *command : section.shown) {
        CommandRow::Inputs inputs;
        // A copy, so the row does not depend on the pointer from the model.
        inputs.command = *command;
        inputs.deviceCommand = m_model.contents().isDeviceCommand(command->id);
        // For a command whose folderId is "f9" the note reads: folderId "f9" has no matching
        // folder in this layout.
        if (orphaned)
            inputs.note = QStringLiteral("folderId \"") + command->folderId.value_or(QString())
                          + QStringLiteral("\" has no matching folder in this layout.");
        inputs.mode = m_model.viewMode();
        inputs.selectionMode = m_model.selectionMode();
        inputs.selected = m_model.isSelected(command->id);
        inputs.detailsOpen = m_model.detailsOpen(command->id);
        auto *row = new CommandRow(std::move(inputs), widget);
        connect(row, &CommandRow::tapped, this, &CommandLibraryPage::onRowTapped);
        // The id is used before the redraw, which replaces the row that sent it.
        connect(row, &CommandRow::selectionToggled, this, [this](const QString &id, bool on) {
            m_model.setSelected(id, on);
            redraw();
        });
        connect(row, &CommandRow::moveFocus, this, [this, row](int step) { moveFocusFrom(row, step); });
        connect(row, &CommandRow::moreMenuRequested, m_actions, &CommandLibraryActions::showMoreMenu);
        connect(row, &CommandRow::moveMenuRequested, m_actions, &CommandLibraryActions::showMoveMenu);
        connect(row, &CommandRow::editRequested, m_actions, &CommandLibraryActions::showEditCommandPage);
        connect(row, &CommandRow::deleteRequested, this, [this](const QString &id) {
            detachShown(this, m_actions->deleteCommand(id), QStringLiteral("Deleting the command"));
        });
        widget->body()->addWidget(row);
        m_rows << row;
    }
}

// Gives the sections from top to bottom, the order they were created in. It is empty while the
// spinner or a message fills the scroll area, since those have no section children.
QList<CommandSection *> CommandLibraryPage::sections() const
{
    QWidget *content = m_scroll->widget();
    return content ? content->findChildren<CommandSection *>(QString(), Qt::FindDirectChildrenOnly)
                   : QList<CommandSection *>();
}

// A tap opens or closes the details in the full view only; in other views it does nothing. The
// state is kept in the model, so it outlasts the redraw.
void CommandLibraryPage::onRowTapped(const QString &commandId)
{
    if (m_model.viewMode() != CommandListViewMode::full)
        return;
    m_model.toggleDetails(commandId);
    redraw();
}

// Moves the focus by `step` rows, across section borders. From the first of 5 rows, -1 gives -1
// and leads to the filter field; from the last, +1 gives 5, which is past the end, and the focus
// stays.
void CommandLibraryPage::moveFocusFrom(CommandRow *row, int step)
{
    const qsizetype at = m_rows.indexOf(QPointer<CommandRow>(row));
    // The row belongs to a list that has since been replaced.
    if (at < 0)
        return;
    const qsizetype next = at + step;
    if (next < 0) {
        m_header->filterField()->setFocus();
        return;
    }
    if (next >= m_rows.size() || !m_rows.at(next))
        return;
    m_rows.at(next)->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Setting the focus from code does not scroll the area, so the row is brought into view here,
    // with 24 pixels to spare above or below.
    m_scroll->ensureWidgetVisible(m_rows.at(next), 0, 24);
}

// Like the methods below, it changes only the model and leaves the widgets to redraw, which also
// passes the new state to the header.
void CommandLibraryPage::setSelectionMode(bool on)
{
    m_model.setSelectionMode(on);
    redraw();
}

void CommandLibraryPage::onListAndUiMenuSelection(const QString &value)
{
    // The model answers whether the value calls for a new drawing; on false the widgets stay as
    // they are.
    if (m_model.onListAndUiMenuSelection(value))
        redraw();
}

void CommandLibraryPage::selectAllFilteredCommands()
{
    m_model.selectAllFilteredCommands();
    redraw();
}

void CommandLibraryPage::clearCommandSelection()
{
    m_model.clearCommandSelection();
    redraw();
}

// `shown` is what the section displayed when it was drawn, so commands the filter had hidden are
// not in the list passed on.
void CommandLibraryPage::toggleSectionSelection(const QList<const LayoutCommand *> &shown)
{
    m_model.toggleSectionSelection(shown);
    redraw();
}

} // namespace kelzo::layout
