#pragma once

// "Switch Setup" of a KV-735/736: one card per switch with its alias, IP
// address, model and id. The page edits copies; Save checks them, installs
// the list (the data of renumbered switches follows their ids), stores the
// record and reads every switch once to say whether all were reached. The
// page stays open; Reload drops what was not saved.
#include "core/devices/kinds/vlan_switch/switch_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelzo::fabric {

class Device;

class SwitchSetupPage : public QWidget
{
    Q_OBJECT
public:
    // The card column is at most this wide; two columns from kTwoColumns_px.
    static constexpr int kColumn_px = 1000;
    static constexpr int kTwoColumns_px = 1400;

    explicit SwitchSetupPage(Device *device, QWidget *parent = nullptr);

    struct Card
    {
        QWidget *frame = nullptr;
        QLabel *heading = nullptr;
        QLabel *ports = nullptr;
        QLabel *errorIcon = nullptr;
        QLabel *invalid = nullptr;
        QToolButton *remove = nullptr;
        QLineEdit *alias = nullptr;
        QLineEdit *address = nullptr;
        QComboBox *model = nullptr;
        QLineEdit *switchId = nullptr;
    };
    int switchCount() const { return int(m_working.size()); }
    Card card(int index) const { return m_cards.value(index); }
    QStringList invalidFields(int index) const;
    int columns() const { return m_columns; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *reloadButton() const { return m_reload; }
    QPushButton *addButton() const { return m_add; }

    void addSwitch();
    void removeSwitch(int index);
    // The list as the device keeps it; every edit and mark goes.
    void reload();
    // False when refused (a dialog says why, nothing changed).
    QCoro::Task<bool> save();

Q_SIGNALS:
    // After a save, with whether every switch was read.
    void saved(bool everySwitchRead);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Working
    {
        vlanswitch::SwitchEntry entry;
        QString alias;
        QString address;
        QString switchId;
        QString model;
        QStringList invalid;
    };
    void draw();
    void placeCards();
    void showCard(int index);
    void mark(int index, const QString &field, bool valid);
    bool refuse(const QString &text);
    bool usableAddress(const QString &address) const;
    int portCountOf(const QString &model) const;

    QPointer<Device> m_device;
    QList<Working> m_working;
    QStringList m_models;
    QList<Card> m_cards;
    QWidget *m_column;
    QGridLayout *m_grid;
    QToolButton *m_save;
    QToolButton *m_reload;
    QPushButton *m_add;
    int m_columns = 1;
    bool m_saving = false;
};

} // namespace kelzo::fabric
