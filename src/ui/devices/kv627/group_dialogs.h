#pragma once

// The dialogs of the groups page in device-editing mode: a new group, the
// receivers that belong to a group, and a group's name, colour and icon (or
// deleting it). None of them sends anything to the units.
#include "core/devices/kv627/device.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::kv627 {

// The colour chosen for a new group stays with the page that asked.
class AddGroupDialog : public QDialog
{
    Q_OBJECT
public:
    AddGroupDialog(Device *device, QString *chosenColor, QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    QComboBox *colorChoice() const { return m_color; }
    void save();

private:
    QPointer<Device> m_device;
    QString *m_chosenColor;
    QLineEdit *m_name;
    QComboBox *m_color;
};

class SelectReceiversDialog : public QDialog
{
    Q_OBJECT
public:
    SelectReceiversDialog(Device *device, int groupId, QWidget *parent = nullptr);
    QList<int> picked() const { return m_picked; }
    QList<QPushButton *> tiles() const { return m_tiles; }
    void toggle(int receiverId);
    void save();

private:
    void showPicks();

    QPointer<Device> m_device;
    int m_groupId;
    QList<int> m_picked;
    QList<QPushButton *> m_tiles;
};

class EditGroupDialog : public QDialog
{
    Q_OBJECT
public:
    EditGroupDialog(Device *device, int groupId, QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    QComboBox *colorChoice() const { return m_color; }
    QComboBox *iconChoice() const { return m_icon; }
    QString nameError() const;
    // False while the name is empty: the dialog stays open and says so.
    bool save();
    void deleteGroup();

private:
    QPointer<Device> m_device;
    int m_groupId;
    QLineEdit *m_name;
    QLabel *m_nameError;
    QComboBox *m_color;
    QComboBox *m_icon;
};

// A filled circle in the colour of a group colour row.
QIcon groupColorIcon(const GroupColor &color);
QColor groupColor(const QString &name, const QColor &fallback);
QString groupIconGlyph(const QString &name);

} // namespace kelzo::kv627
