#include "ui/devices/fabric/switch_setup_page.h"

#include "core/common/ipv4_text.h"
#include "core/common/value_helpers.h"
#include "core/devices/fabric/device.h"
#include "core/devices/fabric/switch_models.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/vlan_switch/switch_card_fields.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::fabric {

namespace {

const QString kAliasField = QStringLiteral("alias");
const QString kIpField = QStringLiteral("ipaddr");
const QString kIdField = QStringLiteral("switchId");

bool aliasText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9 _\\-]*$"));
    return pattern.match(text).hasMatch();
}

// Unparsable counts as 0.
int typedId(const QString &text)
{
    return vlanswitch::switchIdOf(text.trimmed(), 0).value_or(0);
}

} // namespace

SwitchSetupPage::SwitchSetupPage(Device *device, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("fabricSwitchSetupPage"));
    for (const FabricSwitchModel &model : fabricSwitchModels())
        m_models << model.model;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(QStringLiteral("Switch Setup"), this);
    outer->addWidget(scaffold);
    m_save = vlanswitch::switchBarButton(QStringLiteral("saveButton"), QStringLiteral("save"), QStringLiteral("Save"), scaffold);
    connect(m_save, &QToolButton::clicked, this,
            [this] { detachShown(this, save(), QStringLiteral("Saving the switch list")); });
    scaffold->addAction(m_save);
    m_reload = vlanswitch::switchBarButton(QStringLiteral("reloadButton"), QStringLiteral("refresh"), QStringLiteral("Reload"), scaffold);
    connect(m_reload, &QToolButton::clicked, this, &SwitchSetupPage::reload);
    scaffold->addAction(m_reload);

    auto *body = new QWidget(scaffold);
    auto *column = new QVBoxLayout(body);
    QScrollArea *scroll = vlanswitch::switchListScroll(body);
    auto *holder = new QWidget(scroll);
    auto *centred = new QHBoxLayout(holder);
    m_column = new QWidget(holder);
    auto *columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout;
    m_grid->setSpacing(12);
    columnLayout->addLayout(m_grid);
    // Room below the last card, so that the floating button never covers it.
    columnLayout->addSpacing(72);
    columnLayout->addStretch(1);
    centred->addStretch(1);
    centred->addWidget(m_column, 100);
    centred->addStretch(1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    m_add = new QPushButton(materialIcon(QStringLiteral("add"), Qt::black), QStringLiteral("Add Switch"), body);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setMinimumHeight(48);
    setButtonKind(m_add, ButtonKind::floating);
    connect(m_add, &QPushButton::clicked, this, &SwitchSetupPage::addSwitch);
    column->addWidget(m_add, 0, Qt::AlignRight);
    scaffold->setBody(body);
    reload();
}

QStringList SwitchSetupPage::invalidFields(int index) const
{
    return index >= 0 && index < m_working.size() ? m_working.at(index).invalid : QStringList();
}

bool SwitchSetupPage::usableAddress(const QString &address) const
{
    // The switches are sent to only at a device address (no leading zeros).
    return address == kDemoAddress || isDeviceIpv4(address);
}

int SwitchSetupPage::portCountOf(const QString &model) const
{
    return resolveFabricSwitchModel(model).portCount;
}

void SwitchSetupPage::reload()
{
    m_working.clear();
    if (m_device) {
        for (const vlanswitch::SwitchEntry &entry : vlanswitch::sortedById(m_device->switchEntries())) {
            // A list from sync, an import or an agent may hold an address no switch is reached at.
            QStringList invalid;
            if (!entry.address.trimmed().isEmpty() && !usableAddress(entry.address.trimmed()))
                invalid << kIpField;
            m_working.append({entry, entry.alias, entry.address, vlanswitch::switchIdText(entry),
                              resolveFabricSwitchModel(entry.model).model, invalid});
        }
    }
    draw();
}

