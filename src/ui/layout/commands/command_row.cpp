/*
 * Builds one row from its Inputs in the constructor and then reports what the user does through
 * signals that mostly carry the command's id. No method updates the widgets for new inputs, so a
 * changed command, mode or open state needs a new row. Mouse and keyboard share one rule: in
 * selection mode they toggle m_select, whose toggled signal becomes selectionToggled(), and
 * otherwise they emit tapped(). m_select exists exactly when selectionMode is set, so the handlers
 * use it without a null test.
 */
#include "ui/layout/commands/command_row.h"

#include "core/layout/commands/command_summary.h"
#include "ui/base/theme.h"
#include "ui/layout/commands/elided_label.h"
#include "ui/widgets/material_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

// A font of `pixels` logical pixels (the theme's unit), halves included.
QFont sizedFont(const QFont &base, double pixels)
{
    QFont font = base;
    // At 96 pixels and 72 points to the inch, 12 pixels become 9 points and 13.5 become 10.125.
    // The point size takes fractions, while QFont's pixel size is a whole number.
    font.setPointSizeF(pixels * 72.0 / 96.0);
    return font;
}

// The button shows an icon without text, so the tool tip doubles as its accessible name.
QToolButton *rowButton(QWidget *parent, const QString &name, const QString &icon, const QString &tip, bool compact,
                       const QColor &color = Qt::white)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(materialIcon(icon, color));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(compact ? QSize(32, 30) : QSize(48, 48));
    button->setIconSize(compact ? QSize(18, 18) : QSize(22, 22));
    return button;
}

} // namespace

// The inputs are moved into m_inputs, so the body has to read m_inputs and not the parameter.
CommandRow::CommandRow(Inputs inputs, QWidget *parent) : QFrame(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("commandRow"));
    setProperty("commandId", m_inputs.command.id);
    // Without a focus policy the row would get no key events, and keyPressEvent() depends on them.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_inputs.command.name);
    const bool compact = m_inputs.mode == CommandListViewMode::compact;
    const bool custom = m_inputs.command.type == CommandType::custom;
    const ColorScheme scheme = colorScheme();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, compact ? 2 : 6, 4, compact ? 2 : 6);
    column->setSpacing(compact ? 2 : 4);
    auto *line = new QHBoxLayout;
    line->setSpacing(compact ? 6 : 10);
    column->addLayout(line);

    // The selection box and the icon take the same width, so names keep their place when selection
    // mode changes; the detail block's indent uses it too.
    const int leadWidth = compact ? 34 : 40;
    if (m_inputs.selectionMode) {
        m_select = new QCheckBox(this);
        m_select->setObjectName(QStringLiteral("commandSelectBox"));
        m_select->setAccessibleName(QStringLiteral("Select ") + m_inputs.command.name);
        // Set before the connection below, so building a selected row does not emit
        // selectionToggled().
        m_select->setChecked(m_inputs.selected);
        m_select->setFixedSize(leadWidth, leadWidth);
        // Leaves the keyboard focus on the row, which handles Space, Enter and the arrow keys
        // itself.
        m_select->setFocusPolicy(Qt::NoFocus);
        // toggled also fires when the row's handlers call toggle(), so a click on the box and a
        // tap on the row report the same way.
        connect(m_select, &QCheckBox::toggled, this,
                [this](bool on) { Q_EMIT selectionToggled(m_inputs.command.id, on); });
        line->addWidget(m_select);
    } else {
        auto *icon = new QLabel(this);
        icon->setObjectName(custom ? QStringLiteral("customCommandIcon") : QStringLiteral("deviceCommandIcon"));
        const int size = compact ? 18 : 24;
        icon->setPixmap(materialIconPixmap(custom ? QStringLiteral("terminal") : QStringLiteral("settings"), size,
                                           custom ? scheme.primary : scheme.outline, devicePixelRatioF()));
        icon->setFixedWidth(leadWidth);
        icon->setAlignment(Qt::AlignCenter);
        line->addWidget(icon);
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new ElidedLabel(m_inputs.command.name, this);
    name->setObjectName(QStringLiteral("commandName"));
    name->setFont(sizedFont(font(), compact ? 13.5 : 14.5));
    texts->addWidget(name);
    if (m_inputs.mode != CommandListViewMode::compact) {
        auto *summary = new ElidedLabel(commandOneLineSummary(m_inputs.command), this);
        summary->setObjectName(QStringLiteral("commandSummary"));
        setTextRole(summary, TextRole::secondary);
        summary->setFont(sizedFont(font(), 11.5));
        texts->addWidget(summary);
    }
    if (!m_inputs.note.isEmpty()) {
        auto *note = new QLabel(m_inputs.note, this);
        note->setObjectName(QStringLiteral("commandNote"));
        note->setWordWrap(true);
        note->setTextFormat(Qt::PlainText);
        setTextRole(note, TextRole::caption);
        texts->addWidget(note);
    }
    // The stretch gives the texts all spare width and pushes the buttons to the right edge.
    line->addLayout(texts, 1);

    const QString id = m_inputs.command.id;
    QToolButton *more = rowButton(this, QStringLiteral("commandMoreMenu"), QStringLiteral("more_vert"), QStringLiteral("More"),
                                  compact);
    // The button goes along as the anchor, so the receiver can open the menu at it.
    connect(more, &QToolButton::clicked, this, [this, id, more] { Q_EMIT moreMenuRequested(id, more); });
    line->addWidget(more);
    QToolButton *move = rowButton(this, QStringLiteral("commandMoveMenu"), QStringLiteral("folder_open"),
                                  QStringLiteral("Move to folder"), compact);
    connect(move, &QToolButton::clicked, this, [this, id, move] { Q_EMIT moveMenuRequested(id, move); });
    line->addWidget(move);
    // Device commands get neither an edit nor a delete button.
    if (custom) {
        QToolButton *edit = rowButton(this, QStringLiteral("commandEditButton"), QStringLiteral("edit"), QStringLiteral("Edit"),
                                      compact);
        connect(edit, &QToolButton::clicked, this, [this, id] { Q_EMIT editRequested(id); });
        line->addWidget(edit);
        QToolButton *remove = rowButton(this, QStringLiteral("commandDeleteButton"), QStringLiteral("delete"),
                                        QStringLiteral("Delete"), compact, scheme.error);
        connect(remove, &QToolButton::clicked, this, [this, id] { Q_EMIT deleteRequested(id); });
        line->addWidget(remove);
    }

    // In the other layouts an open state has no effect here, and detailBlock() stays null.
    if (m_inputs.mode == CommandListViewMode::full && m_inputs.detailsOpen) {
        auto *rule = new QFrame(this);
        setDivider(rule);
        column->addWidget(rule);
        m_details = buildDetails();
        auto *indent = new QHBoxLayout;
        // Lines the block up with the name: in this layout 40 for the lead plus 10 of spacing give
        // 50 pixels.
        indent->setContentsMargins(leadWidth + line->spacing(), 0, 8, 4);
        indent->addWidget(m_details, 1);
        column->addLayout(indent);
    }
}

