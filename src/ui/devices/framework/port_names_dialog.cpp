/*
 * Edits all port names of a matrix in one form and sends them as two complete lists. Fields and
 * error labels sit in flat parallel lists, inputs first, with m_inputs as the index where the
 * outputs begin; checking, saving and resetting all split the lists there. save() goes through
 * check() and then send(), while reset() asks, fills in the defaults and goes to send() directly.
 * send() waits on the device, so it looks after the await whether the dialog still exists.
 */
#include "ui/devices/framework/port_names_dialog.h"

#include "core/common/error_text.h"
#include "core/devices/framework/naming_capabilities.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/matrix/editor_support.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/device_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelzo {

namespace {

QString portNamesTag(const MatrixDevice *device)
{
    // Gives an empty string for a null device or an unset tag, so callers can pass the result on
    // unconditionally.
    return device && device->item.tag.isSet() ? device->item.tag.get() : QString();
}

} // namespace

// The device is used right here to take the poll hold and read the ports, so it must not be null;
// later methods allow for its having gone.
PortNamesDialog::PortNamesDialog(MatrixDevice *device, const QString &title, QWidget *parent)
    : QDialog(parent), m_device(device), m_pollHold(device->holdPolling()), m_messageHost(messageHost(this))
{
    setObjectName(QStringLiteral("portNamesDialog"));
    setWindowTitle(title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    setTextRole(heading, TextRole::titleLarge);
    layout->addWidget(heading);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *form = new QWidget(scroll);
    auto *grid = new QGridLayout(form);
    grid->setHorizontalSpacing(24);
    // The form may be laid out as wide as the area, under its scroll bar: keep the fields clear of it.
    const QMargins margins = grid->contentsMargins();
    grid->setContentsMargins(margins.left(), margins.top(), margins.right() + scroll->verticalScrollBar()->sizeHint().width(),
                             margins.bottom());
    const PortList inputs = device->inputPorts();
    const PortList outputs = device->outputPorts();
    // The boundary between the two sides in m_fields and m_errors. With 4 inputs and 4 outputs,
    // indexes 0 to 3 are inputs and 4 to 7 outputs.
    m_inputs = int(inputs.size());
    int column = 0;
    // Inputs must come first, since the fields are appended in this order and m_inputs relies on
    // it.
    for (const auto &[side, ports, stem] : {std::tuple{QStringLiteral("Inputs"), inputs, QStringLiteral("Input %1")},
                                            std::tuple{QStringLiteral("Outputs"), outputs, QStringLiteral("Output %1")}}) {
        auto *sideHeading = new QLabel(side, form);
        setTextRole(sideHeading, TextRole::section);
        grid->addWidget(sideHeading, 0, column);
        // Row 0 holds the side's heading. Each port then takes two rows, field and error: the
        // first port 1 and 2, the second 3 and 4.
        int row = 1;
        for (const MatrixPort &port : ports) {
            auto *field = new QLineEdit(port.name, form);
            field->setObjectName(QStringLiteral("%1Field%2").arg(column == 0 ? QStringLiteral("input") : QStringLiteral("output")).arg(port.port));
            auto *error = new QLabel(form);
            setTextRole(error, TextRole::fieldError);
            error->setWordWrap(true);
            error->hide();
            grid->addWidget(labelledField(stem.arg(port.port), field, form), row++, column);
            grid->addWidget(error, row++, column);
            m_fields << field;
            m_errors << error;
        }
        grid->setColumnStretch(column, 1);
        ++column;
    }
    // rowCount() is one past the last row in use, so the stretch falls on an empty row and keeps
    // the fields together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    m_problem = plainLabel(new QLabel(this));
    m_problem->setObjectName(QStringLiteral("problemText"));
    m_problem->setWordWrap(true);
    setTextRole(m_problem, TextRole::error);
    m_problem->hide();
    layout->addWidget(m_problem);

    addResetSaveRow(
        this, layout, [this] { detachShown(this, reset(), QStringLiteral("Resetting the port names")); },
        [this] { detachShown(this, save(), QStringLiteral("Saving the port names")); });
    // addResetSaveRow hands back no buttons here, so they are found by object name; the names must
    // match those it gives them.
    m_save = findChild<QPushButton *>(QStringLiteral("saveButton"));
    m_reset = findChild<QPushButton *>(QStringLiteral("resetButton"));
    if (m_save)
        setAccent(m_save);
    // The poll goes on as soon as the dialog is closed, not once it is deleted.
    connect(this, &QDialog::finished, this, [this] { m_pollHold.release(); });
    resize(560, 540);
}

QString PortNamesDialog::fieldError(int index) const
{
    // value() gives null for an index out of range, which reads as no error. isHidden() asks
    // whether the label itself was hidden, so the answer also holds before the dialog is on
    // screen.
    QLabel *error = m_errors.value(index);
    return error && !error->isHidden() ? error->text() : QString();
}

QString PortNamesDialog::problem() const
{
    return m_problem->isHidden() ? QString() : m_problem->text();
}

bool PortNamesDialog::check()
{
    // Without the device or its naming capability the device's own rule is skipped, and only the
    // empty and duplicate checks apply.
    auto *naming = m_device ? capability<PortNaming>(m_device.data()) : nullptr;
    bool valid = true;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString name = m_fields.at(i)->text().trimmed();
        std::optional<QString> why;
        if (name.isEmpty())
            why = QStringLiteral("Missing name");
        // Duplicates count within one side only, so an input and an output may share a name. With
        // 4 inputs among 8 fields, field 5 is compared with 4 to 7. Both fields of a pair are
        // marked.
        const int from = i < m_inputs ? 0 : m_inputs;
        const int to = i < m_inputs ? m_inputs : int(m_fields.size());
        for (int j = from; !why && j < to; ++j)
            if (j != i && m_fields.at(j)->text().trimmed() == name)
                why = QStringLiteral("Duplicate");
        if (!why && naming)
            why = naming->portNameProblem(name);
        m_errors.at(i)->setText(why.value_or(QString()));
        m_errors.at(i)->setVisible(why.has_value());
        // The loop goes on after a bad field, so one pass marks them all and clears the marks of
        // those put right.
        valid = valid && !why;
    }
    return valid;
}