void SwitchSetupPage::draw()
{
    for (const Card &card : std::as_const(m_cards)) {
        m_grid->removeWidget(card.frame);
        card.frame->hide();
        card.frame->deleteLater();
    }
    m_cards.clear();
    QWidget *previous = nullptr;
    for (int i = 0; i < m_working.size(); ++i) {
        const Working &working = m_working.at(i);
        auto *frame = new QFrame(m_column);
        frame->setObjectName(QStringLiteral("switchCard"));
        setCard(frame);
        auto *layout = new QVBoxLayout(frame);
        Card card;
        card.frame = frame;
        auto *header = new QHBoxLayout;
        card.heading = new QLabel(frame);
        setTextRole(card.heading, TextRole::titleMedium);
        header->addWidget(card.heading);
        card.ports = new QLabel(frame);
        card.ports->setObjectName(QStringLiteral("portCount"));
        setTextRole(card.ports, TextRole::secondary);
        header->addWidget(card.ports);
        card.errorIcon = vlanswitch::invalidFieldsIcon(frame);
        header->addWidget(card.errorIcon);
        header->addStretch(1);
        // A device always keeps one switch.
        if (m_working.size() > 1) {
            card.remove = vlanswitch::removeSwitchButton(frame);
            card.remove->setFocusPolicy(Qt::NoFocus);
            connect(card.remove, &QToolButton::clicked, this, [this, i] { removeSwitch(i); });
            header->addWidget(card.remove);
        }
        layout->addLayout(header);
        card.invalid = new QLabel(frame);
        card.invalid->setObjectName(QStringLiteral("invalidFields"));
        card.invalid->setWordWrap(true);
        setTextRole(card.invalid, TextRole::error);
        layout->addWidget(card.invalid);

        card.alias = vlanswitch::switchTextField(QStringLiteral("Alias"), working.alias, frame);
        card.address = vlanswitch::switchTextField(QStringLiteral("IP Address"), working.address, frame);
        card.address->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhPreferLatin);
        card.model = new QComboBox(frame);
        card.model->setAccessibleName(QStringLiteral("Model"));
        for (const QString &name : std::as_const(m_models))
            card.model->addItem(resolveFabricSwitchModel(name).dropdownLabel(), name);
        card.model->setCurrentIndex(std::max(0, card.model->findData(working.model)));
        card.switchId = vlanswitch::switchIdField(working.switchId, frame);
        card.switchId->installEventFilter(this);
        layout->addWidget(vlanswitch::captionedField(QStringLiteral("Alias"), card.alias, frame));
        layout->addWidget(vlanswitch::captionedField(QStringLiteral("IP Address"), card.address, frame));
        auto *row = new QHBoxLayout;
        row->addWidget(vlanswitch::captionedField(QStringLiteral("Model"), card.model, frame), 1);
        row->addWidget(vlanswitch::captionedField(QStringLiteral("Switch ID"), card.switchId, frame), 1);
        layout->addLayout(row);

        connect(card.alias, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_working[i].alias = text;
            mark(i, kAliasField, text.isEmpty() || aliasText(text));
        });
        connect(card.address, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_working[i].address = text;
            const QString address = text.trimmed();
            mark(i, kIpField, address.isEmpty() || usableAddress(address));
        });
        connect(card.switchId, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_working[i].switchId = text;
            mark(i, kIdField, vlanswitch::switchIdOf(text, 1).has_value());
        });
        connect(card.model, &QComboBox::activated, this, [this, i](int index) {
            m_working[i].model = m_cards.at(i).model->itemData(index).toString();
            showCard(i);
        });
        // Card by card: alias, address, model, id.
        for (QWidget *field : {static_cast<QWidget *>(card.alias), static_cast<QWidget *>(card.address),
                               static_cast<QWidget *>(card.model), static_cast<QWidget *>(card.switchId)}) {
            if (previous)
                setTabOrder(previous, field);
            previous = field;
        }
        m_cards.append(card);
        showCard(i);
    }
    if (previous)
        setTabOrder(previous, m_add);
    placeCards();
}

void SwitchSetupPage::placeCards()
{
    m_columns = width() >= kTwoColumns_px ? 2 : 1;
    m_column->setMaximumWidth(m_columns * kColumn_px + (m_columns - 1) * m_grid->horizontalSpacing());
    for (const Card &card : std::as_const(m_cards))
        m_grid->removeWidget(card.frame);
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i).frame, i / m_columns, i % m_columns, Qt::AlignTop);
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
}

void SwitchSetupPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if ((width() >= kTwoColumns_px ? 2 : 1) != m_columns)
        placeCards();
}

// A tap on the id selects it whole, so a new id replaces it.
bool SwitchSetupPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void SwitchSetupPage::showCard(int index)
{
    const Card &card = m_cards.at(index);
    const Working &working = m_working.at(index);
    const QString id = working.switchId.isEmpty() ? QString::number(index + 1) : working.switchId;
    card.heading->setText(QStringLiteral("<b>Switch %1</b>").arg(id.toHtmlEscaped()));
    card.ports->setText(QStringLiteral("%1 ports").arg(portCountOf(working.model)));
    QStringList names;
    for (const QString &field : working.invalid)
        names << (field == kIpField ? QStringLiteral("IP Address") : field == kIdField ? QStringLiteral("Switch ID") : QStringLiteral("Alias"));
    QString invalid = QStringLiteral("Invalid: ") + names.join(QStringLiteral(", "));
    if (working.invalid.contains(kIpField))
        invalid += QStringLiteral(". The switch is reached only at a plain IPv4 address such as 192.168.1.20, without "
                                  "\"http://\", a port or leading zeros.");
    card.invalid->setText(invalid);
    card.invalid->setVisible(!working.invalid.isEmpty());
    card.errorIcon->setVisible(!working.invalid.isEmpty());
}

