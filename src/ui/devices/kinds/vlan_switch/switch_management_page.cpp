/*
 * Edits the switch list of a matrix as a set of cards, with differences between device families
 * steered by the flags in m_look. reload() copies the stored entries into m_working, draw() builds
 * one card for each, and the field signals write what is typed back into m_working. m_cards and
 * m_working run in parallel by index, so adding or removing a switch changes m_working and draws
 * all cards anew. Nothing reaches the device's list until check() has accepted every card; then
 * save() applies it and closes the page, or saveAndRead() keeps it and leaves the page open.
 */
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"

#include "core/add_edit/device_form_rules.h"
#include "core/common/ipv4_text.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/kinds/vlan_switch/switch_list.h"
#include "ui/base/navigator.h"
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

namespace kelzo::vlanswitch {

namespace {

// These keys mark a field in Working::invalid. They also appear in the card's error line as they
// stand, unless namesMarkedFields has them turned into captions.
const QString kAliasField = QStringLiteral("alias");
const QString kIpField = QStringLiteral("ipaddr");
const QString kIdField = QStringLiteral("switchId");

// While typing only the digits count; the save checks the range.
bool isIdText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
    return pattern.match(text).hasMatch();
}

// An empty alias passes, as do spaces, underscores and hyphens.
bool isAliasText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9 _\\-]*$"));
    return pattern.match(text).hasMatch();
}

QString fieldCaption(const QString &field)
{
    return field == kIpField ? QStringLiteral("IP Address") : field == kIdField ? QStringLiteral("Switch ID") : QStringLiteral("Alias");
}

} // namespace

