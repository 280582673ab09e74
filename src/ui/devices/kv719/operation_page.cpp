#include "ui/devices/kv719/operation_page.h"

#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"
#include "ui/app/theme.h"
#include "ui/devices/kv719/port_actions.h"
#include "ui/devices/kv719/port_chip.h"
#include "ui/devices/kv719/presets_row.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kBlue(0x21, 0x96, 0xF3);
} // namespace

SwitchChipWrap::SwitchChipWrap(Device *device, const QString &kind, StreamCache *cache, QWidget *parent)
    : DeviceView(device, parent), m_kind(kind), m_cache(cache)
{
    setObjectName(kind == QLatin1String("outPort") ? QStringLiteral("outputGrid") : QStringLiteral("inputGrid"));
    redraw();
}

QList<SwitchChip *> SwitchChipWrap::chips() const
{
    QList<SwitchChip *> all;
    for (SwitchChip *chip : findChildren<SwitchChip *>())
        if (!chip->parentWidget()->isHidden())
            all << chip;
    return all;
}

void SwitchChipWrap::build(QWidget *content)
{
    Device &d = *device();
    const bool outputs = m_kind == QLatin1String("outPort");
    const QList<Json> records = outputs ? getFilteredOutputs(d) : getFilteredInputs(d);
    auto *flow = new FlowLayout(content);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setCentredRows(true);
    for (const Json &record : records) {
        const char *portKey = outputs ? "outPort" : "inPort";
        QPointer<SwitchChipWrap> self(this);
        auto *chip = new SwitchChip(
            int(memberInt(record, portKey)), outputs ? QStringLiteral("tv") : QStringLiteral("radio_button_unchecked"),
            outputs ? kBlue : kOrange, d.getPortName(record), connectionText(d.parseConnectedPorts(record)),
            isSelected(d, record),
            [self, record](bool, int, const QString &kind, Device *device) {
                if (self)
                    self->chipOnSelected(record, kind, device);
            },
            m_kind, &d, m_cache, record, &previews(), content);
        flow->addWidget(chip);
    }
}

QCoro::Task<void> SwitchChipWrap::chipOnSelected(Json record, QString kind, Device *device)
{
    if (!device)
        co_return;
    if (kind == QLatin1String("outPort")) {
        toggleOutputSelection(*device, record);
        co_return;
    }
    co_await routeSelectedOutputsTo(device, record);
}

// The chip grids and the presets row follow the device themselves; the page
// only shows or hides its disconnect button.
OperationPage::OperationPage(Device *device, StreamCache *cache, QWidget *parent)
    : DeviceView(device, parent, false), m_cache(cache)
{
    setObjectName(QStringLiteral("operationPage"));
    redraw();
    if (device)
        connect(device, &DeviceObject::refreshChanged, this, &OperationPage::updateHeader);
}

void OperationPage::updateHeader()
{
    updateFoot();
    if (!m_disconnect || !device())
        return;
    const bool anyPicked = !device()->selectedOutputs.isEmpty();
    m_disconnect->setEnabled(anyPicked);
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_disconnect->graphicsEffect()))
        fade->setOpacity(anyPicked ? 1.0 : 0.0);
}

int OperationPage::inputPanelWidth() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize size = window() && window() != this ? window()->size() : (screen ? screen->size() : QSize(1280, 800));
    return size.width() > size.height() ? 240 : size.width() / 4;
}

void OperationPage::resizeEvent(QResizeEvent *event)
{
    DeviceView::resizeEvent(event);
    if (m_panel)
        m_panel->setFixedWidth(inputPanelWidth() + 16);
}

void OperationPage::build(QWidget *content)
{
    Device &d = *device();
    const ColorScheme scheme = colorScheme();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Select Output"), content);
    setTextRole(title, TextRole::titleLarge);
    header->addWidget(title);
    header->addStretch();
    m_disconnect = new QToolButton(content);
    m_disconnect->setObjectName(QStringLiteral("disconnectButton"));
    m_disconnect->setIcon(materialIcon(QStringLiteral("link_off"), scheme.error));
    m_disconnect->setToolTip(QStringLiteral("Disconnect"));
    m_disconnect->setAutoRaise(true);
    m_disconnect->setGraphicsEffect(new QGraphicsOpacityEffect(m_disconnect));
    QPointer<Device> target(&d);
    connect(m_disconnect, &QToolButton::clicked, this, [target] {
        if (target && !target->selectedOutputs.isEmpty())
            disconnectSelectedOutputs(target);
    });
    header->addWidget(m_disconnect);
    m_selectAll = new QToolButton(content);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_selectAll->setIcon(materialIcon(QStringLiteral("select_all"), Qt::gray));
    m_selectAll->setToolTip(QStringLiteral("Select all"));
    m_selectAll->setAutoRaise(true);
    connect(m_selectAll, &QToolButton::clicked, this, [target] {
        if (target)
            selectAllOutputs(*target);
    });
    header->addWidget(m_selectAll);
    column->addLayout(header);

    auto *body = new QHBoxLayout;
    auto *outputScroll = new QScrollArea(content);
    outputScroll->setObjectName(QStringLiteral("outputScroll"));
    outputScroll->setFrameShape(QFrame::NoFrame);
    outputScroll->setWidgetResizable(true);
    outputScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_outputs = new SwitchChipWrap(&d, QStringLiteral("outPort"), m_cache, outputScroll);
    outputScroll->setWidget(m_outputs);
    body->addWidget(outputScroll, 1);

    auto *panel = new QFrame(content);
    panel->setObjectName(QStringLiteral("inputPanel"));
    panel->setStyleSheet(QStringLiteral("#inputPanel { border: 1px solid rgba(255,255,255,0.24); border-radius: 8px; }"));
    panel->setFixedWidth(inputPanelWidth() + 16);
    m_panel = panel;
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    auto *inputScroll = new QScrollArea(panel);
    inputScroll->setObjectName(QStringLiteral("inputScroll"));
    inputScroll->setFrameShape(QFrame::NoFrame);
    inputScroll->setWidgetResizable(true);
    inputScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputs = new SwitchChipWrap(&d, QStringLiteral("inPort"), m_cache, inputScroll);
    inputScroll->setWidget(m_inputs);
    panelLayout->addWidget(inputScroll);
    body->addWidget(panel, 0, Qt::AlignTop);
    column->addLayout(body, 1);

    m_column = column;
    updateHeader();
}

// The presets row belongs to a matrix of one switch only; switches are added
// and removed while the page is shown, so it comes and goes with them.
void OperationPage::updateFoot()
{
    if (!m_column || !device())
        return;
    const bool wanted = isSingleSwitch(*device());
    if (wanted && !m_presets) {
        m_presets = new ModesRow(device(), m_column->parentWidget());
        m_column->addWidget(m_presets);
    } else if (!wanted && m_presets) {
        m_presets->hide();
        m_column->removeWidget(m_presets);
        m_presets->deleteLater();
        m_presets = nullptr;
    }
}

} // namespace kelzo::kv719
