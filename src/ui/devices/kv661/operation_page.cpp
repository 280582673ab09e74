/*
 * Offers the whole-matrix actions above a table of outputs, which exists in one of two forms
 * chosen by the window's width. A choice in a drop-down travels from the table's sourceChosen to
 * chooseSource(), and like the buttons it ends in startRoutingChange(). The device's announcements
 * come back through redraw(), which passes them to the current table. Changing form replaces the
 * table, while m_area and its layout stay.
 */
#include "ui/devices/kv661/operation_page.h"

#include "core/devices/kv661/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kv661/list_view_routing_table.h"
#include "ui/devices/kv661/output_source_box.h"
#include "ui/devices/kv661/routing_change.h"
#include "ui/devices/kv661/view_ports.h"
#include "ui/devices/kv661/wrap_routing_table.h"
#include "ui/widgets/material_icon.h"
#include "ui/base/popup_menu.h"
#include "ui/widgets/slot_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kelzo::kv661 {

namespace {

constexpr int kHeaderBand = 35;

// The text doubles as the object name, so changing a caption also changes the name the button is
// found by.
QPushButton *kv661ActionButton(const QString &text, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(materialIcon(icon), text, parent);
    button->setObjectName(text);
    setButtonKind(button, ButtonKind::compact);
    return button;
}

} // namespace

OperationPage::OperationPage(Device *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("kv661OperationPage"));
    // Taken once and handed to each table made later, so both forms list the same ports in the
    // same order.
    m_outputs = shownPortNumbers(device->outputPorts());
    m_inputs = shownPortNumbers(device->inputPorts());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    m_allToAll = kv661ActionButton(QStringLiteral("All to All"), QStringLiteral("all_inclusive"), this);
    m_allToNone = kv661ActionButton(QStringLiteral("All to None"), QStringLiteral("block"), this);
    m_allToOne = kv661ActionButton(QStringLiteral("All to One"), QStringLiteral("merge"), this);
    actions->addWidget(m_allToAll);
    actions->addWidget(m_allToNone);
    actions->addWidget(m_allToOne);
    column->addLayout(actions);

    auto *header = new QLabel(QStringLiteral("Outputs"), this);
    setTextRole(header, TextRole::titleLarge);
    header->setFixedHeight(kHeaderBand);
    column->addWidget(header);

    m_area = new QFrame(this);
    setOutlined(m_area);
    m_areaLayout = new QVBoxLayout(m_area);
    m_areaLayout->setContentsMargins(2, 2, 2, 2);
    column->addWidget(m_area, 1);

    m_inputMenu = new QMenu(this);
    m_inputMenu->setObjectName(QStringLiteral("allToOneMenu"));
    // Filled now so that allToOneMenu() has its entries before the first click.
    fillInputMenu();

    connect(m_allToAll, &QPushButton::clicked, this, guarded(this, QStringLiteral("All to All"), [this] { allToAll(); }));
    connect(m_allToNone, &QPushButton::clicked, this, guarded(this, QStringLiteral("All to None"), [this] { allToNone(); }));
    connect(m_allToOne, &QPushButton::clicked, this, [this] {
        // Filled again on each click, because redraw() does not touch the menu and the input names
        // may have changed since.
        fillInputMenu();
        popupInWindow(m_inputMenu, m_allToOne);
    });
    connect(device, &DeviceObject::changed, this, &OperationPage::redraw);
    // Comes last because showForm() needs m_area and its layout. The width may still be
    // provisional here; resizeEvent() chooses again.
    showForm(formFor(window() ? window()->width() : 0));
}

void OperationPage::fillInputMenu()
{
    // Clearing deletes the menu's own actions and their connections with them, so refilling does
    // not make an entry fire twice. With the device gone the menu stays empty.
    m_inputMenu->clear();
    if (!m_device)
        return;
    const PortList &inputs = m_device->inputPorts();
    for (const int number : std::as_const(m_inputs)) {
        const MatrixPort *port = portNumbered(inputs, number);
        QAction *action = m_inputMenu->addAction(port ? port->name : QString::number(number));
        action->setData(number);
        connect(action, &QAction::triggered, this, guarded(this, QStringLiteral("All to One"), [this, number] { allToOne(number); }));
    }
}

OperationPage::Form OperationPage::formFor(int windowWidth) const
{
    // It is the window that is measured, not this view: 500 gives the list, 501 the cards.
    return windowWidth > kListFormMaxWidth ? Form::cards : Form::list;
}

void OperationPage::showForm(Form form)
{
    // m_form starts as the list form, so comparing forms alone would leave a narrow window without
    // a table on the first call.
    if (m_table && form == m_form)
        return;
    m_form = form;
    if (m_table) {
        // Hidden at once so the two tables do not share the area, and deleted later from the event
        // loop, since this can run in the middle of a resize event.
        m_table->hide();
        m_table->deleteLater();
    }
    if (form == Form::cards)
        m_table = new WrapRoutingTable(m_inputs, m_outputs, m_device, m_area);
    else
        m_table = new ListViewRoutingTable(m_inputs, m_outputs, m_device, m_area);
    // Each new table needs its own connection; the old one's goes when that table is deleted.
    connect(m_table, &RoutingTable::sourceChosen, this,
            guarded(this, QStringLiteral("Choosing an input"), [this](int output, int value) { chooseSource(output, value); }));
    m_areaLayout->addWidget(m_table);
    // A child made after its parent is on screen starts out hidden.
    m_table->show();
}

void OperationPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showForm(formFor(window() ? window()->width() : event->size().width()));
}

void OperationPage::allToAll()
{
    if (m_device)
        startRoutingChange(this, m_device, QStringLiteral("All to All"), [](Device *device) { return device->allToAll(); });
}

void OperationPage::allToNone()
{
    if (m_device)
        startRoutingChange(this, m_device, QStringLiteral("All to None"), [](Device *device) { return device->allToNone(); });
}

void OperationPage::allToOne(int input)
{
    if (m_device)
        startRoutingChange(this, m_device, QStringLiteral("All to One"),
                           [input](Device *device) { return device->allToOne(input); });
}

// For output 4, the value 2 sends route(4, 2) and kNone sends unroute(4). kNone is tested first
// because it is not an input number and would not be found among m_inputs.
void OperationPage::chooseSource(int output, int value)
{
    if (!m_device)
        return;
    if (value == OutputSourceBox::kNone)
        startRoutingChange(this, m_device, QStringLiteral("Taking output %1 off its input").arg(output),
                           [output](Device *device) { return device->unroute(output); });
    else if (m_inputs.contains(value))
        startRoutingChange(this, m_device, QStringLiteral("Routing input %1 to output %2").arg(value).arg(output),
                           [output, value](Device *device) { return device->route(output, value); });
    // The entry of an input the view does not list is the route in force: nothing to send.
}

void OperationPage::redraw()
{
    // There is no table until the constructor's closing showForm(), and a new table draws itself
    // when built.
    if (m_table)
        m_table->redraw();
}

} // namespace kelzo::kv661