// Builds the fixed frame of the page once; only the cards in m_grid are replaced later. reload()
// has to come last, because drawing needs m_grid, m_column and m_add.
SwitchManagementPage::SwitchManagementPage(DeviceObject *device, SwitchList *switches, SwitchManagementLook look,
                                           QWidget *parent)
    : QWidget(parent), m_device(device), m_switches(switches), m_look(std::move(look))
{
    setObjectName(QStringLiteral("switchManagementPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(m_look.title, this);
    outer->addWidget(scaffold);
    m_save = switchBarButton(QStringLiteral("saveButton"), QStringLiteral("save"), QStringLiteral("Save"), scaffold);
    // saveAndRead() is a coroutine that nobody awaits here, so it is handed to detachShown() with
    // a text naming the task. save() finishes within the click.
    connect(m_save, &QToolButton::clicked, this, [this] {
        if (m_look.staysOpen)
            detachShown(this, saveAndRead(), QStringLiteral("Saving the switch list"));
        else
            save();
    });
    scaffold->addAction(m_save);
    m_reload = switchBarButton(QStringLiteral("reloadButton"), QStringLiteral("refresh"), QStringLiteral("Reload"), scaffold);
    connect(m_reload, &QToolButton::clicked, this, &SwitchManagementPage::reload);
    scaffold->addAction(m_reload);

    auto *body = new QWidget(scaffold);
    auto *column = new QVBoxLayout(body);
    QScrollArea *scroll = switchListScroll(body);
    auto *holder = new QWidget(scroll);
    auto *centred = new QHBoxLayout(holder);
    m_column = new QWidget(holder);
    auto *columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout;
    m_grid->setSpacing(12);
    columnLayout->addLayout(m_grid);
    if (m_look.stackedCards) {
        // Room below the last card, so that the floating button never covers it.
        columnLayout->addSpacing(72);
    }
    columnLayout->addStretch(1);
    // The column takes nearly all the width through its stretch of 100 against 1 and 1. Once it
    // reaches the maximum width set in placeCards(), the rest goes to both sides and keeps it
    // centred.
    if (m_look.columnWidth > 0) {
        centred->addStretch(1);
        centred->addWidget(m_column, 100);
        centred->addStretch(1);
    } else {
        centred->addWidget(m_column);
    }
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    // Without a label the button is a 56 pixel square with an icon; with one it is as wide as its
    // text needs. The rest of the page knows it only as m_add.
    if (m_look.addLabel.isEmpty()) {
        auto *add = new QToolButton(body);
        add->setIcon(materialIcon(QStringLiteral("add"), Qt::black));
        add->setToolTip(QStringLiteral("Add a switch"));
        add->setFixedSize(56, 56);
        m_add = add;
    } else {
        auto *add = new QPushButton(materialIcon(QStringLiteral("add"), Qt::black), m_look.addLabel, body);
        add->setMinimumHeight(48);
        m_add = add;
    }
    m_add->setObjectName(QStringLiteral("addButton"));
    setButtonKind(m_add, ButtonKind::floating);
    connect(m_add, &QAbstractButton::clicked, this, &SwitchManagementPage::addSwitch);
    column->addWidget(m_add, 0, Qt::AlignRight);
    scaffold->setBody(body);
    reload();
}

// An index outside the list gives an empty list, the same answer as for a card without invalid
// fields.
QStringList SwitchManagementPage::invalidFields(int index) const
{
    return index >= 0 && index < m_working.size() ? m_working.at(index).invalid : QStringList();
}

bool SwitchManagementPage::usableAddress(const QString &address) const
{
    // The switches are sent to only at a device address (no leading zeros).
    return address == m_look.standInAddress || isDeviceIpv4(address);
}

// A model that is not among the choices gets the port count of the matrix as a whole. Without a
// switch list the count is 0.
int SwitchManagementPage::portCountOf(const QString &model) const
{
    if (!m_switches)
        return 0;
    for (const SwitchModelChoice &choice : m_switches->switchModelChoices())
        if (choice.model == model)
            return choice.portCount;
    return m_switches->switchPortCount();
}

// Throws away every edit not yet saved and starts again from the stored entries. Each Working
// keeps the stored entry beside the editable texts, since check() needs the old id to tell which
// switch moved where.
void SwitchManagementPage::reload()
{
    m_working.clear();
    if (m_switches) {
        for (const SwitchEntry &entry : sortedById(m_switches->switchEntries())) {
            Working working;
            working.entry = entry;
            working.alias = entry.alias;
            working.address = entry.address;
            working.switchId = switchIdText(entry);
            working.model = m_switches->shownModel(entry.model);
            // A list from sync, an import or an agent may hold an address no switch is reached at.
            const QString address = entry.address.trimmed();
            // An empty address is not marked on loading; check() asks for it when the user saves.
            if (m_look.plainIpv4 && !address.isEmpty() && !usableAddress(address))
                working.invalid << kIpField;
            m_working.append(working);
        }
    }
    draw();
}

// Rebuilds all cards from m_working. Text already typed survives because the field signals have
// stored it there.
void SwitchManagementPage::draw()
{
    for (const Card &card : std::as_const(m_cards)) {
        // The removal may have been started by a button on one of these cards, whose click is
        // still being handled. The frame is therefore hidden at once but destroyed only when
        // control is back in the event loop.
        m_grid->removeWidget(card.frame);
        card.frame->hide();
        card.frame->deleteLater();
    }
    m_cards.clear();
    const QList<SwitchModelChoice> choices = m_switches ? m_switches->switchModelChoices() : QList<SwitchModelChoice>();
    // The last field in the tab chain, carried from card to card. It stays null unless the cards
    // are stacked, and then the tab order is left to Qt.
    QWidget *previous = nullptr;
    for (int i = 0; i < m_working.size(); ++i) {
        const Working &working = m_working.at(i);
        auto *frame = new QFrame(m_column);
        frame->setObjectName(QStringLiteral("switchCard"));
        setCard(frame);
        Card card;
        card.frame = frame;
        auto *header = new QHBoxLayout;
        card.heading = new QLabel(QStringLiteral("Switch ") + switchIdText(working.entry), frame);
        setTextRole(card.heading, TextRole::titleMedium);
        if (m_look.stackedCards) {
            header->addWidget(card.heading);
            card.ports = new QLabel(frame);
            card.ports->setObjectName(QStringLiteral("portCount"));
            setTextRole(card.ports, TextRole::secondary);
            header->addWidget(card.ports);
            card.errorIcon = invalidFieldsIcon(frame);
            header->addWidget(card.errorIcon);
            header->addStretch(1);
        } else {
            header->addWidget(card.heading, 1);
        }
        // The matrix always keeps one switch; the first stays unless the family lets it go.
        if (m_look.removable && (i > 0 || (m_look.firstRemovable && m_working.size() > 1))) {
            card.remove = removeSwitchButton(frame);
            if (m_look.stackedCards)
                card.remove->setFocusPolicy(Qt::NoFocus);
            // The captured index stays right because every change to the number of switches draws
            // the cards, and with them these connections, again.
            connect(card.remove, &QToolButton::clicked, this, [this, i] { removeSwitch(i); });
            header->addWidget(card.remove);
        }
        card.error = new QLabel(frame);
        card.error->setObjectName(QStringLiteral("invalidFields"));
        setTextRole(card.error, TextRole::error);

        card.alias = switchTextField(m_look.aliasCaption, working.alias, frame);
        card.address = switchTextField(QStringLiteral("IP Address"), working.address, frame);
        card.address->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhPreferLatin);
        card.switchId = switchIdField(working.switchId, frame);
        if (m_look.idClickSelectsAll)
            card.switchId->installEventFilter(this);
        card.model = new QComboBox(frame);
        card.model->setAccessibleName(QStringLiteral("Model"));
        // A stored model of another name stays offered, so that it is written
        // back unchanged unless the user picks another.
        if (std::none_of(choices.begin(), choices.end(), [&](const SwitchModelChoice &c) { return c.model == working.model; })
            && !working.model.isEmpty())
            card.model->addItem(working.model, working.model);
        for (const SwitchModelChoice &choice : choices)
            card.model->addItem(choice.label, choice.model);
        // findData gives -1 for a model that is not offered, which happens here when the model is
        // empty; the first item is then shown.
        card.model->setCurrentIndex(std::max(0, card.model->findData(working.model)));

        if (m_look.stackedCards) {
            auto *layout = new QVBoxLayout(frame);
            layout->addLayout(header);
            card.error->setWordWrap(true);
            layout->addWidget(card.error);
            layout->addWidget(captionedField(m_look.aliasCaption, card.alias, frame));
            layout->addWidget(captionedField(QStringLiteral("IP Address"), card.address, frame));
            auto *row = new QHBoxLayout;
            row->addWidget(captionedField(QStringLiteral("Model"), card.model, frame), 1);
            row->addWidget(captionedField(QStringLiteral("Switch ID"), card.switchId, frame), 1);
            layout->addLayout(row);
            // Card by card: alias, address, model, id.
            for (QWidget *field : {static_cast<QWidget *>(card.alias), static_cast<QWidget *>(card.address),
                                   static_cast<QWidget *>(card.model), static_cast<QWidget *>(card.switchId)}) {
                if (previous)
                    setTabOrder(previous, field);
                previous = field;
            }
        } else {
            auto *grid = new QGridLayout(frame);
            grid->setHorizontalSpacing(16);
            grid->addLayout(header, 0, 0, 1, 2);
            card.address->setPlaceholderText(QStringLiteral("192.168.1.20"));
            grid->addWidget(captionedField(m_look.aliasCaption, card.alias, frame), 1, 0);
            grid->addWidget(captionedField(QStringLiteral("IP Address"), card.address, frame), 1, 1);
            grid->addWidget(captionedField(QStringLiteral("Switch ID"), card.switchId, frame), 2, 0);
            grid->addWidget(captionedField(QStringLiteral("Model"), card.model, frame), 2, 1);
            auto *errorRow = new QHBoxLayout;
            card.errorIcon = invalidFieldsIcon(frame);
            errorRow->addWidget(card.errorIcon);
            errorRow->addWidget(card.error, 1);
            grid->addLayout(errorRow, 3, 0, 1, 2);
            grid->setColumnStretch(0, 1);
            grid->setColumnStretch(1, 1);
        }

        // The fields are connected after their texts were set, so drawing a card does not count as
        // typing and leaves the stored marks alone.
        connect(card.alias, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_working[i].alias = text;
            if (m_look.checksAliases)
                flag(i, kAliasField, isAliasText(text));
        });
        // With plainIpv4 an empty field is not marked while typing and spaces around the address
        // are ignored. The other check takes the text exactly as typed, so there an empty field is
        // judged by isIpv4 like any other text.
        connect(card.address, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_working[i].address = text;
            const QString address = text.trimmed();
            if (m_look.plainIpv4)
                flag(i, kIpField, address.isEmpty() || usableAddress(address));
            else if (m_look.checksWhileTyping)
                flag(i, kIpField, isIpv4(text));
        });
        // The range check takes precedence over the digits check. With neither flag set, a bad id
        // is found only on saving.
        connect(card.switchId, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            m_working[i].switchId = text;
            if (m_look.checksTypedIdRange)
                flag(i, kIdField, switchIdOf(text, m_look.lowestId).has_value());
            else if (m_look.checksWhileTyping)
                flag(i, kIdField, isIdText(text));
        });
        // A new model may have another number of ports, and showFlags() also writes the port
        // count.
        connect(card.model, &QComboBox::activated, this, [this, i](int index) {
            m_working[i].model = m_cards.at(i).model->itemData(index).toString();
            showFlags(i);
        });
        // showFlags() reads the card from m_cards, so it has to be in the list first.
        m_cards.append(card);
        showFlags(i);
    }
    // Tab leads from the last field of the last card to the add button.
    if (previous)
        setTabOrder(previous, m_add);
    placeCards();
}

