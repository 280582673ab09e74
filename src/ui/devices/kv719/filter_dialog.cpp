/*
 * Shows the device's ports as two columns of check boxes, inputs and outputs, and keeps their
 * "show" flags in step with the ticks. The constructor sorts the port records into two selection
 * maps, from which column() and fill() build the boxes. A tick or setAll() writes to both the map
 * and the live record. Only finish() encodes the records into the device item and announces a
 * refresh, so closing the dialog another way keeps the changed flags but skips both steps.
 */
#include "ui/devices/kv719/filter_dialog.h"

#include "core/common/value_helpers.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv719 {

// The device must not be null here: its ports are read straight away. Later handlers check the
// guarded pointer, as the device may go while the dialog is open.
FilterDialog::FilterDialog(Device *device, QWidget *parent) : QDialog(parent), m_device(device)
{
    setObjectName(QStringLiteral("filterDialog"));
    setWindowTitle(QStringLiteral("Filter Ports"));
    for (auto it = device->ports.begin(); it != device->ports.end(); ++it) {
        const QString k = QString::fromStdString(it.key());
        const Json &record = it.value();
        // Only an explicit false hides a port; a null value, for example, counts as shown.
        const bool shown = !(at(record, {"show"}) == Json(false));
        // A record with both keys is listed as an input, and one with neither appears in no
        // column.
        if (hasValue(record, "inPort"))
            inputSelections.insert(k, shown);
        else if (hasValue(record, "outPort"))
            outputSelections.insert(k, shown);
    }
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Filter Ports"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(title);
    auto *content = new QWidget(this);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The size follows the parent's window, then the screen, then a fixed fallback. A window of
    // 1000 by 800 gives a content area of 700 by 480.
    const QSize area = parent && parent->window() ? parent->window()->size() : (screen ? screen->size() : QSize(1280, 800));
    content->setFixedSize(int(area.width() * 0.7), int(area.height() * 0.6));
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(column(true), 1);
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::VLine);
    columns->addWidget(divider);
    columns->addWidget(column(false), 1);
    layout->addWidget(content);
    auto *doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    // Enter closes the dialog; "All" and "None" act only when focused.
    doneButton->setDefault(true);
    connect(doneButton, &QPushButton::clicked, this, &FilterDialog::finish);
    layout->addWidget(doneButton, 0, Qt::AlignRight);
}

QWidget *FilterDialog::column(bool inputs)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 0, 8, 0);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(inputs ? QStringLiteral("Inputs") : QStringLiteral("Outputs"), box);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->addWidget(title);
    header->addStretch();
    for (const bool shown : {true, false}) {
        auto *button = new QPushButton(shown ? QStringLiteral("All") : QStringLiteral("None"), box);
        button->setObjectName((inputs ? QStringLiteral("inputs") : QStringLiteral("outputs")) + (shown ? QStringLiteral("All") : QStringLiteral("None")));
        connect(button, &QPushButton::clicked, this, [this, inputs, shown] { setAll(inputs, shown); });
        header->addWidget(button);
    }
    layout->addLayout(header);
    auto *scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *lines = new QVBoxLayout(list);
    lines->setAlignment(Qt::AlignTop);
    (inputs ? m_inputList : m_outputList) = lines;
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    // fill() finds its layout through the member set above, so it cannot run earlier.
    fill(inputs);
    return box;
}

void FilterDialog::fill(bool inputs)
{
    QVBoxLayout *lines = inputs ? m_inputList : m_outputList;
    QMap<QString, bool> &map = inputs ? inputSelections : outputSelections;
    const char *portKey = inputs ? "inPort" : "outPort";
    QStringList keys = map.keys();
    const Json &ports = m_device->ports;
    // The map yields its keys in text order, where "10" comes before "2". Sorting by switch and
    // then by port number puts switch 1 port 2 before switch 1 port 10, and both before switch 2
    // port 1. Equal records keep their key order.
    std::stable_sort(keys.begin(), keys.end(), [&ports, portKey](const QString &a, const QString &b) {
        const Json &ra = at(ports, {key(a)});
        const Json &rb = at(ports, {key(b)});
        const qint64 sa = memberInt(ra, "switchId"), sb = memberInt(rb, "switchId");
        if (sa != sb)
            return sa < sb;
        return memberInt(ra, portKey) < memberInt(rb, portKey);
    });
    for (const QString &k : keys) {
        const Json &record = at(ports, {key(k)});
        if (!record.is_object())
            continue;
        auto *check = new QCheckBox(m_device->getPortName(record), lines->parentWidget());
        check->setObjectName(QStringLiteral("port_") + k);
        // Set before the signal is connected, so filling the list writes nothing back to the
        // records.
        check->setChecked(map.value(k, true));
        // The port is looked up again at each tick, because the [] access would otherwise create a
        // record for a key that has since gone from the device.
        connect(check, &QCheckBox::toggled, this, [this, inputs, k](bool on) {
            (inputs ? inputSelections : outputSelections)[k] = on;
            if (m_device && m_device->ports.contains(key(k)))
                m_device->ports[key(k)]["show"] = on;
        });
        lines->addWidget(check);
    }
}

QCheckBox *FilterDialog::box(bool inputs, const QString &k) const
{
    QVBoxLayout *lines = inputs ? m_inputList : m_outputList;
    // The search stays within the column's own list widget, and gives nullptr for a key that
    // fill() skipped.
    return lines->parentWidget()->findChild<QCheckBox *>(QStringLiteral("port_") + k);
}

void FilterDialog::setAll(bool inputs, bool shown)
{
    QMap<QString, bool> &map = inputs ? inputSelections : outputSelections;
    // Walks the map rather than the boxes, so a port without a check box gets the flag too.
    for (auto it = map.begin(); it != map.end(); ++it) {
        it.value() = shown;
        if (QCheckBox *check = box(inputs, it.key())) {
            // With its signal blocked, the box does not run the toggled handler, and the record is
            // written just once, below.
            const QSignalBlocker quiet(check);
            check->setChecked(shown);
        }
        if (m_device && m_device->ports.contains(key(it.key())))
            m_device->ports[key(it.key())]["show"] = shown;
    }
}

void FilterDialog::finish()
{
    if (m_device) {
        // The records are encoded before the refresh is announced, so that listeners find the new
        // text in the item.
        m_device->item.portnamelist = jsonEncode(m_device->ports);
        m_device->bumpRefresh();
    }
    accept();
}

} // namespace kelzo::kv719
