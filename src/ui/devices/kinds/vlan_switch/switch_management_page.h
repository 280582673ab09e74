#pragma once

// The switch list page of a matrix built from managed switches: the
// switches it is built from, each with its id, alias, IP address and model.
// The page edits copies; Save checks them and hands the new list to the
// device (the data read from switch ids no longer listed goes), then closes
// and the poll reads the new switches; or, where the family wants it, stays
// open while the device stores the list and reads every switch once.
#include "core/data/device_item.h"
#include "core/devices/kinds/vlan_switch/switch_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kelzo {
class DeviceObject;
}

namespace kelzo::vlanswitch {

class SwitchList;

// Where a family's page differs.
struct SwitchManagementLook
{
    QString title = QStringLiteral("Switch Management");
    QString aliasCaption = QStringLiteral("Switch Alias");
    // Every card after the first can be removed.
    bool removable = true;
    // The first card too, while more than one is listed.
    bool firstRemovable = false;
    // The address and the id are checked as they are typed ("Invalid: ..."
    // on the card), and a save waits until they pass; otherwise the address
    // is checked on save.
    bool checksWhileTyping = true;
    // A typed id is checked against lowestId too, not only for its digits.
    bool checksTypedIdRange = false;
    // The lowest switch id a save takes.
    int lowestId = 0;
    // An address that passes every check: the demo's stand-in.
    QString standInAddress = kDemoAddress;
    // Addresses are plain IPv4 ones (no leading zeros) or the stand-in: a
    // stored address that is not is marked when the page loads, a typed one
    // is checked trimmed (empty passes until the save), and the save trims
    // every address (a demo's empty one becomes the stand-in) and checks it.
    bool plainIpv4 = false;
    // An alias is letters, digits, blanks, "_" and "-" only.
    bool checksAliases = false;
    // A card's mark names its fields as their captions do, not by key.
    bool namesMarkedFields = false;
    // The heading is bold and follows the id as typed (the card's position
    // while the field is empty).
    bool headingFollowsId = false;
    // A new switch is called "Switch" + its id, takes an id above the typed
    // ones too, and on a demo the stand-in address.
    bool namesNewSwitches = false;
    // Every id is checked for its form before any for a duplicate; otherwise
    // card by card, the first offending card deciding.
    bool idFormsFirst = false;
    // The refusal while a card is marked.
    QString markedTitle = QStringLiteral("Validation Error");
    QString markedText = QStringLiteral("Please fix all validation errors before saving.");
    // Each card stacks its fields (alias, address, then model beside id)
    // under a heading that shows the model's port count and the mark, and
    // Tab runs card by card; otherwise two fields a row, the mark below.
    bool stackedCards = false;
    // The cards stand in a centred column at most this wide (0: the page's
    // width), two side by side from twoColumnsFrom wide (0: never).
    int columnWidth = 0;
    int twoColumnsFrom = 0;
    // A click into the id selects it whole, so a new id replaces it.
    bool idClickSelectsAll = false;
    // The add button's text; without one it is a round icon button.
    QString addLabel;
    // Save hands the list and the id changes to the device
    // (keepSwitchEntries) and waits for it; the page stays open, keeps the
    // saved list and says whether every switch was read.
    bool staysOpen = false;
};

class SwitchManagementPage : public QWidget
{
    Q_OBJECT
public:
    SwitchManagementPage(DeviceObject *device, SwitchList *switches, SwitchManagementLook look = {},
                         QWidget *parent = nullptr);
    // A device that keeps its switch list itself.
    template <class Device>
    explicit SwitchManagementPage(Device *device, SwitchManagementLook look = {}, QWidget *parent = nullptr)
        : SwitchManagementPage(device, device, std::move(look), parent)
    {
    }

    struct Card
    {
        QWidget *frame = nullptr;
        QLabel *heading = nullptr;
        // The model's port count; stacked cards only.
        QLabel *ports = nullptr;
        QLabel *errorIcon = nullptr;
        QToolButton *remove = nullptr;
        QLineEdit *alias = nullptr;
        QLineEdit *address = nullptr;
        QLineEdit *switchId = nullptr;
        QComboBox *model = nullptr;
        QLabel *error = nullptr;
    };
    int switchCount() const { return int(m_working.size()); }
    Card card(int index) const { return m_cards.value(index); }
    // The fields of a switch flagged now, in the order they were flagged.
    QStringList invalidFields(int index) const;
    // How many cards stand side by side.
    int columns() const { return m_columns; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *reloadButton() const { return m_reload; }
    QAbstractButton *addButton() const { return m_add; }

    void addSwitch();
    void removeSwitch(int index);
    // Back to the stored list; every edit and error line goes.
    void reload();
    // False when refused: a dialog says why and every edit stays.
    bool save();
    // The save of a page that stays open; false when refused. True once the
    // device has the list, whether or not every switch was read.
    QCoro::Task<bool> saveAndRead();

Q_SIGNALS:
    void saved();
    // After a save of a page that stays open.
    void kept(bool everySwitchRead);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Working
    {
        SwitchEntry entry;
        QString alias;
        QString address;
        QString switchId;
        QString model;
        QStringList invalid;
    };
    // The list as the save hands it over, with each switch's old and new id.
    struct Checked
    {
        QList<SwitchEntry> entries;
        QList<QPair<int, int>> moves;
    };
    void draw();
    void placeCards();
    void flag(int index, const QString &field, bool valid);
    void showFlags(int index);
    bool refuse(const QString &title, const QString &text);
    bool usableAddress(const QString &address) const;
    int portCountOf(const QString &model) const;
    std::optional<Checked> check();

    QPointer<DeviceObject> m_device;
    SwitchList *m_switches;
    SwitchManagementLook m_look;
    QList<Working> m_working;
    QList<Card> m_cards;
    QWidget *m_column;
    QGridLayout *m_grid;
    QToolButton *m_save;
    QToolButton *m_reload;
    QAbstractButton *m_add;
    int m_columns = 1;
    bool m_saving = false;
};

} // namespace kelzo::vlanswitch
