/*
 * Edits a copy of a layout's pages in a list of rows and hands the copy back on Save.
 * showConfigurePagesDialog clones the layout, opens the page through its host and waits for the
 * value that close() gives the Navigator. Icon, colour and visibility changes go straight into
 * m_draft, while the order lives in m_orderedIds and typed names in m_names until
 * syncDraftPageOrder() and result() write them over. Structural changes end in rebuildRows(),
 * which makes the row widgets anew. Since the dialogs are coroutines, the page may be gone when
 * they resume.
 */
#include "ui/layout/pages/configure_pages_page.h"

#include "core/layout/document/layout_document.h"
#include "core/layout/model/variable_provisioning.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/device_page.h"
#include "ui/layout/model/layout_icon_glyph.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// Draws the swatch for the colour button, filled with the surface colour when the page has none of
// its own. The stored number is read as 32-bit ARGB: 4294901760 is 0xFFFF0000, opaque red.
QIcon colorDot(const std::optional<qint64> &argb)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(argb ? QColor::fromRgba(quint32(*argb)) : colorScheme().surface);
    painter.setPen(QPen(colorScheme().outline, 1));
    // A pen of width 1 reaches half a pixel to each side of the path, so an ellipse from 0.5 to
    // 15.5 fills the 16-pixel pixmap without being cut at the edge.
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    return QIcon(pixmap);
}

