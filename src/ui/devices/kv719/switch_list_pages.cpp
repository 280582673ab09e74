/*
 * Shows a device's shown inputs and outputs as rows that are patched in place instead of being
 * rebuilt. build() lays out the frame and calls sync(); after that the device's change signals
 * lead to sync() again, which fills the route-all menu, matches rows to ports and settles the
 * presets row. User actions run the other way: a click or pick starts a task on the device through
 * detachShown(). Menus and choices remember the list they were last filled from, so a signal that
 * leaves that list alone does not disturb them.
 */
#include "ui/devices/kv719/switch_list_pages.h"

#include "ui/widgets/detach_shown.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"
#include "core/devices/kv719/stream_cache.h"
#include "ui/app/theme.h"
#include "ui/devices/kv719/port_actions.h"
#include "ui/devices/kv719/preset_recall.h"
#include "ui/widgets/matrix/presets_row.h"
#include "ui/devices/kv719/stream_modal.h"
#include "ui/widgets/slot_guard.h"
#include "ui/widgets/matrix/flow_layout.h"
#include "ui/widgets/material_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

// Wider than high: the presets row is left to single-switch matrices.
bool landscape(const QWidget *widget)
{
    // The whole window is measured, not the page inside it. Equal sides do not count as landscape:
    // 800 by 800 gives false.
    const QWidget *w = widget->window();
    return !w || w->width() > w->height();
}

QToolButton *makeRouteAllButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("routeAllButton"));
    button->setIcon(materialIcon(QStringLiteral("select_all"), Qt::gray));
    button->setToolTip(QStringLiteral("Send one input to every output"));
    button->setAutoRaise(true);
    // The button has no action of its own, so a click opens the menu at once.
    button->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership; the button as parent is what deletes the menu with it.
    button->setMenu(new QMenu(button));
    return button;
}

// What a list of inputs to choose from shows: their numbers and names, not what they feed.
QStringList choicesOf(const PortList &inputs)
{
    // Input 3 of switch 1 named Camera becomes "3_1 Camera", so a renamed input counts as a change
    // while a new route does not. The name is put in last, so a percent sign in it is not read as
    // a placeholder.
    QStringList choices;
    choices.reserve(inputs.size());
    for (const MatrixPort &input : inputs)
        choices << QStringLiteral("%1_%2 %3").arg(input.port).arg(input.switchId).arg(input.name);
    return choices;
}

// One entry per shown input; filled anew only when the choices changed.
void fillRouteAllMenu(QToolButton *button, const PortList &inputs, QStringList &drawnFrom, Device *device)
{
    const QStringList choices = choicesOf(inputs);
    // An unchanged list leaves the menu alone, because clearing it would take the entries away
    // under a user who has it open. An empty menu is filled even when the lists agree, as a newly
    // built button starts without entries.
    if (!button || (choices == drawnFrom && !button->menu()->isEmpty()))
        return;
    drawnFrom = choices;
    QMenu *menu = button->menu();
    menu->clear();
    // An entry can be triggered long after this call, when the device may be gone; the guarded
    // pointer is then null and nothing is sent.
    QPointer<Device> target(device);
    for (const MatrixPort &input : inputs) {
        QAction *action = menu->addAction(input.name);
        action->setData(input.port);
        // The entry keeps its own copy of the input, since `inputs` belongs to the caller and ends
        // with its sync. The copy's number, switch and name stay current because a change in one
        // of them refills the menu.
        QObject::connect(action, &QAction::triggered, button, [button, target, input] {
            if (target)
                detachShown(button, routeEveryOutputTo(target, input), QStringLiteral("Routing every output"));
        });
    }
}

