/*
 * Builds one row of labels for each port key the device lists at construction, then rewrites the
 * texts and arrows of those rows whenever the device signals a change. Opening the page also
 * starts a read of all settings, and a refresh timer is armed once that read returns. The timer
 * belongs to the device rather than to the page, so the destructor has to cancel it.
 */
#include "ui/devices/kv652/status_page.h"

#include "core/devices/framework/refresh_timer.h"
#include "core/devices/kv652/device.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv652 {

namespace {

const QColor kInputOrange(0xFF, 0x98, 0x00);
const QColor kOutputBlue(0x21, 0x96, 0xF3);
constexpr int kStatusMark = 56;

// Both pointers are passed by value, so the coroutine keeps its own copies across the wait, and
// they turn null if the device or the page is destroyed in the meantime.
QCoro::Task<void> kv652StatusRead(QPointer<Device> device, QPointer<QWidget> page)
{
    if (!device)
        co_return;
    co_await device->getAllSettings();
    // A timer armed after the page had closed would come too late for the cancel in the
    // destructor, so both are tested again after the read.
    if (device && page)
        refreshTimer(QStringLiteral("status"), device.data(), page.data(), 5);
}

// "Input" over an orange input icon, or "Output" over a blue screen.
QWidget *portLeadingIcon(bool input, QWidget *parent)
{
    auto *mark = new QWidget(parent);
    // The same fixed width for both marks makes the port names start at one line down the list.
    mark->setFixedWidth(kStatusMark);
    auto *column = new QVBoxLayout(mark);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *word = new QLabel(input ? QStringLiteral("Input") : QStringLiteral("Output"), mark);
    word->setAlignment(Qt::AlignCenter);
    setTextRole(word, TextRole::small);
    auto *icon = new QLabel(mark);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(materialIconPixmap(input ? QStringLiteral("input") : QStringLiteral("tv"), 28,
                                       input ? kInputOrange : kOutputBlue, mark->devicePixelRatioF()));
    column->addWidget(word);
    column->addWidget(icon);
    return mark;
}

} // namespace

StatusPage::StatusPage(Device *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("kv652StatusPage"));
    device->setLastViewed(QStringLiteral("status"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QFrame(this);
    bar->setFrameShape(QFrame::HLine);
    bar->setFixedHeight(2);
    setDivider(bar);
    outer->addWidget(bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("statusList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 4, 8, 4);
    rows->setSpacing(0);

    // The rows are fixed when the tab opens: the inputs, then the outputs.
    for (const QString &key : device->statusPortKeys()) {
        const QString type = device->poePort(key).type;
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("statusRow_") + key);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(20);
        // A port of type "Tx" gets the Input mark, and every other type gets Output. The type is
        // read just once, so a later refresh does not change the mark.
        line->addWidget(portLeadingIcon(type == QLatin1String("Tx"), row));
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *name = new QLabel(row);
        setTextRole(name, TextRole::strong);
        auto *under = new QHBoxLayout;
        auto *arrow = new QLabel(row);
        auto *connected = new QLabel(row);
        connected->setObjectName(QStringLiteral("connectedNames"));
        connected->setWordWrap(true);
        setTextRole(connected, TextRole::secondary);
        under->addWidget(arrow);
        under->addWidget(connected, 1);
        text->addWidget(name);
        text->addLayout(under);
        line->addLayout(text, 1);
        rows->addWidget(row);
        auto *rule = new QFrame(list);
        rule->setFrameShape(QFrame::HLine);
        setDivider(rule);
        rows->addWidget(rule);
        // The labels belong to the row widget and live as long as the page; the key is what
        // refreshView uses to look the port up again.
        m_rows << Row{key, name, arrow, connected};
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);
    // Connected before the read starts, so changes announced during it already reach the rows.
    connect(device, &DeviceObject::changed, this, [this] { refreshView(); });
    // Fills the rows with what the device knows now, so they are not blank while the read runs.
    refreshView();
    detachShown(this, kv652StatusRead(device, this), QStringLiteral("Reading the switches"));
}

StatusPage::~StatusPage()
{
    // The device may have been destroyed first, in which case there is nothing left to cancel on.
    if (m_device)
        cancelRefreshTimer(m_device.data());
}

void StatusPage::refreshView()
{
    if (!m_device)
        return;
    for (const Row &row : std::as_const(m_rows)) {
        const PoePort port = m_device->poePort(row.portKey);
        row.name->setText(port.name);
        // Left when nothing feeds this port, right when its inputs are listed.
        const bool fed = port.fed;
        // The icon is drawn again on each refresh, so it also picks up the current colour scheme
        // and pixel ratio.
        row.arrow->setPixmap(materialIconPixmap(fed ? QStringLiteral("keyboard_double_arrow_right")
                                                    : QStringLiteral("keyboard_double_arrow_left"),
                                                18, colorScheme().onSurface, devicePixelRatioF()));
        // Two connected ports named A and B show as "A, B"; an empty list clears the label, so a
        // removed route does not linger.
        row.connected->setText(m_device->connectedPortsOf(row.portKey).join(QStringLiteral(", ")));
    }
}

} // namespace kelzo::kv652
