/*
 * Shows the ports as cards, a page at a time, and saves their edited names and types. The edits
 * live in PortEditorModel; the cards are a throwaway view that drawCards() builds anew from the
 * rows after a change of page, type or size. Loading and choosing a page size both pass through
 * setItemsPerPage(), then paginate(), then drawCards(), so the page numbers, the range of entries
 * and the cards stay in step. save() validates first, sends only if there are changes and no
 * changed name is too long, and covers the cards with a busy view meanwhile.
 */
#include "ui/devices/kinds/vlan_switch/port_cards_page.h"

#include "core/devices/framework/device_object.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include "ui/base/theme.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QCoro/QCoroTimer>
#include <QDebug>

namespace kelzo::vlanswitch {

namespace {

// The roles as the cards name them: a plain switch port is "Mgmt".
const QString kMgmt = QStringLiteral("Mgmt");

// For showing only: the model keeps kSwitch, and changePortType() turns "Mgmt" back into it.
QString shownType(const QString &type)
{
    return type == kSwitch ? kMgmt : type;
}

QColor roleColour(const QString &role)
{
    if (role == kInput)
        return QColor(0xFF, 0x98, 0x00);
    if (role == kOutput)
        return QColor(0x21, 0x96, 0xF3);
    // Every other role is gray, so kSwitch and its shown name "Mgmt" get the same dot.
    return Qt::gray;
}

// A dot in the role's colour.
QIcon roleMark(const QString &role)
{
    QPixmap mark(20, 20);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(roleColour(role));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 16, 16);
    return QIcon(mark);
}

} // namespace

PortCardsPage::PortCardsPage(DeviceObject *device, VlanPortEditing *ports, QWidget *parent)
    : QWidget(parent), m_device(device), m_ports(ports), m_model(new PortEditorModel(device, ports, this))
{
    setObjectName(QStringLiteral("portNameChangePage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(QStringLiteral("Port Management"), this);
    outer->addWidget(m_scaffold);
    auto *refresh = new QToolButton(m_scaffold);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(materialIcon(QStringLiteral("refresh")));
    refresh->setToolTip(QStringLiteral("Reset to last saved state"));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, &PortCardsPage::reload);
    m_scaffold->addAction(refresh);

    m_stack = new QStackedWidget(m_scaffold);
    auto *busy = new QWidget(m_stack);
    auto *busyLayout = new QVBoxLayout(busy);
    auto *spinner = new QProgressBar(busy);
    spinner->setRange(0, 0);
    spinner->setFixedWidth(120);
    spinner->setTextVisible(false);
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // The busy view must be added first and the body second, because save() switches between them
    // by the indexes 0 and 1.
    m_stack->addWidget(busy);

    auto *body = new QWidget(m_stack);
    auto *column = new QVBoxLayout(body);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Items per page:"), body));
    m_pageSize = new QComboBox(body);
    m_pageSize->setObjectName(QStringLiteral("pageSize"));
    for (int n : {5, 10, 15, 20, 24})
        m_pageSize->addItem(QString::number(n), n);
    // "All" carries an invalid QVariant, which the handler below turns into an empty optional,
    // meaning no limit.
    m_pageSize->addItem(QStringLiteral("All"), QVariant());
    m_pageSize->setCurrentIndex(1);
    // `activated` is sent only for a choice by the user, so the setCurrentIndex() calls here and
    // in load() do not page the list by themselves.
    connect(m_pageSize, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_pageSize->itemData(index);
        setItemsPerPage(value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt);
    });
    top->addWidget(m_pageSize);
    top->addStretch();
    m_topPageText = new QLabel(body);
    top->addWidget(m_topPageText);
    column->addLayout(top);

    auto *scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_gridHolder = new QWidget(scroll);
    new QVBoxLayout(m_gridHolder);
    scroll->setWidget(m_gridHolder);
    column->addWidget(scroll, 1);
    m_empty = new QLabel(QStringLiteral("No ports configured or found."), body);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_previous = new QPushButton(QStringLiteral("Previous Page"), body);
    connect(m_previous, &QPushButton::clicked, this, [this] { goToPage(m_currentPage - 1); });
    bottom->addWidget(m_previous);
    m_bottomPageText = new QLabel(body);
    bottom->addWidget(m_bottomPageText);
    m_next = new QPushButton(QStringLiteral("Next Page"), body);
    connect(m_next, &QPushButton::clicked, this, [this] { goToPage(m_currentPage + 1); });
    bottom->addWidget(m_next);
    bottom->addStretch();
    column->addLayout(bottom);
    m_stack->addWidget(body);
    m_stack->setCurrentWidget(body);
    m_scaffold->setBody(m_stack);

    // A child of the page itself and in no layout, so that it floats over the cards; resizeEvent()
    // places it.
    m_save = new QToolButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIcon(materialIcon(QStringLiteral("save"), Qt::black, 28));
    m_save->setToolTip(QStringLiteral("Save"));
    m_save->setFixedSize(56, 56);
    setButtonKind(m_save, ButtonKind::floating);
    connect(m_save, &QToolButton::clicked, this, [this] { detachShown(this, save(), QStringLiteral("Saving the port names")); });

    // The device's state in memory: the page reads no switch.
    load(false);
}

void PortCardsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 24 pixels from the right edge and 64 from the bottom: on a page of 400 by
    // 800 the 56 pixel button goes to 320, 680.
    m_save->move(width() - m_save->width() - 24, height() - m_save->height() - 64);
    m_save->raise();
    // The number of columns follows the window's width, so a new size can call for another
    // arrangement.
    drawCards();
}

void PortCardsPage::load(bool resetPageSize)
{
    m_model->initializeRows();
    if (resetPageSize) {
        // The number and the combo box are set separately, as setting the index in code does not
        // run the handler. Index 1 is the entry for 10, and the two must agree.
        m_chosenPerPage = 10;
        m_pageSize->setCurrentIndex(1);
    }
    // Always returns to the first page, and draws the cards of the rows just set up.
    setItemsPerPage(m_chosenPerPage);
}

void PortCardsPage::paginate()
{
    const int count = entryCount();
    // The range is half open: m_last is one past the last entry shown. With 24 entries and 10 a
    // page, the third page (m_currentPage 2) gives 20 and 24, as 30 is cut to the count. With no
    // entries both are 0.
    m_first = qBound(0, m_currentPage * m_itemsPerPage, count);
    m_last = qBound(0, m_first + m_itemsPerPage, count);
    drawCards();
}

void PortCardsPage::goToPage(int page)
{
    // Pages count from 0. A page out of range is ignored, so the current one stays.
    if (page < 0 || page >= m_totalPages)
        return;
    m_currentPage = page;
    paginate();
}

void PortCardsPage::setItemsPerPage(std::optional<int> count)
{
    const int entries = entryCount();
    m_chosenPerPage = count;
    // An empty `count` puts all entries on one page. m_chosenPerPage keeps the wish itself, so
    // that a later load can apply it to another number of entries.
    m_itemsPerPage = count.value_or(entries);
    m_currentPage = 0;
    // Rounds up: 24 entries at 10 a page make (24 + 9) / 10 = 3 pages. No entries still make one
    // page, which avoids a division by zero under "All" and lets the text read "Page 1 of 1".
    m_totalPages = entries == 0 || m_itemsPerPage <= 0 ? 1 : (entries + m_itemsPerPage - 1) / m_itemsPerPage;
    paginate();
}

QString PortCardsPage::pageText() const
{
    return QStringLiteral("Page %1 of %2").arg(m_currentPage + 1).arg(m_totalPages);
}

QStringList PortCardsPage::cardTitles() const
{
    // Covers the page shown, not all the entries.
    QStringList titles;
    for (int i = m_first; i < m_last; ++i)
        titles << m_model->rowLabel(i);
    return titles;
}

QLineEdit *PortCardsPage::nameField(int entry) const
{
    // Null for an entry on another page as well as for one out of range. The pointer is good only
    // until the next drawCards().
    return m_fields.value(entry);
}

QString PortCardsPage::portType(int entry) const
{
    // The role under its shown name; an entry out of range gives an empty string.
    return entry >= 0 && entry < entryCount() ? shownType(m_model->rows().at(entry).type) : QString();
}

QStringList PortCardsPage::errors(int entry) const
{
    return entry >= 0 && entry < entryCount() ? m_model->rows().at(entry).invalidFields : QStringList();
}

QStringList PortCardsPage::changes(int entry) const
{
    return entry >= 0 && entry < entryCount() ? m_model->rows().at(entry).changedFields : QStringList();
}