// Lays the existing cards out in one or two columns without rebuilding them, so focus and typed
// text are kept. With a column width of 400 and the grid spacing of 12, two columns may take 2 *
// 400 + 12 = 812 pixels, one column 400.
void SwitchManagementPage::placeCards()
{
    m_columns = m_look.twoColumnsFrom > 0 && width() >= m_look.twoColumnsFrom ? 2 : 1;
    if (m_look.columnWidth > 0)
        m_column->setMaximumWidth(m_columns * m_look.columnWidth + (m_columns - 1) * m_grid->horizontalSpacing());
    for (const Card &card : std::as_const(m_cards))
        m_grid->removeWidget(card.frame);
    for (int i = 0; i < m_cards.size(); ++i) {
        // Fills row by row: with two columns card 3 goes to row 3 / 2 = 1, column 3 % 2 = 1.
        m_grid->addWidget(m_cards.at(i).frame, i / m_columns, i % m_columns, Qt::AlignTop);
        // Shown now, not once the layout gets round to it: a card reads as it is drawn.
        m_cards.at(i).frame->show();
    }
    // Both columns are set each time. If the second kept its stretch after going back to one
    // column, it would still take half the width while empty.
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
}

void SwitchManagementPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The same rule as in placeCards(), which also stores m_columns. The cards are placed again
    // only when the number of columns changes, not for every pixel of a resize.
    if ((m_look.twoColumnsFrom > 0 && width() >= m_look.twoColumnsFrom ? 2 : 1) != m_columns)
        placeCards();
}

