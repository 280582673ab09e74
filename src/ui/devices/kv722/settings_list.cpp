/*
 * Shows one switch and one drop-down per port and keeps them in step with the device. The
 * constructor builds the rows from the spec, and the spec's two kinds pick which arrays of
 * AvSettings a list reads and which setting it writes. User input goes out as a task through the
 * run callback; the display is filled by sync(), which runs once at the end of construction and
 * again on every device change.
 */
#include "ui/devices/kv722/settings_list.h"

#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/device_text.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace kelzo::kv722 {

namespace {

// decAudio leaves the switch by break and is served by the last return, which also gives the
// function a result on every path. The port is a zero-based index and is not range-checked, so
// callers stay below kPorts.
bool switchOf(const AvSettings &av, AvSwitch which, int port)
{
    switch (which) {
    case AvSwitch::inputVideo:
        return av.inputVideo[port];
    case AvSwitch::outputVideo:
        return av.outputVideo[port];
    case AvSwitch::hdmiAudio:
        return av.hdmiAudio[port];
    case AvSwitch::decAudio:
        break;
    }
    return av.decAudio[port];
}

int choiceOf(const AvSettings &av, AvChoice which, int port)
{
    switch (which) {
    case AvChoice::audioDelay:
        return av.audioDelay[port];
    case AvChoice::format:
        return av.format[port];
    case AvChoice::hdmiSource:
        return av.hdmiSource[port];
    case AvChoice::decSource:
        break;
    }
    return av.decSource[port];
}

} // namespace

SettingsList::SettingsList(Device *device, SettingsListSpec spec, Run run, QWidget *parent)
    : QWidget(parent), m_device(device), m_spec(std::move(spec))
{
    // The spec argument has been moved from by now, so the body must read m_spec.
    setObjectName(m_spec.objectStem + QStringLiteral("List"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(16);
    for (int c = 0; c < 3; ++c) {
        auto *heading = new QLabel(m_spec.headers.value(c), this);
        heading->setAlignment(Qt::AlignCenter);
        setTextRole(heading, TextRole::section);
        grid->addWidget(heading, 0, c);
    }
    const auto rule = [this] {
        auto *line = new QFrame(this);
        setDivider(line);
        return line;
    };
    grid->addWidget(rule(), 1, 0, 1, 3);
    for (int i = 0; i < kPorts; ++i) {
        // Rows 0 and 1 hold the headings and their rule. Port index 0 then sits in row 2, index 1
        // in row 4, and the odd row after each port but the last takes a rule.
        const int line = 2 + 2 * i;
        auto *name = plainLabel(new QLabel(this));
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
        auto *toggle = new ToggleSwitch(QString(), this);
        toggle->setObjectName(m_spec.objectStem + QStringLiteral("Switch%1").arg(i + 1));
        auto *choice = new QComboBox(this);
        choice->setObjectName(m_spec.objectStem + QStringLiteral("Choice%1").arg(i + 1));
        choice->setPlaceholderText(m_spec.hint);
        for (const auto &[label, value] : std::as_const(m_spec.entries))
            choice->addItem(label, value);
        grid->addWidget(name, line, 0);
        grid->addWidget(toggle, line, 1, Qt::AlignCenter);
        grid->addWidget(choice, line, 2);
        if (i + 1 < kPorts)
            grid->addWidget(rule(), line + 1, 0, 1, 3);
        m_names << name;
        m_switches << toggle;
        m_choices << choice;
        // clicked() comes from the user alone, not from setChecked(), so sync() cannot send a
        // setting back to the device. The device pointer is tested at click time because the
        // device may be gone by then.
        connect(toggle, &QCheckBox::clicked, this, [this, run, i](bool on) {
            if (m_device)
                run(m_device->setSwitch(m_spec.switchKind, i, on), m_spec.headers.value(1));
        });
        // The entry's stored value is sent, not its row, since the two can differ.
        connect(choice, &QComboBox::activated, this, [this, run, choice, i](int index) {
            if (m_device && index >= 0)
                run(m_device->setChoice(m_spec.choiceKind, i, choice->itemData(index).toInt()), m_spec.headers.value(2));
        });
    }
    // Row 2 * kPorts + 1 lies just below the last port and is empty, so it takes the spare height
    // and keeps the rows together at the top.
    grid->setRowStretch(2 * kPorts + 1, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(2, 2);
    if (device)
        connect(device, &DeviceObject::changed, this, [this](DeviceChanges) { sync(); });
    sync();
}

void SettingsList::sync()
{
    if (!m_device)
        return;
    const AvSettings av = m_device->avSettings();
    const PortList &ports = m_spec.inputs ? m_device->inputPorts() : m_device->outputPorts();
    for (int i = 0; i < kPorts; ++i) {
        const QString name = portLabel(ports.value(i));
        if (m_names[i]->text() != name)
            m_names[i]->setText(name);
        // Both blockers last until the end of the loop pass, so filling a row sends no signals
        // from its switch or drop-down.
        const QSignalBlocker quietSwitch(m_switches[i]);
        const QSignalBlocker quietChoice(m_choices[i]);
        m_switches[i]->setChecked(switchOf(av, m_spec.switchKind, i));
        // findData() gives -1 for a value outside the entries. That clears the selection, and the
        // placeholder set from the spec's hint is shown.
        m_choices[i]->setCurrentIndex(m_choices[i]->findData(choiceOf(av, m_spec.choiceKind, i)));
        markShownChoice(m_choices[i]);
    }
}

} // namespace kelzo::kv722
