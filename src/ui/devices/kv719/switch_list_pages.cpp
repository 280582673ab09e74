#include "ui/devices/kv719/switch_list_pages.h"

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
    const QWidget *w = widget->window();
    return !w || w->width() > w->height();
}

QToolButton *makeRouteAllButton(QWidget *parent, const QList<QPair<QString, int>> &entries, Device *device)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("routeAllButton"));
    button->setIcon(materialIcon(QStringLiteral("select_all"), Qt::gray));
    button->setToolTip(QStringLiteral("Send one input to every output"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    QPointer<Device> target(device);
    for (const auto &[label, inPort] : entries) {
        QAction *action = menu->addAction(label);
        action->setData(inPort);
        QObject::connect(action, &QAction::triggered, button,
                         guarded(button, QStringLiteral("Routing every output"), [target, inPort] {
                             if (target)
                                 routeEveryOutputTo(*target, inPort);
                         }));
    }
    button->setMenu(menu);
    return button;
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
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(title, content);
    setTextRole(label, TextRole::titleLarge);
    row->addWidget(label);
    return row;
}

// The frame of the inputs and outputs pages: title and "route all" menu over
// a scrolling list of rows, with the presets row below when asked for.
struct RoutingList
{
    QVBoxLayout *column;
    QScrollArea *scroll;
    QWidget *list;
    QVBoxLayout *rows;
    QToolButton *routeAll;

    void finish(QWidget *content, Device &device, bool presets)
    {
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
        if (presets)
            column->addWidget(makePresetsRow(&device, content));
    }
};

RoutingList routingList(QWidget *content, Device &d, const QList<Json> &inputs, const QString &title)
{
    RoutingList shell;
    shell.column = new QVBoxLayout(content);
    shell.column->setContentsMargins(0, 8, 0, 0);
    QHBoxLayout *top = header(content, title);
    QList<QPair<QString, int>> entries;
    for (const Json &input : inputs)
        entries.append({d.getPortName(input), int(memberInt(input, "inPort"))});
    shell.routeAll = makeRouteAllButton(content, entries, &d);
    top->addWidget(shell.routeAll);
    top->addStretch();
    shell.column->addLayout(top);
    shell.scroll = listArea(content);
    shell.list = new QWidget(shell.scroll);
    shell.rows = new QVBoxLayout(shell.list);
    shell.rows->setAlignment(Qt::AlignTop);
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
        setFixedSize(400, 225);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("#rowPreview { background: black; border-radius: 6px; }"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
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
            player->setParent(this);
            player->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(player);
            player->show();
        }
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
    StreamCache *m_cache;
};

} // namespace

InputsPage::InputsPage(Device *device, StreamCache *cache, QWidget *parent) : DeviceView(device, parent), m_cache(cache)
{
    setObjectName(QStringLiteral("inputsPage"));
    redraw();
}

bool InputsPage::showsPresets() const
{
    return !findChildren<PresetsRow *>().isEmpty();
}

QList<QPushButton *> InputsPage::rowButtons() const
{
    QList<QPushButton *> list;
    for (QPushButton *b : findChildren<QPushButton *>(QStringLiteral("connectedOutputs")))
        list << b;
    return list;
}

QList<QWidget *> InputsPage::rowPreviews() const
{
    QList<QWidget *> list;
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("rowPreview")))
        list << w;
    return list;
}

void InputsPage::build(QWidget *content)
{
    Device &d = *device();
    const QList<Json> inputs = getFilteredInputs(d);
    RoutingList shell = routingList(content, d, inputs, QStringLiteral("Select Input"));
    m_routeAll = shell.routeAll;
    QWidget *list = shell.list;
    QVBoxLayout *rows = shell.rows;
    for (const Json &input : inputs) {
        auto *row = new QHBoxLayout;
        auto *left = new QVBoxLayout;
        const QString name = d.getPortName(input);
        auto *nameLabel = new QLabel(name, list);
        nameLabel->setObjectName(QStringLiteral("inputName"));
        nameLabel->setAlignment(Qt::AlignCenter);
        setTextRole(nameLabel, TextRole::titleMedium);
        left->addWidget(nameLabel);
        const QString address = inputStreamUrl(d, memberInt(input, "inPort"));
        if (!address.isEmpty())
            left->addWidget(new RowPreview(address, name, m_cache, previews(), list), 0, Qt::AlignHCenter);
        row->addLayout(left, 1);
        const QStringList connected = d.parseConnectedPorts(input);
        auto *button = new QPushButton(connected.isEmpty() ? QStringLiteral("---") : connected.join(QStringLiteral(", ")), list);
        button->setObjectName(QStringLiteral("connectedOutputs"));
        button->setMinimumHeight(40);
        QPointer<InputsPage> self(this);
        connect(button, &QPushButton::clicked, this, [self, input] {
            if (self)
                self->chipOnSelected(input, QStringLiteral("inPort"));
        });
        row->addWidget(button, 1, Qt::AlignVCenter);
        rows->addLayout(row);
        auto *divider = new QFrame(list);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.12);"));
        rows->addWidget(divider);
    }
    shell.finish(content, d, !landscape(this) || isSingleSwitch(d));
}

