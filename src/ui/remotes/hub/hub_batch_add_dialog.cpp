#include "ui/remotes/hub/hub_batch_add_dialog.h"

#include "core/common/host_address_key.h"
#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/remotes/remote_brand.h"
#include "core/remotes/tcl/family.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_dialog_column.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kelzo::hub {

namespace {

QStringList batchAddressParts(const QString &text)
{
    QStringList parts;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[\\s,;]+")))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts;
}

// Lines the address field shows at least and at most before it scrolls.
constexpr int kFieldMinLines = 3;
constexpr int kFieldMaxLines = 8;

} // namespace

QList<HubBrandChoice> hubBrandChoices()
{
    QList<HubBrandChoice> choices;
    for (const RemoteKindDescriptor *kind : remoteKinds())
        choices.append({kind->kvId, kind->hub.pickerLabel});
    return choices;
}

QStringList HubBatchAddDialog::parseAddresses(const QString &text)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &part : batchAddressParts(text)) {
        if (seen.contains(part))
            continue;
        seen.insert(part);
        unique << part;
    }
    return unique;
}

bool HubBatchAddDialog::hasDuplicateInput(const QString &text)
{
    const QStringList parts = batchAddressParts(text);
    return QSet<QString>(parts.cbegin(), parts.cend()).size() != parts.size();
}

HubBatchAddDialog::HubBatchAddDialog(const DeviceData &devices, QWidget *parent)
    : QDialog(parent), m_devices(devices), m_kvId(QString(tcl::kTclKind))
{
    QVBoxLayout *column =
        hubDialogColumn(this, QStringLiteral("hubBatchAddDialog"), QStringLiteral("Batch add remotes"));

    auto *brandCaption = new QLabel(QStringLiteral("Brand"), this);
    setTextRole(brandCaption, TextRole::fieldCaption);
    column->addWidget(brandCaption);
    m_brand = new QComboBox(this);
    m_brand->setObjectName(QStringLiteral("hubBatchBrand"));
    for (const HubBrandChoice &choice : hubBrandChoices())
        m_brand->addItem(choice.label, choice.kvId);
    m_brand->setCurrentIndex(m_brand->findData(m_kvId));
    brandCaption->setBuddy(m_brand);
    column->addWidget(m_brand);

    auto *addressCaption = new QLabel(QStringLiteral("IP addresses"), this);
    setTextRole(addressCaption, TextRole::fieldCaption);
    column->addWidget(addressCaption);
    m_addresses = new QPlainTextEdit(this);
    m_addresses->setObjectName(QStringLiteral("hubBatchAddresses"));
    m_addresses->setPlaceholderText(QStringLiteral("One per line, or comma-separated"));
    m_addresses->setTabChangesFocus(true);
    const int line = m_addresses->fontMetrics().lineSpacing();
    const int frame = 2 * (m_addresses->frameWidth() + int(m_addresses->document()->documentMargin())) + 4;
    m_addresses->setMinimumHeight(kFieldMinLines * line + frame);
    m_addresses->setMaximumHeight(kFieldMaxLines * line + frame);
    addressCaption->setBuddy(m_addresses);
    column->addWidget(m_addresses);

    m_help = new QLabel(this);
    m_help->setObjectName(QStringLiteral("hubBatchHelp"));
    setTextRole(m_help, TextRole::hint);
    column->addWidget(m_help);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("hubBatchError"));
    m_errorLabel->setWordWrap(true);
    setTextRole(m_errorLabel, TextRole::fieldError);
    column->addWidget(m_errorLabel);
    auto *note = new QLabel(QStringLiteral("Named automatically (e.g. \"TCL 192.168.1.50\"). No pairing required — open "
                                           "each TV later to complete setup."),
                            this);
    note->setObjectName(QStringLiteral("hubBatchNote"));
    note->setWordWrap(true);
    setTextRole(note, TextRole::secondary);
    column->addWidget(note);

    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Add remotes"));
    m_submit = buttons.accept;
    m_submit->setObjectName(QStringLiteral("hubBatchSubmit"));
    setAccent(m_submit);
    // Wide enough for its longest label, so the buttons keep their places while typing.
    m_submit->setMinimumWidth(m_submit->fontMetrics().horizontalAdvance(QStringLiteral("Add 000 remote(s)")) + 40);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_brand, &QComboBox::currentIndexChanged, this, [this] {
        m_kvId = m_brand->currentData().toString();
        setError(QString());
    });
    connect(m_addresses, &QPlainTextEdit::textChanged, this, [this] {
        setError(QString());
        refresh();
    });
    setMinimumWidth(440);
    refresh();
    m_addresses->setFocus();
}

void HubBatchAddDialog::refresh()
{
    const QString text = m_addresses->toPlainText();
    const qsizetype count = parseAddresses(text).size();
    QString help;
    if (count > 0) {
        help = QString::number(count) + QStringLiteral(" unique address(es)");
        if (hasDuplicateInput(text))
            help += QStringLiteral(" — duplicates ignored");
    }
    m_help->setText(help);
    m_help->setVisible(!help.isEmpty());
    m_submit->setText(count == 0 ? QStringLiteral("Add remotes")
                                 : QStringLiteral("Add %1 remote(s)").arg(count));
}

void HubBatchAddDialog::setError(const QString &text)
{
    m_error = text;
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
}

void HubBatchAddDialog::submit()
{
    const QStringList addresses = parseAddresses(m_addresses->toPlainText());
    if (addresses.isEmpty()) {
        setError(QStringLiteral("Enter at least one IP address"));
        return;
    }
    for (const QString &address : addresses) {
        if (!isDeviceIpv4(address)) {
            setError(QStringLiteral("Invalid IP: ") + address);
            return;
        }
    }
    // One host spelt another way is the same address.
    QSet<QString> inUse;
    for (const DeviceItem &device : m_devices.allDevices) {
        const QString key = hostAddressKey(device.ipaddr.isSet() ? device.ipaddr.get() : QString());
        if (!key.isEmpty())
            inUse.insert(key);
    }
    for (const QString &address : addresses) {
        if (inUse.contains(hostAddressKey(address))) {
            setError(QStringLiteral("IP already in use: ") + address);
            return;
        }
    }
    m_result = HubBatchAddResult{m_kvId, addresses};
    accept();
}

} // namespace kelzo::hub
