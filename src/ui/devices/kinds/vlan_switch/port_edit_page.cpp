/*
 * Shows the ports of a device's switches as a filterable, selectable table and starts the edits,
 * saves and checks on them. Port data, filters and selection are held by the PortEditorModel; the
 * page passes user actions to it and redraws from it when it reports a change, with several
 * changes in one turn of the event loop merged into one redraw. The rules of the model decide
 * whether edits are staged behind Save and Reset or the page offers the VLAN fix instead. Dialogs,
 * saving and leaving are coroutines, so they check that the page still exists after a wait before
 * touching it.
 */
#include "ui/devices/kinds/vlan_switch/port_edit_page.h"

#include "core/common/detach.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/vlan_switch/batch_edit_dialog.h"
#include "ui/devices/kinds/vlan_switch/port_edit_row.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/standard_dialog_buttons.h"
#include "ui/widgets/device_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace kelzo::vlanswitch {

namespace {

// A width of 0 leaves the label free to grow, which the Alias title needs because it takes the
// stretch of its row; a positive width pins the label so it lines up with a fixed column.
QLabel *title(const QString &text, int width, QWidget *parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::caption);
    label->setAlignment(align);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

// Full selection wins over partial: with 3 of 8 ports selected, all is false and any is true, so
// the box is mixed. The state is set from the model's selection, not from the box's earlier state.
void showTriState(QCheckBox *check, bool all, bool any)
{
    check->setTristate(true);
    check->setCheckState(all ? Qt::Checked : any ? Qt::PartiallyChecked : Qt::Unchecked);
}

// The pattern limits typing to digits but also matches an empty text and sets no length limit, so
// the text still has to be parsed and the result tested by whoever reads the field.
QLineEdit *numberField(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    return edit;
}

} // namespace

