/*
 * Edits the names and roles of a switch's ports, one row per port. A role picked from a row's menu
 * is sent at once, while names wait for save(), which sends the changed ones one after another.
 * Device change signals lead to rebuild(), which redraws the rows and carries unsaved text across
 * in m_typed. The actions need m_roles and do nothing without it. Each one persists the device
 * state after its request, even if the dialog has closed meanwhile.
 */
#include "ui/widgets/matrix/port_name_change_modal_switch.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/devices/framework/page_lifecycle.h"
#include "ui/base/empty_layout.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/editor_support.h"
#include "ui/widgets/message_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

const QColor kInputRoleColour(0xFF, 0x98, 0x00);
const QColor kOutputRoleColour(0x21, 0x96, 0xF3);
const QColor kManagementRoleColour(0x9E, 0x9E, 0x9E);

// What an action gave, for the messages.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<Outcome> action)
{
    try {
        co_return co_await std::move(action);
    } catch (const std::exception &error) {
        co_return Outcome::failure(errorText(error));
    }
}

// Adds the reason only for a failure that has one: "Change failed" with the problem "timeout"
// becomes "Change failed: timeout", while a success or an empty problem leaves the text as it is.
QString withProblem(const QString &text, const Outcome &outcome)
{
    return outcome.ok || outcome.problem.isEmpty() ? text : text + QStringLiteral(": ") + outcome.problem;
}

} // namespace

PortNameChangeModalSwitch::PortNameChangeModalSwitch(AppContext &context, std::shared_ptr<MatrixDevice> device, QWidget *parent)
    : QDialog(parent), m_context(context), m_device(std::move(device)), m_roles(capability<PortRoles>(m_device.get()))
{
    setObjectName(QStringLiteral("portNameChangeModalSwitch"));
    setWindowTitle(QStringLiteral("Port Settings"));
    setModal(true);
    QWidget *host = parent ? parent->window() : this;
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Port Settings"), this);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);

    auto *heading = new QHBoxLayout;
    for (const QString &text : {QStringLiteral("Port"), QStringLiteral("Mode")}) {
        auto *label = new QLabel(text, this);
        setTextRole(label, TextRole::strong);
        heading->addWidget(label);
        // The stretch after the first label pushes "Mode" to the right, above the role buttons.
        if (text == QLatin1String("Port"))
            heading->addStretch(1);
    }
    layout->addLayout(heading);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A host of 1000 by 700 gives 800 by 280; small windows are held at no less than 300 by 160.
    scroll->setFixedSize(std::max(host->width() * 80 / 100, 300), std::max(host->height() * 40 / 100, 160));
    m_rows = new QWidget;
    m_rowLayout = new QVBoxLayout(m_rows);
    scroll->setWidget(m_rows);
    layout->addWidget(scroll, 1);

    addResetSaveRow(
        this, layout, [this] { detachShown(this, reset(), QStringLiteral("Resetting the port names")); },
        [this] { detachShown(this, save(), QStringLiteral("Saving the port names")); });
    // Only changes to names, routes or status can lead to a redraw. With the dialog as context
    // object, the connection ends when the dialog is destroyed.
    connect(m_device.get(), &DeviceObject::changed, this, [this](DeviceChanges what) {
        if (what & (DeviceChange::names | DeviceChange::routes | DeviceChange::status))
            rebuild();
    });
    rebuild();
}


// Returns an empty string when no tag is set, so get() is called only on a tag that has a value.
QString PortNameChangeModalSwitch::tag() const
{
    return m_device->item.tag.isSet() ? m_device->item.tag.get() : QString();
}

// Redraws the rows if the port list differs from the one last drawn. Signals that leave the list
// equal are ignored, which keeps the cursor and an open menu undisturbed. The first call draws
// whenever there are no fields yet.
void PortNameChangeModalSwitch::rebuild()
{
    const PortList &ports = m_device->allPorts();
    if (!m_fields.isEmpty() && ports == m_drawnFrom)
        return;
    m_drawnFrom = ports;
    // Unsaved text must be collected before the rows are emptied. It is keyed by the position in
    // the list, not by the port number.
    for (qsizetype j = 0; j < m_fields.size(); ++j)
        if (m_fields.at(j)->isModified())
            m_typed.insert(int(j), m_fields.at(j)->text());
    emptyLayout(m_rowLayout, TakenWidgets::hiddenDeletedLater);
    m_fields.clear();
    m_modeButtons.clear();
    for (int j = 0; j < int(ports.size()); ++j) {
        const MatrixPort &port = ports.at(j);
        auto *row = new QWidget(m_rows);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // Port numbers start at 0 in the list and at 1 on screen: port 0 is shown as "P1" and its
        // field is named descriptionField1.
        rowLayout->addWidget(new QLabel(QStringLiteral("P%1").arg(port.port + 1), row));
        auto *edit = new QLineEdit(row);
        edit->setObjectName(QStringLiteral("descriptionField%1").arg(port.port + 1));
        edit->setPlaceholderText(port.name);
        edit->setText(m_typed.value(j, port.name));
        // setText() clears the modified flag. It is set again for carried text, or the next
        // rebuild would not collect that text and it would be lost.
        if (m_typed.contains(j))
            edit->setModified(true);
        rowLayout->addWidget(edit, 1);
        auto *button = new QToolButton(row);
        button->setObjectName(QStringLiteral("modeButton%1").arg(port.port + 1));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        styleRoleButton(button, port.role);
        auto *menu = new QMenu(button);
        const std::pair<QString, PortRole> items[] = {{QStringLiteral("Inputs"), PortRole::input},
                                                      {QStringLiteral("Outputs"), PortRole::output},
                                                      {QStringLiteral("Management"), PortRole::management}};
        // Each action captures the row's index j, and onPortModeButtonTap() looks the port up by
        // it when the entry is chosen.
        for (const auto &[text, role] : items)
            menu->addAction(text, this, [this, j, role = role] {
                detachShown(this, onPortModeButtonTap(j, role), QStringLiteral("Changing the port's role"));
            });
        button->setMenu(menu);
        rowLayout->addWidget(button);
        m_rowLayout->addWidget(row);
        m_fields.append(edit);
        m_modeButtons.append(button);
    }
    m_rowLayout->addStretch(1);
}

