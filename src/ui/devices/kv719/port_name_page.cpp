/*
 * Shows the ports of a device as editable cards, one page at a time, and sends changed names and
 * roles on Save. Edits live in lists parallel to _allPorts and indexed by entry, so they outlast
 * the cards, which drawCards discards and rebuilds. _validateInputs marks where those lists differ
 * from the loaded records, and _saveChanges sends just the marked entries. Accepted values are
 * then copied into the records and handed to the device.
 */
#include "ui/devices/kv719/port_name_page.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/switch_cgi.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include "ui/app/theme.h"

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
#include <vector>

namespace kelzo::kv719 {

namespace {

// Compared with the trimmed name in UTF-16 units: 32 pass, 33 are flagged.
constexpr int kMaxNameLength = 32;

// Roles other than these two, such as Mgmt or Unknown, fall through to gray.
QColor roleColour(const QString &role)
{
    if (role == QLatin1String("Input"))
        return QColor(0xFF, 0x98, 0x00);
    if (role == QLatin1String("Output"))
        return QColor(0x21, 0x96, 0xF3);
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

QString cardTitle(const SwitchPort &port)
{
    return QStringLiteral("S%1-P%2").arg(port.switchId).arg(port.number);
}

} // namespace

PortNameChangePage::PortNameChangePage(Device *device_, QWidget *parent) : QWidget(parent), device(device_)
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
    connect(refresh, &QToolButton::clicked, this, &PortNameChangePage::_handleRefresh);
    m_scaffold->addAction(refresh);

    // Index 0 is the busy view and index 1 the body. _saveChanges switches by these numbers, so
    // the order of the two addWidget calls matters.
    m_stack = new QStackedWidget(m_scaffold);
    auto *busy = new QWidget(m_stack);
    auto *busyLayout = new QVBoxLayout(busy);
    auto *spinner = new QProgressBar(busy);
    spinner->setRange(0, 0);
    spinner->setFixedWidth(120);
    spinner->setTextVisible(false);
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(busy);

