// The wizard's third step: the physical port of every logical input, output
// and link port, one row per switch with a grid of fields per kind.
#include "ui/devices/kv652/routing_wizard_steps.h"

#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv652 {

namespace {

// The trailing space is for the visible label, as in "In 3"; the object name trims it and becomes
// "portIn_3".
QString kv652wpLabel(WizardPortKind kind)
{
    switch (kind) {
    case WizardPortKind::input:
        return QStringLiteral("In ");
    case WizardPortKind::output:
        return QStringLiteral("Out ");
    case WizardPortKind::link:
        break;
    }
    return QStringLiteral("Link ");
}

} // namespace

SwitchPortsStep::SwitchPortsStep(RoutingWizard &wizard, GoToStep goToStep, QWidget *parent)
    : WizardStepView(wizard, std::move(goToStep), parent)
{
    setObjectName(QStringLiteral("switchPortsStep"));
    const int switches = wizard.switchCount();
    const QWidget *window = parent ? parent->window() : nullptr;
    // Without a parent there is no window to measure, so 800 by 600 stands in.
    const QSize room = window ? window->size() : QSize(800, 600);
    // A clearly wide window gets seven fields a row, others four: 1920 by 1080 gives 7 because
    // 1920 exceeds 1620, while 800 by 600 gives 4 because 800 does not exceed 900. This is settled
    // at construction and does not follow a later resize.
    const int perRow = room.width() > 1.5 * room.height() ? 7 : 4;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(6);
    auto *heading = new QLabel(QStringLiteral("Configuring %1 switches").arg(switches), this);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *hint = new QLabel(QStringLiteral("Tag each logical input and output (e.g. Input 1-8, Output 1-8) to physical "
                                           "ports on the switch where they are connected."),
                            this);
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::secondary);
    column->addWidget(hint);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    column->addWidget(scroll, 1);
    auto *content = new QWidget(scroll);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 4, 0, 4);

    for (int n = 1; n <= switches; ++n) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        auto *left = new QVBoxLayout;
        auto *name = new QLabel(QStringLiteral("Switch %1").arg(n), content);
        setTextRole(name, TextRole::strong);
        const SwitchProperties saved = wizard.switchProperties(n);
        auto *address = new QLabel(saved.address, content);
        setTextRole(address, TextRole::small);
        // Refers into the local copy above, which lives until the end of this pass of the loop. A
        // switch without a port count shows an empty value.
        const std::optional<qint64> &portCount = saved.ports;
        auto *ports = new QLabel(QStringLiteral("Ports: %1").arg(portCount ? QString::number(*portCount) : QString()), content);
        setTextRole(ports, TextRole::small);
        for (QLabel *label : {name, address, ports}) {
            label->setAlignment(Qt::AlignCenter);
            left->addWidget(label);
        }
        left->addStretch(1);
        auto *leftBox = new QWidget(content);
        leftBox->setLayout(left);
        // A fixed width keeps the grids of all switches aligned, whatever the length of the
        // address.
        leftBox->setFixedWidth(130);
        row->addWidget(leftBox);

        auto *grids = new QVBoxLayout;
        grids->setSpacing(6);
        for (WizardPortKind kind : {WizardPortKind::input, WizardPortKind::output, WizardPortKind::link}) {
            const int count = wizard.countOf(n, kind);
            // The offset counts only towards the number shown. With an offset of 8, the field at j
            // = 2 is labelled "In 11" and named "portIn_11", yet the wizard is asked for index 2
            // of this switch.
            const int offset = wizard.offsetOf(n, kind);
            auto *grid = new QGridLayout;
            grid->setHorizontalSpacing(8);
            grid->setVerticalSpacing(2);
            for (int j = 0; j < count; ++j) {
                // A port not yet assigned gives an empty field rather than a zero.
                const std::optional<int> saved = wizard.assignedPort(n, kind, j);
                auto *edit = new QLineEdit(saved ? QString::number(*saved) : QString(), content);
                edit->setObjectName(QStringLiteral("port%1_%2").arg(kv652wpLabel(kind).trimmed()).arg(offset + j + 1));
                edit->setAlignment(Qt::AlignCenter);
                edit->setMaximumWidth(90);
                auto *error = new QLabel(content);
                setTextRole(error, TextRole::fieldError);
                error->setAlignment(Qt::AlignCenter);
                // Polishing applies the style first, so the height below is measured with the font
                // the message will really use. Fixing that height reserves the room, and the grid
                // does not jump when a message appears.
                error->ensurePolished();
            error->setFixedHeight(error->fontMetrics().height() + 2);
                auto *cell = new QWidget(content);
                auto *cellColumn = new QVBoxLayout(cell);
                cellColumn->setContentsMargins(0, 0, 0, 0);
                cellColumn->setSpacing(0);
                cellColumn->addWidget(labelledField(kv652wpLabel(kind) + QString::number(offset + j + 1), edit, cell));
                cellColumn->addWidget(error);
                cellColumn->addStretch(1);
                // Fills row by row: with four a row, j = 5 lands in row 1, column 1, both counted
                // from 0.
                grid->addWidget(cell, j / perRow, j % perRow);
                // The handlers keep an index, not a reference, because m_fields still grows and
                // may move its elements. It must be taken before the append to point at this
                // field.
                const int focusIndex = int(m_fields.size());
                m_fields << PortField{WizardField{edit, error, wizardCountProblem}, n, kind, j};
                cell->setMaximumWidth(110);
                // textEdited fires for the user's typing and not for text set by code, so opening
                // the step does not mark it as changed.
                connect(edit, &QLineEdit::textEdited, this, [this, focusIndex] {
                    m_wizard.changed[2] = true;
                    // A message already shown follows the text.
                    const WizardField &field = m_fields[focusIndex].field;
                    if (!field.error->text().isEmpty())
                        field.validate();
                });
                connect(edit, &QLineEdit::returnPressed, this, [this, focusIndex] { submitted(focusIndex); });
            }
            // Every column gets the same stretch, empty ones too, so two link ports in a row of
            // four stay as narrow as the inputs above them.
            for (int c = 0; c < perRow; ++c)
                grid->setColumnStretch(c, 1);
            grids->addLayout(grid);
        }
        row->addLayout(grids, 1);
        rows->addLayout(row);
        auto *rule = new QFrame(content);
        setDivider(rule);
        rows->addWidget(rule);
    }
    rows->addStretch(1);
    scroll->setWidget(content);
}

