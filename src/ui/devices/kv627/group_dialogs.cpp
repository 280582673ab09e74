/*
 * Builds the three group forms from the device's current data and hands the result to addGroup,
 * saveReceiverChoice, editGroup or kv627::deleteGroup once the user confirms. The constructors
 * dereference the device, so it must exist at that moment; later handlers go through a QPointer
 * and check it, as the device can be deleted while a form is open. Receiver picks and group edits
 * stay in the form until Save, but the colour for a new group goes straight into a string lent by
 * the caller. Groups name their colour and icon by text, and the small lookup helpers turn those
 * names into something to draw.
 */
#include "ui/devices/kv627/group_dialogs.h"

#include "core/common/detach.h"
#include "ui/base/theme.h"
#include "ui/widgets/device_text.h"
#include "core/devices/kv627/installation_edits.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QVBoxLayout>

namespace kelzo::kv627 {

namespace {

// Each entry carries the colour name as its data as well as its label, so callers read the choice
// back with currentData().
QComboBox *colorCombo(const QString &current, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("color"));
    combo->setPlaceholderText(QStringLiteral("Select a color"));
    for (const GroupColor &color : Device::groupColors())
        combo->addItem(groupColorIcon(color), color.name, color.name);
    // findData() gives -1 for a name that is not in the list; the combo then has no selection and
    // shows its placeholder.
    combo->setCurrentIndex(combo->findData(current));
    return combo;
}

// Empty when the group does not exist, which leaves the receiver dialog's title without a name.
QString groupName(Device &device, int groupId)
{
    const std::optional<UnitGroup> group = findGroup(device, groupId);
    return group ? group->name : QString();
}

} // namespace

QIcon groupColorIcon(const GroupColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xFF757575u));
    // fromRgba() keeps the alpha of the colour row; the plain QColor(QRgb) constructor would make
    // it opaque.
    painter.setBrush(QColor::fromRgba(color.argb));
    // The circle is inset by 1 in the 16 x 16 pixmap, so its one pixel outline is not cut off at
    // the edges.
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    return QIcon(pixmap);
}

// Takes the first colour row with exactly this name; "None" or an outdated name that matches no
// row yields the fallback.
QColor groupColor(const QString &name, const QColor &fallback)
{
    for (const GroupColor &color : Device::groupColors())
        if (color.name == name)
            return QColor::fromRgba(color.argb);
    return fallback;
}

// A name without a matching icon row gets the "tv" glyph, so the result can always be drawn.
QString groupIconGlyph(const QString &name)
{
    for (const GroupIcon &icon : Device::groupIcons())
        if (icon.name == name)
            return icon.glyph;
    return QStringLiteral("tv");
}

// --- a new group ---

