#include "ui/devices/kinds/vlan_switch/switch_management_page.h"

#include "core/add_edit/device_form_rules.h"
#include "core/common/ipv4_text.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/kinds/vlan_switch/switch_list.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/vlan_switch/switch_card_fields.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::vlanswitch {

namespace {

const QString kIpField = QStringLiteral("ipaddr");
const QString kIdField = QStringLiteral("switchId");

// While typing only the digits count; the save checks the range.
bool isIdText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
    return pattern.match(text).hasMatch();
}

} // namespace

SwitchManagementPage::SwitchManagementPage(DeviceObject *device, SwitchList *switches, SwitchManagementLook look,
                                           QWidget *parent)
    : QWidget(parent), m_device(device), m_switches(switches), m_look(std::move(look))
{
    setObjectName(QStringLiteral("switchManagementPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(QStringLiteral("Switch Management"), this);
    outer->addWidget(scaffold);
    m_save = switchBarButton(QStringLiteral("saveButton"), QStringLiteral("save"), QStringLiteral("Save"), scaffold);
    connect(m_save, &QToolButton::clicked, this, [this] { save(); });
    scaffold->addAction(m_save);
    m_reload = switchBarButton(QStringLiteral("reloadButton"), QStringLiteral("refresh"), QStringLiteral("Reload"), scaffold);
    connect(m_reload, &QToolButton::clicked, this, &SwitchManagementPage::reload);
    scaffold->addAction(m_reload);

    auto *body = new QWidget(scaffold);
    auto *column = new QVBoxLayout(body);
    QScrollArea *scroll = switchListScroll(body);
    m_holder = new QWidget(scroll);
    auto *holderLayout = new QVBoxLayout(m_holder);
    holderLayout->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_holder);
    column->addWidget(scroll, 1);
    m_add = new QToolButton(body);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setIcon(materialIcon(QStringLiteral("add"), Qt::black));
    m_add->setToolTip(QStringLiteral("Add a switch"));
    m_add->setFixedSize(56, 56);
    setButtonKind(m_add, ButtonKind::floating);
    connect(m_add, &QToolButton::clicked, this, &SwitchManagementPage::addSwitch);
    column->addWidget(m_add, 0, Qt::AlignRight);
    scaffold->setBody(body);
    reload();
}

QStringList SwitchManagementPage::invalidFields(int index) const
{
    return index >= 0 && index < m_working.size() ? m_working.at(index).invalid : QStringList();
}

void SwitchManagementPage::reload()
{
    m_working.clear();
    if (m_switches) {
        const QString model = m_switches->switchModel();
        for (const SwitchEntry &entry : sortedById(m_switches->switchEntries())) {
            Working working;
            working.entry = entry;
            working.alias = entry.alias;
            working.address = entry.address;
            working.switchId = switchIdText(entry);
            working.model = entry.model.isEmpty() ? model : entry.model;
            m_working.append(working);
        }
    }
    draw();
}

void SwitchManagementPage::draw()
{
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
    }
    m_cards.clear();
    m_list = new QWidget(m_holder);
    m_holder->layout()->addWidget(m_list);
    auto *cards = new QVBoxLayout(m_list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    const QString model = m_switches ? m_switches->switchModel() : QString();
    for (int i = 0; i < m_working.size(); ++i) {
        const Working &working = m_working.at(i);
        auto *frame = new QFrame(m_list);
        frame->setObjectName(QStringLiteral("switchCard"));
        setCard(frame);
        auto *grid = new QGridLayout(frame);
        grid->setHorizontalSpacing(16);
        Card card;
        auto *headingRow = new QHBoxLayout;
        card.heading = new QLabel(QStringLiteral("Switch ") + switchIdText(working.entry), frame);
        setTextRole(card.heading, TextRole::titleMedium);
        headingRow->addWidget(card.heading, 1);
        // The first switch stays: the matrix always has one.
        if (i > 0 && m_look.removable) {
            card.remove = removeSwitchButton(frame);
            connect(card.remove, &QToolButton::clicked, this, [this, i] { removeSwitch(i); });
            headingRow->addWidget(card.remove);
        }
        grid->addLayout(headingRow, 0, 0, 1, 2);

        card.alias = switchTextField(QStringLiteral("Switch Alias"), working.alias, frame);
        card.address = switchTextField(QStringLiteral("IP Address"), working.address, frame);
        card.address->setPlaceholderText(QStringLiteral("192.168.1.20"));
        card.switchId = switchIdField(working.switchId, frame);
        card.model = new QComboBox(frame);
        card.model->setAccessibleName(QStringLiteral("Model"));
        // A stored model of another name stays offered, so that it is written
        // back unchanged unless the user picks another.
        QStringList models{model};
        if (!working.model.isEmpty() && working.model != model)
            models.prepend(working.model);
        card.model->addItems(models);
        card.model->setCurrentText(working.model);
        grid->addWidget(captionedField(QStringLiteral("Switch Alias"), card.alias, frame), 1, 0);
        grid->addWidget(captionedField(QStringLiteral("IP Address"), card.address, frame), 1, 1);
        grid->addWidget(captionedField(QStringLiteral("Switch ID"), card.switchId, frame), 2, 0);
        grid->addWidget(captionedField(QStringLiteral("Model"), card.model, frame), 2, 1);

        card.error = new QLabel(frame);
        card.error->setObjectName(QStringLiteral("invalidFields"));
        setTextRole(card.error, TextRole::error);
        auto *errorRow = new QHBoxLayout;
        errorRow->addWidget(invalidFieldsIcon(frame));
        errorRow->addWidget(card.error, 1);
        grid->addLayout(errorRow, 3, 0, 1, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);

        connect(card.alias, &QLineEdit::textChanged, this, [this, i](const QString &text) { m_working[i].alias = text; });
        connect(card.address, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_working[i].address = text;
            if (m_look.checksWhileTyping)
                flag(i, kIpField, isIpv4(text));
        });
        connect(card.switchId, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_working[i].switchId = text;
            if (m_look.checksWhileTyping)
                flag(i, kIdField, isIdText(text));
        });
        connect(card.model, &QComboBox::currentTextChanged, this, [this, i](const QString &text) { m_working[i].model = text; });
        cards->addWidget(frame);
        m_cards.append(card);
        showFlags(i);
    }
    m_list->show();
}