QCoro::Task<bool> PortNamesDialog::save()
{
    if (m_sending || !check())
        co_return false;
    QStringList inputs;
    QStringList outputs;
    // Names are sent trimmed, the same form check() compared.
    for (int i = 0; i < m_fields.size(); ++i)
        (i < m_inputs ? inputs : outputs) << m_fields.at(i)->text().trimmed();
    co_return co_await send(inputs, outputs, false);
}

QCoro::Task<bool> PortNamesDialog::reset()
{
    // The dialog can be deleted while the question is open, so the guard is tested before any
    // member is touched again.
    QPointer<PortNamesDialog> self(this);
    if (m_sending)
        co_return false;
    const bool sure = co_await confirmReset(this, QStringLiteral("Reset every port name to its default?"));
    if (!self || !sure || !m_device)
        co_return false;
    QStringList inputs;
    QStringList outputs;
    for (int i = 0; i < m_fields.size(); ++i) {
        // Numbers start at 1 on each side: with 4 inputs, index 3 becomes "Input4" and index 4
        // "Output1".
        const QString name = i < m_inputs ? QStringLiteral("Input%1").arg(i + 1) : QStringLiteral("Output%1").arg(i - m_inputs + 1);
        // The field takes the default before the send, so after a failure the form shows the names
        // that were tried.
        m_fields.at(i)->setText(name);
        (i < m_inputs ? inputs : outputs) << name;
    }
    co_return co_await send(inputs, outputs, true);
}

QCoro::Task<bool> PortNamesDialog::send(QStringList inputs, QStringList outputs, bool reset)
{
    QPointer<PortNamesDialog> self(this);
    QPointer<QWidget> host(m_messageHost);
    auto *naming = m_device ? capability<PortNaming>(m_device.data()) : nullptr;
    if (!naming)
        co_return false;
    // Fetched before the await, because the device may be gone by the time the text is shown.
    const QString taken = naming->portNamesTakenText(portNamesTag(m_device.data()), reset);
    m_sending = true;
    m_save->setEnabled(false);
    m_reset->setEnabled(false);
    m_problem->hide();
    Outcome outcome;
    try {
        outcome = co_await naming->setPortNames(inputs, outputs);
    } catch (const std::exception &error) {
        outcome = Outcome::failure(errorText(error));
    }
    // With the dialog gone its members must not be touched; the caller still learns how the send
    // ended.
    if (!self)
        co_return outcome.ok;
    m_sending = false;
    m_save->setEnabled(true);
    m_reset->setEnabled(true);
    if (!outcome.ok) {
        m_problem->setText(outcome.problem.isEmpty() ? QStringLiteral("Command failed") : outcome.problem);
        m_problem->show();
        co_return false;
    }
    showNSnackbar(host, taken);
    // accept() emits finished, which releases the poll hold.
    accept();
    co_return true;
}

} // namespace kelzo