// Brings keyed rows in line with `ports`: the rows of ports still listed are
// updated, new ports get a row, the rows of gone ports are dropped, and the
// layout follows the order.
template <typename Row, typename Make, typename Update>
void syncRows(QList<Row> &rows, const PortList &ports, QVBoxLayout *layout, Make make, Update update)
{
    // Rows A, B, C against ports A, C, D: A is found at 0 and taken out, C is then found at 1
    // behind B, D gets a new row, and B, still left in `rows`, is dropped.
    QList<Row> next;
    next.reserve(ports.size());
    // When A, B shrinks to A, the survivor is found in front and nothing else looks moved; the
    // differing size is what marks the change.
    bool reordered = ports.size() != rows.size();
    for (const MatrixPort &port : ports) {
        qsizetype found = -1;
        for (qsizetype j = 0; j < rows.size(); ++j) {
            if (rows.at(j).port.samePort(port)) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            next.append(make(port));
            reordered = true;
            continue;
        }
        // Taking the row out leaves the next expected one in front, so index 0 means the order
        // still holds. It also keeps a port that is listed twice from claiming the same row twice.
        Row kept = rows.takeAt(found);
        reordered = reordered || found != 0;
        // The update runs while the row still carries its former port; the new one is stored right
        // after, so that port numbers, names and routes read from the row later are current.
        update(kept, port);
        kept.port = port;
        next.append(kept);
    }
    for (const Row &gone : std::as_const(rows)) {
        // A row may go from inside its own click.
        gone.widget->hide();
        gone.widget->deleteLater();
    }
    rows = next;
    if (!reordered)
        return;
    // addWidget() appends, so all rows leave the layout first and come back in list order. The
    // widgets stay alive throughout, and with them their players and choices.
    for (const Row &row : std::as_const(rows))
        layout->removeWidget(row.widget);
    for (const Row &row : std::as_const(rows))
        layout->addWidget(row.widget);
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// The presets row at the foot comes and goes with what the page is asked for.
void updateFoot(QVBoxLayout *column, QPointer<QWidget> &presets, bool wanted, Device *device)
{
    if (!column)
        return;
    // While wish and state agree neither branch runs, so repeated syncs keep the same presets row.
    if (wanted && !presets) {
        presets = makePresetsRow(device, column->parentWidget());
        column->addWidget(presets);
    } else if (!wanted && presets) {
        presets->hide();
        column->removeWidget(presets);
        presets->deleteLater();
        // The widget is deleted later, but the pointer is cleared now. Otherwise a sync in between
        // would take the leaving row for a live one and not make a new one.
        presets = nullptr;
    }
}

QScrollArea *listArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("portList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QHBoxLayout *header(QWidget *content, const QString &title)
{
    // The layout has no parent yet; the caller must add it to another layout, which then owns it.
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(title, content);
    setTextRole(label, TextRole::titleLarge);
    row->addWidget(label);
    return row;
}

// The frame of the inputs and outputs pages: title and "route all" menu over
// a scrolling list of rows; the presets row goes below it.
struct RoutingList
{
    QVBoxLayout *column;
    QScrollArea *scroll;
    QWidget *list;
    QVBoxLayout *rows;
    QToolButton *routeAll;
};

RoutingList routingList(QWidget *content, const QString &title)
{
    RoutingList shell;
    shell.column = new QVBoxLayout(content);
    shell.column->setContentsMargins(0, 8, 0, 0);
    QHBoxLayout *top = header(content, title);
    shell.routeAll = makeRouteAllButton(content);
    top->addWidget(shell.routeAll);
    top->addStretch();
    shell.column->addLayout(top);
    shell.scroll = listArea(content);
    shell.list = new QWidget(shell.scroll);
    shell.rows = new QVBoxLayout(shell.list);
    // Without the top alignment a few rows would spread over the whole height of the area.
    shell.rows->setAlignment(Qt::AlignTop);
    shell.scroll->setWidget(shell.list);
    // The list takes all spare height, so a presets row appended to the column later ends up at
    // the foot.
    shell.column->addWidget(shell.scroll, 1);
    return shell;
}

// A preview that opens the stream over the whole window when tapped.
class RowPreview : public QFrame
{
public:
    RowPreview(const QString &address, const QString &title, StreamCache *cache, PreviewPool &pool, QWidget *parent)
        : QFrame(parent), m_address(address), m_title(title), m_cache(cache)
    {
        setObjectName(QStringLiteral("rowPreview"));
        // 400 by 225 is 16:9, the usual video shape. The size is set before the badges are placed,
        // because they are positioned from width().
        setFixedSize(400, 225);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("#rowPreview { background: black; border-radius: 6px; }"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // A player already waiting in the pool for this address is used first, so its stream need
        // not be opened again. A new one needs the cache; with neither, the black frame stays
        // empty.
        QWidget *player = pool.take(previewKey(address));
        if (!player && cache) {
            PreviewLook look;
            look.fit = streams::BoxFit::cover;
            look.errorView = &makeStreamErrorView;
            look.loadingView = [](QWidget *p) {
                auto *v = new QWidget(p);
                v->setStyleSheet(QStringLiteral("background: black;"));
                auto *l = new QVBoxLayout(v);
                l->addStretch();
                auto *ring = new QLabel(v);
                ring->setPixmap(materialIconPixmap(QStringLiteral("autorenew"), 32, Qt::white));
                l->addWidget(ring, 0, Qt::AlignHCenter);
                auto *text = new QLabel(QStringLiteral("Loading..."), v);
                setTextRole(text, TextRole::onMedia);
                l->addWidget(text, 0, Qt::AlignHCenter);
                l->addStretch();
                return v;
            };
            player = makePreviewPlayer(address, *cache, look, this);
        }
        if (player) {
            // A player from the pool has another parent. setParent() also hides a widget, which is
            // why show() follows.
            player->setParent(this);
            // The player covers the whole frame; letting the mouse through brings the tap to
            // mouseReleaseEvent() below.
            player->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(player);
            player->show();
        }
        // The badges come after the player so that they lie on top of it. The first starts at 400
        // - 30 = 370 and is 24 wide, which leaves 6 pixels to the right edge, the same margin the
        // second has on the left.
        badge(QStringLiteral("play_arrow"), QStringLiteral("#4CAF50"), width() - 30, 6);
        badge(QStringLiteral("zoom_in"), QStringLiteral("rgba(0,0,0,0.6)"), 6, 6);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (!m_cache)
            return;
        auto *modal = new StreamModal(m_address, m_title, *m_cache, window());
        modal->setObjectName(QStringLiteral("streamModal"));
        modal->show();
    }

private:
    void badge(const QString &icon, const QString &background, int x, int y)
    {
        auto *b = new QLabel(this);
        b->setPixmap(materialIconPixmap(icon, 16, Qt::white));
        b->setAlignment(Qt::AlignCenter);
        b->setFixedSize(24, 24);
        b->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(background));
        b->move(x, y);
        b->raise();
    }

    QString m_address;
    QString m_title;
    // Not owned and may be null; then no new player is made and a tap opens nothing.
    StreamCache *m_cache;
};

} // namespace

InputsPage::InputsPage(Device *device, StreamCache *cache, QWidget *parent)
    : DeviceView(device, parent, false), m_cache(cache)
{
    setObjectName(QStringLiteral("inputsPage"));
    // build() is virtual, and a call made during the base constructor would not reach this class's
    // override. The drawing is therefore started here, once the object is an InputsPage.
    redraw();
    if (device) {
        connect(device, &Device::changed, this, &InputsPage::sync);
        // Picks, filters and local routes bump the counter without a poll pass.
        connect(device, &DeviceObject::refreshChanged, this, &InputsPage::sync);
    }
}

bool InputsPage::showsPresets() const
{
    return !findChildren<PresetsRow *>().isEmpty();
}

QList<QPushButton *> InputsPage::rowButtons() const
{
    QList<QPushButton *> list;
    for (const Row &row : m_rows)
        list << row.button;
    return list;
}

QList<QWidget *> InputsPage::rowPreviews() const
{
    QList<QWidget *> list;
    // Inputs without a stream address have no preview and are left out, so an index in this list
    // need not match one in rowButtons().
    for (const Row &row : m_rows)
        if (row.preview)
            list << row.preview;
    return list;
}

void InputsPage::build(QWidget *content)
{
    RoutingList shell = routingList(content, QStringLiteral("Select Input"));
    m_routeAll = shell.routeAll;
    m_list = shell.list;
    m_rowLayout = shell.rows;
    m_column = shell.column;
    // The remembered rows point to widgets of an earlier content. Cleared before sync(), they
    // cannot be matched again, and every port gets a row in the new list.
    m_rows.clear();
    m_menuDrawnFrom.clear();
    sync();
}

InputsPage::Row InputsPage::makeRow(const MatrixPort &port, const QString &address)
{
    Row made;
    made.port = port;
    made.widget = new QWidget(m_list);
    made.widget->setObjectName(QStringLiteral("inputRow"));
    // The nesting matters: the row layout is the first item of `outer`, and `left` the first item
    // of the row layout. sync() walks this path to put in a new preview.
    auto *outer = new QVBoxLayout(made.widget);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    made.name = new QLabel(port.name, made.widget);
    made.name->setObjectName(QStringLiteral("inputName"));
    made.name->setAlignment(Qt::AlignCenter);
    setTextRole(made.name, TextRole::titleMedium);
    left->addWidget(made.name);
    made.address = address;
    // A row has a preview exactly when its address is not empty; sync() relies on this when it
    // compares the two.
    if (!address.isEmpty()) {
        made.preview = new RowPreview(address, port.name, m_cache, previews(), made.widget);
        left->addWidget(made.preview, 0, Qt::AlignHCenter);
    }
    row->addLayout(left, 1);
    made.button = new QPushButton(made.widget);
    made.button->setObjectName(QStringLiteral("connectedOutputs"));
    made.button->setMinimumHeight(40);
    QPointer<InputsPage> self(this);
    // The record is looked up at the click, not when the row is made, so the dialog starts from
    // what the device holds at that moment.
    connect(made.button, &QPushButton::clicked, this, [self, port] {
        if (self && self->device())
            detachShown(self, self->chipOnSelected(recordOfPort(*self->device(), port), QStringLiteral("inPort")),
                        QStringLiteral("Routing"));
    });
    row->addWidget(made.button, 1, Qt::AlignVCenter);
    outer->addLayout(row);
    auto *divider = new QFrame(made.widget);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.12);"));
    outer->addWidget(divider);
    return made;
}