    auto *body = new QWidget(m_stack);
    auto *column = new QVBoxLayout(body);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Items per page:"), body));
    m_pageSize = new QComboBox(body);
    m_pageSize->setObjectName(QStringLiteral("pageSize"));
    for (int n : {5, 10, 15, 20, 24})
        m_pageSize->addItem(QString::number(n), n);
    // An invalid QVariant stands for All; the handler below turns it into nullopt, which is later
    // replaced by the port count.
    m_pageSize->addItem(QStringLiteral("All"), QVariant());
    m_pageSize->setCurrentIndex(1);
    // activated fires only when the user picks an item, so the setCurrentIndex call in
    // _initializeDataAndPagination does not come back here and paginate again.
    connect(m_pageSize, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_pageSize->itemData(index);
        _changeItemsPerPage(value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt);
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
    connect(m_previous, &QPushButton::clicked, this, [this] { _goToPage(_currentPage - 1); });
    bottom->addWidget(m_previous);
    m_bottomPageText = new QLabel(body);
    bottom->addWidget(m_bottomPageText);
    m_next = new QPushButton(QStringLiteral("Next Page"), body);
    connect(m_next, &QPushButton::clicked, this, [this] { _goToPage(_currentPage + 1); });
    bottom->addWidget(m_next);
    bottom->addStretch();
    column->addLayout(bottom);
    m_stack->addWidget(body);
    m_stack->setCurrentWidget(body);
    m_scaffold->setBody(m_stack);

    m_save = new QToolButton(this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIcon(materialIcon(QStringLiteral("save"), Qt::black, 28));
    m_save->setToolTip(QStringLiteral("Save"));
    m_save->setFixedSize(56, 56);
    setButtonKind(m_save, ButtonKind::floating);
    connect(m_save, &QToolButton::clicked, this, [this] { detachShown(this, _saveChanges(), QStringLiteral("Saving the port names")); });

    // Has to come last: it ends in drawCards, which uses the labels, buttons and grid holder made
    // above.
    _initializeDataAndPagination();
}

// Redraws the cards too, because the column count depends on the window width. Typed text
// survives, as _names holds it.
void PortNameChangePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 24 from the right edge and 64 from the bottom: in a page of 800 by 600 the button lands at
    // 720, 480.
    m_save->move(width() - m_save->width() - 24, height() - m_save->height() - 64);
    m_save->raise();
    drawCards();
}

// Drops unsaved edits and marks, takes the records from the device again and returns to the first
// page. With resetSelection the page size goes back to 10 as well; otherwise the choice is kept.
// Without a device the lists stay empty.
void PortNameChangePage::_initializeDataAndPagination(bool resetSelection)
{
    _allPorts.clear();
    _names.clear();
    _portTypes.clear();
    _loadedTypes.clear();
    _errors.clear();
    _changes.clear();
    if (device)
        _allPorts = device->switchPorts();
    for (const SwitchPort &port : std::as_const(_allPorts)) {
        _names << port.name;
        _portTypes << port.role;
        _loadedTypes << port.role;
        _errors << QStringList();
        _changes << QStringList();
    }
    if (resetSelection) {
        _selectedItemsPerPage = 10;
        m_pageSize->setCurrentIndex(1);
    }
    _itemsPerPage = _selectedItemsPerPage.value_or(int(_allPorts.size()));
    _currentPage = 0;
    // Rounds up, so 24 ports at 10 per page give (24 + 9) / 10 = 3 pages. The tests before it
    // prevent a division by zero and leave one page for an empty list.
    _totalPages = _allPorts.isEmpty() || _itemsPerPage <= 0 ? 1 : int((_allPorts.size() + _itemsPerPage - 1) / _itemsPerPage);
    _updateCurrentPageItems();
}

void PortNameChangePage::_updateCurrentPageItems()
{
    const int count = int(_allPorts.size());
    // The range excludes its end: with 24 ports and 10 per page, page index 2 covers 20 up to 24,
    // cut from 30.
    _firstItem = qBound(0, _currentPage * _itemsPerPage, count);
    _lastItem = qBound(0, _firstItem + _itemsPerPage, count);
    drawCards();
}

void PortNameChangePage::_goToPage(int page)
{
    if (page < 0 || page >= _totalPages)
        return;
    _currentPage = page;
    _updateCurrentPageItems();
}

// Goes back to page 0, since the old page number could lie past the new last page. nullopt puts
// all ports on one page. Edits are untouched.
void PortNameChangePage::_changeItemsPerPage(std::optional<int> value)
{
    _selectedItemsPerPage = value;
    _itemsPerPage = value.value_or(int(_allPorts.size()));
    _currentPage = 0;
    _totalPages = _allPorts.isEmpty() || _itemsPerPage <= 0 ? 1 : int((_allPorts.size() + _itemsPerPage - 1) / _itemsPerPage);
    _updateCurrentPageItems();
}

QString PortNameChangePage::pageText() const
{
    return QStringLiteral("Page %1 of %2").arg(_currentPage + 1).arg(_totalPages);
}

QStringList PortNameChangePage::cardTitles() const
{
    QStringList titles;
    for (int i = _firstItem; i < _lastItem; ++i)
        titles << cardTitle(_allPorts.at(i));
    return titles;
}

// Null for an entry on another page or outside the list. The pointer is good only until the next
// drawCards, which replaces the fields.
QLineEdit *PortNameChangePage::nameField(int entry) const
{
    return m_fields.value(entry);
}

// Rebuilds the cards of the current page from the edit lists. Typing does not call it, so the
// field keeps its cursor while the user writes; the marks catch up on Return, a role change or
// Save.
void PortNameChangePage::drawCards()
{
    m_topPageText->setText(pageText());
    m_bottomPageText->setText(pageText());
    m_previous->setEnabled(_currentPage >= 1);
    m_next->setEnabled(_currentPage < _totalPages - 1);
    const bool empty = _firstItem >= _lastItem;
    m_empty->setVisible(empty);
    // QScrollArea puts its widget inside a viewport, so the grandparent of m_gridHolder is the
    // scroll area. Hiding it leaves the space to the empty text.
    m_gridHolder->parentWidget()->parentWidget()->setVisible(!empty);

    if (m_grid) {
        // The call can come from a signal of a field in this very grid, as with returnPressed.
        // Deleting the grid directly would destroy the sender during its own signal, so deletion
        // waits for the event loop.
        m_grid->hide();
        m_grid->deleteLater();
    }
    m_fields = QList<QLineEdit *>(_allPorts.size(), nullptr);
    m_grid = new QWidget(m_gridHolder);
    m_gridHolder->layout()->addWidget(m_grid);
    m_grid->show();
    auto *grid = new QGridLayout(m_grid);
    grid->setSpacing(12);
    // Width of the whole window, not of the page. The limits are exclusive: 1200 gives 3 columns,
    // 1201 gives 4.
    const int w = window() ? window()->width() : width();
    const int columns = w > 1200 ? 4 : w > 800 ? 3 : w > 500 ? 2 : 1;
    for (int i = _firstItem; i < _lastItem; ++i) {
        auto *card = new QFrame(m_grid);
        card->setObjectName(QStringLiteral("portCard"));
        setCard(card);
        auto *layout = new QVBoxLayout(card);
        auto *head = new QHBoxLayout;
        auto *title = new QLabel(cardTitle(_allPorts.at(i)), card);
        setTextRole(title, TextRole::strong);
        head->addWidget(title);
        head->addStretch();
        const QString role = _portTypes.at(i);
        auto *badge = new QPushButton(role + QStringLiteral(" \u25BE"), card);
        badge->setObjectName(QStringLiteral("roleBadge"));
        badge->setIcon(roleMark(role));
        setButtonKind(badge, ButtonKind::compact);
        connect(badge, &QPushButton::clicked, this, [this, i] { _showPortTypeDialog(i); });
        head->addWidget(badge);
        layout->addLayout(head);
        auto *field = new QLineEdit(_names.at(i), card);
        field->setPlaceholderText(QStringLiteral("Name"));
        field->setAccessibleName(QStringLiteral("Name"));
        connect(field, &QLineEdit::textChanged, this, [this, i](const QString &text) { _names[i] = text; });
        connect(field, &QLineEdit::returnPressed, this, [this] {
            _validateInputs();
            drawCards();
        });
        layout->addWidget(field);
        m_fields[i] = field;
        if (_errors.at(i).contains(QStringLiteral("alias"))) {
            auto *error = new QLabel(QStringLiteral("Too long"), card);
            setTextRole(error, TextRole::error);
            layout->addWidget(error);
        }
        if (!_changes.at(i).isEmpty()) {
            auto *modified = new QLabel(card);
            modified->setObjectName(QStringLiteral("modifiedMark"));
            modified->setText(QStringLiteral("\u270E Modified"));
            setTextColor(modified, QColor(0xFF, 0x98, 0x00));
            layout->addWidget(modified);
        }
        layout->addStretch();
        // Position within the page: with 3 columns, entry 24 on a page that starts at 20 has n = 4
        // and goes to row 1, column 1.
        const int n = i - _firstItem;
        grid->addWidget(card, n / columns, n % columns);
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    // An empty row below the cards takes up the spare height, so a few cards are not stretched to
    // fill the page.
    grid->setRowStretch(grid->rowCount(), 1);
}

// Opens without blocking; the choice arrives later through a click handler, and _changePortType
// applies it. Cancel leaves the lists as they are.
void PortNameChangePage::_showPortTypeDialog(int entry)
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("portTypeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Change Port Type - %1").arg(_allPorts.at(entry).number));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(dialog->windowTitle(), dialog);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Select new port type:"), dialog));
    for (const QString &role : {QStringLiteral("Input"), QStringLiteral("Output"), QStringLiteral("Mgmt")}) {
        auto *row = new QPushButton(role, dialog);
        row->setObjectName(QStringLiteral("role_") + role);
        QPixmap mark(20, 20);
        mark.fill(Qt::transparent);
        {
            QPainter p(&mark);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(roleColour(role));
            p.setPen(Qt::NoPen);
            p.drawEllipse(0, 0, 20, 20);
        }
        row->setIcon(QIcon(mark));
        setButtonKind(row, ButtonKind::bare);
        connect(row, &QPushButton::clicked, dialog, [this, dialog, entry, role] {
            _changePortType(entry, role);
            dialog->accept();
        });
        layout->addWidget(row);
    }
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    dialog->open();
}

// Changes the page's own list only; nothing is sent before Save. An entry outside the list is
// ignored.
void PortNameChangePage::_changePortType(int entry, const QString &type)
{
    if (entry < 0 || entry >= _portTypes.size())
        return;
    _portTypes[entry] = type;
    _validateInputs();
    drawCards();
}

// Rebuilds the marks for the whole list, so a save also finds edits on pages out of view. An
// overlong new name gets both an error and a change mark.
void PortNameChangePage::_validateInputs()
{
    for (int i = 0; i < _allPorts.size(); ++i) {
        _errors[i].clear();
        _changes[i].clear();
        const QString name = _names.at(i).trimmed();
        if (name.size() > kMaxNameLength)
            _errors[i] << QStringLiteral("alias");
        if (name != _allPorts.at(i).name)
            _changes[i] << QStringLiteral("alias");
        if (_portTypes.at(i) != _loadedTypes.at(i))
            _changes[i] << QStringLiteral("modeType");
    }
}

// Applies the result port by port, so one refusal does not undo the others. The page can be
// destroyed while replies are pending, so self is tested after the waits before members are
// touched.
QCoro::Task<void> PortNameChangePage::_saveChanges()
{
    QPointer<PortNameChangePage> self(this);
    // _isLoading keeps a second save from starting while one is still waiting for replies.
    if (_isLoading || !device)
        co_return;
    _isLoading = true;
    m_stack->setCurrentIndex(0);
    m_save->setEnabled(false);
    _validateInputs();
    // Shared by the exits that bring the page back. It captures self rather than this, so calling
    // it after the page is gone does nothing.
    const auto finish = [self] {
        if (!self)
            return;
        self->_isLoading = false;
        self->m_stack->setCurrentIndex(1);
        self->m_save->setEnabled(true);
        self->drawCards();
    };
    QList<int> changed;
    for (int i = 0; i < _changes.size(); ++i)
        if (!_changes.at(i).isEmpty())
            changed << i;
    if (changed.isEmpty()) {
        showRSnackbar(QStringLiteral("No changes detected."), 2);
        finish();
        co_return;
    }
    // A name over the limit is not sent: the switch would cut or refuse it.
    QStringList tooLong;
    for (int i : std::as_const(changed))
        if (_errors.at(i).contains(QStringLiteral("alias")))
            tooLong << cardTitle(_allPorts.at(i));
    if (!tooLong.isEmpty()) {
        openMessageDialog(this, QStringLiteral("Error"), QStringLiteral("Names longer than %1 characters: ").arg(kMaxNameLength)
                                                + tooLong.join(QStringLiteral(", ")));
        finish();
        co_return;
    }
    // A local pointer, because the device member goes away with the page.
    QPointer<Device> target = device;
    QStringList failed;
    try {
        struct Sent
        {
            int entry;
            QCoro::Task<bool> taken;
        };
        // Keeps each task with its entry. QCoro tasks start when called, so this loop begins the
        // requests and the next one collects their results.
        std::vector<Sent> sent;
        for (int i : std::as_const(changed)) {
            const QString name = _names.at(i).trimmed();
            sent.push_back({i, target->setSwitchPort(name, _allPorts.at(i).index, _portTypes.at(i))});
        }
        QList<int> saved;
        QList<int> refused;
        for (Sent &s : sent) {
            // Every reply is awaited; the page is read only once it is known to be open.
            if (co_await std::move(s.taken))
                saved << s.entry;
            else
                refused << s.entry;
        }
        // The page may close or the device vanish during this pause or the replies before it, so
        // both are tested next.
        co_await QCoro::sleepFor(std::chrono::milliseconds(500));
        if (!self || !target)
            co_return;
        for (int i : std::as_const(refused))
            failed << cardTitle(_allPorts.at(i));
        for (int i : std::as_const(saved)) {
            const QString name = _names.at(i).trimmed();
            // The record takes the trimmed name, the same form that was sent, so the next
            // comparison finds no change.
            _allPorts[i].name = name;
            // Unknown is not written back, so the record keeps the role it had.
            if (_portTypes.at(i) != QLatin1String("Unknown")) {
                _allPorts[i].role = _portTypes.at(i);
                _loadedTypes[i] = _portTypes.at(i);
            }
        }
        _updateDevicePortsFromFullList();
        if (failed.isEmpty())
            openMessageDialog(this, QStringLiteral("Success"), QStringLiteral("Port names updated successfully."));
        else
            openMessageDialog(this, QStringLiteral("Error"), QStringLiteral("These ports could not be updated on the switch: ")
                                                    + failed.join(QStringLiteral(", ")));
        // Runs after the records are updated, so refused entries keep their change mark and the
        // next Save sends them again.
        _validateInputs();
        for (int i : std::as_const(saved))
            _changes[i].clear();
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("Error during save: ") + QString::fromUtf8(error.what()));
        // The exception can arrive after the page has closed, and the dialog needs it as parent.
        if (self)
            openMessageDialog(this, QStringLiteral("Error"), QStringLiteral("An error occurred while saving: ") + QString::fromUtf8(error.what()));
    }
    finish();
}

// The saved names and roles go into the records the device already has, so
// what else a record carries (hidden, preview address, routes) stays.
void PortNameChangePage::_updateDevicePortsFromFullList()
{
    if (!device)
        return;
    device->keepPortNames(_allPorts);
}

void PortNameChangePage::_handleRefresh()
{
    _initializeDataAndPagination(true);
    showRSnackbar(QStringLiteral("Fields reset to last saved state."), 2);
}

} // namespace kelzo::kv719
