#include "ui/devices/kv719/switch_management_page.h"

#include "core/add_edit/device_form_rules.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"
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
    m_holder = new QWidget(scroll);
    auto *holderLayout = new QVBoxLayout(m_holder);
    holderLayout->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_holder);
    column->addWidget(scroll, 1);
    auto *add = new QPushButton(materialIcon(QStringLiteral("add"), Qt::black), QString(), body);
    add->setObjectName(QStringLiteral("addButton"));
    add->setToolTip(QStringLiteral("Add a switch"));
    add->setFixedSize(56, 56);
    add->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; border-radius: 28px; }"));
    connect(add, &QPushButton::clicked, this, &SwitchManagementPage::addSwitch);
    column->addWidget(add, 0, Qt::AlignRight);
    scaffold->setBody(body);
    load();
}

void SwitchManagementPage::load()
{
    _switches.clear();
    if (device) {
        for (const Json &entry : arrayAt(device->settings, {"options", "switches"}))
            _switches.append(entry);
    }
    std::stable_sort(_switches.begin(), _switches.end(),
                     [](const Json &a, const Json &b) { return memberInt(a, "switchId") < memberInt(b, "switchId"); });
    draw();
}

void SwitchManagementPage::draw()
{
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
    }
    m_fields.clear();
    m_list = new QWidget(m_holder);
    m_holder->layout()->addWidget(m_list);
    m_list->show();
    auto *cards = new QVBoxLayout(m_list);
    cards->setContentsMargins(0, 0, 0, 0);
    for (const Json &entry : std::as_const(_switches)) {
        auto *card = new QFrame(m_list);
        card->setObjectName(QStringLiteral("switchCard"));
        card->setStyleSheet(QStringLiteral("#switchCard { background: #1E1E1E; border-radius: 8px; }"));
        auto *grid = new QGridLayout(card);
        auto *title = new QLabel(QStringLiteral("Switch ") + (hasValue(entry, "switchId") ? QString::number(memberInt(entry, "switchId")) : QString()), card);
        setTextRole(title, TextRole::titleMedium);
        grid->addWidget(title, 0, 0, 1, 2);
        Fields f;
        f.alias = field(QStringLiteral("Switch Alias"), memberText(entry, "alias"), card);
        f.address = field(QStringLiteral("IP Address"), memberText(entry, "ipaddr"), card);
        f.switchId = field(QStringLiteral("Switch ID"), hasValue(entry, "switchId") ? QString::number(memberInt(entry, "switchId")) : QString(), card);
        f.switchId->setValidator(new QIntValidator(1, 9999, f.switchId));
        f.switchId->setInputMethodHints(Qt::ImhDigitsOnly);
        f.model = new QComboBox(card);
        f.model->addItems(kModelOptions);
        const QString model = memberText(entry, "model");
        f.model->setCurrentText(model.isEmpty() ? QStringLiteral("KV-719") : model);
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
        _switches[i]["alias"] = m_fields.at(i).alias->text().toStdString();
        _switches[i]["ipaddr"] = m_fields.at(i).address->text().toStdString();
        _switches[i]["model"] = m_fields.at(i).model->currentText().toStdString();
    }
    _switches.append(Json{{"alias", ""}, {"model", "KV-719"}, {"ipaddr", ""}, {"switchId", _switches.size() + 1}, {"portCount", 24}});
    QList<QString> ids;
    for (const Fields &f : std::as_const(m_fields))
        ids << f.switchId->text();
    draw();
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
    QList<Json> entries;
    QList<int> numbers;
    for (const Fields &f : std::as_const(m_fields)) {
        bool ok = false;
        const int id = f.switchId->text().trimmed().toInt(&ok);
        if (!ok || id < 1 || numbers.contains(id)) {
            openMessageDialog(this, QStringLiteral("Invalid Input"), QStringLiteral("Each switch needs its own Switch ID."));
            return false;
        }
        numbers << id;
        entries.append(Json{{"switchId", id},
                         {"alias", f.alias->text().trimmed().toStdString()},
                         {"ipaddr", f.address->text().trimmed().toStdString()},
                         {"model", f.model->currentText().toStdString()},
                         {"portCount", 24}});
    }
    Json list = Json::array();
    for (const Json &entry : std::as_const(entries))
        list.push_back(entry);
    device->settings["options"]["switches"] = list;
    device->settings["options"]["switchCount"] = int(entries.size());
    std::vector<std::string> stale;
    for (auto it = device->settings.begin(); it != device->settings.end(); ++it) {
        const QString k = QString::fromStdString(it.key());
        bool isNumber = false;
        const int n = k.toInt(&isNumber);
        if (k != QLatin1String("options") && k != QLatin1String("streams") && isNumber && !numbers.contains(n))
            stale.push_back(it.key());
    }
    for (const std::string &k : stale)
        device->settings.erase(k);
    draw();
    device->bumpRefresh();
    Q_EMIT saved();
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    return true;
}

} // namespace kelzo::kv719
