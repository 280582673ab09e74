/*
 * Builds one name field per port key from the device, checks all fields as the user types, and
 * writes names back through save or reset. Both end in store, which persists the device state,
 * reports on the parent widget, announces the change and closes the dialog. In landscape the
 * device already holds the typed names before Save; otherwise they wait in the fields. A busy flag
 * turns away a second save or reset while one is running. Since the dialog or device can go away
 * during a wait, the coroutines check guarded pointers before going on.
 */
#include "ui/devices/kv652/port_name_dialog.h"

#include "core/devices/framework/page_lifecycle.h"
#include "core/matrix/name_rules.h"
#include "core/devices/kv652/device.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_helpers.h"

#include <functional>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv652 {

namespace {

constexpr int kFieldWidth = 220;

} // namespace

std::optional<QString> PortNameChangeModal652::validation(const QString &value)
{
    // Empty text has its own message and is tested first. The expression describes what is
    // refused, so a match means a bad name.
    if (value.isEmpty())
        return QStringLiteral("Missing name");
    if (defaultInputRegex().match(value).hasMatch())
        return QStringLiteral("Invalid character input.");
    return std::nullopt;
}

// The device is read while the fields are built, so it must not be null here, even though the
// guarded pointer kept for later may become null.
PortNameChangeModal652::PortNameChangeModal652(Device *device, QWidget *parent)
    : QDialog(parent), m_device(device), m_landscape(landscapeCheck(parent ? parent : this))
{
    setObjectName(QStringLiteral("kv652PortNames"));
    setWindowTitle(QStringLiteral("Port Names"));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Port Names"), this);
    title->setAlignment(Qt::AlignCenter);
    setTextRole(title, TextRole::titleMedium);
    column->addWidget(title);

    // Sizes are taken from the parent's top-level window, not the parent itself, with 800 by 600
    // standing in when there is no parent.
    const QWidget *window = parent ? parent->window() : nullptr;
    const QSize room = window ? window->size() : QSize(800, 600);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A permanent scroll bar keeps the fields' width the same whether or not the rows overflow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTransparent(scroll);
    auto *form = new QWidget(scroll);
    auto *grid = new QGridLayout(form);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    // A landscape window 1000 wide gives (1000 - 80) / 220 = 4 columns. The lower bound of 1 also
    // protects the divisions by columns below.
    const int columns = m_landscape ? std::max(1, (room.width() - 80) / kFieldWidth) : 1;
    int index = 0;
    for (const QString &portKey : device->portKeys()) {
        const PoePort port = device->poePort(portKey);
        auto *cell = new QWidget(form);
        auto *cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(2);
        auto *label = new QLabel(QStringLiteral("Switch %1 Port %2").arg(port.switchId).arg(port.number),
                                 cell);
        setTextRole(label, TextRole::fieldCaption);
        auto *edit = new QLineEdit(port.name, cell);
        edit->setObjectName(QStringLiteral("portName_") + portKey);
        edit->setTextMargins(8, 4, 8, 4);
        QFont font = edit->font();
        font.setPixelSize(TextSizes::bodyMedium);
        edit->setFont(font);
        label->setBuddy(edit);
        auto *error = new QLabel(cell);
        setTextRole(error, TextRole::fieldError);
        error->hide();
        cellColumn->addWidget(label);
        cellColumn->addWidget(edit);
        cellColumn->addWidget(error);
        grid->addWidget(cell, index / columns, index % columns);
        m_fields << Field{portKey, edit, error};
        // textEdited fires for the user's typing and not for setText, so reset can fill the fields
        // without coming through here.
        connect(edit, &QLineEdit::textEdited, this, [this, portKey](const QString &text) {
            // Wide: the name takes effect as it is typed.
            if (m_landscape && m_device)
                m_device->setPortName(portKey, text);
            checkAll();
        });
        ++index;
    }
    // The index now equals the number of ports. With 8 ports in 4 columns, rows 0 and 1 are filled
    // and row 3 takes the spare height, so the fields stay together at the top.
    grid->setRowStretch(index / columns + 1, 1);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_reset = new QPushButton(QStringLiteral("Reset"), this);
    m_reset->setObjectName(QStringLiteral("resetNames"));
    setButtonKind(m_reset, ButtonKind::destructive);
    // Push buttons in a dialog are auto-default, so without this Enter in a name field could press
    // Reset; Save is treated alike.
    m_reset->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("saveNames"));
    setAccent(m_save);
    m_save->setAutoDefault(false);
    actions->addWidget(m_reset);
    actions->addWidget(m_save);
    column->addLayout(actions);
    connect(m_save, &QPushButton::clicked, this, [this] { detachShown(this, save(), QStringLiteral("Saving port names")); });
    connect(m_reset, &QPushButton::clicked, this,
            [this] { detachShown(this, reset(), QStringLiteral("Resetting port names")); });

    // With a 1000 wide window and 4 columns both limits come to 960. Heights follow the window but
    // do not drop below 240.
    if (m_landscape)
        resize(std::min(room.width() - 40, columns * kFieldWidth + 80), std::max(240, int(room.height() * 0.7)));
    else
        resize(std::min(room.width() - 24, 420), std::max(240, int(room.height() * 0.8)));
}