QCoro::Task<void> InputsPage::chipOnSelected(Json record, QString kind)
{
    Q_UNUSED(kind);
    if (!device())
        co_return;
    auto *dialog = new SelectOutputsDialog(device(), record, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

class SelectOutputsDialog::Buttons : public DeviceView
{
public:
    Buttons(Device *device, const Json &input, QWidget *parent) : DeviceView(device, parent), m_input(input)
    {
        redraw();
    }

protected:
    void build(QWidget *content) override
    {
        Device &d = *device();
        const int inPort = int(memberInt(m_input, "inPort"));
        const ColorScheme scheme = colorScheme();
        auto *flow = new FlowLayout(content);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setCentredRows(true);
        for (const Json &output : getFilteredOutputs(d)) {
            auto *button = new QPushButton(d.getPortName(output), content);
            button->setObjectName(QStringLiteral("outputButton"));
            const bool shows = hasValue(output, "input") && memberInt(output, "input") == inPort;
            button->setProperty("shows", shows);
            button->setMinimumSize(96, 36);
            button->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1; border-radius: 6px; padding: 6px 12px; }")
                                      .arg((shows ? scheme.primary : scheme.onPrimaryContainer).name()));
            QPointer<Device> target(&d);
            connect(button, &QPushButton::clicked, this,
                    guarded(this, QStringLiteral("Changing the route"), [target, output, inPort] {
                        if (!target)
                            return;
                        Json record = output;
                        toggleOutputOfInput(*target, record, inPort);
                    }));
            flow->addWidget(button);
        }
    }

private:
    Json m_input;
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
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(520, 360);
}

QList<QPushButton *> SelectOutputsDialog::outputButtons() const
{
    QList<QPushButton *> list;
    for (QPushButton *b : m_buttons->findChildren<QPushButton *>(QStringLiteral("outputButton")))
        if (!b->parentWidget()->isHidden())
            list << b;
    return list;
}

OutputsPage::OutputsPage(Device *device, QWidget *parent) : DeviceView(device, parent)
{
    setObjectName(QStringLiteral("outputsPage"));
    redraw();
}

bool OutputsPage::showsPresets() const
{
    return !findChildren<PresetsRow *>().isEmpty();
}

QList<QComboBox *> OutputsPage::rowChoices() const
{
    QList<QComboBox *> list;
    for (QComboBox *c : findChildren<QComboBox *>(QStringLiteral("inputChoice")))
        if (!c->parentWidget()->parentWidget()->isHidden())
            list << c;
    return list;
}

void OutputsPage::build(QWidget *content)
{
    Device &d = *device();
    const QList<Json> inputs = getFilteredInputs(d);
    RoutingList shell = routingList(content, d, inputs, QStringLiteral("Select Output"));
    m_routeAll = shell.routeAll;
    QWidget *list = shell.list;
    QVBoxLayout *rows = shell.rows;
    for (const Json &output : getFilteredOutputs(d)) {
        auto *row = new QHBoxLayout;
        auto *name = new QLabel(d.getPortName(output), list);
        name->setAlignment(Qt::AlignCenter);
        row->addWidget(name, 1);
        auto *choice = new QComboBox(list);
        choice->setObjectName(QStringLiteral("inputChoice"));
        int current = -1;
        for (const Json &input : inputs) {
            const QString value = QStringLiteral("%1_%2").arg(memberInt(input, "inPort")).arg(memberInt(input, "switchId"));
            if (choice->findData(value) >= 0)
                continue;
            choice->addItem(d.getPortName(input), value);
            if (current < 0 && hasValue(output, "input") && memberInt(input, "inPort") == memberInt(output, "input"))
                current = choice->count() - 1;
        }
        choice->setCurrentIndex(current);
        QPointer<Device> target(&d);
        connect(choice, &QComboBox::activated, this,
                guarded(this, QStringLiteral("Changing the route"), [target, choice, output](int index) {
            if (!target)
                return;
            const QStringList parts = choice->itemData(index).toString().split(u'_');
            std::optional<int> inPort;
            bool ok = false;
            const int n = parts.size() == 2 ? parts.first().toInt(&ok) : 0;
            if (ok)
                inPort = n;
            Json record = output;
            setOutputInput(*target, record, inPort);
        }));
        row->addWidget(choice, 1);
        rows->addLayout(row);
    }
    shell.finish(content, d, isSingleSwitch(d));
}

} // namespace kelzo::kv719
