#include "ui/devices/kv627/edit_unit_dialog.h"

#include "core/services/service_provider.h"
#include "core/common/detach.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv627 {

namespace {

QLineEdit *unitAddressField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

} // namespace

EditUnitDialog::EditUnitDialog(ServiceProvider &services, Device *device, const UnitRef &unit, QWidget *parent)
    : QDialog(parent), m_services(services), m_device(device), m_unit(unit)
{
    setObjectName(QStringLiteral("editUnitDialog"));
    const bool tx = unit.type == QLatin1String("tx");
    setWindowTitle(tx ? QStringLiteral("Edit Transmitter") : QStringLiteral("Edit Receiver"));
    const Unit current = device->unit(unit).value_or(Unit{});

    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(windowTitle(), this);
    setTextRole(title, TextRole::titleLarge);
    titleRow->addWidget(title, 1);
    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("deleteUnit"));
    remove->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error));
    remove->setToolTip(QStringLiteral("Delete this unit from the list"));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, &EditUnitDialog::deleteUnit);
    titleRow->addWidget(remove);
    layout->addLayout(titleRow);

    auto addField = [&](const QString &label, QLineEdit *field, QLayout *into) {
        auto *box = new QWidget(this);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(labelledField(label, field, box));
        auto *error = new QLabel(box);
        error->setObjectName(field->objectName() + QStringLiteral("Error"));
        setTextRole(error, TextRole::fieldError);
        error->hide();
        column->addWidget(error);
        m_errors << error;
        into->addWidget(box);
    };

    m_name = new QLineEdit(current.name, this);
    m_name->setObjectName(QStringLiteral("name"));
    addField(QStringLiteral("Name"), m_name, layout);
    const int groupId = current.groupId;
    m_groupId = new QLineEdit(groupId == -1 ? QString() : QString::number(groupId), this);
    m_groupId->setObjectName(QStringLiteral("groupId"));
    m_groupId->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_groupId));
    m_groupId->setInputMethodHints(Qt::ImhDigitsOnly);
    addField(QStringLiteral("Group ID"), m_groupId, layout);
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameChanged = true; });
    connect(m_groupId, &QLineEdit::textEdited, this, [this] { m_groupIdChanged = true; });

    m_network = new QWidget(this);
    auto *network = new QVBoxLayout(m_network);
    network->setContentsMargins(0, 0, 0, 0);
    m_ip = unitAddressField(QStringLiteral("ipAddress"), m_network);
    m_ip->setText(current.ip);
    addField(QStringLiteral("IP Address"), m_ip, network);
    m_subnet = unitAddressField(QStringLiteral("subnetMask"), m_network);
    addField(QStringLiteral("Subnet Mask"), m_subnet, network);
    m_gateway = unitAddressField(QStringLiteral("gateway"), m_network);
    addField(QStringLiteral("Gateway"), m_gateway, network);
    connect(m_ip, &QLineEdit::returnPressed, m_subnet, [this] { m_subnet->setFocus(); });
    connect(m_subnet, &QLineEdit::returnPressed, m_gateway, [this] { m_gateway->setFocus(); });
    connect(m_gateway, &QLineEdit::returnPressed, this, [this] { m_gateway->clearFocus(); });
    // Kept in place while hidden, so the dialog does not jump when Debug is ticked.
    QSizePolicy keep = m_network->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_network->setSizePolicy(keep);
    m_network->hide();
    layout->addWidget(m_network);

    auto *actions = new QHBoxLayout;
    m_debug = new QCheckBox(QStringLiteral("Debug"), this);
    m_debug->setObjectName(QStringLiteral("debug"));
    m_debug->setToolTip(QStringLiteral("Give the unit a static address (DHCP off) and reboot it"));
    connect(m_debug, &QCheckBox::toggled, m_network, &QWidget::setVisible);
    actions->addWidget(m_debug);
    actions->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto *saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    setAccent(saveButton);
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(saveButton);
    layout->addLayout(actions);

    m_groupId->setFocus();
    m_groupId->selectAll();
    resize(std::max(sizeHint().width(), 420), sizeHint().height());
    QTimer::singleShot(0, this, [this] { fillNetworkDefaults(); });
}

void EditUnitDialog::fillNetworkDefaults()
{
    const auto *network = m_services.platform().get<NetworkInfo>();
    if (!network)
        return;
    const std::optional<InterfaceAddress> wifi = network->wifiAddress();
    if (wifi && !wifi->netmask.isNull())
        m_subnet->setText(wifi->netmask.toString());
    const QHostAddress gateway = network->gateway();
    if (!gateway.isNull())
        m_gateway->setText(gateway.toString());
}

UnitEditForm EditUnitDialog::form() const
{
    UnitEditForm form;
    form.name = m_name->text();
    form.groupId = m_groupId->text();
    form.ip = m_ip->text();
    form.subnet = m_subnet->text();
    form.gateway = m_gateway->text();
    form.debug = m_debug->isChecked();
    form.nameChanged = m_nameChanged;
    form.groupIdChanged = m_groupIdChanged;
    return form;
}

QStringList EditUnitDialog::errors() const
{
    QStringList texts;
    for (const QLabel *label : m_errors)
        texts << label->text();
    return texts;
}

bool EditUnitDialog::save()
{
    if (!m_device)
        return false;
    const UnitEditForm typed = form();
    const UnitEditErrors errors = checkUnitEdit(*m_device, typed);
    const QStringList messages{errors.name, errors.groupId, errors.ip, errors.subnet, errors.gateway};
    for (qsizetype i = 0; i < m_errors.size(); ++i) {
        m_errors[i]->setText(messages.value(i));
        m_errors[i]->setVisible(!messages.value(i).isEmpty());
    }
    if (!errors.ok()) {
        qInfo().noquote() << QStringLiteral("KV627: validator triggered");
        return false;
    }
    saveUnitEdit(*m_device, m_unit, typed);
    m_device->announce(DeviceChange::switches);
    detach(m_device->processTcpQueue(), QStringLiteral("KV627: unit edit"));
    detach(m_device->updateSaveModeList(), QStringLiteral("KV627: storing the unit edit"));
    accept();
    return true;
}

void EditUnitDialog::deleteUnit()
{
    if (!m_device)
        return;
    kv627::deleteUnit(*m_device, m_unit);
    detach(m_device->updateSaveModeList(), QStringLiteral("KV627: storing the deletion"));
    accept();
}

QCoro::Task<> openEditUnitDialog(ServiceProvider &services, QWidget *over, QPointer<Device> device, UnitRef unit)
{
    if (!device || !device->unit(unit))
        co_return;
    auto hold = device->holdPolling();
    auto *dialog = new EditUnitDialog(services, device, unit, over ? over->window() : nullptr);
    co_await execAsync(dialog);
}

} // namespace kelzo::kv627
