#include "ui/tools/network_scanner/host_result_tile.h"

#include "core/tools/network_scanner/network_scanner_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/network_scanner/host_enrichment_details.h"
#include "ui/tools/network_scanner/scanner_form_fields.h"
#include "ui/tools/network_scanner/scanner_navigation.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/toggle_switch.h"

#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::scanner {

namespace {

QStringList statusTexts()
{
    return {QStringLiteral("In list"),   QStringLiteral("Scanning…"), QStringLiteral("Details…"),
            QStringLiteral("Last seen"), QStringLiteral("Kelzo"),     QStringLiteral("Reachable"),
            QStringLiteral("No response")};
}

QString statusText(const ScannedHost &h)
{
    const bool reachable = h.state == ScannedHostState::alive && !h.stale;
    if (h.isInDeviceList())
        return QStringLiteral("In list");
    if (h.state == ScannedHostState::probing)
        return QStringLiteral("Scanning…");
    if (h.enriching)
        return QStringLiteral("Details…");
    if (h.stale && h.lastSeenAt)
        return QStringLiteral("Last seen");
    if (reachable)
        return h.discoverySource == HostDiscoverySource::kelzoUdp ? QStringLiteral("Kelzo") : QStringLiteral("Reachable");
    return QStringLiteral("No response");
}

QString sourceText(HostDiscoverySource source)
{
    switch (source) {
    case HostDiscoverySource::kelzoUdp:
        return QStringLiteral("Kelzo UDP");
    case HostDiscoverySource::ping:
        return QStringLiteral("Ping");
    case HostDiscoverySource::tcp:
        return QStringLiteral("TCP");
    case HostDiscoverySource::none:
        break;
    }
    return {};
}

} // namespace

QString HostResultTile::formatLastSeen(const QDateTime &when, const QDate &today)
{
    const QDateTime local = when.toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    if (local.date() == today)
        return QStringLiteral("today ") + time;
    return QStringLiteral("%1/%2 %3").arg(local.date().month()).arg(local.date().day()).arg(time);
}

HostResultTile::HostResultTile(AppContext &context, NetworkScannerController &controller, ScannedHostPtr host,
                               QWidget *parent)
    : QFrame(parent), m_context(context), m_controller(controller), m_host(std::move(host))
{
    setObjectName(QStringLiteral("hostTile"));
    setProperty("hostIp", m_host->ip);
    setCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    column->addLayout(buildHeaderRow());
    m_details = new HostEnrichmentDetails(context, this);
    column->addWidget(m_details);
    addNotes(column);
    column->addWidget(buildManagedBlock());

    m_tag->setText(m_host->tag);
    m_user->setText(m_host->username);
    m_pass->setText(m_host->password);
    m_shownTag = m_host->tag;
    m_shownUser = m_host->username;
    m_shownPass = m_host->password;
    refresh();
}

QHBoxLayout *HostResultTile::buildHeaderRow()
{
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_icon = new QLabel(this);
    m_spinner = new BusySpinner(this, colorScheme().primary, 2);
    m_spinner->setFixedSize(18, 18);
    header->addWidget(m_icon);
    header->addWidget(m_spinner);
    auto *addressColumn = new QVBoxLayout;
    addressColumn->setSpacing(0);
    m_address = new QLabel(m_host->ip, this);
    m_address->setObjectName(QStringLiteral("hostAddress"));
    QFont mono = monospaceFont();
    mono.setBold(true);
    m_address->setFont(mono);
    m_lastSeen = new QLabel(this);
    setTextRole(m_lastSeen, TextRole::small);
    QFont italic = m_lastSeen->font();
    italic.setItalic(true);
    m_lastSeen->setFont(italic);
    addressColumn->addWidget(m_address);
    addressColumn->addWidget(m_lastSeen);
    header->addLayout(addressColumn, 1);
    m_latency = new QLabel(this);
    setTextRole(m_latency, TextRole::muted);
    header->addWidget(m_latency);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("hostStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    setChipTone(m_status, ChipTone::neutral);
    // As wide as its widest text, so a change of state neither clips it nor
    // moves the chips beside it.
    int statusWidth = 0;
    for (const QString &text : statusTexts()) {
        m_status->setText(text);
        statusWidth = std::max(statusWidth, m_status->sizeHint().width());
    }
    m_status->setMinimumWidth(statusWidth);
    header->addWidget(m_status);
    m_source = new QLabel(this);
    setChipTone(m_source, ChipTone::neutral);
    header->addWidget(m_source);
    return header;

}

void HostResultTile::addNotes(QVBoxLayout *column)
{
    m_inList = new QLabel(this);
    m_inList->setObjectName(QStringLiteral("alreadyManaged"));
    m_inList->setTextFormat(Qt::PlainText);
    setTextRole(m_inList, TextRole::secondary);
    column->addWidget(m_inList);
    m_lastSeenNote = new QLabel(QStringLiteral("Not seen this scan — details kept from a previous pass."), this);
    setTextRole(m_lastSeenNote, TextRole::muted);
    m_lastSeenNote->setWordWrap(true);
    column->addWidget(m_lastSeenNote);

}

QWidget *HostResultTile::buildManagedBlock()
{
    m_managedBlock = new QWidget(this);
    auto *managedColumn = new QVBoxLayout(m_managedBlock);
    managedColumn->setContentsMargins(0, 0, 0, 0);
    managedColumn->setSpacing(6);
    m_managed = new ToggleSwitch(QStringLiteral("Managed device"), m_managedBlock);
    m_managed->setObjectName(QStringLiteral("managedSwitch"));
    managedColumn->addWidget(m_managed);
    auto *managedHint = new QLabel(QStringLiteral("Choose product, tag, and login — then Import or Add with editor"),
                                   m_managedBlock);
    setTextRole(managedHint, TextRole::muted);
    managedHint->setWordWrap(true);
    managedColumn->addWidget(managedHint);
    connect(m_managed, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_controller.toggleManaged(m_host, on);
    });
    managedColumn->addWidget(buildImportForm());
    return m_managedBlock;
}