// The model is created as a child of the page, so it normally dies with it; leave() hands it to
// the device when it has to outlast the page. Signals are connected before load() starts, so
// changes and messages raised during the read are not lost.
PortEditPage::PortEditPage(DeviceObject *device, VlanPortEditing *ports, QWidget *parent)
    : QWidget(parent), m_device(device), m_ports(ports), m_model(new PortEditorModel(device, ports, this))
{
    setObjectName(QStringLiteral("portEditPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // This flag decides which buttons exist. With staging there are Save and Reset and no Fix
    // button; without it there is only Fix. draw() therefore tests these pointers for null before
    // enabling them.
    const bool staged = m_model->rules().stagesEdits;
    auto *scaffold = new PageScaffold(staged ? QStringLiteral("Input/Output Setup") : QStringLiteral("Port Edit"), this);
    outer->addWidget(scaffold);
    const auto action = [scaffold](const char *name, const char *icon, const char *tip) {
        auto *button = new QToolButton(scaffold);
        button->setObjectName(QLatin1String(name));
        button->setIcon(materialIcon(QLatin1String(icon)));
        button->setToolTip(QLatin1String(tip));
        button->setAutoRaise(true);
        scaffold->addAction(button);
        return button;
    };
    if (staged) {
        m_save = action("saveButton", "save", "Save Changes");
        m_reset = action("resetButton", "refresh", "Reset Fields");
        connect(m_save, &QToolButton::clicked, this, [this] { detach(saveChanges(), QStringLiteral("Saving the ports")); });
        connect(m_reset, &QToolButton::clicked, m_model, &PortEditorModel::resetEdits);
    } else {
        m_fix = action("fixInputsButton", "build", "Fix Input VLANs");
        connect(m_fix, &QToolButton::clicked, this,
                [this] { detach(showFixInputsConfirmation(), QStringLiteral("Fixing input VLANs")); });
    }

    auto *body = new QWidget(scaffold);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(6);
    m_summary = new QLabel(body);
    m_summary->setObjectName(QStringLiteral("summary"));
    setTextRole(m_summary, TextRole::caption);
    column->addWidget(m_summary);

    auto *filters = new QHBoxLayout;
    m_switchChoice = new QComboBox(body);
    m_switchChoice->setObjectName(QStringLiteral("switchFilter"));
    m_switchChoice->setAccessibleName(QStringLiteral("Switch"));
    m_switchChoice->addItem(QStringLiteral("All SW"));
    m_typeChoice = new QComboBox(body);
    m_typeChoice->setObjectName(QStringLiteral("typeFilter"));
    m_typeChoice->setAccessibleName(QStringLiteral("Type"));
    m_typeChoice->addItem(QStringLiteral("All types"));
    for (const QString &type : m_model->types())
        m_typeChoice->addItem(type, type);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Search port or alias"));
    m_search->setAccessibleName(QStringLiteral("Search port or alias"));
    m_search->addAction(materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    filters->addWidget(m_switchChoice);
    filters->addWidget(m_typeChoice);
    filters->addWidget(m_search, 1);
    column->addLayout(filters);
    connect(m_switchChoice, &QComboBox::activated, this, [this](int index) {
        // The "All SW" entry carries no item data, so its variant is invalid and becomes nullopt,
        // which means no filter. Choosing "SW 2" gives the stored id 2. The id comes from the
        // data, never from the position, since switch ids need not match list rows.
        const QVariant id = m_switchChoice->itemData(index);
        m_model->setSwitchFilter(id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt);
    });
    connect(m_typeChoice, &QComboBox::activated, this, [this](int index) {
        const QVariant type = m_typeChoice->itemData(index);
        m_model->setTypeFilter(type.isValid() ? std::optional<QString>(type.toString()) : std::nullopt);
    });
    connect(m_search, &QLineEdit::textChanged, m_model, &PortEditorModel::setSearch);

    auto *selectionBar = new QHBoxLayout;
    m_count = new QLabel(body);
    m_count->setObjectName(QStringLiteral("selectionCount"));
    m_clear = new QPushButton(QStringLiteral("Clear"), body);
    m_batch = new QPushButton(QStringLiteral("Batch"), body);
    m_batch->setObjectName(QStringLiteral("batchButton"));
    setAccent(m_batch);
    selectionBar->addWidget(m_count, 1);
    selectionBar->addWidget(m_clear);
    selectionBar->addWidget(m_batch);
    column->addLayout(selectionBar);
    connect(m_clear, &QPushButton::clicked, m_model, &PortEditorModel::clearSelection);
    connect(m_batch, &QPushButton::clicked, this, [this] { detach(showBatchDialog(), QStringLiteral("Batch edit")); });

    auto *rule = new QFrame(body);
    rule->setFrameShape(QFrame::HLine);
    setDivider(rule);
    column->addWidget(rule);

    auto *area = new QWidget(body);
    auto *stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *tableColumn = new QWidget(area);
    auto *tableLayout = new QVBoxLayout(tableColumn);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    m_header = new QWidget(tableColumn);
    m_header->setObjectName(QStringLiteral("columnHeader"));
    m_header->setFixedHeight(28);
    // This layout stays for the life of the header; drawTable() empties and refills it, and casts
    // it back to QHBoxLayout to set its spacing, so it has to remain of that type.
    new QHBoxLayout(m_header);
    m_header->layout()->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(m_header);
    m_scroll = new QScrollArea(tableColumn);
    m_scroll->setObjectName(QStringLiteral("portTable"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The table is resized to the width of the viewport, which goes with the horizontal scroll bar
    // being off: columns have to fit the width, and only the height scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(m_scroll);
    m_table = new QWidget(m_scroll);
    m_scroll->setWidget(m_table);
    tableLayout->addWidget(m_scroll, 1);
    m_empty = new QLabel(tableColumn);
    m_empty->setObjectName(QStringLiteral("emptyNote"));
    m_empty->setAlignment(Qt::AlignCenter);
    setTextRole(m_empty, TextRole::secondary);
    tableLayout->addWidget(m_empty, 1);
    stack->addWidget(tableColumn, 0, 0);

    // The layer shares grid cell 0,0 with the table, so when shown it lies over the table and
    // takes the mouse clicks meant for the rows. Auto fill is needed for the palette colour to be
    // painted; alpha 102 of 255 dims what lies beneath by 40 percent.
    m_busyLayer = new QWidget(area);
    m_busyLayer->setObjectName(QStringLiteral("busyLayer"));
    m_busyLayer->setAutoFillBackground(true);
    QPalette dim = m_busyLayer->palette();
    dim.setColor(QPalette::Window, QColor(0, 0, 0, 102));
    m_busyLayer->setPalette(dim);
    auto *busyLayout = new QVBoxLayout(m_busyLayer);
    auto *spinner = new QProgressBar(m_busyLayer);
    // Equal minimum and maximum of 0 put the bar in its endless busy mode, as no progress figure
    // is available here.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    stack->addWidget(m_busyLayer, 0, 0);
    column->addWidget(area, 1);
    scaffold->setBody(body);

    // The first change queues a draw and later ones in the same turn find the flag set and return.
    // Waiting for the event loop also lets the click handler that caused the change finish before
    // its widgets are replaced. The flag is cleared before draw(), so a change raised while
    // drawing queues another pass. With the page as context, the timer call is dropped if the page
    // goes first.
    connect(m_model, &PortEditorModel::changed, this, [this] {
        if (m_drawQueued)
            return;
        m_drawQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_drawQueued = false;
            draw();
        });
    });
    connect(m_model, &PortEditorModel::message, this, [this](const QString &text, int seconds, bool error) {
        if (error)
            showRSnackbar(text, seconds);
        else
            showNSnackbar(this, text);
    });
    // The page is drawn once from what the model holds now, so labels and buttons have a proper
    // state while the read runs. A failed read is reported as advice on the page.
    draw();
    detach(m_model->load(), QStringLiteral("Reading the ports"), [this](const QString &why) { showAdvice(this, why); });
}

PortEditPage::~PortEditPage() = default;

// The table is rebuilt only when the width crosses kWideFrom, not on every resize step, because
// just the switch between one and two columns changes the layout.
void PortEditPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        draw();
    }
}

// Brings the controls in line with the model and then rebuilds the table. It only reads from the
// model, so it can be called at any time: by the queued change, by a resize or during
// construction.
void PortEditPage::draw()
{
    const bool busy = m_model->busy();
    m_summary->setText(m_model->summaryText());
    const QList<int> ids = m_model->switchIds();
    // The list holds one entry more than there are switches, for "All SW": 3 switches make 4
    // entries. It is refilled only when that count is off, so an ordinary redraw leaves the open
    // list and the current choice alone.
    if (m_switchChoice->count() != ids.size() + 1) {
        m_switchChoice->clear();
        m_switchChoice->addItem(QStringLiteral("All SW"));
        for (const int id : ids)
            m_switchChoice->addItem(QStringLiteral("SW %1").arg(id), id);
    }
    const QList<int> visible = m_model->visibleIndices();
    const qsizetype selected = m_model->selected().size();
    m_count->setText(selected == 0 ? QStringLiteral("%1 ports").arg(visible.size())
                                   : QStringLiteral("%1 selected").arg(selected));
    // The list mixes buttons of both modes, so the ones not created for this device are null and
    // skipped.
    for (QWidget *control : {static_cast<QWidget *>(m_switchChoice), static_cast<QWidget *>(m_typeChoice),
                             static_cast<QWidget *>(m_search), static_cast<QWidget *>(m_fix),
                             static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_reset)})
        if (control)
            control->setEnabled(!busy);
    m_clear->setEnabled(selected > 0 && !busy);
    m_batch->setEnabled(selected > 0 && !busy);
    m_busyLayer->setVisible(busy);
    m_busyLayer->raise();
    drawTable();
}

