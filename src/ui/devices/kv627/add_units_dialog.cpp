#include "ui/devices/kv627/add_units_dialog.h"

#include "core/common/detach.h"
#include "ui/base/theme.h"
#include "core/devices/kv627/installation_edits.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelzo::kv627 {

namespace {

QLineEdit *addressField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

QLabel *errorLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    setTextRole(label, TextRole::fieldError);
    label->hide();
    return label;
}

void showError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

AddUnitsDialog::AddUnitsDialog(Device *device, QString type, QWidget *parent)
    : QDialog(parent), m_device(device), m_type(std::move(type))
{
    setObjectName(QStringLiteral("addUnitsDialog"));
    const bool rx = m_type != QLatin1String("tx");
    setWindowTitle(rx ? QStringLiteral("Add receivers") : QStringLiteral("Add transmitters"));
    auto *layout = new QVBoxLayout(this);

    auto *toggle = new QHBoxLayout;
    toggle->setSpacing(0);
    m_singleButton = new QPushButton(materialIcon(QStringLiteral("add_box")), QStringLiteral("Single"), this);
    m_singleButton->setObjectName(QStringLiteral("singleMode"));
    m_rangeButton = new QPushButton(materialIcon(QStringLiteral("library_add")), QStringLiteral("IP Range"), this);
    m_rangeButton->setObjectName(QStringLiteral("rangeMode"));
    for (QPushButton *button : {m_singleButton, m_rangeButton}) {
        button->setAutoDefault(false);
        toggle->addWidget(button, 1);
    }
    connect(m_singleButton, &QPushButton::clicked, this, [this] { setMode(!m_single, false); });
    connect(m_rangeButton, &QPushButton::clicked, this, [this] { setMode(false, !m_range); });
    layout->addLayout(toggle);

    m_forms = new QStackedWidget(this);
    auto *single = new QWidget(m_forms);
    auto *singleColumn = new QVBoxLayout(single);
    singleColumn->setContentsMargins(0, 8, 0, 0);
    auto *singleHeading = new QLabel(rx ? QStringLiteral("Add a receiver") : QStringLiteral("Add a transmitter"), single);
    setTextRole(singleHeading, TextRole::titleMedium);
    singleColumn->addWidget(singleHeading);
    m_ip = addressField(QStringLiteral("ip"), single);
    singleColumn->addWidget(labelledField(QStringLiteral("IP"), m_ip, single));
    m_ipError = errorLabel(QStringLiteral("ipError"), single);
    singleColumn->addWidget(m_ipError);
    singleColumn->addWidget(new IpAddrHelper(m_ip, single));
    singleColumn->addStretch();
    m_forms->addWidget(single);

    auto *range = new QWidget(m_forms);
    auto *rangeColumn = new QVBoxLayout(range);
    rangeColumn->setContentsMargins(0, 8, 0, 0);
    auto *rangeHeading =
        new QLabel(rx ? QStringLiteral("Add a range of receivers") : QStringLiteral("Add a range of transmitters"), range);
    setTextRole(rangeHeading, TextRole::titleMedium);
    rangeColumn->addWidget(rangeHeading);
    m_start = addressField(QStringLiteral("startIp"), range);
    rangeColumn->addWidget(labelledField(QStringLiteral("Starting IP"), m_start, range));
    m_startError = errorLabel(QStringLiteral("startIpError"), range);
    rangeColumn->addWidget(m_startError);
    rangeColumn->addWidget(new IpAddrHelper(m_start, range));
    m_end = addressField(QStringLiteral("endIp"), range);
    rangeColumn->addWidget(labelledField(QStringLiteral("Ending IP"), m_end, range));
    m_endError = errorLabel(QStringLiteral("endIpError"), range);
    rangeColumn->addWidget(m_endError);
    rangeColumn->addStretch();
    m_forms->addWidget(range);
    layout->addWidget(m_forms, 1);

    // The one address text is shared by the single form and the range's start.
    connect(m_ip, &QLineEdit::textChanged, m_start, [this](const QString &text) {
        if (m_start->text() != text)
            m_start->setText(text);
    });
    connect(m_start, &QLineEdit::textChanged, m_ip, [this](const QString &text) {
        if (m_ip->text() != text)
            m_ip->setText(text);
    });
    // Typing (not quick insert) in one range field carries the prefix into the other.
    connect(m_start, &QLineEdit::textEdited, this, [this] { follow(m_start, m_end); });
    connect(m_end, &QLineEdit::textEdited, this, [this] { follow(m_end, m_start); });

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    markCancelButton(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto *addButton = new QPushButton(QStringLiteral("Add"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    setAccent(addButton);
    addButton->setDefault(true);
    connect(addButton, &QPushButton::clicked, this, [this] { detach(add(), QStringLiteral("KV627: adding units")); });
    actions->addWidget(addButton);
    layout->addLayout(actions);

    setMode(true, false);
    resize(std::max(sizeHint().width(), 440), sizeHint().height());
}

void AddUnitsDialog::setMode(bool single, bool range)
{
    m_single = single;
    m_range = range;
    setChosen(m_singleButton, single);
    setChosen(m_rangeButton, range);
    m_forms->setCurrentIndex(single ? 0 : 1);
}

void AddUnitsDialog::follow(QLineEdit *typed, QLineEdit *other)
{
    const int parts = int(typed->text().split(QLatin1Char('.')).size());
    if (parts < 4)
        other->setText(typed->text());
    else if (parts == 4 && other->text().split(QLatin1Char('.')).size() < 4)
        other->setText(other->text() + QLatin1Char('.'));
}

QString AddUnitsDialog::ipError() const
{
    return m_ipError->text();
}

QString AddUnitsDialog::startError() const
{
    return m_startError->text();
}

QString AddUnitsDialog::endError() const
{
    return m_endError->text();
}

QCoro::Task<bool> AddUnitsDialog::add()
{
    QPointer<AddUnitsDialog> self(this);
    QPointer<Device> device = m_device;
    if (!device)
        co_return false;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (m_single) {
        const QString ip = m_ip->text();
        const QString error = singleAddressError(*device, ip);
        showError(m_ipError, error);
        if (!error.isEmpty())
            co_return false;
        addSingleUnit(*device, m_type, ip);
        co_await device->updateSaveModeList();
        if (!device)
            co_return false;
        device->announce(DeviceChange::switches);
        if (self)
            accept();
        co_return true;
    }
    const QString start = m_start->text();
    const QString end = m_end->text();
    const RangeErrors errors = rangeErrors(*device, start, end);
    showError(m_startError, errors.start);
    showError(m_endError, errors.end);
    if (!errors.ok()) {
        device->announce(DeviceChange::status);
        co_return false;
    }
    addUnitRange(*device, m_type, start, end);
    device->announce(DeviceChange::switches);
    co_await device->processTcpQueue();
    if (!device)
        co_return false;
    if (self)
        accept();
    co_await device->updateSaveModeList();
    if (device)
        device->announce(DeviceChange::status);
    co_return true;
}

QCoro::Task<> openAddUnitsDialog(QWidget *over, QPointer<Device> device, QString type)
{
    if (!device)
        co_return;
    auto hold = device->holdPolling();
    co_await execAsync(new AddUnitsDialog(device, std::move(type), over ? over->window() : nullptr));
}

} // namespace kelzo::kv627