// Product, tag and login of a managed host, and the ways on from there.
QWidget *HostResultTile::buildImportForm()
{
    m_form = new QWidget(m_managedBlock);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(6);
    m_suggestion = new QPushButton(materialIcon(QStringLiteral("lightbulb"), colorScheme().tertiary, 16), QString(), m_form);
    m_suggestion->setObjectName(QStringLiteral("suggestionChip"));
    setButtonKind(m_suggestion, ButtonKind::compact);
    connect(m_suggestion, &QPushButton::clicked, this, [this] { m_controller.applySuggestedProduct(m_host); });
    auto *suggestionRow = new QHBoxLayout;
    suggestionRow->addWidget(m_suggestion);
    suggestionRow->addStretch(1);
    form->addLayout(suggestionRow);
    m_product = new QComboBox(m_form);
    m_product->setObjectName(QStringLiteral("productChooser"));
    m_product->setPlaceholderText(QStringLiteral("Choose product…"));
    m_product->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_product->setMinimumContentsLength(16);
    form->addWidget(labelledField(QStringLiteral("Product"), m_product, m_form));
    connect(m_product, &QComboBox::activated, this, [this](int index) {
        const QList<ProductItem> &products = m_controller.products();
        if (index >= 0 && index < products.size())
            m_controller.setHostProduct(m_host, products.at(index));
    });
    m_tag = new QLineEdit(m_form);
    m_tag->setObjectName(QStringLiteral("tagField"));
    form->addWidget(ScannerFormFields::decoration(QStringLiteral("Tag"), m_tag));
    connect(m_tag, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_shownTag = text;
        m_controller.setHostTag(m_host, text);
    });
    auto *login = new QHBoxLayout;
    m_user = new QLineEdit(m_form);
    m_user->setObjectName(QStringLiteral("userField"));
    m_pass = new QLineEdit(m_form);
    m_pass->setObjectName(QStringLiteral("passwordField"));
    m_pass->setEchoMode(QLineEdit::Password);
    login->addWidget(ScannerFormFields::decoration(QStringLiteral("Username"), m_user), 1);
    login->addWidget(ScannerFormFields::decoration(QStringLiteral("Password"), m_pass), 1);
    form->addLayout(login);
    connect(m_user, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_shownUser = text;
        m_controller.setHostCredentials(m_host, std::nullopt, text);
    });
    connect(m_pass, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_shownPass = text;
        m_controller.setHostCredentials(m_host, text, std::nullopt);
    });
    addFormButtons(form);
    return m_form;
}