// Builds one set of titles whose widths match the table columns below. Only the first set has the
// select box; the second, used in the wide layout, leaves a gap of the same 34 pixels so its
// titles stay aligned.
QWidget *PortEditPage::columnTitles(bool withCheck)
{
    auto *set = new QWidget(m_header);
    auto *row = new QHBoxLayout(set);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(6);
    if (withCheck) {
        const QList<int> visible = m_model->visibleIndices();
        m_headerCheck = new QCheckBox(set);
        m_headerCheck->setObjectName(QStringLiteral("headerCheck"));
        m_headerCheck->setAccessibleName(QStringLiteral("Select all shown ports"));
        m_headerCheck->setFixedWidth(34);
        const bool all = m_model->allSelectableSelected(visible);
        const bool any = std::any_of(visible.begin(), visible.end(), [this](int i) { return m_model->selected().contains(i); });
        showTriState(m_headerCheck, all, any);
        m_headerCheck->setEnabled(!m_model->busy() && !visible.isEmpty());
        // An empty box ticks; a ticked or mixed one empties the shown rows.
        const bool wasEmpty = !all && !any;
        // The click has already moved the box to its next state, so the decision rests on the
        // state at drawing time. With 10 ports shown and 4 of them selected the box is mixed, and
        // a click deselects the shown ones. The shown rows are read again at the click; ports
        // hidden by a filter are not passed on.
        connect(m_headerCheck, &QCheckBox::clicked, this, [this, wasEmpty] {
            const QList<int> shown = m_model->visibleIndices();
            if (wasEmpty)
                m_model->selectIndices(shown);
            else
                m_model->deselectIndices(shown);
        });
        row->addWidget(m_headerCheck);
    } else {
        row->addSpacing(34);
    }
    row->addWidget(title(QStringLiteral("Port"), 72, set));
    row->addWidget(title(QStringLiteral("Alias"), 0, set), 1);
    row->addWidget(title(QStringLiteral("Type"), 100, set));
    row->addWidget(title(QStringLiteral("VLAN"), 64, set, Qt::AlignCenter));
    return set;
}

