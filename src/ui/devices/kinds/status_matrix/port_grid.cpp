/*
 * Builds the shared parts of port tables: headings over a rule, name labels, drop-downs and the
 * scroll areas around them. A caller makes a grid on its content widget, adds its own rows below
 * the rule and hands the content to one of the scroll functions. followChanges then keeps what is
 * shown in step with the device.
 */
#include "ui/devices/kinds/status_matrix/port_grid.h"

#include "core/devices/framework/device_object.h"
#include "ui/base/theme.h"
#include "ui/widgets/device_text.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace kelzo::sxmatrix {

namespace {

QScrollArea *bareScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    // The content follows the view's width, as there is no horizontal scroll bar to reach beyond
    // it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    return scroll;
}

} // namespace

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("sectionHeading"));
    setTextRole(label, TextRole::section);
    return label;
}

QFrame *sectionRule(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    setDivider(rule);
    return rule;
}

QGridLayout *portGrid(QWidget *content, const QStringList &headings)
{
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    for (int c = 0; c < headings.size(); ++c) {
        QLabel *label = sectionHeading(headings[c], content);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, c);
    }
    grid->addWidget(sectionRule(content), 1, 0, 1, int(headings.size()));
    // The first column takes the spare width.
    grid->setColumnStretch(0, 1);
    return grid;
}

QGridLayout *headedRows(QWidget *content, const QList<GridHeading> &headings, int spacing)
{
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(spacing);
    int column = 0;
    for (const GridHeading &heading : headings) {
        // An empty alignment lets the heading fill its columns. Spans of 1, 2 and 1 start at
        // columns 0, 1 and 3, and the rule then spans 4.
        grid->addWidget(sectionHeading(heading.text, content), 0, column, 1, heading.span,
                        heading.centred ? Qt::AlignCenter : Qt::Alignment());
        column += heading.span;
    }
    grid->addWidget(sectionRule(content), 1, 0, 1, column);
    return grid;
}

QLabel *portRowName(QWidget *parent)
{
    auto *name = plainLabel(new QLabel(parent));
    name->setWordWrap(true);
    // Wrapped text past two lines is cut off instead of making the row higher.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    return name;
}

QComboBox *portMenu(const QString &objectName, QWidget *parent, int minimumLength)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumContentsLength(minimumLength);
    // The width comes from the minimum length, so a long entry does not widen the table.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QComboBox *allPortsMenu(const QString &objectName, QWidget *parent, int minimumLength)
{
    QComboBox *box = portMenu(objectName, parent, minimumLength);
    box->setPlaceholderText(QStringLiteral("-"));
    // The placeholder shows only while no entry is current.
    box->setCurrentIndex(-1);
    return box;
}

void addOnOff(QComboBox *box)
{
    box->addItem(QStringLiteral("On"), true);
    box->addItem(QStringLiteral("Off"), false);
    // Adding to an empty box can make the first entry current, so the choice is cleared after the
    // entries are in.
    box->setCurrentIndex(-1);
    box->setMinimumContentsLength(3);
    box->setMaximumWidth(120);
}

void clearChoice(QComboBox *box)
{
    // Without the blocker, listeners would take the reset for another choice.
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(-1);
}

QScrollArea *portGridScroll(QWidget *content, QWidget *parent)
{
    QScrollArea *scroll = bareScroll(parent);
    scroll->setWidget(content);
    return scroll;
}

QScrollArea *centredRowsScroll(QWidget *content, int maxWidth, QWidget *parent)
{
    QScrollArea *scroll = bareScroll(parent);
    // Needs no parent here: setWidget hands it to the scroll area. It fills the view while the
    // content inside stops at maxWidth.
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    content->setMaximumWidth(maxWidth);
    row->addWidget(content);
    scroll->setWidget(holder);
    return scroll;
}

// `show` is copied into the connection and runs on any change, whatever its kind. The connection
// ends with `owner` or the device, so what `show` refers to must last until then.
void followChanges(DeviceObject *device, QWidget *owner, const std::function<void()> &show)
{
    show();
    QObject::connect(device, &DeviceObject::changed, owner, [show](DeviceChanges) { show(); });
}

} // namespace kelzo::sxmatrix
