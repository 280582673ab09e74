/*
 * Edits the list of switches as a stack of cards and stores it on the device as a whole. load()
 * copies the device's list into _switches, and draw() turns that copy into cards whose widgets are
 * kept in m_fields, one entry per switch in the same order. What the user types lives in the
 * widgets: addSwitch() has to carry it over a redraw, save() reads it straight from them, and
 * refresh() drops it by loading again. Nothing reaches the device until every check in save() has
 * passed.
 */
#include "ui/devices/kv719/switch_management_page.h"

#include "core/add_edit/device_form_rules.h"
#include "core/devices/kv719/device.h"
#include "ui/app/navigator.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_scaffold.h"

#include "ui/app/theme.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

const QStringList kModelOptions{QStringLiteral("KV-719")};

QLineEdit *field(const QString &label, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setAccessibleName(label);
    edit->setToolTip(label);
    return edit;
}

// A field under a label that stays once the field holds text.
void addLabelled(QGridLayout *grid, int row, int column, const QString &label, QWidget *field)
{
    // Takes two grid rows, the caption above the field, which is why the callers use rows 1 and 3
    // below the title in row 0. The field needs its parent already, since the caption is given the
    // same one.
    auto *caption = new QLabel(label, field->parentWidget());
    caption->setProperty("role", QStringLiteral("fieldLabel"));
    caption->setBuddy(field);
    grid->addWidget(caption, row, column);
    grid->addWidget(field, row + 1, column);
}

} // namespace