// Builds the section bar of one switch. The box works on the given rows, which are the ones the
// filter lets through, while the menu entries work by switch id and leave the choice of ports to
// the model.
QWidget *PortEditPage::switchHeader(int switchId, const QList<int> &rows)
{
    auto *frame = new QFrame(m_table);
    frame->setObjectName(QStringLiteral("switchSection%1").arg(switchId));
    setCard(frame);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 2, 4, 2);
    auto *check = new QCheckBox(frame);
    check->setAccessibleName(QStringLiteral("Select the ports of switch %1").arg(switchId));
    check->setFixedWidth(34);
    const bool all = m_model->allSelectableSelected(rows);
    const bool any = std::any_of(rows.begin(), rows.end(), [this](int i) { return m_model->selected().contains(i); });
    // An empty list is excluded explicitly, so a section without rows is never shown as fully
    // ticked whatever the model answers for no rows.
    showTriState(check, !rows.isEmpty() && all, any);
    const bool wasEmpty = rows.isEmpty() || (!all && !any);
    // The rows are captured by value, because the handler runs long after this call has returned
    // and its argument has gone.
    connect(check, &QCheckBox::clicked, this, [this, rows, wasEmpty] {
        if (wasEmpty)
            m_model->selectIndices(rows);
        else
            m_model->deselectIndices(rows);
    });
    row->addWidget(check);
    auto *name = plainLabel(new QLabel(m_model->switchTitle(switchId) + QStringLiteral("  (%1)").arg(rows.size()), frame));
    setTextRole(name, TextRole::strong);
    name->setMinimumWidth(40);
    // With the Ignored policy a long switch title does not widen the table; the label takes the
    // room left over and shrinks to 40 pixels at the least.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(name, 1);
    auto *menuButton = new QToolButton(frame);
    menuButton->setIcon(materialIcon(QStringLiteral("more_vert")));
    menuButton->setToolTip(QStringLiteral("Select ports"));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    // When the last four ports are uplinks, the half entries are labelled as copper and a separate
    // entry selects those four; otherwise that entry is left out.
    const bool uplinks = m_model->rules().lastFourAreUplinks;
    connect(menu->addAction(uplinks ? QStringLiteral("Select first half (copper)") : QStringLiteral("Select first half")),
            &QAction::triggered, this, [this, switchId] { m_model->selectHalf(switchId, false); });
    connect(menu->addAction(uplinks ? QStringLiteral("Select second half (copper)") : QStringLiteral("Select second half")),
            &QAction::triggered, this, [this, switchId] { m_model->selectHalf(switchId, true); });
    if (uplinks)
        connect(menu->addAction(QStringLiteral("Select last 4")), &QAction::triggered, this,
                [this, switchId] { m_model->selectLastFour(switchId); });
    connect(menu->addAction(QStringLiteral("Select port range…")), &QAction::triggered, this, [this, switchId] {
        detach(showRangeDialog(switchId, m_model->indicesForSwitch(switchId)), QStringLiteral("Selecting a port range"));
    });
    menuButton->setMenu(menu);
    row->addWidget(menuButton);
    return frame;
}