void SwitchSetupPage::mark(int index, const QString &field, bool valid)
{
    QStringList &invalid = m_working[index].invalid;
    if (valid)
        invalid.removeAll(field);
    else if (!invalid.contains(field))
        invalid.append(field);
    showCard(index);
}

void SwitchSetupPage::addSwitch()
{
    if (!m_device)
        return;
    int highest = 0;
    for (const Working &working : std::as_const(m_working))
        highest = std::max({highest, working.entry.switchId.value_or(0), typedId(working.switchId)});
    const int id = highest + 1;
    const QString kvId = m_device->item.kvId.isSet() ? m_device->item.kvId.get() : QString();
    const FabricSwitchModel &model = resolveFabricSwitchModel(defaultModelForKvId(kvId));
    vlanswitch::SwitchEntry entry;
    entry.switchId = id;
    entry.alias = QStringLiteral("Switch%1").arg(id);
    entry.address = m_device->item.isDemo() ? kDemoAddress : QString();
    entry.model = model.model;
    entry.portCount = model.portCount;
    m_working.append({entry, entry.alias, entry.address, QString::number(id), model.model, {}});
    draw();
}

void SwitchSetupPage::removeSwitch(int index)
{
    if (m_working.size() <= 1 || index < 0 || index >= m_working.size())
        return;
    m_working.removeAt(index);
    draw();
}

bool SwitchSetupPage::refuse(const QString &text)
{
    if (isVisible())
        openMessageDialog(this, QStringLiteral("Invalid Input"), text);
    return false;
}

QCoro::Task<bool> SwitchSetupPage::save()
{
    QPointer<SwitchSetupPage> self(this);
    if (!m_device || m_saving)
        co_return false;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const bool demo = m_device->item.isDemo();
    // The fields are what the user sees: they are taken as they stand.
    for (int i = 0; i < m_working.size(); ++i) {
        m_working[i].alias = m_cards.at(i).alias->text();
        m_working[i].switchId = m_cards.at(i).switchId->text();
        QString address = m_cards.at(i).address->text().trimmed();
        if (demo && address.isEmpty())
            address = kDemoAddress;
        m_cards.at(i).address->setText(address);
        m_working[i].address = address;
        mark(i, kIpField, usableAddress(address));
    }
    const auto emptyAddress = std::find_if(m_working.cbegin(), m_working.cend(),
                                           [](const Working &working) { return working.address.isEmpty(); });
    if (emptyAddress != m_working.cend())
        co_return refuse(QStringLiteral("IP Address cannot be empty."));
    for (const Working &working : std::as_const(m_working))
        if (!working.invalid.isEmpty())
            co_return refuse(QStringLiteral("Please correct the invalid inputs marked in red before saving."));
    QList<int> ids;
    for (int i = 0; i < m_working.size(); ++i) {
        const std::optional<int> id = vlanswitch::switchIdOf(m_working.at(i).switchId.trimmed(), 1);
        if (!id)
            co_return refuse(QStringLiteral("Invalid Switch ID format for item %1.").arg(i + 1));
        ids.append(*id);
    }
    for (int i = 0; i < ids.size(); ++i)
        if (ids.indexOf(ids.at(i)) < i)
            co_return refuse(QStringLiteral("Duplicate Switch ID (%1) found. Switch IDs must be unique.").arg(ids.at(i)));

    // A later switch that had the same old id takes the move.
    QMap<int, int> moved;
    QList<vlanswitch::SwitchEntry> entries;
    for (int i = 0; i < m_working.size(); ++i) {
        Working &working = m_working[i];
        const FabricSwitchModel &model = resolveFabricSwitchModel(working.model);
        moved.insert(working.entry.switchId.value_or(0), ids.at(i));
        working.entry.alias = working.alias.trimmed();
        working.entry.address = working.address.trimmed();
        working.entry.switchId = ids.at(i);
        working.entry.model = model.model;
        working.entry.portCount = model.portCount;
        entries.append(working.entry);
    }
    QList<QPair<int, int>> moves;
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        moves.append({it.key(), it.value()});
    m_saving = true;
    bool everySwitchRead = false;
    try {
        everySwitchRead = co_await m_device->saveSwitchSetup(entries, moves);
    } catch (...) {
        if (self)
            m_saving = false;
        throw;
    }
    if (!self)
        co_return true;
    m_saving = false;
    draw();
    if (isVisible()) {
        if (everySwitchRead)
            openMessageDialog(this, QStringLiteral("Success"), QStringLiteral("Switch configuration saved successfully."));
        else
            openMessageDialog(this, QStringLiteral("Saved with errors"),
                              QStringLiteral("Switch list was saved, but one or more switches could not be reached."));
    }
    Q_EMIT saved(everySwitchRead);
    co_return true;
}

} // namespace kelzo::fabric