void HostResultTile::addFormButtons(QVBoxLayout *form)
{
    auto *buttons = new QHBoxLayout;
    m_addEditor = new QPushButton(QStringLiteral("Add with editor"), m_form);
    m_addEditor->setObjectName(QStringLiteral("addWithEditor"));
    connect(m_addEditor, &QPushButton::clicked, this, [this] { addWithEditor(); });
    m_provision = new QPushButton(QStringLiteral("Use for AV provisioning"), m_form);
    m_provision->setObjectName(QStringLiteral("useForProvisioning"));
    connect(m_provision, &QPushButton::clicked, this,
            [this] { ScannerNavigation::openAvBulkProvision(this, m_host->ip); });
    buttons->addWidget(m_addEditor);
    buttons->addWidget(m_provision);
    buttons->addStretch(1);
    form->addLayout(buttons);
}

void HostResultTile::fillProducts()
{
    const QList<ProductItem> &products = m_controller.products();
    if (m_product->count() == products.size())
        return;
    m_product->clear();
    for (const ProductItem &p : products)
        m_product->addItem(ScannerFormFields::productLabel(p));
}

void HostResultTile::refresh()
{
    const ScannedHost &h = *m_host;
    m_filling = true;
    const bool probing = h.state == ScannedHostState::probing;
    const bool lastSeen = h.stale && h.lastSeenAt.has_value();
    const bool reachable = h.state == ScannedHostState::alive && !h.stale;
    const bool inList = h.isInDeviceList();
    const bool offered = reachable && h.discoverySource != HostDiscoverySource::kelzoUdp && !inList;

    m_spinner->setVisible(probing || h.enriching);
    m_icon->setVisible(!(probing || h.enriching));
    const QColor iconColor = reachable ? colorScheme().primary : colorScheme().outline;
    m_icon->setPixmap(materialIconPixmap(reachable || lastSeen ? QStringLiteral("lan") : QStringLiteral("lan_outline"),
                                         20, iconColor, devicePixelRatioF()));
    m_lastSeen->setVisible(lastSeen);
    if (lastSeen)
        m_lastSeen->setText(QStringLiteral("Last seen ") + formatLastSeen(*h.lastSeenAt, QDate::currentDate()));
    m_latency->setVisible(h.latencyMs.has_value() && *h.latencyMs > 0);
    if (h.latencyMs)
        m_latency->setText(QStringLiteral("%1 ms").arg(*h.latencyMs));
    m_status->setText(statusText(h));
    setChipTone(m_status, reachable || inList ? ChipTone::primary : ChipTone::neutral);
    m_source->setVisible(h.discoverySource != HostDiscoverySource::none);
    m_source->setText(sourceText(h.discoverySource));
    m_details->showHost(h);

    m_inList->setVisible(inList);
    if (inList)
        m_inList->setText(QStringLiteral("Already managed as \"%1\"").arg(*h.existingDeviceTag));
    m_managedBlock->setVisible(!inList && reachable);
    m_lastSeenNote->setVisible(!inList && !reachable && lastSeen);
    m_managed->setChecked(h.managed);
    m_form->setVisible(!inList && reachable && h.managed);
    if (m_form->isVisibleTo(this)) {
        fillProducts();
        const auto current = m_controller.productForHost(h);
        const auto suggested = m_controller.suggestedProductForHost(h);
        const bool showSuggestion = suggested && (!current || current->id != suggested->id);
        m_suggestion->setVisible(showSuggestion);
        if (suggested)
            m_suggestion->setText(QStringLiteral("Suggested: ") + suggested->modelName);
        int index = -1;
        if (current)
            for (int i = 0; i < m_controller.products().size(); ++i)
                if (m_controller.products().at(i).id == current->id)
                    index = i;
        m_product->setCurrentIndex(index);
        m_addEditor->setEnabled(current.has_value());
        m_provision->setVisible(offered);
    }
    // A field takes the host's value only when that changed and differs from what it shows.
    const auto sync = [](QLineEdit *field, QString &shown, const QString &value) {
        if (value != shown && value != field->text())
            field->setText(value);
        shown = value;
    };
    sync(m_tag, m_shownTag, h.tag);
    sync(m_user, m_shownUser, h.username);
    sync(m_pass, m_shownPass, h.password);

    setProperty("tileState", inList ? "inList" : reachable ? "reachable" : lastSeen ? "lastSeen" : "other");
    setProperty("busy", probing || h.enriching);
    setCard(this);
    m_filling = false;
}

void HostResultTile::addWithEditor()
{
    const auto product = m_controller.productForHost(*m_host);
    if (!product)
        return;
    if (m_host->tag.trimmed().isEmpty())
        m_controller.setHostProduct(m_host, *product);
    ScannerNavigation::openAddDeviceEditor(this, m_context, *m_host, *product);
}

} // namespace kelzo::scanner