AddGroupDialog::AddGroupDialog(Device *device, QString *chosenColor, QWidget *parent)
    : QDialog(parent), m_device(device), m_chosenColor(chosenColor)
{
    setObjectName(QStringLiteral("addGroupDialog"));
    setWindowTitle(QStringLiteral("Add new group"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Add new group"), this);
    setTextRole(heading, TextRole::titleMedium);
    layout->addWidget(heading);
    // The suggested name counts the groups that exist now: with three groups it is "Group 4". It
    // is not compared with the names already in use.
    const qsizetype count = device->groups().size();
    m_name = new QLineEdit(QStringLiteral("Group ") + QString::number(count + 1), this);
    m_name->setObjectName(QStringLiteral("name"));
    layout->addWidget(labelledField(QStringLiteral("Name"), m_name, this));
    m_color = colorCombo(*chosenColor, this);
    // "None" stands for no choice, so the selection is cleared and the placeholder shows, even if
    // the colour list has an entry of that name.
    if (*chosenColor == QLatin1String("None"))
        m_color->setCurrentIndex(-1);
    // Connected after the initial selection, so filling the form neither writes to the string nor
    // announces anything. From then on each change goes to the caller's string at once and
    // survives Cancel. That string must therefore stay valid while the dialog can still change it.
    connect(m_color, &QComboBox::currentIndexChanged, this, [this] {
        *m_chosenColor = m_color->currentIndex() < 0 ? QStringLiteral("None") : m_color->currentData().toString();
        if (m_device)
            m_device->announce(DeviceChange::selection);
    });
    layout->addWidget(labelledField(QStringLiteral("Color"), m_color, this));
    const DialogButtons buttons = addDialogButtons(this, layout, QStringLiteral("Save"));
    buttons.reject->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(buttons.reject);
    connect(buttons.accept, &QPushButton::clicked, this, &AddGroupDialog::save);
    resize(std::max(sizeHint().width(), 360), sizeHint().height());
}

// The colour comes from the shared string rather than the combo; the handler above keeps the two
// in step. If the device is gone nothing is added and the dialog just closes.
void AddGroupDialog::save()
{
    if (m_device)
        addGroup(*m_device, m_name->text(), *m_chosenColor);
    accept();
}

// --- the receivers of a group ---

SelectReceiversDialog::SelectReceiversDialog(Device *device, int groupId, QWidget *parent)
    : QDialog(parent), m_device(device), m_groupId(groupId), m_picked(receiversOfGroup(*device, groupId))
{
    setObjectName(QStringLiteral("selectReceiversDialog"));
    const QString title = QStringLiteral("Select receivers for ") + groupName(*device, groupId);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *heading = plainLabel(new QLabel(title, this));
    heading->setAlignment(Qt::AlignCenter);
    setTextRole(heading, TextRole::strong);
    layout->addWidget(heading);

    // Despite its name this is the size of the parent's window, with 800 x 600 standing in when
    // there is no parent.
    const QSize screen = parent && parent->screen() ? parent->window()->size() : QSize(800, 600);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(int(screen.width() * 0.8), int(screen.height() * 0.5));
    auto *content = new QWidget(scroll);
    auto *grid = new QGridLayout(content);
    grid->setVerticalSpacing(8);
    // Columns of about 150 pixels, fixed when the dialog opens: a window 1000 wide gives 800 / 150
    // = 5 columns. The lower bound of 1 keeps the division and modulo below valid in a very narrow
    // window.
    const int columns = std::max(1, int(screen.width() * 0.8) / 150);
    int index = 0;
    for (const Unit &rx : device->units(QStringLiteral("rx"))) {
        const int id = rx.id;
        auto *tile = new QPushButton(rx.name + QLatin1Char('\n') + rx.ip, content);
        tile->setObjectName(QStringLiteral("receiver_") + QString::number(id));
        tile->setProperty("receiverId", id);
        tile->setMinimumHeight(56);
        // Captures the id by value, because rx ends with its loop pass while the tile lives on.
        connect(tile, &QPushButton::clicked, this, [this, id] { toggle(id); });
        grid->addWidget(tile, index / columns, index % columns);
        m_tiles << tile;
        ++index;
    }
    // The first unused row takes the spare height, which keeps the tiles together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    scroll->setWidget(content);
    setTransparent(scroll);
    layout->addWidget(scroll, 1);
    const DialogButtons buttons = addDialogButtons(this, layout, QStringLiteral("Save"));
    buttons.reject->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(buttons.reject);
    connect(buttons.accept, &QPushButton::clicked, this, &SelectReceiversDialog::save);
    // Marks the receivers already in the group; the tiles were created without any mark.
    showPicks();
}

// Changes m_picked alone; the device learns of it in save(), so Cancel drops the picks.
// removeAll() also clears an id that is listed twice, so one click is enough to deselect it.
void SelectReceiversDialog::toggle(int receiverId)
{
    if (m_picked.contains(receiverId))
        m_picked.removeAll(receiverId);
    else
        m_picked.append(receiverId);
    showPicks();
}

// Derives the look of every tile from m_picked, matched through the receiverId property. A picked
// id without a tile has nothing to mark but stays in the list that save() passes on.
void SelectReceiversDialog::showPicks()
{
    for (QPushButton *tile : std::as_const(m_tiles))
        setChosen(tile, m_picked.contains(tile->property("receiverId").toInt()));
}

void SelectReceiversDialog::save()
{
    if (m_device)
        saveReceiverChoice(*m_device, m_groupId, m_picked);
    accept();
}

// --- a group's name, colour and icon ---

EditGroupDialog::EditGroupDialog(Device *device, int groupId, QWidget *parent)
    : QDialog(parent), m_device(device), m_groupId(groupId)
{
    setObjectName(QStringLiteral("editGroupDialog"));
    setWindowTitle(QStringLiteral("Edit Group"));
    // If the group is gone the form opens with the values of a default UnitGroup instead of
    // failing.
    const UnitGroup current = findGroup(*device, groupId).value_or(UnitGroup{});
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Edit Group"), this);
    setTextRole(heading, TextRole::titleMedium);
    layout->addWidget(heading);
    m_name = new QLineEdit(current.name, this);
    m_name->setObjectName(QStringLiteral("name"));
    layout->addWidget(labelledField(QStringLiteral("Name"), m_name, this));
    m_nameError = new QLabel(this);
    m_nameError->setObjectName(QStringLiteral("nameError"));
    setTextRole(m_nameError, TextRole::fieldError);
    m_nameError->hide();
    layout->addWidget(m_nameError);
    m_color = colorCombo(current.color, this);
    layout->addWidget(labelledField(QStringLiteral("Color"), m_color, this));
    m_icon = new QComboBox(this);
    m_icon->setObjectName(QStringLiteral("icon"));
    for (const GroupIcon &icon : Device::groupIcons())
        m_icon->addItem(materialIcon(icon.glyph), icon.name, icon.name);
    // An icon name that is not in the list leaves the combo without a selection, and save() then
    // passes no icon.
    m_icon->setCurrentIndex(m_icon->findData(current.icon));
    layout->addWidget(labelledField(QStringLiteral("Icon"), m_icon, this));

    auto *actions = new QHBoxLayout;
    auto *remove = new QPushButton(QStringLiteral("Delete"), this);
    remove->setObjectName(QStringLiteral("deleteButton"));
    // Push buttons in a dialog are auto-default and would become the default button on focus.
    // Switching that off here and on Cancel leaves Save as the button that Enter presses from the
    // name field.
    remove->setAutoDefault(false);
    setButtonKind(remove, ButtonKind::destructive);
    connect(remove, &QPushButton::clicked, this, &EditGroupDialog::deleteGroup);
    actions->addWidget(remove);
    actions->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    markCancelButton(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    auto *saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    setAccent(saveButton);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(saveButton);
    layout->addLayout(actions);
    resize(std::max(sizeHint().width(), 380), sizeHint().height());
}

QString EditGroupDialog::nameError() const
{
    return m_nameError->text();
}

// Returns true only after the edit was handed over and the dialog accepted. With the device gone
// or the name empty it returns false and the dialog stays open.
bool EditGroupDialog::save()
{
    if (!m_device)
        return false;
    if (m_name->text().isEmpty()) {
        m_nameError->setText(QStringLiteral("Please enter a name"));
        m_nameError->show();
        return false;
    }
    // A combo without a selection is passed as nullopt, which editGroup can tell apart from a
    // chosen name; an empty string would look like a choice.
    editGroup(*m_device, m_groupId, m_name->text(),
              m_color->currentIndex() >= 0 ? std::optional<QString>(m_color->currentData().toString()) : std::nullopt,
              m_icon->currentIndex() >= 0 ? std::optional<QString>(m_icon->currentData().toString()) : std::nullopt);
    // Started after editGroup so that the stored list includes the edit. The dialog closes without
    // waiting for it to finish.
    detach(m_device->updateSaveModeList(), QStringLiteral("KV627: storing the group"));
    accept();
    return true;
}

// Acts at once, without asking the user again. If the device is already gone nothing happens and
// the dialog stays open.
void EditGroupDialog::deleteGroup()
{
    if (!m_device)
        return;
    // The namespace is needed: a bare deleteGroup would find this member function instead of the
    // free one.
    kv627::deleteGroup(*m_device, m_groupId);
    detach(m_device->updateSaveModeList(), QStringLiteral("KV627: storing the group deletion"));
    accept();
}

} // namespace kelzo::kv627