QString controlCountText(const PagePtr &page)
{
    const qsizetype count = page ? page->components.size() : 0;
    if (count == 0)
        return QStringLiteral("Empty");
    return QStringLiteral("%1 control%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QToolButton *iconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent,
                        const QColor &color = Qt::white)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(materialIcon(icon, color));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// m_draftDocument is initialised from the member m_draft because the parameter is already moved
// from, so m_draft must stay declared before it. The rows are built last, once the ids, the names
// and the list's layout exist.
ConfigurePagesPage::ConfigurePagesPage(std::shared_ptr<LayoutModel> draft, QString currentPageId,
                                       PageStarters starters, QWidget *parent)
    : QWidget(parent), m_draft(std::move(draft)), m_draftDocument(std::make_shared<LayoutDocument>(m_draft)),
      m_starters(std::move(starters)), m_currentPageId(std::move(currentPageId))
{
    setObjectName(QStringLiteral("configurePagesPage"));
    for (const PagePtr &page : std::as_const(m_draft->pages)) {
        m_orderedIds << page->id;
        m_names.insert(page->id, page->name);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Configure Pages"), this);
    outer->addWidget(m_scaffold);
    m_add = iconButton(QStringLiteral("add"), QStringLiteral("Add page"), QStringLiteral("addPageButton"), m_scaffold);
    connect(m_add, &QToolButton::clicked, this, [this] { detachShown(this, addPage(), QStringLiteral("Adding a page")); });
    m_scaffold->addAction(m_add);
    // Going back by the scaffold counts as closed: close() then pops nothing more, and removePage
    // and the icon and colour pickers drop an answer that arrives later.
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { m_closed = true; });

    auto *body = new QWidget(m_scaffold);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto *intro = new QLabel(QStringLiteral("Manage separate layout spaces for this device."), body);
    intro->setObjectName(QStringLiteral("configurePagesIntro"));
    intro->setAlignment(Qt::AlignHCenter);
    setTextRole(intro, TextRole::secondary);
    column->addWidget(intro);

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("pageRows"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(scroll);
    auto *holder = new QWidget(scroll);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 4, 16, 12);
    m_list = new QWidget(holder);
    m_list->setMaximumWidth(1100);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    m_rows->addStretch(1);
    centre->addWidget(m_list, 1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    auto *footer = new QWidget(body);
    setFooter(footer);
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(16, 8, 16, 8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"), footer);
    m_save->setObjectName(QStringLiteral("saveButton"));
    setAccent(m_save);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addWidget(footer);
    m_scaffold->setBody(body);
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(std::nullopt); });
    connect(m_save, &QPushButton::clicked, this, [this] { close(result()); });
    rebuildRows();
}

PagePtr ConfigurePagesPage::pageById(const QString &id) const
{
    return m_draft->getPageById(id);
}

QFrame *ConfigurePagesPage::row(int index) const
{
    return index >= 0 && index < m_rowFrames.size() ? m_rowFrames.at(index) : nullptr;
}

// Brings the draft's page order in line with m_orderedIds. moveRow changes only the list, so code
// that depends on positions in m_draft->pages has to call this first.
void ConfigurePagesPage::syncDraftPageOrder()
{
    m_draft->reorderPagesById(m_orderedIds);
}

// Builds the rows again from m_orderedIds, then focuses the name field of focusRow if there is
// such a row. Handlers in a row hold the index it was built with, so a change to m_orderedIds must
// be followed by this call.
void ConfigurePagesPage::rebuildRows(int focusRow)
{
    // This can run inside a signal or event of a widget in one of these frames, so they must
    // outlive the call: deleteLater defers the deletion, and hide() frees their space in the
    // layout until then.
    for (QFrame *frame : std::as_const(m_rowFrames)) {
        frame->hide();
        frame->deleteLater();
    }
    m_rowFrames.clear();
    for (int i = 0; i < m_orderedIds.size(); ++i) {
        QFrame *frame = buildRow(i);
        m_rows->insertWidget(i, frame);
        frame->show();
        m_rowFrames << frame;
    }
    // Placed now, not on a later turn of the loop, so no row shows at the
    // list's corner meanwhile.
    m_rows->activate();
    if (QFrame *frame = row(focusRow))
        if (auto *name = frame->findChild<QLineEdit *>(QStringLiteral("nameField")))
            name->setFocus();
}

// Builds the row for the page at index. The name, icon and colour handlers go by the id, which
// survives reordering; duplicate and remove go by the index. If the draft has no page with that
// id, the row still appears, with icon, colour and visibility disabled.
QFrame *ConfigurePagesPage::buildRow(int index)
{
    const QString id = m_orderedIds.at(index);
    const PagePtr page = pageById(id);
    auto *frame = new QFrame(m_list);
    frame->setObjectName(QStringLiteral("pageRow"));
    setOutlined(frame);
    setCurrentRow(frame, id == m_currentPageId);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    auto *handle = new QLabel(frame);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setPixmap(materialIcon(QStringLiteral("drag_indicator"), colorScheme().onSurfaceVariant).pixmap(22, 22));
    handle->setToolTip(QStringLiteral("Drag to reorder (Alt+Up, Alt+Down)"));
    handle->setCursor(Qt::OpenHandCursor);
    handle->setProperty("row", index);
    handle->installEventFilter(this);
    grid->addWidget(handle, 0, 0);
    auto *position = new QLabel(QString::number(index + 1), frame);
    setTextRole(position, TextRole::strong);
    grid->addWidget(position, 0, 1);
    auto *name = new QLineEdit(m_names.value(id), frame);
    name->setObjectName(QStringLiteral("nameField"));
    name->setPlaceholderText(QStringLiteral("Page name"));
    name->setAccessibleName(QStringLiteral("Page name"));
    name->setProperty("row", index);
    name->installEventFilter(this);
    // Keyed by id, the text survives a rebuild and a move. Typing does not rebuild, so the field
    // keeps its cursor; page->name is written in result().
    connect(name, &QLineEdit::textEdited, this, [this, id](const QString &text) { m_names.insert(id, text); });
    grid->addWidget(name, 0, 2);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    auto *icon = new QPushButton(layoutIconIcon(pageNavIconData(page ? page->navIcon : std::nullopt)),
                                 QStringLiteral("Icon"), frame);
    icon->setObjectName(QStringLiteral("iconButton"));
    icon->setEnabled(bool(page));
    connect(icon, &QPushButton::clicked, this,
            [this, id] { detachShown(this, pickPageIcon(id), QStringLiteral("Choosing a page icon")); });
    auto *color = new QPushButton(colorDot(page ? page->navColor : std::nullopt), QStringLiteral("Color"), frame);
    color->setObjectName(QStringLiteral("colorButton"));
    color->setEnabled(bool(page));
    connect(color, &QPushButton::clicked, this,
            [this, id] { detachShown(this, pickPageColor(id), QStringLiteral("Choosing a page colour")); });
    auto *count = new QLabel(page ? controlCountText(page) : QStringLiteral("Empty"), frame);
    count->setObjectName(QStringLiteral("controlCount"));
    setTextRole(count, TextRole::secondary);
    second->addWidget(icon);
    second->addWidget(color);
    second->addWidget(count);
    second->addStretch(1);
    grid->addLayout(second, 1, 2);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(0);
    const bool visible = !page || page->navVisible;
    auto *visibility = iconButton(visible ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                  !page     ? QStringLiteral("Bottom nav visibility")
                                  : visible ? QStringLiteral("Hide from bottom nav (page jumps still work)")
                                            : QStringLiteral("Show in bottom nav"),
                                  QStringLiteral("visibilityButton"), frame,
                                  visible ? Qt::white : colorScheme().outline);
    visibility->setEnabled(bool(page));
    connect(visibility, &QToolButton::clicked, this, [this, id, index] {
        if (const PagePtr target = pageById(id)) {
            target->navVisible = !target->navVisible;
            rebuildRows(index);
        }
    });
    auto *duplicate = iconButton(QStringLiteral("content_copy"), QStringLiteral("Duplicate page"),
                                 QStringLiteral("duplicateButton"), frame);
    connect(duplicate, &QToolButton::clicked, this, [this, index] { duplicatePage(index); });
    // The list keeps at least one page. removePage tests this again before and after its question,
    // as the count may differ by then.
    const bool removable = m_orderedIds.size() >= 2;
    auto *remove = iconButton(QStringLiteral("delete"),
                              removable ? QStringLiteral("Remove page") : QStringLiteral("Cannot remove the last page"),
                              QStringLiteral("removeButton"), frame, removable ? colorScheme().error : colorScheme().outline);
    remove->setEnabled(removable);
    connect(remove, &QToolButton::clicked, this,
            [this, index] { detachShown(this, removePage(index), QStringLiteral("Removing a page")); });
    actions->addWidget(visibility);
    actions->addWidget(duplicate);
    actions->addWidget(remove);
    grid->addLayout(actions, 0, 3, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(2, 1);
    return frame;
}

// Serves the drag handles and name fields: Alt+Up and Alt+Down move a row by one, and a left press
// on a handle starts a drag that its release ends. Pointer moves in between are not tracked; the
// target follows from where the button was let go.
bool ConfigurePagesPage::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const int index = widget ? widget->property("row").toInt() : -1;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // At either end of the list the key is still consumed but moves nothing: from row 0,
            // Up gives to = -1.
            const int to = index + (key->key() == Qt::Key_Up ? -1 : 1);
            if (to >= 0 && to < m_orderedIds.size())
                moveRow(index, to);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (widget && widget->objectName() == QLatin1String("dragHandle")
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // m_dragFrom doubles as the flag for a drag in progress, -1 meaning none. The
            // highlight and cursor set here are undone by the rebuild that follows the release.
            m_dragFrom = index;
            widget->setCursor(Qt::ClosedHandCursor);
            setCurrentRow(row(index), true);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragFrom >= 0 && widget && widget->objectName() == QLatin1String("dragHandle")) {
            // Reset before the move, so that a later release does not see an old drag. Qt sends
            // the release to the widget that got the press, even with the pointer over another
            // row, so the target has to come from the global position.
            const int from = std::exchange(m_dragFrom, -1);
            const QPoint at = m_list->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            // The row whose middle the pointer passed last is the new place.
            int to = 0;
            // With row centres at y = 30, 100 and 170, a release at y = 120 has passed the first
            // two and gives 1; at y = 10 no row matches and to stays 0.
            for (int i = 0; i < m_rowFrames.size(); ++i)
                if (at.y() >= m_rowFrames.at(i)->geometry().center().y())
                    to = i;
            if (to != from)
                moveRow(from, to);
            else
                rebuildRows();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the page out at from and puts it in at to, counted after the removal: for A, B, C a move
// from 0 to 2 gives B, C, A. A bad from is ignored, while to is clamped into the list. The focus
// follows the moved row, so Alt with an arrow can be pressed repeatedly.
void ConfigurePagesPage::moveRow(int from, int to)
{
    if (from < 0 || from >= m_orderedIds.size())
        return;
    to = std::clamp(to, 0, int(m_orderedIds.size()) - 1);
    if (to == from)
        return;
    m_orderedIds.move(from, to);
    rebuildRows(to);
}

// Lets the user choose how a new page starts and appends it as the last row. The chooser gets one
// callback that inserts a blank page at the end of the draft, and one each for template and kit
// where m_starters provides them.
QCoro::Task<> ConfigurePagesPage::addPage()
{
    const QPointer<ConfigurePagesPage> self(this);
    // The insert callback shares ownership of the draft instead of capturing this, so it does not
    // depend on the widget still being there.
    const std::shared_ptr<LayoutModel> draft = m_draft;
    // Named, not a temporary inside the co_await expression (GCC 12
    // destroys such temporaries twice).
    std::function<PagePtr()> insertBlank = [draft] { return insertBlankPage(*draft, draft->pages.size()); };
    // The catalogs put their template or kit onto the new page of the copy.
    FillPageFromTemplate fillFromTemplate;
    if (m_starters.fromTemplate)
        fillFromTemplate = [self, start = m_starters.fromTemplate, document = m_draftDocument](PagePtr page) {
            return start(self.data(), document, page->id);
        };
    SeedPageFromKit seedFromKit;
    if (m_starters.fromKit)
        seedFromKit = [self, start = m_starters.fromKit, document = m_draftDocument](PagePtr page) {
            return start(self.data(), document, page->id);
        };
    const PagePtr page = co_await insertPageWithTemplateChooser(this, std::move(insertBlank),
                                                                std::move(fillFromTemplate), std::move(seedFromKit));
    if (!page || !self)
        co_return;
    m_orderedIds << page->id;
    m_names.insert(page->id, page->name);
    rebuildRows(int(m_orderedIds.size()) - 1);
}

void ConfigurePagesPage::duplicatePage(int index)
{
    // After earlier moves the draft can still have the old order, and indexOf(source) + 1 would
    // then name a different place than index + 1 does in the list.
    syncDraftPageOrder();
    const PagePtr source = pageById(m_orderedIds.value(index));
    if (!source)
        return;
    const PagePtr copy = m_draft->duplicateOperationPage(*source);
    m_draft->insertPage(m_draft->pages.indexOf(source) + 1, copy);
    ensureVariablesForPage(*copy, *m_draft);
    m_orderedIds.insert(index + 1, copy->id);
    m_names.insert(copy->id, copy->name);
    rebuildRows(index + 1);
}

// Asks before deleting, then takes the page out of the order, the draft and the names together.
// The id is read before the question, because index may name another page once the user has
// answered.
QCoro::Task<> ConfigurePagesPage::removePage(int index)
{
    const QPointer<ConfigurePagesPage> self(this);
    if (m_orderedIds.size() < 2)
        co_return;
    const QString id = m_orderedIds.value(index);
    const PagePtr page = pageById(id);
    if (!page)
        co_return;
    const bool confirmed = co_await showPageDeleteConfirmDialog(this, int(page->components.size()), page->name);
    // The widget can be destroyed or closed while the question is open; self is tested ahead of
    // the members for that reason.
    if (!confirmed || !self || m_closed || m_orderedIds.size() < 2)
        co_return;
    m_orderedIds.removeAll(id);
    m_draft->removePage(id);
    m_names.remove(id);
    syncDraftPageOrder();
    rebuildRows();
}

// pageId is taken by value so that it lives in the coroutine frame past the wait, when the button
// that started this may have been replaced by a rebuild.
QCoro::Task<> ConfigurePagesPage::pickPageIcon(QString pageId)
{
    const QPointer<ConfigurePagesPage> self(this);
    const PagePtr page = pageById(pageId);
    if (!page)
        co_return;
    const std::optional<std::optional<qint64>> pick = co_await showPageNavIconPicker(this, page->navIcon);
    // An empty outer optional means cancelled; an engaged one with an empty inner value is the
    // choice of the default icon and is stored as such.
    if (!pick || !self || m_closed)
        co_return;
    page->navIcon = *pick;
    // The row is looked up afresh since the page may have moved; a page no longer listed gives -1,
    // for which row() returns null and no field takes the focus.
    rebuildRows(int(m_orderedIds.indexOf(pageId)));
}

QCoro::Task<> ConfigurePagesPage::pickPageColor(QString pageId)
{
    const QPointer<ConfigurePagesPage> self(this);
    const PagePtr page = pageById(pageId);
    if (!page)
        co_return;
    const QColor start = page->navColor ? QColor::fromRgba(quint32(*page->navColor)) : colorScheme().primary;
    const std::optional<QColor> color = co_await showLayoutColorPicker(this, start);
    if (!color || !self || m_closed)
        co_return;
    // A fully transparent choice takes the page's own colour away.
    page->navColor = color->alpha() == 0 ? std::nullopt : std::optional<qint64>(color->rgba());
    rebuildRows(int(m_orderedIds.indexOf(pageId)));
}

// Writes the names and the order into the draft and returns it with both. Names are trimmed: "
// Home " becomes "Home", while a name of spaces leaves page->name as it was but still enters
// namesById as an empty string.
ConfigurePagesDialogResult ConfigurePagesPage::result()
{
    ConfigurePagesDialogResult result;
    for (const QString &id : std::as_const(m_orderedIds)) {
        const QString name = m_names.value(id).trimmed();
        if (const PagePtr page = pageById(id); page && !name.isEmpty())
            page->name = name;
        result.namesById.insert(id, name);
    }
    syncDraftPageOrder();
    result.orderedPageIds = m_orderedIds;
    result.draftLayout = m_draft;
    return result;
}

// Pops the page at most once. Cancel passes nullopt, which becomes an invalid QVariant that
// showConfigurePagesDialog cannot convert and so reports as nullopt.
void ConfigurePagesPage::close(const std::optional<ConfigurePagesDialogResult> &result)
{
    if (m_closed)
        return;
    m_closed = true;
    Navigator *navigator = Navigator::of(this);
    if (navigator)
        navigator->pop(result ? QVariant::fromValue(*result) : QVariant());
}

// A null host or a layout without pages ends at once with nullopt. The layout reference is last
// read for the clone, ahead of the co_await, so the caller need not keep it alive during the wait.
QCoro::Task<std::optional<ConfigurePagesDialogResult>> showConfigurePagesDialog(DevicePage *host,
                                                                                QString currentPageId,
                                                                                const LayoutModel &layout,
                                                                                PageStarters starters)
{
    if (!host || layout.pages.isEmpty())
        co_return std::nullopt;
    auto *page = new ConfigurePagesPage(cloneLayoutForPageEditing(layout), currentPageId, std::move(starters));
    const QVariant answer = co_await host->openHeld(page, QStringLiteral("/ConfigurePages"));
    if (!answer.canConvert<ConfigurePagesDialogResult>())
        co_return std::nullopt;
    co_return answer.value<ConfigurePagesDialogResult>();
}

// Shows the icons as a grid of tiles and answers in two layers: nothing for Cancel or a closed
// dialog, an empty inner value for Default, a code point for a tile.
QCoro::Task<std::optional<std::optional<qint64>>> showPageNavIconPicker(QWidget *context, std::optional<qint64> current)
{
    QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("pageIconPicker"));
    dialog->setWindowTitle(QStringLiteral("Page icon"));
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto *title = new QLabel(QStringLiteral("Page icon"), dialog);
    setTextRole(title, TextRole::titleLarge);
    column->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    // Lives in the coroutine frame, which stays alive across the wait, so the button handlers can
    // write to it by reference.
    std::optional<std::optional<qint64>> pick;
    const QList<LayoutIcon> &icons = layoutIconConstants();
    for (qsizetype i = 0; i < icons.size(); ++i) {
        const LayoutIcon icon = icons.at(i);
        auto *tile = new QToolButton(dialog);
        tile->setObjectName(QStringLiteral("icon_") + icon.name);
        tile->setIcon(layoutIconIcon(icon));
        tile->setIconSize(QSize(24, 24));
        tile->setFixedSize(44, 44);
        tile->setToolTip(icon.name);
        tile->setAccessibleName(icon.name);
        tile->setCheckable(true);
        tile->setChecked(current && *current == qint64(icon.codePoint));
        QObject::connect(tile, &QToolButton::clicked, dialog, [&pick, dialog, icon] {
            pick = std::optional<qint64>(icon.codePoint);
            dialog->accept();
        });
        // Six tiles to a row: i = 13 lands in row 2, column 1, counted from 0.
        grid->addWidget(tile, int(i / 6), int(i % 6));
    }
    column->addLayout(grid);
    auto *row = new QHBoxLayout;
    auto *fallback = new QPushButton(QStringLiteral("Default"), dialog);
    fallback->setObjectName(QStringLiteral("defaultButton"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(fallback);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(fallback, &QPushButton::clicked, dialog, [&pick, dialog] {
        // Assigning std::nullopt here would empty the outer optional and look like Cancel; an
        // empty optional<qint64> keeps the outer one engaged.
        pick = std::optional<qint64>();
        dialog->accept();
    });
    co_await execAsync(dialog);
    co_return pick;
}

} // namespace kelzo::layout