// Returns the block as a child of the row; the constructor puts it into the layout.
QWidget *CommandRow::buildDetails()
{
    const LayoutCommand &command = m_inputs.command;
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("commandDetails"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Adds one line and returns its label for further styling. Plain text makes characters such as
    // < in a command's values show as they are.
    const auto add = [&](const QString &objectName, const QString &text) {
        auto *label = new QLabel(text, block);
        label->setObjectName(objectName);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setTextRole(label, TextRole::secondary);
        label->setFont(sizedFont(font(), 12));
        column->addWidget(label);
        return label;
    };
    QLabel *id = add(QStringLiteral("detailId"), QStringLiteral("ID: ") + command.id);
    setMonospace(id);
    if (!m_inputs.note.isEmpty())
        add(QStringLiteral("detailNote"), m_inputs.note);
    add(QStringLiteral("detailProtocol"), QStringLiteral("Protocol: ") + commandProtocolLabel(command));
    if (command.target || command.port)
        add(QStringLiteral("detailTarget"), QStringLiteral("Target: ") + formatTargetAndPort(command.target, command.port));
    QLabel *payload = add(QStringLiteral("detailPayload"), QStringLiteral("Payload: ") + getPayloadPreview(command));
    // Wrapping lets a long payload use the height allowed below: with a line spacing of 15 that is
    // 15 * 4 + 2 = 62 pixels.
    payload->setWordWrap(true);
    // At most four lines.
    payload->setMaximumHeight(payload->fontMetrics().lineSpacing() * 4 + 2);
    if (m_inputs.deviceCommand) {
        QLabel *device = add(QStringLiteral("detailDeviceCommand"), QStringLiteral("Device Command"));
        // Starts from the label's own font, so the size set in add() stays.
        QFont italic = device->font();
        italic.setItalic(true);
        device->setFont(italic);
    }
    return block;
}

void CommandRow::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The widget that took the press also gets the release when the pointer has left it, so
    // dragging off the row before letting go cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (m_inputs.selectionMode) {
        m_select->toggle();
        return;
    }
    Q_EMIT tapped(m_inputs.command.id);
}

void CommandRow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        // Only the step is reported; the receiver picks the row that gets the focus. Returning
        // without the base handler keeps the key from travelling on to the parent.
        Q_EMIT moveFocus(-1);
        return;
    case Qt::Key_Down:
        Q_EMIT moveFocus(1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_inputs.selectionMode)
            m_select->toggle();
        else
            Q_EMIT tapped(m_inputs.command.id);
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

} // namespace kelzo::layout