// To refresh the layout it climbs from the first edit through its cell to the form, so it depends
// on the nesting built in the constructor.
bool PortNameChangeModal652::checkAll()
{
    bool clean = true;
    for (const Field &field : std::as_const(m_fields)) {
        const std::optional<QString> problem = validation(field.edit->text());
        field.error->setText(problem.value_or(QString()));
        field.error->setVisible(problem.has_value());
        // Validation has already run for this field, so one failure does not stop later fields
        // from getting their messages updated.
        clean = clean && !problem;
    }
    // The errors take their room at once, under their fields.
    if (!m_fields.isEmpty())
        if (QWidget *form = m_fields.first().edit->parentWidget()->parentWidget(); form && form->layout())
            form->layout()->activate();
    return clean;
}

QCoro::Task<void> PortNameChangeModal652::store(QString message)
{
    // Local guarded copies live in the coroutine frame and stay readable after the wait, when
    // members of a deleted dialog would not be.
    QPointer<PortNameChangeModal652> self(this);
    QPointer<Device> device = m_device;
    QPointer<QWidget> page = parentWidget();
    if (!device)
        co_return;
    qInfo().noquote() << QStringLiteral("no remoteSetPortNames");
    const bool stored = co_await device->storeState();
    // A failed write replaces the caller's message, but the names remain in the device, so the
    // change is still announced and the dialog still closes.
    if (!stored)
        message = QStringLiteral("The names could not be saved; they stay until the page closes.");
    if (!self)
        co_return;
    if (page)
        showNSnackbar(page, message);
    if (device)
        device->announce(DeviceChange::names);
    accept();
}

QCoro::Task<void> PortNameChangeModal652::save()
{
    if (m_busy || !m_device)
        co_return;
    // One bad name holds back the whole save. This comes before the busy flag is set, so the user
    // can correct it and press Save again.
    if (!checkAll())
        co_return;
    m_busy = true;
    for (const Field &field : std::as_const(m_fields))
        m_device->setPortName(field.portKey, field.edit->text());
    // The tag may be unset; the message then ends without a name.
    const QString tag = m_device->item.tag.isSet() ? m_device->item.tag.get() : QString();
    const QString message = QStringLiteral("Change successful for ") + tag;
    co_await store(message);
}

QCoro::Task<void> PortNameChangeModal652::reset()
{
    if (m_busy || !m_device)
        co_return;
    QPointer<PortNameChangeModal652> self(this);
    // Set before the question is asked, so that neither Save nor a second Reset can start while it
    // is open.
    m_busy = true;
    const QString question = QStringLiteral("Continue to reset port names");
    // The modal gets an action that does nothing, because the reset itself is done below once the
    // answer is back.
    const std::function<QCoro::Task<>()> nothing = []() -> QCoro::Task<> { co_return; };
    const bool confirmed = co_await showConfirmationModal(this, question, nothing);
    if (!self)
        co_return;
    // Released before the answer is examined, so declining leaves the dialog usable. There is no
    // wait between here and setting it again, so nothing can slip in.
    m_busy = false;
    if (!confirmed || !m_device)
        co_return;
    m_busy = true;
    for (Field &field : m_fields) {
        const PoePort port = m_device->poePort(field.portKey);
        // Port 7 of switch 2 becomes 2 * 100 + 7 = 207.
        const QString name = QString::number(port.switchId.toInt() * 100 + port.number);
        m_device->setPortName(field.portKey, name);
        field.edit->setText(name);
    }
    // Filling the fields does not trigger the typing handler, so errors left from earlier input
    // are cleared here.
    checkAll();
    const QString tag = m_device->item.tag.isSet() ? m_device->item.tag.get() : QString();
    const QString message = QStringLiteral("Port names reset for ") + tag;
    co_await store(message);
}

} // namespace kelzo::kv652