// Serves the id fields when idClickSelectsAll is set. The focus arrives before the field handles
// the mouse press, which places the cursor and would drop a selection made now, so selectAll is
// queued. Focus gained in other ways is left to the field, and the event is passed on in either
// case.
bool SwitchManagementPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Marks or clears one field of a card and refreshes its display. A field is listed at most once,
// in the order in which the fields became invalid.
void SwitchManagementPage::flag(int index, const QString &field, bool valid)
{
    QStringList &invalid = m_working[index].invalid;
    if (valid)
        invalid.removeAll(field);
    else if (!invalid.contains(field))
        invalid.append(field);
    showFlags(index);
}

// Needs both the card and its working copy at this index. It writes the heading, port count and
// error line from the working copy, so it is called after anything that changes one of them.
void SwitchManagementPage::showFlags(int index)
{
    const Card &card = m_cards.at(index);
    const Working &working = m_working.at(index);
    if (m_look.headingFollowsId) {
        // While the id field is empty the heading falls back on the card's position, so the first
        // card reads "Switch 1". The id is escaped because the heading is set as rich text.
        const QString id = working.switchId.isEmpty() ? QString::number(index + 1) : working.switchId;
        card.heading->setText(QStringLiteral("<b>Switch %1</b>").arg(id.toHtmlEscaped()));
    }
    if (card.ports)
        card.ports->setText(QStringLiteral("%1 ports").arg(portCountOf(working.model)));
    // A copy, so that turning keys into captions does not touch the stored marks. An invalid
    // address reads "Invalid: ipaddr" without namesMarkedFields and "Invalid: IP Address" with it.
    QStringList names = working.invalid;
    if (m_look.namesMarkedFields)
        std::transform(names.begin(), names.end(), names.begin(), fieldCaption);
    QString text = QStringLiteral("Invalid: ") + names.join(QStringLiteral(", "));
    if (m_look.plainIpv4 && working.invalid.contains(kIpField))
        text += QStringLiteral(". The switch is reached only at a plain IPv4 address such as 192.168.1.20, without "
                               "\"http://\", a port or leading zeros.");
    card.error->setText(text);
    card.error->setVisible(!working.invalid.isEmpty());
    card.errorIcon->setVisible(!working.invalid.isEmpty());
}

