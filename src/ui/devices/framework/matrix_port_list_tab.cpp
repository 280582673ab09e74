/*
 * Builds a tab with one row per port of a matrix and the dialog that switches the outputs of one
 * input. Both classes follow the same path: the device's `changed` signal leads to sync(), which
 * reads the ports again and alters only the widgets that differ. User input goes the other way,
 * starting a route on the device as a coroutine that detachShown() runs. The device is held in a
 * QPointer, so handlers check it anew each time they run. Each constructor ends with a first
 * sync(), so the layouts and members sync() uses must be in place before that call.
 */
#include "ui/devices/framework/matrix_port_list_tab.h"

#include "core/devices/framework/matrix_capabilities.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/widgets/device_text.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

namespace {

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Null both for a device that is gone and for one without the routing capability, so callers need
// a single test. Handlers ask again at each use instead of keeping the pointer, which could
// outlive the device.
MatrixRouting *routingOf(MatrixDevice *device)
{
    return device ? capability<MatrixRouting>(device) : nullptr;
}

} // namespace

MatrixPortListTab::MatrixPortListTab(MatrixDevice *device, PortRole role, MatrixPortListLook look, QWidget *parent)
    : QWidget(parent), m_device(device), m_role(role), m_look(std::move(look))
{
    const bool inputs = role == PortRole::input;
    setObjectName(inputs ? QStringLiteral("inputsTab") : QStringLiteral("outputsTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    auto *header = new QHBoxLayout;
    // The look's own title wins; the role decides only when it is empty.
    const QString title = !m_look.title.isEmpty() ? m_look.title
                          : inputs                ? QStringLiteral("Select Input")
                                                  : QStringLiteral("Select Output");
    QLabel *titleLabel = matrixTabTitle(title, this);
    header->addWidget(titleLabel);
    // Hidden, not left out: the label stays item 0 of the header, which the stretch set below
    // relies on, and a hidden widget takes no room in a layout.
    titleLabel->setVisible(m_look.columnTitles.isEmpty());
    m_routeAll = new RouteAllButton(this);
    connect(m_routeAll, &RouteAllButton::chosen, this, [this](const MatrixPort &input) {
        if (MatrixRouting *routing = routingOf(m_device))
            detachShown(this,
                        runMatrixAction(this, QStringLiteral("Routing every output failed"),
                                        routing->routeAllOutputs(input)),
                        QStringLiteral("Routing every output"));
    });
    header->addWidget(m_routeAll);
    if (m_look.choiceTitle.isEmpty()) {
        header->addStretch();
    } else {
        // Two headings over the rows' two columns.
        QLabel *heading = matrixTabTitle(m_look.choiceTitle, this);
        heading->setAlignment(Qt::AlignCenter);
        header->addWidget(heading, 1);
        // Item 0 is the title label. With the same stretch of 1 as the heading, the two share the
        // width evenly, as a row's name and choice do.
        header->setStretch(0, 1);
        titleLabel->setAlignment(Qt::AlignCenter);
    }
    column->addLayout(header);

    m_notice = noActivePortsNotice(m_look.emptyNotice, this);
    column->addWidget(m_notice);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("portList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(scroll);
    // Without a route-to-all row the rows' layout is the list's own and its alignment keeps the
    // rows at the top. With one, the rows get a nested layout, so that the extra row follows the
    // last port directly, and the stretch after it pushes everything up.
    if (m_look.routeAllRow.isEmpty() || role != PortRole::output) {
        m_rowLayout = new QVBoxLayout(m_list);
        m_rowLayout->setAlignment(Qt::AlignTop);
    } else {
        auto *outer = new QVBoxLayout(m_list);
        m_rowLayout = new QVBoxLayout;
        m_rowLayout->setContentsMargins(0, 0, 0, 0);
        outer->addLayout(m_rowLayout);
        // Has to be set before the first sync(), which hides the header's chooser when this
        // pointer is not null.
        m_routeAllChoice = makeRouteAllRow(outer);
        outer->addStretch(1);
    }
    if (!m_look.columnTitles.isEmpty()) {
        // Inside the list, so the titles share the rows' margins and columns.
        auto *titles = new QWidget(m_list);
        titles->setObjectName(QStringLiteral("columnTitles"));
        auto *stack = new QVBoxLayout(titles);
        stack->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        for (const QString &text : std::as_const(m_look.columnTitles)) {
            auto *label = new QLabel(text, titles);
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            setTextRole(label, TextRole::strong);
            row->addWidget(label, 1);
        }
        stack->addLayout(row);
        auto *rule = new QFrame(titles);
        setDivider(rule);
        stack->addWidget(rule);
        m_rowLayout->addWidget(titles);
    }
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    // Needs both the look's consent and a device that can recall presets; otherwise m_presets
    // stays null and presetsRow() returns that.
    if (m_look.presets && device && capability<PresetRecall>(device)) {
        m_presets = makeMatrixPresetsRow(device, this);
        column->addWidget(m_presets);
    }
    if (device)
        connect(device, &DeviceObject::changed, this, [this](DeviceChanges what) {
            // Other kinds of change leave the tab as it is and do not count in redraws().
            if (what & (DeviceChange::routes | DeviceChange::names | DeviceChange::status))
                sync();
        });
    sync();
}

PortList MatrixPortListTab::rowPorts() const
{
    PortList ports;
    for (const Row &row : m_rows)
        ports << row.port;
    return ports;
}

QList<QLabel *> MatrixPortListTab::rowNames() const
{
    QList<QLabel *> list;
    for (const Row &row : m_rows)
        list << row.name;
    return list;
}

// Only makeRow() for an input sets `button`, so the list is empty on an outputs tab; rowChoices()
// is the reverse.
QList<QPushButton *> MatrixPortListTab::rowButtons() const
{
    QList<QPushButton *> list;
    for (const Row &row : m_rows)
        if (row.button)
            list << row.button;
    return list;
}

QList<QComboBox *> MatrixPortListTab::rowChoices() const
{
    QList<QComboBox *> list;
    for (const Row &row : m_rows)
        if (row.choice)
            list << row.choice;
    return list;
}

// Rows without an extra are skipped, so an index here need not match the same index in rowPorts().
QList<QWidget *> MatrixPortListTab::rowExtras() const
{
    QList<QWidget *> list;
    for (const Row &row : m_rows)
        if (row.extra)
            list << row.extra;
    return list;
}

void MatrixPortListTab::sync()
{
    if (!m_device)
        return;
    // Counted after the device check: the constructor's own call already makes it 1 when there is
    // a device, and calls without one add nothing.
    ++m_redraws;
    const PortList &own = m_role == PortRole::input ? m_device->inputPorts() : m_device->outputPorts();
    m_routeAll->setInputs(choicesOf(m_device->inputPorts(), m_look.chooseAmongAll));
    // The header's chooser gives way to column titles and to a route-to-all row, and is pointless
    // on a device that cannot route.
    m_routeAll->setVisible(m_look.columnTitles.isEmpty() && routingOf(m_device) != nullptr && !m_routeAllChoice);
    if (m_routeAllChoice) {
        // This row belongs to no single output, so a default port stands in for one. The call is
        // needed on each sync to refill the entries when the inputs change.
        fillChoice(m_routeAllChoice, MatrixPort{});
        // Two parents up from the drop-down, past its frame, is the whole row. The nesting in
        // makeRouteAllRow() must keep that depth.
        m_routeAllChoice->parentWidget()->parentWidget()->setVisible(routingOf(m_device) != nullptr);
    }
    // Judged by all ports of the role, not by `listed`, so a `lists` hook that turns every port
    // away does not bring up the notice by itself.
    m_notice->setVisible(noActivePorts(own));
    PortList listed;
    // The hook replaces the usual choice of shown ports instead of narrowing it, so it can also
    // list a port that is not shown.
    if (m_look.lists) {
        for (const MatrixPort &port : own)
            if (m_look.lists(port))
                listed.append(port);
    } else {
        listed = shownPorts(own);
    }
    syncPortRows(
        m_rows, listed, m_rowLayout, [this](const MatrixPort &port) { return makeRow(port); },
        [this](Row &row, const MatrixPort &port) { updateRow(row, port); });
}

// Builds the widgets for a port and leaves texts, choices and the extra to updateRow(). The
// nesting is a contract with that method: item 0 of the outer layout is the line, item 0 of the
// line is the name's column, and item 1 is the button or the framed drop-down.
MatrixPortListTab::Row MatrixPortListTab::makeRow(const MatrixPort &port)
{
    Row made;
    made.port = port;
    made.widget = new QWidget(m_list);
    made.widget->setObjectName(m_role == PortRole::input ? QStringLiteral("inputRow") : QStringLiteral("outputRow"));
    auto *outer = new QVBoxLayout(made.widget);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    made.name = plainLabel(new QLabel(made.widget));
    made.name->setObjectName(QStringLiteral("portName"));
    made.name->setAlignment(Qt::AlignCenter);
    setTextRole(made.name, TextRole::titleMedium);
    left->addWidget(made.name);
    row->addLayout(left, 1);
    if (m_role == PortRole::input) {
        made.button = new QPushButton(made.widget);
        made.button->setObjectName(QStringLiteral("connectedOutputs"));
        made.button->setMinimumHeight(40);
        // A copy for the handler, as `port` is a reference that need not outlive this call.
        const MatrixPort input = port;
        connect(made.button, &QPushButton::clicked, this, [this, input] { openOutputsOf(input); });
        row->addWidget(made.button, 1, Qt::AlignVCenter);
    } else {
        auto *frame = new QFrame(made.widget);
        frame->setObjectName(QStringLiteral("choiceFrame"));
        setOutlined(frame);
        auto *inFrame = new QHBoxLayout(frame);
        inFrame->setContentsMargins(4, 4, 4, 4);
        made.choice = new QComboBox(frame);
        made.choice->setObjectName(QStringLiteral("inputChoice"));
        made.choice->setPlaceholderText(m_look.choiceHint);
        inFrame->addWidget(made.choice);
        QComboBox *choice = made.choice;
        const MatrixPort output = port;
        // QComboBox emits `activated` only for a choice by the user, never for setCurrentIndex(),
        // so filling the drop-down in sync() cannot start a route.
        connect(choice, &QComboBox::activated, this, [this, choice, output](int index) {
            MatrixRouting *routing = routingOf(m_device);
            if (!routing || index < 0)
                return;
            // The entry without data is the look's "none".
            const QVariant data = choice->itemData(index);
            // The entry holds only a port number, which is looked up among the device's present
            // inputs. An entry with 2 gives the input whose port is 2; an entry without data
            // leaves `chosen` empty, which takes the output off its input.
            std::optional<MatrixPort> chosen;
            for (const MatrixPort &input : m_device->inputPorts())
                if (!chosen && data.isValid() && input.port == data.toInt())
                    chosen = input;
            // The number matches no input any more. Going on would pass an empty `chosen` and
            // disconnect the output instead of connecting it.
            if (data.isValid() && !chosen)
                return;
            // A QCoro task can be moved but not copied, so just one of the two branches below may
            // take it.
            QCoro::Task<Outcome> route = routing->routeOutputs({output}, chosen);
            if (m_look.runChange) {
                // The tab may go while the change runs; this copy of the hook stays.
                const auto run = m_look.runChange;
                detachShown(this, run(std::move(route)), QStringLiteral("Changing the route"));
            } else {
                detachShown(this, runMatrixAction(this, QStringLiteral("Change failed"), std::move(route)),
                            QStringLiteral("Changing the route"));
            }
        });
        row->addWidget(frame, 1, Qt::AlignVCenter);
    }
    outer->addLayout(row);
    auto *divider = new QFrame(made.widget);
    setDivider(divider, m_role == PortRole::input || m_look.outputDividers);
    outer->addWidget(divider);
    // Last, because updateRow() walks the finished layouts to place the extra.
    updateRow(made, port);
    return made;
}

// Serves new rows and rows that stay. Row::port is replaced each time, so rowPorts() gives the
// state of the last sync.
void MatrixPortListTab::updateRow(Row &row, const MatrixPort &port)
{
    row.port = port;
    setTextIfChanged(row.name, portLabel(port));
    if (row.button) {
        // Connected names "TV" and "Bar" become "TV, Bar" before buttonText(); the text for no
        // connection is used as it stands.
        const QString text
            = port.connected.isEmpty() ? m_look.feedsNothing : buttonText(port.connected.join(QStringLiteral(", ")));
        if (row.button->text() != text)
            row.button->setText(text);
    }
    if (row.choice)
        fillChoice(row.choice, port);
    // The two hooks work as a pair: with only one of them set there is no extra.
    if (!m_look.rowExtra || !m_look.rowExtraKey)
        return;
    const QString key = m_look.rowExtraKey(port);
    // The extra is kept while its key is the same. Going from "" to "a" makes one, "a" to "a"
    // keeps it, and "a" to "" removes it. If the hook returned null for "a", the next update asks
    // it again.
    if (key == row.extraKey && (key.isEmpty() || row.extra))
        return;
    if (row.extra) {
        // deleteLater() only acts once control is back in the event loop. Hiding keeps the old
        // extra from being seen beside the new one until then, and a handler of its own that led
        // here can still finish.
        row.extra->hide();
        row.extra->deleteLater();
        row.extra = nullptr;
    }
    row.extraKey = key;
    // The assignment in the condition is intended: the hook may return null, and then nothing is
    // placed.
    if (!key.isEmpty() && (row.extra = m_look.rowExtra(port, row.widget))) {
        // The row is the name's column, then the choice (or the button).
        auto *line = static_cast<QBoxLayout *>(row.widget->layout()->itemAt(0)->layout());
        switch (m_look.extraPlace) {
        case MatrixPortListLook::ExtraPlace::underName:
            static_cast<QBoxLayout *>(line->itemAt(0)->layout())->addWidget(row.extra, 0, Qt::AlignHCenter);
            break;
        case MatrixPortListLook::ExtraPlace::beforeChoice:
            // The name's column is item 0 and the choice item 1, so inserting at 1 lands between
            // them and inserting at 2 lands right after the choice. An old extra awaiting deletion
            // may still be in the line, but it is hidden and does not shift these places.
            line->insertWidget(1, row.extra, 1, Qt::AlignVCenter);
            break;
        case MatrixPortListLook::ExtraPlace::afterChoice:
            line->insertWidget(2, row.extra, 1, Qt::AlignVCenter);
            break;
        }
    }
}

// The inputs as choices, filled again only when they changed; the output's
// own input is chosen, none when it takes none.
void MatrixPortListTab::fillChoice(QComboBox *choice, const MatrixPort &output)
{
    // Clearing, filling and selecting would otherwise emit index changes for something the user
    // did not do. The blocker ends with the method.
    const QSignalBlocker quiet(choice);
    const PortList inputs = choicesOf(m_device->inputPorts(), m_look.chooseAmongAll);
    // The number is part of the key, so two inputs with the same label that change places still
    // count as a change.
    QStringList labels;
    for (const MatrixPort &input : inputs)
        labels << QString::number(input.port) + u' ' + portLabel(input);
    // The list last drawn is kept as a property on the drop-down itself, so this works alike for
    // the rows and for the route-to-all row. Without the comparison each sync would empty the
    // entries, even under an open list.
    if (choice->property("drawnFrom").toStringList() != labels) {
        choice->setProperty("drawnFrom", labels);
        choice->clear();
        if (!m_look.noneChoice.isEmpty())
            choice->addItem(m_look.noneChoice);
        for (const MatrixPort &input : inputs)
            choice->addItem(portLabel(input), input.port);
    }
    // Index -1 selects no entry and lets the placeholder show; 0 is the "none" entry, which is
    // added ahead of the inputs.
    const int none = m_look.noneChoice.isEmpty() ? -1 : 0;
    // findData() returns -1 for an input that is not among the choices, so the placeholder shows
    // then too. With a "none" entry and inputs 0, 1 and 2, a feed of 2 is at index 3.
    const int current = output.feed < 0 ? none : choice->findData(output.feed);
    if (choice->currentIndex() != current)
        choice->setCurrentIndex(current);
    if (m_look.markShownChoice)
        markShownChoice(choice);
}

// The last row, "All Outputs": its drop-down sends one input to every output
// and shows the hint again, as no single input is its own.
QComboBox *MatrixPortListTab::makeRouteAllRow(QBoxLayout *list)
{
    auto *widget = new QWidget(m_list);
    widget->setObjectName(QStringLiteral("routeAllRow"));
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(m_look.routeAllRow, widget);
    name->setObjectName(QStringLiteral("portName"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    setTextRole(name, TextRole::titleMedium);
    row->addWidget(name, 1);
    // The frame between the row and the drop-down is one of the two parents sync() climbs to hide
    // the row.
    auto *frame = new QFrame(widget);
    setOutlined(frame);
    auto *inFrame = new QHBoxLayout(frame);
    inFrame->setContentsMargins(4, 4, 4, 4);
    auto *choice = new QComboBox(frame);
    choice->setObjectName(QStringLiteral("routeAllChoice"));
    choice->setPlaceholderText(m_look.choiceHint);
    inFrame->addWidget(choice);
    row->addWidget(frame, 1, Qt::AlignVCenter);
    if (m_look.routeAllExtra)
        if (QWidget *extra = m_look.routeAllExtra(widget))
            row->addWidget(extra, 1, Qt::AlignVCenter);
    connect(choice, &QComboBox::activated, this, [this, choice](int index) {
        MatrixRouting *routing = routingOf(m_device);
        const int number = choice->itemData(index).toInt();
        {
            // Back to the hint before the checks below, so it happens whether or not a route is
            // started. `index` is the handler's own copy and is not affected.
            const QSignalBlocker quiet(choice);
            choice->setCurrentIndex(-1);
        }
        if (!routing || index < 0)
            return;
        for (const MatrixPort &input : m_device->inputPorts())
            if (input.port == number) {
                QCoro::Task<Outcome> route = routing->routeAllOutputs(input);
                if (m_look.runChange) {
                    const auto run = m_look.runChange;
                    detachShown(this, run(std::move(route)), QStringLiteral("Routing every output"));
                } else {
                    detachShown(this, runMatrixAction(this, QStringLiteral("Routing every output failed"), std::move(route)),
                                QStringLiteral("Routing every output"));
                }
                return;
            }
    });
    list->addWidget(widget);
    return choice;
}

// Returns null without a device. open() does not wait for the dialog to close, and the dialog
// deletes itself on closing, so a caller must not keep the pointer past that. Its parent is the
// window, not the tab, so it does not go when the tab does.
SelectOutputsDialog *MatrixPortListTab::openOutputsOf(const MatrixPort &input)
{
    if (!m_device)
        return nullptr;
    auto *dialog = new SelectOutputsDialog(m_device, input, m_look.chooseAmongAll, window(), m_look.outputsDialogTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

SelectOutputsDialog::SelectOutputsDialog(MatrixDevice *device, const MatrixPort &input, bool allOutputs, QWidget *parent,
                                         const QString &titleText)
    : QDialog(parent), m_device(device), m_input(input), m_all(allOutputs)
{
    setObjectName(QStringLiteral("selectOutputsDialog"));
    setWindowTitle(titleText);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(titleText, this);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);
    auto *holder = new QWidget(this);
    m_flow = new FlowLayout(holder);
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_flow->setSpacings(4, 4);
    layout->addWidget(holder, 1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    // "OK" only closes the dialog: each press on an output has already started its change, and
    // there is nothing left to apply.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    if (device)
        connect(device, &DeviceObject::changed, this, [this](DeviceChanges what) {
            if (what & (DeviceChange::routes | DeviceChange::names))
                sync();
        });
    sync();
    const QWidget *host = parent ? parent->window() : nullptr;
    // Six tenths of the host's width within 360 to 900: 1000 gives 600, 500 gives 360 instead of
    // 300, and 2000 gives 900 instead of 1200. Without a parent the width is 520.
    resize(host ? std::clamp(host->width() * 6 / 10, 360, 900) : 520, 360);
}

QList<QPushButton *> SelectOutputsDialog::outputButtons() const
{
    QList<QPushButton *> list;
    for (const auto &[port, button] : m_buttons)
        list << button;
    return list;
}

// Reads the property sync() leaves on the button; a null button, or one without the property,
// counts as not filled.
bool SelectOutputsDialog::fills(const QPushButton *button)
{
    return button && button->property("fills").toBool();
}

void SelectOutputsDialog::sync()
{
    if (!m_device)
        return;
    const PortList outputs = choicesOf(m_device->outputPorts(), m_all);
    // The buttons stay while the same ports come in the same order; a new name or feed alone does
    // not rebuild them. The size is compared first, which keeps at(i) within m_buttons.
    bool same = outputs.size() == m_buttons.size();
    for (qsizetype i = 0; same && i < outputs.size(); ++i)
        same = outputs.at(i).samePort(m_buttons.at(i).first);
    if (!same) {
        for (const auto &[port, button] : std::as_const(m_buttons)) {
            // Taken out of the layout at once, but deleted later, so a button whose click is still
            // being handled stays alive until that ends.
            m_flow->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        m_buttons.clear();
        for (const MatrixPort &output : outputs) {
            auto *button = new QPushButton(m_flow->parentWidget());
            button->setObjectName(QStringLiteral("outputButton"));
            button->setMinimumSize(96, 36);
            // Enter belongs to "OK": a focused output must not be switched again.
            button->setAutoDefault(false);
            // The lambda keeps the port as it was when the button was made; toggle() replaces it
            // with the current one.
            connect(button, &QPushButton::clicked, this,
                    [this, output] { detachShown(this, toggle(output), QStringLiteral("Changing the route")); });
            m_flow->addWidget(button);
            // A child added to a parent that is already visible stays hidden until it is shown.
            button->show();
            m_buttons.append({output, button});
        }
    }
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        // These names refer into m_buttons, so the assignment below refreshes the stored port,
        // whose feed toggle() reads. Both lists have the same length by now.
        auto &[port, button] = m_buttons[i];
        port = outputs.at(i);
        // A negative feed means no input and never counts as a match. For input 2, a feed of 2
        // fills the button; 0 or -1 does not.
        const bool fills = port.feed >= 0 && port.feed == m_input.port;
        const QString label = buttonText(portLabel(port));
        if (button->text() != label)
            button->setText(label);
        // A new button has no such property yet, so it gets its accent set once even when `fills`
        // is false.
        if (button->property("fills").isValid() && button->property("fills").toBool() == fills)
            continue;
        button->setProperty("fills", fills);
        setAccent(button, fills);
    }
}

// An output that takes this input leaves it; any other output moves to it.
QCoro::Task<void> SelectOutputsDialog::toggle(MatrixPort output)
{
    QPointer<SelectOutputsDialog> self(this);
    MatrixRouting *routing = routingOf(m_device);
    if (!routing)
        co_return;
    // The caller's copy may be old. If the output had no input when its button was made and has
    // since moved to this one, the old feed would send it here again instead of taking it off.
    for (const QPair<MatrixPort, QPushButton *> &shownButton : std::as_const(m_buttons))
        if (shownButton.first.samePort(output))
            output = shownButton.first;
    const bool takesIt = output.feed >= 0 && output.feed == m_input.port;
    // Closing deletes the dialog, possibly while the change still runs, so the action is tied to
    // the parent where there is one.
    QWidget *context = parentWidget() ? parentWidget() : this;
    // Named locals: GCC 12 mishandles ?: and braced temporaries inside a co_await.
    std::optional<MatrixPort> input;
    if (!takesIt)
        input = m_input;
    PortList outputs;
    outputs.append(output);
    // No button is altered here: the fill follows when the device reports the new route and sync()
    // runs.
    co_await runMatrixAction(context, QStringLiteral("Change failed"), routing->routeOutputs(outputs, input));
}

} // namespace kelzo