void SwitchManagementPage::flag(int index, const QString &field, bool valid)
{
    QStringList &invalid = m_working[index].invalid;
    if (valid)
        invalid.removeAll(field);
    else if (!invalid.contains(field))
        invalid.append(field);
    showFlags(index);
}

void SwitchManagementPage::showFlags(int index)
{
    const Card &card = m_cards.at(index);
    const QStringList &invalid = m_working.at(index).invalid;
    card.error->setText(QStringLiteral("Invalid: ") + invalid.join(QStringLiteral(", ")));
    card.error->setVisible(!invalid.isEmpty());
    if (auto *icon = card.error->parentWidget()->findChildren<QLabel *>(QStringLiteral("invalidIcon")).value(0))
        icon->setVisible(!invalid.isEmpty());
}

void SwitchManagementPage::addSwitch()
{
    // The working ids count, not the texts being edited; gaps are not filled.
    int next = 1;
    for (const Working &working : std::as_const(m_working))
        next = std::max(next, working.entry.switchId.value_or(0) + 1);
    const QString model = m_switches ? m_switches->switchModel() : QString();
    Working added;
    added.entry.switchId = next;
    added.entry.model = model;
    added.entry.portCount = m_switches ? m_switches->switchPortCount() : 0;
    added.switchId = QString::number(next);
    added.model = model;
    m_working.append(added);
    draw();
}

void SwitchManagementPage::removeSwitch(int index)
{
    if (index <= 0 || index >= m_working.size())
        return;
    m_working.removeAt(index);
    draw();
}

bool SwitchManagementPage::refuse(const QString &title, const QString &text)
{
    if (isVisible())
        openMessageDialog(this, title, text);
    return false;
}

bool SwitchManagementPage::save()
{
    if (!m_switches || !m_device)
        return false;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    for (const Working &working : std::as_const(m_working))
        if (working.address.trimmed().isEmpty())
            return refuse(QStringLiteral("Invalid Input"), QStringLiteral("IP Address cannot be empty."));
    for (const Working &working : std::as_const(m_working))
        if (!working.invalid.isEmpty())
            return refuse(QStringLiteral("Validation Error"), QStringLiteral("Please fix all validation errors before saving."));
    if (!m_look.checksWhileTyping) {
        for (int i = 0; i < m_working.size(); ++i) {
            const QString address = m_working.at(i).address.trimmed();
            if (address == m_look.standInAddress || ipAddressError(address).isEmpty())
                continue;
            refuse(QStringLiteral("Invalid Input"), QStringLiteral("\"%1\" is not an IP address. Enter four numbers from 0 "
                                                                   "to 255 separated by dots, such as 192.168.1.20.")
                                                        .arg(address));
            if (QLineEdit *field = m_cards.value(i).address) {
                field->setFocus();
                field->selectAll();
            }
            return false;
        }
    }
    QList<int> ids;
    for (int i = 0; i < m_working.size(); ++i) {
        // The switch ids are numbered with 32 bits throughout the device.
        const std::optional<int> value = switchIdOf(m_working.at(i).switchId.trimmed(), m_look.lowestId);
        if (!value)
            return refuse(QStringLiteral("Invalid Input"), QStringLiteral("Invalid Switch ID format for item %1.").arg(i + 1));
        if (ids.contains(*value))
            return refuse(QStringLiteral("Invalid Input"),
                          QStringLiteral("Duplicate Switch ID (%1) found. Switch IDs must be unique.").arg(*value));
        ids.append(*value);
    }
    const int ports = m_switches->switchPortCount();
    QList<SwitchEntry> entries;
    for (int i = 0; i < m_working.size(); ++i) {
        const Working &working = m_working.at(i);
        SwitchEntry entry = working.entry;
        entry.alias = working.alias.trimmed();
        entry.address = working.address.trimmed();
        entry.switchId = ids.at(i);
        entry.model = working.model;
        entry.portCount = ports;
        entries.append(entry);
    }
    m_switches->applySwitchEntries(entries);
    Q_EMIT saved();
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    return true;
}

} // namespace kelzo::vlanswitch