// Adds a card whose id is one above the highest in use. The new switch exists only in m_working
// until the list is saved.
void SwitchManagementPage::addSwitch()
{
    if (!m_switches || !m_device)
        return;
    // The working ids count; gaps are not filled.
    int highest = 0;
    for (const Working &working : std::as_const(m_working)) {
        // The id an entry was loaded with counts even if its field now says something else; the
        // typed id counts as well when namesNewSwitches is set. Entries 1, 2 and 5 give 6. If the
        // 5 has been retyped as 2, the result is still 6.
        highest = std::max(highest, working.entry.switchId.value_or(0));
        if (m_look.namesNewSwitches)
            highest = std::max(highest, switchIdOf(working.switchId.trimmed(), 0).value_or(0));
    }
    const int id = highest + 1;
    const QString model = m_switches->shownModel(m_switches->switchModel());
    Working added;
    added.entry.switchId = id;
    added.entry.model = model;
    added.entry.portCount = m_look.namesNewSwitches ? portCountOf(model) : m_switches->switchPortCount();
    if (m_look.namesNewSwitches) {
        added.entry.alias = QStringLiteral("Switch%1").arg(id);
        added.entry.address = m_device->item.isDemo() ? m_look.standInAddress : QString();
    }
    // The card is drawn from these texts, not from the entry, so they have to be filled as well.
    added.alias = added.entry.alias;
    added.address = added.entry.address;
    added.switchId = QString::number(id);
    added.model = model;
    m_working.append(added);
    draw();
}

// Repeats the limits under which draw() offers the button, so a direct call cannot take the last
// switch or, without firstRemovable, the first one.
void SwitchManagementPage::removeSwitch(int index)
{
    const int lowest = m_look.firstRemovable ? 0 : 1;
    if (index < lowest || index >= m_working.size() || m_working.size() <= 1)
        return;
    m_working.removeAt(index);
    draw();
}

// The result is always false. On a page that is not visible the refusal goes without a dialog, and
// the caller learns of it only from its own return value.
bool SwitchManagementPage::refuse(const QString &title, const QString &text)
{
    if (isVisible())
        openMessageDialog(this, title, text);
    return false;
}

// Checks the whole list and returns the entries to write together with the id changes, or nullopt
// after the first problem has been reported. It changes the working copies and marks on the way
// but not the device's list. The order decides which message the user gets: empty addresses,
// marked fields, the form of addresses, then the ids.
std::optional<SwitchManagementPage::Checked> SwitchManagementPage::check()
{
    if (!m_switches || !m_device)
        return std::nullopt;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // The fields are what the user sees: they are taken as they stand.
    for (int i = 0; i < m_working.size(); ++i) {
        m_working[i].alias = m_cards.at(i).alias->text();
        m_working[i].switchId = m_cards.at(i).switchId->text();
        if (!m_look.plainIpv4)
            continue;
        QString address = m_cards.at(i).address->text().trimmed();
        // On a demo device an address left empty is filled in instead of being refused.
        if (m_device->item.isDemo() && address.isEmpty())
            address = m_look.standInAddress;
        m_cards.at(i).address->setText(address);
        m_working[i].address = address;
        // Has to follow setText: that may run the textChanged handler, which lets an empty address
        // pass, while saving applies usableAddress() to every address.
        flag(i, kIpField, usableAddress(address));
    }
    // Comes before the test for marked fields, so that a missing address gets its own message and
    // not the general one.
    for (const Working &working : std::as_const(m_working))
        if (working.address.trimmed().isEmpty()) {
            refuse(QStringLiteral("Invalid Input"), QStringLiteral("IP Address cannot be empty."));
            return std::nullopt;
        }
    for (const Working &working : std::as_const(m_working))
        if (!working.invalid.isEmpty()) {
            refuse(m_look.markedTitle, m_look.markedText);
            return std::nullopt;
        }
    if (!m_look.checksWhileTyping && !m_look.plainIpv4) {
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
            return std::nullopt;
        }
    }
    // Reports the card by its position counted from 1, since its id cannot be read. Like the next
    // helper it returns nullopt, which check() passes straight on.
    auto badForm = [this](int i) {
        refuse(QStringLiteral("Invalid Input"), QStringLiteral("Invalid Switch ID format for item %1.").arg(i + 1));
        return std::nullopt;
    };
    auto duplicate = [this](int id) {
        refuse(QStringLiteral("Invalid Input"), QStringLiteral("Duplicate Switch ID (%1) found. Switch IDs must be unique.").arg(id));
        return std::nullopt;
    };
    // Keeps one place for each card, empty where the id was refused, so that a position here is
    // also the card's position.
    QList<std::optional<int>> parsed;
    for (const Working &working : std::as_const(m_working))
        // The switch ids are numbered with 32 bits throughout the device.
        parsed.append(switchIdOf(working.switchId.trimmed(), m_look.lowestId));
    // Decides which message wins when a list has both faults. Take ids 4, 4 and a third that
    // switchIdOf refuses: with idFormsFirst item 3 is reported, without it the loop below meets
    // the duplicate 4 first.
    if (m_look.idFormsFirst)
        if (const auto bad = std::find(parsed.cbegin(), parsed.cend(), std::nullopt); bad != parsed.cend())
            return badForm(int(bad - parsed.cbegin()));
    QList<int> ids;
    for (int i = 0; i < parsed.size(); ++i) {
        if (!parsed.at(i))
            return badForm(i);
        // Compares numbers, not texts, so two ids written differently but equal in value count as
        // duplicates.
        if (ids.contains(*parsed.at(i)))
            return duplicate(*parsed.at(i));
        ids.append(*parsed.at(i));
    }
    Checked checked;
    // A later switch that had the same old id takes the move.
    QMap<int, int> moved;
    // Every card adds a move from its old id to its new one, even when both are equal. Swapping
    // switches 1 and 2 gives the moves 1 to 2 and 2 to 1. An entry without an old id is filed
    // under 0.
    for (int i = 0; i < m_working.size(); ++i) {
        const Working &working = m_working.at(i);
        // Starts from the stored entry, so whatever is not edited on the card is carried over
        // unchanged.
        SwitchEntry entry = working.entry;
        moved.insert(entry.switchId.value_or(0), ids.at(i));
        entry.alias = working.alias.trimmed();
        entry.address = working.address.trimmed();
        entry.switchId = ids.at(i);
        entry.model = working.model;
        entry.portCount = portCountOf(working.model);
        checked.entries.append(entry);
    }
    // The map hands the moves out in ascending order of the old id, not in the order of the cards.
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        checked.moves.append({it.key(), it.value()});
    return checked;
}