// Lays out titles, sections and rows anew. Port rows are kept between calls and only placed or
// hidden, whereas titles and section headers are rebuilt, as their boxes and handlers depend on
// the selection at drawing time.
void PortEditPage::drawTable()
{
    // Row widget i belongs to model row i, and the loops below rely on that. The widgets are
    // recreated only when the number of ports changes.
    if (m_rows.size() != m_model->rows().size()) {
        qDeleteAll(m_rows);
        m_rows.clear();
        for (int i = 0; i < m_model->rows().size(); ++i)
            m_rows.append(new PortEditRow(m_model, i, m_table));
    }
    // The column titles: one set, or two side by side over the two columns.
    QLayout *titles = m_header->layout();
    // takeAt() gives up ownership of the layout item but does not touch its widget, so both are
    // disposed of separately. The widget is hidden at once because deleteLater() acts only later,
    // and the old titles would otherwise show beside the new ones.
    while (QLayoutItem *item = titles->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_headerCheck = nullptr;
    titles->addWidget(columnTitles(true));
    if (m_wide) {
        static_cast<QHBoxLayout *>(titles)->setSpacing(4);
        titles->addWidget(columnTitles(false));
    }

    const QList<int> visible = m_model->visibleIndices();
    const bool none = m_model->rows().isEmpty();
    m_empty->setText(none ? QStringLiteral("No ports configured or found.") : QStringLiteral("No ports match this filter."));
    m_empty->setVisible(visible.isEmpty());
    m_scroll->setVisible(!visible.isEmpty());
    m_header->setVisible(!visible.isEmpty());

    for (QWidget *section : std::as_const(m_sections)) {
        section->hide();
        section->deleteLater();
    }
    m_sections.clear();
    // A widget accepts a new layout only once the old one is gone. Deleting the layout leaves the
    // row widgets alive, as they belong to m_table.
    delete m_table->layout();
    auto *grid = new QGridLayout(m_table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    const int columns = m_wide ? 2 : 1;
    int line = 0;
    QSet<int> shown;
    for (const auto &[switchId, rows] : m_model->groupBySwitch(visible)) {
        QWidget *header = switchHeader(switchId, rows);
        m_sections.append(header);
        grid->addWidget(header, line++, 0, 1, columns);
        for (int k = 0; k < rows.size(); ++k) {
            PortEditRow *row = m_rows.at(rows.at(k));
            grid->addWidget(row, line + k / columns, k % columns);
            shown.insert(rows.at(k));
        }
        line += int((rows.size() + columns - 1) / columns);
    }
    // A last empty line takes the spare height, which keeps a short list packed at the top instead
    // of spread out.
    grid->setRowMinimumHeight(line, 12);
    grid->setRowStretch(line, 1);
    // Rows that were filtered out are in no layout now and would stay visible at their old place,
    // so they have to be hidden explicitly.
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows.at(i)->setVisible(shown.contains(i));
        if (shown.contains(i))
            m_rows.at(i)->update();
    }
}

QCoro::Task<> PortEditPage::showBatchDialog()
{
    QPointer<PortEditPage> self(this);
    if (m_model->selected().isEmpty())
        co_return;
    auto *dialog = new BatchEditDialog(m_model, this);
    // The fields are read before the dialog goes.
    std::optional<PortEditorModel::Batch> batch;
    // The batch lives in the coroutine's frame, so the reference stays valid while the dialog is
    // open. It is filled only on acceptance; a cancelled dialog leaves it empty and nothing is
    // applied.
    connect(dialog, &QDialog::accepted, this, [dialog, &batch] { batch = dialog->batch(); });
    const int result = co_await execAsync(dialog);
    if (!self || result != QDialog::Accepted || !batch)
        co_return;
    m_model->applyBatch(*batch);
}

// Asks first, as the fix sends commands to the switches. The model's work is awaited rather than
// started loose, so a failure reaches the detach() call that began this.
QCoro::Task<> PortEditPage::showFixInputsConfirmation()
{
    QPointer<PortEditPage> self(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("fixInputsDialog"));
    dialog->setWindowTitle(QStringLiteral("Fix Input VLANs"));
    auto *column = new QVBoxLayout(dialog);
    auto *heading = new QLabel(QStringLiteral("Fix Input VLANs"), dialog);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *text = new QLabel(QStringLiteral("This will check all configured Input ports and ensure their assigned VLANs "
                                           "exist and are correctly set on the device.\n\nThis process may take a few "
                                           "moments and will trigger multiple commands.\n\nDo you want to continue?"),
                            dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    DialogButtons buttons = addDialogButtons(dialog, column, QStringLiteral("Fix Inputs"));
    connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await execAsync(dialog);
    if (!self || result != QDialog::Accepted)
        co_return;
    co_await m_model->fixInputVlans();
}

// The rows are taken by value because a coroutine keeps its parameters across a wait, while a
// reference could outlive the caller's list.
QCoro::Task<> PortEditPage::showRangeDialog(int switchId, QList<int> rows)
{
    QPointer<PortEditPage> self(this);
    if (rows.isEmpty())
        co_return;
    // The bounds are searched instead of taken from the ends, so the order of the rows does not
    // matter: local numbers 3, 1 and 8 preset the fields to 1 and 8.
    int low = m_model->localPortNumber(rows.first()), high = low;
    for (const int i : rows) {
        low = std::min(low, m_model->localPortNumber(i));
        high = std::max(high, m_model->localPortNumber(i));
    }
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("rangeDialog"));
    dialog->setWindowTitle(QStringLiteral("Select ports on switch %1").arg(switchId));
    auto *column = new QVBoxLayout(dialog);
    auto *heading = new QLabel(dialog->windowTitle(), dialog);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *from = numberField(dialog);
    from->setText(QString::number(low));
    auto *to = numberField(dialog);
    to->setText(QString::number(high));
    auto *fields = new QHBoxLayout;
    fields->addWidget(labelledField(QStringLiteral("From"), from, dialog));
    fields->addWidget(labelledField(QStringLiteral("To"), to, dialog));
    column->addLayout(fields);
    DialogButtons buttons = addDialogButtons(dialog, column, QStringLiteral("Select"));
    connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    std::optional<qint64> first, last;
    // The texts are read while the dialog and its fields still exist. If either one gives no
    // number, the selection stays as it was.
    connect(dialog, &QDialog::accepted, this, [&first, &last, from, to] {
        first = decimalOf(from->text());
        last = decimalOf(to->text());
    });
    const int result = co_await execAsync(dialog);
    if (!self || result != QDialog::Accepted || !first || !last)
        co_return;
    m_model->selectPortRange(switchId, int(*first), int(*last));
}

QCoro::Task<> PortEditPage::saveChanges()
{
    QPointer<PortEditPage> self(this);
    // Taking the focus from a field inside the page makes a line edit finish its editing, so this
    // has to come before saveStaged() starts. Focus elsewhere in the application is left alone.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    const StagedSave result = co_await m_model->saveStaged();
    if (!self)
        co_return;
    QString heading, text;
    switch (result.result) {
    case StagedSave::Result::invalidInputId:
        heading = QStringLiteral("Invalid Input ID");
        text = QStringLiteral("Each Input VLAN can be used once in the whole system. A second transmitter on the same VLAN "
                              "(including on another switch) would collide. IDs must be between 2 and 4094.");
        break;
    case StagedSave::Result::invalidInput:
        heading = QStringLiteral("Invalid Input");
        text = QStringLiteral("Please correct the invalid inputs marked in red.");
        break;
    // This case ends here with a brief note; the other results set a heading and a text and share
    // the message dialog after the switch.
    case StagedSave::Result::noChanges:
        showNSnackbar(this, QStringLiteral("No changes detected."));
        co_return;
    case StagedSave::Result::saved:
        heading = QStringLiteral("Success");
        text = QStringLiteral("Changes sent successfully. Configuration saving on switches.");
        break;
    case StagedSave::Result::savedWithErrors:
        heading = QStringLiteral("Saved with errors");
        text = QStringLiteral("Some commands did not complete. Check switch connectivity and try again.");
        break;
    case StagedSave::Result::failed:
        heading = QStringLiteral("Error");
        text = QStringLiteral("An error occurred while saving: ") + result.error;
        break;
    }
    openMessageDialog(this, heading, text);
}

// Leaving needs waits, so the back request only starts leave(), which pops the page itself once
// pending edits are out. The result handed in is not used.
void PortEditPage::popHeld(const QVariant &result)
{
    Q_UNUSED(result);
    detach(leave(), QStringLiteral("Leaving the port editor"));
}

// Order matters here: pending edits are flushed, the device is told that editing is done, the page
// is popped, and only then is the configuration saved. The flag makes a second back press during
// the waits do nothing. Page, device, model and navigator are held in guarded pointers, as they
// can vanish while this is suspended.
QCoro::Task<> PortEditPage::leave()
{
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<PortEditPage> self(this);
    QPointer<DeviceObject> device = m_device;
    QPointer<PortEditorModel> model = m_model;
    QPointer<Navigator> navigator = Navigator::of(this);
    bool dirty = false;
    try {
        co_await model->flushDebouncedSaves();
        if (!self || !device || !model)
            co_return;
        // m_ports is a plain pointer and cannot tell whether its object still exists, which is why
        // the guarded pointers are tested just before it is used. The dirty flag is read after the
        // flush so that it covers the edits just sent.
        m_ports->portEditsDone();
        dirty = model->configurationDirty();
    } catch (const std::exception &error) {
        // The editor stays: the next back press tries again.
        const QString why = QString::fromUtf8(error.what());
        qInfo().noquote() << QStringLiteral("Error while leaving port edit page: ") + why;
        if (self) {
            m_leaving = false;
            showRSnackbar(QStringLiteral("Error leaving page: ") + why, 3);
        }
        co_return;
    }
    // The configuration is saved after the page has gone; what goes wrong
    // shows on the page the user is back on.
    const bool closing = navigator != nullptr;
    if (closing) {
        // The model is a child of the page and would be destroyed with it. Moving it to the device
        // first lets the save below run after the pop; from there on the code uses local
        // variables, not members, unless the page is known to exist.
        model->setParent(device);
        navigator->pop();
    }
    if (dirty) {
        try {
            const Outcome saved = co_await model->saveConfigurationAfterChangesComplete();
            if (!saved.ok)
                showRSnackbar(saved.problem.isEmpty() ? QStringLiteral("Failed to save configuration") : saved.problem, 3);
        } catch (const std::exception &error) {
            const QString why = QString::fromUtf8(error.what());
            qInfo().noquote() << QStringLiteral("Error saving configuration after navigation: ") + why;
            showRSnackbar(QStringLiteral("Error saving configuration: ") + why, 3);
        }
    }
    // Once moved to the device, the model would stay until the device goes, so it is released
    // here. Without a navigator the page was not popped and remains in use, so it is made ready
    // for another attempt to leave.
    if (closing && model)
        model->deleteLater();
    else if (self)
        m_leaving = false;
}

} // namespace kelzo::vlanswitch