void InputsPage::sync()
{
    // A signal may come when the device is gone or while no rows layout exists; there is nothing
    // to bring in line then.
    if (!device() || !m_rowLayout)
        return;
    Device &d = *device();
    const PortList inputs = shownPorts(d.inputPorts());
    fillRouteAllMenu(m_routeAll, inputs, m_menuDrawnFrom, &d);
    const auto addressOf = [&d](const MatrixPort &port) { return inputStreamUrl(d, port.port); };
    // Both lambdas hold references to locals of this call. That works because syncRows() runs them
    // before it returns and stores neither.
    const auto update = [this, &addressOf](Row &row, const MatrixPort &port) {
        setTextIfChanged(row.name, port.name);
        const QString address = addressOf(port);
        // The order of the tests protects the null preview: with an empty address on both sides
        // the title is never read. A renamed input without a stream therefore changes its label
        // and nothing else.
        if (address == row.address && (address.isEmpty() || row.preview->property("title") == port.name))
            return;
        // The preview is made anew only when its stream or its title changed.
        if (row.preview) {
            // The player is handed to the pool before the old preview goes, since it would be
            // deleted along with its parent. The new preview then looks there first, so a mere
            // change of title can keep the stream running.
            previews().collect(row.preview);
            row.preview->hide();
            row.preview->deleteLater();
            row.preview = nullptr;
        }
        row.address = address;
        if (!address.isEmpty()) {
            row.preview = new RowPreview(address, port.name, m_cache, previews(), row.widget);
            // Follows the nesting made in makeRow(): outer layout, row layout, left column.
            // Another item placed ahead of either would make this cast wrong.
            auto *left = static_cast<QBoxLayout *>(row.widget->layout()->itemAt(0)->layout()->itemAt(0)->layout());
            left->addWidget(row.preview, 0, Qt::AlignHCenter);
        }
        // Comes last, when the new preview has had its chance to take a player back; what is still
        // in the pool belongs to a stream this row no longer shows.
        previews().dropRest();
    };
    syncRows(m_rows, inputs, m_rowLayout, [this, &addressOf](const MatrixPort &port) { return makeRow(port, addressOf(port)); },
             update);
    // Runs over new and kept rows alike, so a preview made a moment ago also gets the title that
    // the next sync compares with. Outputs TV 1 and TV 2 give "TV 1, TV 2"; no output gives "---".
    for (const Row &row : std::as_const(m_rows)) {
        const QString text = row.port.connected.isEmpty() ? QStringLiteral("---") : row.port.connected.join(QStringLiteral(", "));
        if (row.button->text() != text)
            row.button->setText(text);
        if (row.preview)
            row.preview->setProperty("title", row.port.name);
    }
    // A window that is not wider than high gets the presets row for any matrix, a wide one just
    // for a single switch.
    updateFoot(m_column, m_presets, !landscape(this) || isSingleSwitch(d), &d);
}

