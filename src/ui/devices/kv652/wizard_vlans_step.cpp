// The wizard's last step: per switch, the VLAN of each of its inputs, green
// when the switch holds it with the input's port as a member, red when not;
// "Create VLANs" creates the VLANs of all inputs on every switch at once.
#include "ui/devices/kv652/routing_wizard_steps.h"

#include "core/common/error_text.h"
#include "core/devices/kv652/device.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>
#include <vector>

namespace kelzo::kv652 {

namespace {

const QColor kVlanGreen(0x4C, 0xAF, 0x50);
const QColor kVlanRed(0xF4, 0x43, 0x36);
constexpr int kCreateOverlaySeconds = 20;

} // namespace

// Lays out one column per switch with a label per VLAN input, then starts the first check. The
// rows are fixed here; check() only rewrites them, so m_rows must be complete before runChecks()
// at the end. There is no next step, hence the empty callback.
SwitchVlansStep::SwitchVlansStep(RoutingWizard &wizard, Device *device, QWidget *parent)
    : WizardStepView(wizard, {}, parent), m_device(device)
{
    setObjectName(QStringLiteral("switchVlansStep"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setTransparent(scroll);
    column->addWidget(scroll, 1);
    auto *content = new QWidget(scroll);
    auto *columns = new QHBoxLayout(content);
    columns->setSpacing(24);
    columns->addStretch(1);
    for (int n = 1; n <= wizard.switchCount(); ++n) {
        auto *one = new QVBoxLayout;
        one->setSpacing(4);
        auto *name = new QLabel(QStringLiteral("Switch %1").arg(n), content);
        setTextRole(name, TextRole::strong);
        const SwitchProperties saved = wizard.switchProperties(n);
        auto *address = new QLabel(saved.address, content);
        auto *tx = new QLabel(QStringLiteral("Tx: %1").arg(saved.inputCount.value_or(0)), content);
        auto *rx = new QLabel(QStringLiteral("Rx: %1").arg(saved.outputCount.value_or(0)), content);
        for (QLabel *label : {name, address, tx, rx}) {
            label->setAlignment(Qt::AlignCenter);
            one->addWidget(label);
        }
        QList<QLabel *> rows;
        const int count = int(wizard.vlanInputs(n).size());
        for (int i = 0; i < count; ++i) {
            auto *row = new QLabel(content);
            row->setObjectName(QStringLiteral("vlanRow_%1_%2").arg(n).arg(i));
            row->setAlignment(Qt::AlignCenter);
            row->setMinimumWidth(150);
            one->addWidget(row);
            rows << row;
        }
        one->addStretch(1);
        columns->addLayout(one);
        // Added as one element even when empty, which keeps switch n at index n - 1.
        m_rows << rows;
    }
    columns->addStretch(1);
    scroll->setWidget(content);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("refreshVlans"));
    m_create = new QPushButton(QStringLiteral("Create VLANs"), this);
    m_create->setObjectName(QStringLiteral("createVlans"));
    setAccent(m_create);
    for (QPushButton *button : {m_refresh, m_create}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(180);
        buttons->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addLayout(buttons);
    connect(m_refresh, &QPushButton::clicked, this, &SwitchVlansStep::runChecks);
    connect(m_create, &QPushButton::clicked, this,
            [this] { detachShown(this, createVlans(), QStringLiteral("Creating VLANs")); });
    showButtons();
    runChecks();
}

SwitchVlansStep::~SwitchVlansStep() = default;

QList<QLabel *> SwitchVlansStep::rows(int n) const
{
    return m_rows.value(n - 1);
}

void SwitchVlansStep::showButtons()
{
    m_create->setVisible(!m_wizard.completed[3]);
    // One run at a time: a second press while the switches are written would
    // send every create request again.
    m_create->setEnabled(!m_creating);
}

// Starts a check of every switch without waiting for any. Raising the generation makes check()
// drop answers from earlier runs.
void SwitchVlansStep::runChecks()
{
    const int generation = ++m_generation;
    // A task runs at once up to its first suspension, and without a device check() never suspends.
    // So the count has to be set before the loop, and the rows' "Checking..." text before the
    // call, or they would overwrite a finished check.
    m_pendingChecks = int(m_rows.size());
    for (int n = 1; n <= m_rows.size(); ++n) {
        for (QLabel *row : std::as_const(m_rows[n - 1])) {
            row->setText(QStringLiteral("Checking..."));
            setTextColor(row, colorScheme().outline);
        }
        detachShown(this, check(n, generation), QStringLiteral("Checking the VLANs of switch %1").arg(n));
    }
}

// Asks the device about one switch and paints its rows from the answer. A thrown error or a closed
// device ends up in `failure` and is shown on each row of that switch, while the other switches go
// on.
QCoro::Task<void> SwitchVlansStep::check(int n, int generation)
{
    QPointer<SwitchVlansStep> self(this);
    QList<bool> found;
    QString failure;
    if (m_device) {
        try {
            found = co_await m_device->checkSwitchVlans(m_wizard, n);
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
    } else {
        failure = QStringLiteral("the device is closed");
    }
    // The view may be destroyed or a newer run started during the await. `self` is tested first,
    // since reading m_generation needs a living view. An outdated answer must not lower
    // m_pendingChecks, which by now counts the newer run: with two switches it would reach 0 too
    // early.
    if (!self || generation != m_generation)
        co_return;
    --m_pendingChecks;
    // Only a real answer reaches the wizard; a failed check is not handed on as "nothing found".
    if (failure.isEmpty())
        m_wizard.takeVlanCheck(n, found);
    const QList<WizardVlanInput> inputs = m_wizard.vlanInputs(n);
    const QList<QLabel *> &rows = m_rows[n - 1];
    for (int i = 0; i < rows.size(); ++i) {
        if (!failure.isEmpty()) {
            rows[i]->setText(QStringLiteral("Error: ") + failure);
            setTextColor(rows[i], colorScheme().error);
            continue;
        }
        // value() covers lists shorter than the rows: an input without an answer counts as
        // missing.
        const WizardVlanInput entry = inputs.value(i);
        const qint64 port = entry.port;
        const qint64 vid = entry.vid;
        const bool exists = found.value(i, false);
        // The label joins switch and port in one number: port 5 of switch 2 reads 205.
        rows[i]->setText(QStringLiteral("%1     %2 %3").arg(n * 100 + port).arg(vid).arg(exists ? QStringLiteral("\u2713")
                                                                                               : QStringLiteral("\u2717")));
        rows[i]->setAccessibleName(exists ? QStringLiteral("VLAN %1 exists").arg(vid) : QStringLiteral("VLAN %1 missing").arg(vid));
        setTextColor(rows[i], exists ? kVlanGreen : kVlanRed);
    }
    if (n == 1 || m_pendingChecks == 0)
        showButtons();
}

// Creates on all switches, then runs a fresh check, so the row colours come from that check and
// `results` decides only the closing message.
QCoro::Task<void> SwitchVlansStep::createVlans()
{
    if (m_creating || !m_device)
        co_return;
    QPointer<SwitchVlansStep> self(this);
    QPointer<Device> device = m_device;
    // Set before the first await, so a second call returns at the guard above.
    m_creating = true;
    showButtons();
    showLoadingOverlay(kCreateOverlaySeconds, QStringLiteral("Creating VLANs..."));
    // Every switch at once; each switch's VLANs one after another.
    std::vector<QCoro::Task<QList<bool>>> runs;
    for (int n = 1; n <= m_wizard.switchCount(); ++n)
        runs.push_back(device->setupSwitchVlans(m_wizard, n));
    QList<bool> results;
    QString failure;
    try {
        // The runs are already under way; this loop only collects them in order. An exception from
        // a run surfaces at its co_await.
        for (auto &run : runs) {
            const QList<bool> one = co_await std::move(run);
            results << one;
        }
    } catch (const std::exception &error) {
        failure = errorText(error);
        // A run that throws gives no list, so a false is added to keep the closing message from
        // reporting success.
        results << false;
    }
    // The loop touches only locals, so this one test covers all suspensions before it.
    if (!self)
        co_return;
    if (!failure.isEmpty())
        qInfo().noquote() << QStringLiteral("Error: ") + failure;
    m_creating = false;
    showButtons();
    runChecks();
    // Closing comes first, or it would take the result message down as well.
    closeAllSnackbars();
    showNSnackbar(this, results.contains(false) ? QStringLiteral("Error creating VLANs")
                                                : QStringLiteral("VLANs created successfully"));
}

} // namespace kelzo::kv652
