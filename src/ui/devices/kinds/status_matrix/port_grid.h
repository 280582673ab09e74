#pragma once

// The pieces of the binary-status matrices' port tables: a heading row over
// a rule, one row per port with its name, and a last row "All" whose
// drop-downs never show a value, only "-".
#include <QString>
#include <QList>
#include <QStringList>
#include <functional>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QScrollArea;
class QWidget;

namespace kelzo {
class DeviceObject;
}

namespace kelzo::sxmatrix {

// A heading of a table's column or section, and the rule under a row.
QLabel *sectionHeading(const QString &text, QWidget *parent);
QFrame *sectionRule(QWidget *parent);
// The grid of `content`: the headings in row 0, a rule in row 1; rows follow from 2.
QGridLayout *portGrid(QWidget *content, const QStringList &headings);
// One heading of a table of rows: the columns it spans, and whether it
// stands in their middle.
struct GridHeading
{
    QString text;
    int span = 1;
    bool centred = false;
};
// The same with `spacing` between the columns, the headings side by side.
QGridLayout *headedRows(QWidget *content, const QList<GridHeading> &headings, int spacing = 24);
// A port's name, at most two lines.
QLabel *portRowName(QWidget *parent);
// Wide enough for `minimumLength` characters of its entries.
QComboBox *portMenu(const QString &objectName, QWidget *parent, int minimumLength = 8);
QComboBox *allPortsMenu(const QString &objectName, QWidget *parent, int minimumLength = 8);
// "On" (true) and "Off" (false).
void addOnOff(QComboBox *box);
// Shows "-" again after a choice.
void clearChoice(QComboBox *box);
QScrollArea *portGridScroll(QWidget *content, QWidget *parent);
// The same for rows that read best no wider than `maxWidth`: at the top, in
// the middle of a wide window.
QScrollArea *centredRowsScroll(QWidget *content, int maxWidth, QWidget *parent);
// Calls `show` now and whenever the device changed.
void followChanges(DeviceObject *device, QWidget *owner, const std::function<void()> &show);

} // namespace kelzo::sxmatrix
