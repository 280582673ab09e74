/*
 * Builds the picture controls of the splicer and turns clicks and typed digits into device
 * actions, which go through the change function together with a poll hold. Rotation and edge
 * values are redrawn from the device state whenever it signals a change. The mirror choice is
 * different: it is read from the state once, in the constructor, and then follows the user's
 * clicks. The edge fields show the current value as a placeholder, so their text is what the user
 * has typed.
 */
#include "ui/devices/kv717/video_tab.h"

#include "core/devices/kv717/device.h"
#include "ui/devices/kv717/digits_field.h"
#include "ui/devices/kv717/splicer_panel.h"
#include "ui/widgets/material_icon.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelzo::kv717 {

VideoTab::VideoTab(Device *device, SplicerChange change, QWidget *parent)
    : QWidget(parent), m_device(device), m_change(std::move(change))
{
    setObjectName(QStringLiteral("kv717VideoTab"));
    // Must be set before the first show(), which checks the radio with this index; without a
    // reported mode it starts at 0.
    m_selectedMirror = device->splicer().mirror().value_or(0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    auto *left = new QVBoxLayout;

    auto *mirror = new SplicerPanel(QStringLiteral("Mirror Image"), this);
    auto *options = new QHBoxLayout;
    m_mirrorGroup = new QButtonGroup(this);
    for (int i = 0; i < Device::mirrorModes().size(); ++i) {
        auto *column = new QVBoxLayout;
        auto *name = new QLabel(Device::mirrorModes()[i], mirror);
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        auto *radio = new QRadioButton(mirror);
        radio->setObjectName(QStringLiteral("mirror%1").arg(i));
        radio->setAccessibleName(Device::mirrorModes()[i]);
        // The button id is the mode index, so idClicked delivers the number that setMirror()
        // takes.
        m_mirrorGroup->addButton(radio, i);
        column->addWidget(name);
        column->addWidget(radio, 0, Qt::AlignHCenter);
        options->addLayout(column, 1);
        m_mirror << radio;
    }
    // With exclusivity off, show() can set or clear the radios one by one. A click on the checked
    // radio then unchecks it, and the show() in the click handler checks it again.
    m_mirrorGroup->setExclusive(false);
    mirror->content()->addLayout(options);
    mirror->content()->addStretch(1);

    auto *edge = new SplicerPanel(QStringLiteral("Edge Adjustment"), this);
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(16);
    m_horizontal = new DigitsField(QStringLiteral("edgeHorizontal"), edge);
    m_vertical = new DigitsField(QStringLiteral("edgeVertical"), edge);
    const QList<QPair<QString, QLineEdit *>> edges{{QStringLiteral("Horizontal"), m_horizontal}, {QStringLiteral("Vertical"), m_vertical}};
    for (int i = 0; i < edges.size(); ++i) {
        auto *label = new QLabel(edges[i].first, edge);
        label->setAlignment(Qt::AlignCenter);
        label->setBuddy(edges[i].second);
        edges[i].second->setAccessibleName(edges[i].first);
        fields->addWidget(label, 0, i);
        fields->addWidget(edges[i].second, 1, i);
    }
    edge->content()->addLayout(fields);
    edge->content()->addStretch(1);
    left->addWidget(mirror, 1);
    left->addWidget(edge, 1);

    auto *rotate = new SplicerPanel(QStringLiteral("Rotate"), this);
    auto *buttons = new QGridLayout;
    buttons->setSpacing(8);
    for (int o = 1; o <= kOutputs; ++o) {
        auto *button = new QPushButton(QStringLiteral("Out %1").arg(o), rotate);
        button->setObjectName(QStringLiteral("rotate%1").arg(o));
        button->setCheckable(true);
        button->setMinimumSize(80, 40);
        button->setMaximumSize(100, 40);
        // Three buttons to a row: output 5 gives row 4 / 3 = 1 and column 4 % 3 = 1, the middle of
        // the second row.
        buttons->addWidget(button, (o - 1) / 3, (o - 1) % 3);
        m_rotate << button;
        connect(button, &QPushButton::clicked, this, [this, o] {
            // The target comes from the device state, not from the button, which has already
            // toggled itself by the time clicked arrives. A state of "1" asks for no rotation;
            // anything else, an unknown value included, asks for rotation.
            const bool rotated = m_device->splicer().rotation(o) != QLatin1String("1");
            Device *d = m_device;
            m_change(kRotateHold_ms, [d, o, rotated] { return d->setRotation(o, rotated); }, QStringLiteral("Rotate"));
        });
    }
    rotate->content()->addLayout(buttons);
    m_rotateAll = new QComboBox(rotate);
    m_rotateAll->setObjectName(QStringLiteral("rotateAll"));
    m_rotateAll->setAccessibleName(QStringLiteral("Rotate all outputs"));
    m_rotateAll->addItems({QStringLiteral("---"), QStringLiteral("Default"), QStringLiteral("Rotate All")});
    m_rotateAll->setPlaceholderText(QStringLiteral("---"));
    // Index -1 selects no entry, so the box shows its placeholder; the listed "---" is a separate
    // entry with index 0.
    m_rotateAll->setCurrentIndex(-1);
    m_rotateAll->setMinimumHeight(48);
    rotate->content()->addWidget(m_rotateAll);
    rotate->content()->addStretch(1);

    layout->addLayout(left, 1);
    layout->addWidget(rotate, 1);

    connect(m_mirrorGroup, &QButtonGroup::idClicked, this, [this](int mode) {
        // Stored before show(), so the redraw checks the new mode at once instead of the previous
        // one.
        m_selectedMirror = mode;
        show();
        Device *d = m_device;
        m_change(kHold_ms, [d, mode] { return d->setMirror(mode); }, QStringLiteral("Mirror"));
    });
    connect(m_horizontal, &QLineEdit::returnPressed, this, [this] { submitEdge(QLatin1Char('x'), m_horizontal); });
    connect(m_vertical, &QLineEdit::returnPressed, this, [this] { submitEdge(QLatin1Char('y'), m_vertical); });
    connect(m_rotateAll, &QComboBox::activated, this, [this](int entry) {
        {
            // The box works as a menu of commands, so it returns to the placeholder after a
            // choice. The blocker keeps this reset from emitting an index change; `entry` still
            // holds what was chosen.
            const QSignalBlocker quiet(m_rotateAll);
            m_rotateAll->setCurrentIndex(-1);
        }
        Device *d = m_device;
        // The "---" entry passes an empty action, so the poll is held and nothing is sent.
        if (entry <= 0) {
            m_change(kHold_ms, {}, QStringLiteral("Rotate"));
            return;
        }
        // Entry 1, "Default", gives false and entry 2, "Rotate All", gives true.
        const bool rotated = entry == 2;
        m_change(kHold_ms, [d, rotated] { return d->rotateAll(rotated); }, QStringLiteral("Rotate all"));
    });
    connect(m_device, &DeviceObject::changed, this, [this](DeviceChanges) { show(); });
    show();
}

// Runs on Enter in an edge field. An empty field means no new value was typed, so it returns
// without even holding the poll; otherwise the text is copied into the action, which then no
// longer needs the field.
void VideoTab::submitEdge(QChar axis, QLineEdit *field)
{
    const QString digits = field->text();
    if (digits.isEmpty())
        return;
    Device *d = m_device;
    m_change(kHold_ms, [d, axis, digits] { return d->setEdge(axis, digits); }, QStringLiteral("Edge"));
}

// Hides QWidget::show() within this class and redraws the controls without changing the tab's
// visibility.
void VideoTab::show()
{
    const SplicerState &s = m_device->splicer();
    for (int i = 0; i < m_mirror.size(); ++i) {
        const QSignalBlocker quiet(m_mirror[i]);
        m_mirror[i]->setChecked(i == m_selectedMirror);
    }
    // Setting the placeholder leaves the text alone, so a change reported while the user types
    // does not overwrite the digits.
    m_horizontal->setPlaceholderText(s.edge(QLatin1Char('x')));
    m_vertical->setPlaceholderText(s.edge(QLatin1Char('y')));
    for (int o = 1; o <= m_rotate.size(); ++o) {
        const QString value = s.rotation(o);
        QPushButton *button = m_rotate[o - 1];
        // Keeps the programmatic check from emitting toggled, as the button is following the state
        // here and not the user.
        const QSignalBlocker quiet(button);
        button->setChecked(value == QLatin1String("1"));
        button->setIcon(materialIcon(value == QLatin1String("0") ? QStringLiteral("arrow_upward") : QStringLiteral("rotate_90_degrees_cw")));
        button->setToolTip(value == QLatin1String("1") ? QStringLiteral("Output %1 is rotated").arg(o)
                                                       : QStringLiteral("Output %1 is not rotated").arg(o));
    }
}

} // namespace kelzo::kv717