QCoro::Task<void> InputsPage::chipOnSelected(Json record, QString kind)
{
    Q_UNUSED(kind);
    if (!device())
        co_return;
    auto *dialog = new SelectOutputsDialog(device(), record, window());
    // open() returns at once and the page keeps no pointer to the dialog, so the dialog has to
    // delete itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The output buttons of the dialog; they stay while the same outputs are
// shown and only their fill follows the routes.
class SelectOutputsDialog::Buttons : public QWidget
{
public:
    Buttons(Device *device, const Json &input, QWidget *parent)
        : QWidget(parent), m_device(device), m_inPort(int(memberInt(input, "inPort"))), m_flow(new FlowLayout(this))
    {
        m_flow->setContentsMargins(0, 0, 0, 0);
        m_flow->setCentredRows(true);
        if (device) {
            connect(device, &Device::changed, this, [this] { sync(); });
            connect(device, &DeviceObject::refreshChanged, this, [this] { sync(); });
        }
        sync();
    }

    QList<QPushButton *> buttons() const
    {
        QList<QPushButton *> list;
        for (const auto &[port, button] : m_buttons)
            list << button;
        return list;
    }

private:
    void sync()
    {
        if (!m_device)
            return;
        const PortList outputs = shownPorts(m_device->outputPorts());
        // Compared position by position, so a new order rebuilds the buttons too. Differing sizes
        // stop the loop before it starts, which keeps the index within m_buttons; after the
        // rebuild both lists have the same length.
        bool sameOutputs = outputs.size() == m_buttons.size();
        for (qsizetype i = 0; sameOutputs && i < outputs.size(); ++i)
            sameOutputs = outputs.at(i).samePort(m_buttons.at(i).first);
        if (!sameOutputs) {
            for (const auto &[port, button] : std::as_const(m_buttons)) {
                m_flow->removeWidget(button);
                // Hidden now and deleted later, because a press may lead here while the button is
                // still handling its own click.
                button->hide();
                button->deleteLater();
            }
            m_buttons.clear();
            for (const MatrixPort &output : outputs)
                m_buttons.append({output, makeButton(output)});
        }
        const ColorScheme scheme = colorScheme();
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            auto &[port, button] = m_buttons[i];
            // The button may be kept from an earlier pass, but name and feed must be those of now:
            // with input 2 open, an output whose feed goes from 2 to 5 loses its fill here.
            port = outputs.at(i);
            const bool shows = port.feed == m_inPort;
            if (button->text() != port.name)
                button->setText(port.name);
            // A new button has no such property yet, so it gets its first style even when it does
            // not show the input. Later the style sheet is set just when the state flips.
            if (button->property("shows").isValid() && button->property("shows").toBool() == shows)
                continue;
            button->setProperty("shows", shows);
            button->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1; border-radius: 6px; padding: 6px 12px; }")
                                      .arg((shows ? scheme.primary : scheme.onPrimaryContainer).name()));
        }
    }

    QPushButton *makeButton(const MatrixPort &output)
    {
        auto *button = new QPushButton(output.name, this);
        button->setObjectName(QStringLiteral("outputButton"));
        button->setMinimumSize(96, 36);
        QPointer<Device> target(m_device);
        // The input is named on the output's own switch: with input 2 open, a press on an output
        // of switch 3 asks for input 2 of switch 3.
        MatrixPort input;
        input.role = PortRole::Input;
        input.port = m_inPort;
        input.switchId = output.switchId;
        connect(button, &QPushButton::clicked, this, [this, target, output, input] {
            if (target)
                detachShown(this, toggleOutputOfInput(target, output, input), QStringLiteral("Changing the route"));
        });
        m_flow->addWidget(button);
        button->show();
        return button;
    }

    QPointer<Device> m_device;
    int m_inPort;
    FlowLayout *m_flow;
    QList<QPair<MatrixPort, QPushButton *>> m_buttons;
};