QList<QLineEdit *> SwitchPortsStep::fields(WizardPortKind kind) const
{
    // Focus order is switch by switch; slot order is kind by kind, switch 1's first.
    QList<QLineEdit *> edits;
    for (const PortField &f : m_fields)
        if (f.kind == kind)
            edits << f.field.edit;
    return edits;
}

bool SwitchPortsStep::validate()
{
    bool valid = true;
    // The field is checked first and the result combined after; the other way round, && would skip
    // the remaining fields after the first failure and leave their messages out of date.
    for (const PortField &f : std::as_const(m_fields))
        valid = f.field.validate() && valid;
    // A step completed earlier loses its mark when a field no longer passes. Success sets nothing
    // here; the mark is set by the caller that moves on.
    if (!valid)
        m_wizard.completed[2] = false;
    return valid;
}

// Ports are written by switch, kind and index within the switch, the same key the constructor read
// them with, so the running number on the label plays no part.
void SwitchPortsStep::save()
{
    // Every field holds a port once the step validated; an empty one writes nothing.
    for (const PortField &f : std::as_const(m_fields))
        if (const std::optional<int> port = wizardWholeNumber(f.field.edit->text()))
            m_wizard.assignPort(f.switchNumber, f.kind, f.index, *port);
}

// Enter walks through the fields in the order they were added, without checking them on the way.
// With 10 fields, index 8 moves the focus to 9, and index 9 completes the step.
void SwitchPortsStep::submitted(int focusIndex)
{
    if (focusIndex + 1 < m_fields.size()) {
        m_fields[focusIndex + 1].field.edit->setFocus();
        return;
    }
    // Steps count from 0, so 2 is this third step, the same index used for changed and completed
    // above.
    completeStep(2);
}

} // namespace kelzo::kv652