// Replaces all the cards by new ones for m_first to m_last, so the range must be set beforehand.
// Pointers to the former cards' widgets must not be kept over this call.
void PortCardsPage::drawCards()
{
    m_topPageText->setText(pageText());
    m_bottomPageText->setText(pageText());
    m_previous->setEnabled(m_currentPage >= 1);
    m_next->setEnabled(m_currentPage < m_totalPages - 1);
    const bool empty = m_first >= m_last;
    m_empty->setVisible(empty);
    // The grid holder sits in the scroll area's viewport, so its grandparent is the scroll area.
    // Hiding that leaves the room to the "No ports" label.
    m_gridHolder->parentWidget()->parentWidget()->setVisible(!empty);

    // The redraw can come from a signal of a widget inside the old grid, such as Return in a name
    // field, so the grid may not be deleted at once. It is hidden because it lives on until the
    // event loop removes it.
    if (m_grid) {
        m_grid->hide();
        m_grid->deleteLater();
    }
    // Indexed by entry, not by place on the page; entries on other pages stay null.
    m_fields = QList<QLineEdit *>(entryCount(), nullptr);
    m_grid = new QWidget(m_gridHolder);
    m_gridHolder->layout()->addWidget(m_grid);
    m_grid->show();
    auto *grid = new QGridLayout(m_grid);
    grid->setSpacing(12);
    const int w = window() ? window()->width() : width();
    // A window 900 wide gets three columns; one of exactly 800 gets two, as the limits themselves
    // belong to the smaller number.
    const int columns = w > 1200 ? 4 : w > 800 ? 3 : w > 500 ? 2 : 1;
    for (int i = m_first; i < m_last; ++i) {
        const PortEditorModel::Row &row = m_model->rows().at(i);
        auto *card = new QFrame(m_grid);
        card->setObjectName(QStringLiteral("portCard"));
        setCard(card);
        auto *layout = new QVBoxLayout(card);
        auto *head = new QHBoxLayout;
        auto *title = new QLabel(m_model->rowLabel(i), card);
        setTextRole(title, TextRole::strong);
        head->addWidget(title);
        head->addStretch();
        const QString role = shownType(row.type);
        auto *badge = new QPushButton(role + QStringLiteral(" \u25BE"), card);
        badge->setObjectName(QStringLiteral("roleBadge"));
        badge->setIcon(roleMark(row.type));
        setButtonKind(badge, ButtonKind::compact);
        // Takes the entry's index by value, since `row` is only a reference for this turn of the
        // loop.
        connect(badge, &QPushButton::clicked, this, [this, i] { showPortTypeDialog(i); });
        head->addWidget(badge);
        layout->addLayout(head);
        auto *field = new QLineEdit(row.alias, card);
        field->setPlaceholderText(QStringLiteral("Name"));
        field->setAccessibleName(QStringLiteral("Name"));
        // Connected after the field got its text, so filling it does not count as an edit. Typing
        // goes to the model without a redraw, which would replace the field under the cursor.
        connect(field, &QLineEdit::textChanged, this, [this, i](const QString &text) { m_model->editAlias(i, text); });
        // Return checks the names and redraws, so that the marks for errors and changes appear.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            validate();
            drawCards();
        });
        layout->addWidget(field);
        m_fields[i] = field;
        if (row.invalidFields.contains(kAlias)) {
            auto *error = new QLabel(QStringLiteral("Too long"), card);
            setTextRole(error, TextRole::error);
            layout->addWidget(error);
        }
        if (!row.changedFields.isEmpty()) {
            auto *modified = new QLabel(card);
            modified->setObjectName(QStringLiteral("modifiedMark"));
            modified->setText(QStringLiteral("\u270E Modified"));
            setTextColor(modified, QColor(0xFF, 0x98, 0x00));
            layout->addWidget(modified);
        }
        layout->addStretch();
        // Counts from the page's first entry, so each page starts at the top left. With three
        // columns the seventh card has n = 6 and goes to row 2, column 0.
        const int n = i - m_first;
        grid->addWidget(card, n / columns, n % columns);
    }
    // Equal stretch for the unfilled columns too, so a single card on a wide page takes its share
    // of the width and not all of it.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    // An empty row after the last one takes the spare height and keeps the cards at the top.
    grid->setRowStretch(grid->rowCount(), 1);
}