SwitchManagementPage::SwitchManagementPage(Device *device_, QWidget *parent) : QWidget(parent), device(device_)
{
    setObjectName(QStringLiteral("switchManagementPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(QStringLiteral("Switch Management"), this);
    outer->addWidget(scaffold);
    auto *saveButton = new QToolButton(scaffold);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setIcon(materialIcon(QStringLiteral("save")));
    saveButton->setToolTip(QStringLiteral("Save"));
    saveButton->setAutoRaise(true);
    connect(saveButton, &QToolButton::clicked, this, [this] { save(); });
    scaffold->addAction(saveButton);
    auto *refreshButton = new QToolButton(scaffold);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setIcon(materialIcon(QStringLiteral("refresh")));
    refreshButton->setToolTip(QStringLiteral("Reload"));
    refreshButton->setAutoRaise(true);
    connect(refreshButton, &QToolButton::clicked, this, &SwitchManagementPage::refresh);
    scaffold->addAction(refreshButton);

    auto *body = new QWidget(scaffold);
    auto *column = new QVBoxLayout(body);
    auto *scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The holder stays for the life of the page; draw() replaces just the list inside it.
    m_holder = new QWidget(scroll);
    auto *holderLayout = new QVBoxLayout(m_holder);
    holderLayout->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_holder);
    column->addWidget(scroll, 1);
    auto *add = new QToolButton(body);
    add->setIcon(materialIcon(QStringLiteral("add"), Qt::black));
    add->setObjectName(QStringLiteral("addButton"));
    add->setToolTip(QStringLiteral("Add a switch"));
    add->setFixedSize(56, 56);
    setButtonKind(add, ButtonKind::floating);
    connect(add, &QToolButton::clicked, this, &SwitchManagementPage::addSwitch);
    column->addWidget(add, 0, Qt::AlignRight);
    scaffold->setBody(body);
    load();
}

void SwitchManagementPage::load()
{
    // Without a device the list stays empty and the page shows no cards.
    _switches.clear();
    if (device)
        _switches = device->switchList();
    draw();
}

void SwitchManagementPage::draw()
{
    if (m_list) {
        // Deletion waits for the event loop, so the old list is hidden at once; otherwise both
        // would be visible for a moment.
        m_list->hide();
        m_list->deleteLater();
    }
    // The old entries point into cards that are about to be deleted.
    m_fields.clear();
    m_list = new QWidget(m_holder);
    m_holder->layout()->addWidget(m_list);
    m_list->show();
    auto *cards = new QVBoxLayout(m_list);
    cards->setContentsMargins(0, 0, 0, 0);
    for (const SwitchEntry &entry : std::as_const(_switches)) {
        auto *card = new QFrame(m_list);
        card->setObjectName(QStringLiteral("switchCard"));
        setCard(card);
        auto *grid = new QGridLayout(card);
        auto *title = new QLabel(QStringLiteral("Switch ") + QString::number(entry.switchId), card);
        setTextRole(title, TextRole::titleMedium);
        grid->addWidget(title, 0, 0, 1, 2);
        Fields f;
        f.alias = field(QStringLiteral("Switch Alias"), entry.alias, card);
        f.address = field(QStringLiteral("IP Address"), entry.address, card);
        f.switchId = field(QStringLiteral("Switch ID"), QString::number(entry.switchId), card);
        // Keeps letters and numbers above 9999 from being typed, but an empty field or a lone 0
        // can still stand there as unfinished input; save() checks again for that reason.
        f.switchId->setValidator(new QIntValidator(1, 9999, f.switchId));
        f.switchId->setInputMethodHints(Qt::ImhDigitsOnly);
        f.model = new QComboBox(card);
        f.model->addItems(kModelOptions);
        // The box is not editable, so a text missing from the options changes nothing and the
        // first option stays. An added switch, whose model is not set here, relies on that.
        f.model->setCurrentText(entry.model);
        f.address->setPlaceholderText(QStringLiteral("192.168.1.20"));
        addLabelled(grid, 1, 0, QStringLiteral("Switch Alias"), f.alias);
        addLabelled(grid, 1, 1, QStringLiteral("IP Address"), f.address);
        addLabelled(grid, 3, 0, QStringLiteral("Switch ID"), f.switchId);
        addLabelled(grid, 3, 1, QStringLiteral("Model"), f.model);
        cards->addWidget(card);
        m_fields << f;
    }
}

void SwitchManagementPage::addSwitch()
{
    // Edits typed so far stay in their fields.
    for (int i = 0; i < m_fields.size(); ++i) {
        // The index fits both lists because draw() makes one m_fields entry per switch and nothing
        // else adds to them.
        _switches[i].alias = m_fields.at(i).alias->text();
        _switches[i].address = m_fields.at(i).address->text();
        _switches[i].model = m_fields.at(i).model->currentText();
    }
    SwitchEntry added;
    // Just a proposal: with two cards the new one gets 3. save() is what demands that the numbers
    // differ.
    added.switchId = int(_switches.size()) + 1;
    _switches.append(added);
    // The IDs are carried over as text, so an empty or half-typed one survives as well. They must
    // be read before draw(), which clears m_fields.
    QList<QString> ids;
    for (const Fields &f : std::as_const(m_fields))
        ids << f.switchId->text();
    draw();
    // Runs over the old cards alone; the added one, last in m_fields, keeps its proposed number.
    for (int i = 0; i < ids.size(); ++i)
        m_fields[i].switchId->setText(ids.at(i));
}

void SwitchManagementPage::refresh()
{
    load();
}

bool SwitchManagementPage::save()
{
    if (!device)
        return false;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Empty addresses are looked for in all cards before any format is checked, so an empty one in
    // the last card is reported ahead of a malformed one in the first.
    for (const Fields &f : std::as_const(m_fields)) {
        if (f.address->text().trimmed().isEmpty()) {
            openMessageDialog(this, QStringLiteral("Invalid Input"), QStringLiteral("IP Address cannot be empty."));
            return false;
        }
    }
    for (const Fields &f : std::as_const(m_fields)) {
        // The demo matrix keeps its own stand-in address.
        const QString address = f.address->text().trimmed();
        if (address != kDemoAddress && !ipAddressError(address).isEmpty()) {
            openMessageDialog(this, QStringLiteral("Invalid Input"),
                              QStringLiteral("\"%1\" is not an IP address. Enter four numbers from 0 to 255 separated "
                                             "by dots, such as 192.168.1.20.")
                                  .arg(address));
            f.address->setFocus();
            f.address->selectAll();
            return false;
        }
    }
    // Collected apart from the device's list, so a bad ID in a later card returns with nothing
    // stored.
    QList<SwitchEntry> entries;
    QList<int> numbers;
    for (const Fields &f : std::as_const(m_fields)) {
        bool ok = false;
        const int id = f.switchId->text().trimmed().toInt(&ok);
        // IDs 1, 2, 2 fail at the third card, because 2 is already in `numbers`. An empty field
        // fails through `ok`.
        if (!ok || id < 1 || numbers.contains(id)) {
            openMessageDialog(this, QStringLiteral("Invalid Input"), QStringLiteral("Each switch needs its own Switch ID."));
            return false;
        }
        numbers << id;
        SwitchEntry entry;
        entry.switchId = id;
        entry.alias = f.alias->text().trimmed();
        entry.address = f.address->text().trimmed();
        entry.model = f.model->currentText();
        entries.append(entry);
    }
    device->setSwitchList(entries);
    draw();
    Q_EMIT saved();
    // Comes after the signal because popping may dispose of the page; from here on no member is
    // touched. Outside a navigator the signal alone tells that saving is done.
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    return true;
}

} // namespace kelzo::kv719