// Management is the starting value, so a role that is neither input nor output gets its icon and
// colour.
void PortNameChangeModalSwitch::styleRoleButton(QToolButton *button, PortRole role)
{
    QString icon = QStringLiteral("settings_ethernet");
    QColor color = kManagementRoleColour;
    if (role == PortRole::input) {
        icon = QStringLiteral("input");
        color = kInputRoleColour;
    } else if (role == PortRole::output) {
        icon = QStringLiteral("tv");
        color = kOutputRoleColour;
    }
    button->setText(portRoleText(role));
    button->setIcon(materialIcon(icon, color));
    setTextColor(button, color);
}

// Sends the new role together with the port's current name, not the text being typed in the row.
// An index outside the present list is ignored.
QCoro::Task<> PortNameChangeModalSwitch::onPortModeButtonTap(int index, PortRole role)
{
    QPointer<PortNameChangeModalSwitch> self(this);
    std::shared_ptr<MatrixDevice> device = m_device;
    AppContext &context = m_context;
    if (!m_roles || index < 0 || index >= device->allPorts().size())
        co_return;
    // The port is copied because the device's list may change while the request is awaited.
    const MatrixPort port = device->allPorts().at(index);
    const Outcome outcome = co_await outcomeOf(m_roles->setPortRole(port, role, port.name));
    if (self)
        showNSnackbar(messageHost(this),
                      withProblem(outcome.ok ? QStringLiteral("Change successful") : QStringLiteral("Change failed"), outcome));
    co_await persistDeviceState(context, device);
}

QCoro::Task<> PortNameChangeModalSwitch::save()
{
    if (m_busy || !m_roles)
        co_return;
    m_busy = true;
    QPointer<PortNameChangeModalSwitch> self(this);
    std::shared_ptr<MatrixDevice> device = m_device;
    AppContext &context = m_context;
    PortRoles *roles = m_roles;
    // The tag is read now, along with the other locals, so that nothing after the waits has to go
    // through the dialog for it.
    const QString name = tag();
    // The ports whose name was changed, as they were when Save was pressed;
    // an empty field never clears a name.
    QList<QPair<MatrixPort, QString>> changes;
    // The list of changes is complete before the first wait, because a device signal during a wait
    // can run rebuild() and replace m_fields. Rows and ports are paired by position, and the
    // shorter list sets the limit.
    const PortList ports = device->allPorts();
    for (int j = 0; j < m_fields.size() && j < ports.size(); ++j) {
        const QString text = m_fields[j]->text();
        if (!text.isEmpty() && text != ports.at(j).name)
            changes.append({ports.at(j), text});
    }
    m_typed.clear();
    Outcome all = Outcome::success();
    for (const auto &[port, text] : std::as_const(changes)) {
        // The port's own role is passed back unchanged, so only the name differs. A failure does
        // not stop the loop: the remaining names are still sent, and the first failure is the one
        // reported.
        const Outcome outcome = co_await outcomeOf(roles->setPortRole(port, port.role, text));
        if (!outcome.ok && all.ok)
            all = outcome;
    }
    if (self) {
        showNSnackbar(messageHost(this), withProblem((all.ok ? QStringLiteral("Change successful") : QStringLiteral("Change failed"))
                                                         + QStringLiteral(" for ") + name,
                                                     all));
        // With the flags cleared, a rebuild during the wait below no longer takes these texts for
        // unsaved typing.
        for (QLineEdit *edit : std::as_const(m_fields))
            edit->setModified(false);
    }
    // The names are on the device already: they are kept even when the dialog has closed.
    co_await persistDeviceState(context, device);
    if (!self)
        co_return;
    m_busy = false;
    accept();
}

// Resets the ports through resetPortRoles() after a confirmation. If the dialog closes during the
// question, nothing is reset; if it closes later, the state is still persisted.
QCoro::Task<> PortNameChangeModalSwitch::reset()
{
    if (m_busy || !m_roles)
        co_return;
    QPointer<PortNameChangeModalSwitch> self(this);
    std::shared_ptr<MatrixDevice> device = m_device;
    AppContext &context = m_context;
    PortRoles *roles = m_roles;
    m_busy = true;
    const bool confirmed = co_await confirmReset(this, QStringLiteral("Continue to reset port names"));
    // Released here so that a declined question leaves the dialog usable; a confirmed one takes
    // the flag again for the request itself.
    if (self)
        m_busy = false;
    if (!confirmed || !self)
        co_return;
    m_busy = true;
    m_typed.clear();
    const QString name = tag();
    const Outcome outcome = co_await outcomeOf(roles->resetPortRoles());
    if (self)
        showNSnackbar(messageHost(this),
                      withProblem((outcome.ok ? QStringLiteral("Port names reset for ") : QStringLiteral("Port reset failed for ")) + name,
                                  outcome));
    co_await persistDeviceState(context, device);
    if (!self)
        co_return;
    m_busy = false;
    accept();
}

} // namespace kelzo