void PortCardsPage::showPortTypeDialog(int entry)
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("portTypeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Change Port Type - %1").arg(m_model->localPortNumber(entry)));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(dialog->windowTitle(), dialog);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Select new port type:"), dialog));
    for (const QString &role : {kInput, kOutput, kMgmt}) {
        auto *row = new QPushButton(role, dialog);
        row->setObjectName(QStringLiteral("role_") + role);
        row->setIcon(roleMark(role));
        setButtonKind(row, ButtonKind::bare);
        // The dialog is the connection's context, and it deletes itself once closed. The type is
        // changed before accept(), so the cards are already redrawn when it goes.
        connect(row, &QPushButton::clicked, dialog, [this, dialog, entry, role] {
            changePortType(entry, role);
            dialog->accept();
        });
        layout->addWidget(row);
    }
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    dialog->open();
}

void PortCardsPage::changePortType(int entry, const QString &type)
{
    if (entry < 0 || entry >= entryCount())
        return;
    // Translates the shown name back, as the model knows a plain port as kSwitch.
    m_model->setPortType(entry, type == kMgmt ? kSwitch : type);
    validate();
    drawCards();
}

void PortCardsPage::validate()
{
    m_model->validateAll();
}

QCoro::Task<void> PortCardsPage::save()
{
    // The page may be closed during the waits below, so after each of them it is reached only once
    // `self` has been checked.
    QPointer<PortCardsPage> self(this);
    // m_saving keeps a second save from starting while one is under way.
    if (m_saving || !m_device)
        co_return;
    m_saving = true;
    m_stack->setCurrentIndex(0);
    m_save->setEnabled(false);
    // Brings invalidFields up to date before the rows are looked through, as typing alone does not
    // validate here.
    validate();
    // Ends the busy state and redraws. Every early return below that leaves the page in place for
    // the user to go on must call it first, or the cards stay covered and the button disabled.
    const auto finish = [self] {
        if (!self)
            return;
        self->m_saving = false;
        self->m_stack->setCurrentIndex(1);
        self->m_save->setEnabled(true);
        self->drawCards();
    };
    const QList<PortEditorModel::Row> &rows = m_model->rows();
    QStringList refusedNames;
    bool anyChange = false;
    // Only changed rows are looked at, so a name that is too long but was not edited does not hold
    // up the save.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).changedFields.isEmpty())
            continue;
        anyChange = true;
        // A name the switch would cut or refuse is not sent.
        if (rows.at(i).invalidFields.contains(kAlias))
            refusedNames << m_model->rowLabel(i);
    }
    if (!anyChange) {
        showRSnackbar(QStringLiteral("No changes detected."), 2);
        finish();
        co_return;
    }
    // One such name stops the whole save: nothing is sent, not even the other rows' changes, and
    // the edits stay in the cards for correction.
    if (!refusedNames.isEmpty()) {
        openMessageDialog(this, QStringLiteral("Error"),
                          QStringLiteral("Names longer than %1 characters: ").arg(m_model->rules().maxNameLength)
                              + refusedNames.join(QStringLiteral(", ")));
        finish();
        co_return;
    }
    try {
        const PortEditorModel::SaveResult result = co_await m_model->saveChangedRows();
        // Keeps the busy view up for half a second more after the rows are saved. This is a wait
        // too, hence the check of the page after it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(500));
        if (!self || !m_device)
            co_return;
        QStringList failed;
        // The result names the refused rows by index, and they are turned into the labels the
        // cards show.
        for (const int i : result.refused)
            failed << m_model->rowLabel(i);
        // Called even when some ports were refused, as others may have been changed.
        m_ports->portEditsDone();
        if (failed.isEmpty())
            openMessageDialog(this, QStringLiteral("Success"), QStringLiteral("Port names updated successfully."));
        else
            openMessageDialog(this, QStringLiteral("Error"), QStringLiteral("These ports could not be updated on the switch: ")
                                                                 + failed.join(QStringLiteral(", ")));
    } catch (const std::exception &error) {
        // Logged before `self` is checked, so that a failure is on record even if the page has
        // been closed.
        qInfo().noquote() << QStringLiteral("Error during save: ") + QString::fromUtf8(error.what());
        if (self)
            openMessageDialog(this, QStringLiteral("Error"),
                              QStringLiteral("An error occurred while saving: ") + QString::fromUtf8(error.what()));
    }
    // Reached after success, refusals and exceptions alike; it checks `self` on its own.
    finish();
}

void PortCardsPage::reload()
{
    // Also returns to 10 a page and to the first page, unlike the load at construction, which
    // keeps the chosen size.
    load(true);
    showRSnackbar(QStringLiteral("Fields reset to last saved state."), 2);
}

} // namespace kelzo::vlanswitch