SelectOutputsDialog::SelectOutputsDialog(Device *device, const Json &input, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("selectOutputsDialog"));
    setWindowTitle(QStringLiteral("Select Outputs"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Select Outputs"), this);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);
    m_buttons = new Buttons(device, input, this);
    layout->addWidget(m_buttons, 1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    // OK has nothing to send, since each press has already started its change; it just closes the
    // dialog.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(520, 360);
}

QList<QPushButton *> SelectOutputsDialog::outputButtons() const
{
    return m_buttons->buttons();
}

OutputsPage::OutputsPage(Device *device, QWidget *parent) : DeviceView(device, parent, false)
{
    setObjectName(QStringLiteral("outputsPage"));
    redraw();
    if (device) {
        connect(device, &Device::changed, this, &OutputsPage::sync);
        // Picks, filters and local routes bump the counter without a poll pass.
        connect(device, &DeviceObject::refreshChanged, this, &OutputsPage::sync);
    }
}

bool OutputsPage::showsPresets() const
{
    return !findChildren<PresetsRow *>().isEmpty();
}

QList<QComboBox *> OutputsPage::rowChoices() const
{
    QList<QComboBox *> list;
    for (const Row &row : m_rows)
        list << row.choice;
    return list;
}

void OutputsPage::build(QWidget *content)
{
    RoutingList shell = routingList(content, QStringLiteral("Select Output"));
    m_routeAll = shell.routeAll;
    m_list = shell.list;
    m_rowLayout = shell.rows;
    m_column = shell.column;
    // As on the inputs page, rows of an earlier content must be forgotten before sync() matches
    // ports against them.
    m_rows.clear();
    m_menuDrawnFrom.clear();
    sync();
}

// The shown inputs as choices, each switch-local number once; the output's
// own input is chosen, none when it shows none.
void OutputsPage::fillChoice(QComboBox *choice, const MatrixPort &output) const
{
    const QSignalBlocker quiet(choice);
    // Refilled when the list differs from the one this box was filled from, which the box carries
    // as a property. Otherwise the entries stay and just the selection is checked. The device must
    // not be null here; sync() has checked that.
    if (choice->count() == 0 || choice->property("drawnFrom").toStringList() != m_choices) {
        choice->setProperty("drawnFrom", m_choices);
        choice->clear();
        for (const MatrixPort &input : shownPorts(device()->inputPorts())) {
            const QString value = QStringLiteral("%1_%2").arg(input.port).arg(input.switchId);
            if (choice->findData(value) < 0)
                choice->addItem(input.name, value);
        }
    }
    // A negative feed skips the search and leaves -1, which clears the selection. The same happens
    // when the feed is not among the shown inputs.
    int current = -1;
    for (int i = 0; output.feed >= 0 && i < choice->count(); ++i) {
        // The part before the underscore is the input number: "2_1" gives 2 and matches a feed of
        // 2.
        if (choice->itemData(i).toString().section(u'_', 0, 0).toInt() == output.feed) {
            current = i;
            break;
        }
    }
    if (choice->currentIndex() != current)
        choice->setCurrentIndex(current);
}

OutputsPage::Row OutputsPage::makeRow(const MatrixPort &port)
{
    Row made;
    made.port = port;
    made.widget = new QWidget(m_list);
    made.widget->setObjectName(QStringLiteral("outputRow"));
    auto *row = new QHBoxLayout(made.widget);
    row->setContentsMargins(0, 0, 0, 0);
    made.name = new QLabel(port.name, made.widget);
    made.name->setAlignment(Qt::AlignCenter);
    row->addWidget(made.name, 1);
    made.choice = new QComboBox(made.widget);
    made.choice->setObjectName(QStringLiteral("inputChoice"));
    QPointer<Device> target(device());
    QComboBox *choice = made.choice;
    // activated() is emitted for a user's pick and not for setCurrentIndex(), so a selection made
    // by fillChoice() does not send a route back to the device.
    connect(choice, &QComboBox::activated, this, [this, target, choice, port](int index) {
        if (!target)
            return;
        // "<input port>_<switch>", or nothing for no input.
        const QStringList parts = choice->itemData(index).toString().split(u'_');
        // "2_1" splits into 2 and 1 and gives input 2 on switch 1. An entry without data gives a
        // single empty part, so `input` stays unset and the call asks for no input.
        std::optional<MatrixPort> input;
        bool portOk = false;
        bool switchOk = false;
        const int n = parts.size() == 2 ? parts.first().toInt(&portOk) : 0;
        const int switchId = parts.size() == 2 ? parts.last().toInt(&switchOk) : 0;
        if (portOk) {
            MatrixPort source;
            source.role = PortRole::Input;
            source.port = n;
            // A switch part that is not a number falls back to the output's own switch.
            source.switchId = switchOk ? switchId : port.switchId;
            input = source;
        }
        detachShown(this, setOutputInput(target, port, input), QStringLiteral("Changing the route"));
    });
    row->addWidget(made.choice, 1);
    return made;
}

void OutputsPage::sync()
{
    if (!device() || !m_rowLayout)
        return;
    Device &d = *device();
    const PortList inputs = shownPorts(d.inputPorts());
    fillRouteAllMenu(m_routeAll, inputs, m_menuDrawnFrom, &d);
    // Must be set before syncRows(), because fillChoice() compares every box with it.
    m_choices = choicesOf(inputs);
    syncRows(
        m_rows, shownPorts(d.outputPorts()), m_rowLayout,
        [this](const MatrixPort &port) {
            // syncRows() calls the update for kept rows and not for new ones, so a new row has to
            // get its choices here.
            Row made = makeRow(port);
            fillChoice(made.choice, port);
            return made;
        },
        [this](Row &row, const MatrixPort &port) {
            setTextIfChanged(row.name, port.name);
            fillChoice(row.choice, port);
        });
    // The shape of the window has no say here, unlike on the inputs page.
    updateFoot(m_column, m_presets, isSingleSwitch(d), &d);
}

} // namespace kelzo::kv719