// Returns false and leaves the page open when check() refuses the list. The id moves are not used
// on this path.
bool SwitchManagementPage::save()
{
    const std::optional<Checked> checked = check();
    if (!checked)
        return false;
    m_switches->applySwitchEntries(checked->entries);
    // Emitted before the page is popped, so listeners run while it is still on the navigator.
    // Without a navigator the page simply stays.
    Q_EMIT saved();
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    return true;
}

// Saves without closing the page. The result tells whether the list was handed over for keeping,
// not whether every switch answered; that goes out with kept().
QCoro::Task<bool> SwitchManagementPage::saveAndRead()
{
    // The page can be closed and destroyed while the coroutine waits. After the co_await no member
    // may be touched before this pointer has been tested.
    QPointer<SwitchManagementPage> self(this);
    // A second click while a save is still running does nothing.
    if (m_saving)
        co_return false;
    const std::optional<Checked> checked = check();
    if (!checked)
        co_return false;
    // Done before waiting, while m_working still matches the checked entries by index; later the
    // user may have added or removed a card. The next save then counts its moves from the ids
    // written now.
    for (int i = 0; i < m_working.size(); ++i) {
        m_working[i].entry = checked->entries.at(i);
        m_working[i].model = checked->entries.at(i).model;
    }
    m_saving = true;
    bool everySwitchRead = false;
    try {
        everySwitchRead = co_await m_switches->keepSwitchEntries(checked->entries, checked->moves);
    } catch (...) {
        // Clears the mark so that saving can be tried again, then passes the exception on to the
        // caller.
        if (self)
            m_saving = false;
        throw;
    }
    // The entries have been kept even though the page is gone, so the result is true, but no
    // dialog is shown and no signal sent.
    if (!self)
        co_return true;
    m_saving = false;
    // Brings the headings up to the saved ids, as draw() takes them from the entries just
    // replaced.
    draw();
    if (isVisible()) {
        if (everySwitchRead)
            openMessageDialog(this, QStringLiteral("Success"), QStringLiteral("Switch configuration saved successfully."));
        else
            openMessageDialog(this, QStringLiteral("Saved with errors"),
                              QStringLiteral("Switch list was saved, but one or more switches could not be reached."));
    }
    Q_EMIT kept(everySwitchRead);
    co_return true;
}

} // namespace kelzo::vlanswitch
