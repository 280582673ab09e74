// The wizard's first two steps: the number of switches, then each switch's
// ports, address, login and port counts.
#include "ui/devices/kv652/routing_wizard_steps.h"

#include "core/data/device_item.h"
#include "ui/base/theme.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv652 {

namespace {

QLabel *kv652wzHeading(const QString &title, const QString &hint, QVBoxLayout *column, QWidget *parent)
{
    auto *heading = new QLabel(title, parent);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *grey = new QLabel(hint, parent);
    grey->setWordWrap(true);
    setTextRole(grey, TextRole::secondary);
    column->addWidget(grey);
    return heading;
}

} // namespace

// Runs the field's check on the current text and shows or clears its message in the same step, so
// a corrected field loses its old message. A field without a check passes. True means no problem.
bool WizardField::validate() const
{
    const std::optional<QString> problem = check ? check(edit->text()) : std::nullopt;
    // The message line keeps its room, so a message never squeezes the fields.
    error->setText(problem.value_or(QString()));
    return !problem;
}

WizardStepView::WizardStepView(RoutingWizard &wizard, GoToStep goToStep, QWidget *parent)
    : QWidget(parent), m_wizard(wizard), m_goToStep(std::move(goToStep))
{
}

// Checks, stores and leaves a step, in that order: a failed validate() returns before save(), so
// the wizard takes no values from a rejected form. The callback comes last because moving on may
// replace this view. For step 1 it gets 2 and the changed flag of step 1.
void WizardStepView::completeStep(int step)
{
    if (!validate())
        return;
    save();
    m_wizard.completed[size_t(step)] = true;
    m_goToStep(step + 1, m_wizard.changed[size_t(step)]);
}

SwitchCountStep::SwitchCountStep(RoutingWizard &wizard, GoToStep goToStep, QWidget *parent)
    : WizardStepView(wizard, std::move(goToStep), parent)
{
    setObjectName(QStringLiteral("switchCountStep"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    kv652wzHeading(QStringLiteral("Set Switch Count"), QStringLiteral("Select the number of switches in the network"),
                   column, this);
    m_count = new QComboBox(this);
    m_count->setObjectName(QStringLiteral("switchCount"));
    m_count->setAccessibleName(QStringLiteral("Number of switches"));
    for (int n = 1; n <= 4; ++n)
        m_count->addItem(QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("switch") : QStringLiteral("switches")), n);
    // findData gives -1 for a count outside 1 to 4, which leaves the box without a selection, and
    // validate() then refuses the step.
    m_count->setCurrentIndex(m_count->findData(wizard.switchCount()));
    m_count->setMinimumWidth(200);
    column->addWidget(m_count, 0, Qt::AlignLeft);
    m_error = new QLabel(this);
    setTextRole(m_error, TextRole::fieldError);
    m_error->hide();
    column->addWidget(m_error);
    column->addSpacing(10);
    column->addStretch(1);
    // activated comes only from a user's choice, even of the entry already selected, so the
    // setCurrentIndex above does not move the wizard on.
    connect(m_count, &QComboBox::activated, this, &SwitchCountStep::chosen);
}

// Also writes completed[0] in both directions, so a missing selection takes back an earlier
// completion. The text is fixed; only the label's visibility tells whether there is an error.
bool SwitchCountStep::validate()
{
    const bool chosen = m_count->currentIndex() >= 0;
    m_wizard.completed[0] = chosen;
    m_error->setText(QStringLiteral("Please select a value"));
    m_error->setVisible(!chosen);
    return chosen;
}

void SwitchCountStep::save()
{
    if (m_count->currentIndex() >= 0)
        m_wizard.setSwitchCount(m_count->currentData().toInt());
}

// Does the work of completeStep() for a choice in the box, with validate() setting completed[0].
// The changed flag is set even when the same count is picked again.
void SwitchCountStep::chosen(int index)
{
    if (index < 0 || !validate())
        return;
    m_wizard.changed[0] = true;
    // The count has to be stored before the move, since the next step builds its cards from it.
    m_wizard.setSwitchCount(m_count->itemData(index).toInt());
    // Choosing a count moves on at once; the page replaces this view.
    m_goToStep(1, m_wizard.changed[0]);
}

// Builds one card per switch and appends its seven fields to m_fields in FieldIndex order.
// field(), save() and the Enter handling find a field by that position alone, so a new or moved
// add() call must go with the enum and fieldsPerSwitch.
SwitchPropertiesStep::SwitchPropertiesStep(RoutingWizard &wizard, GoToStep goToStep, QWidget *parent)
    : WizardStepView(wizard, std::move(goToStep), parent)
{
    setObjectName(QStringLiteral("switchPropertiesStep"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    kv652wzHeading(QStringLiteral("Set Switch Properties"),
                   QStringLiteral("Enter the switch IP address, login details, Tx Count, and Rx Count for each switch"),
                   column, content);

    const int switches = std::max(1, wizard.switchCount());
    for (int n = 1; n <= switches; ++n) {
        auto *card = new QFrame(content);
        card->setObjectName(QStringLiteral("switchCard_%1").arg(n));
        setCard(card);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(16);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(4);

        // Makes one labelled field with its message line, appends it to m_fields and returns the
        // box for the caller to place. Since the new field is then the last one, m_fields.last()
        // right after a call reaches its edit.
        auto add = [&](FieldIndex which, const QString &label, const QString &start,
                       std::function<std::optional<QString>(const QString &)> check) {
            auto *edit = new QLineEdit(start, card);
            edit->setObjectName(QStringLiteral("switch%1_%2").arg(n).arg(int(which)));
            edit->setAlignment(Qt::AlignCenter);
            auto *error = new QLabel(card);
            setTextRole(error, TextRole::fieldError);
            error->setAlignment(Qt::AlignCenter);
            // Polishing first gives the label its styled font, so the fixed height is measured
            // from the font it is drawn with.
            error->ensurePolished();
            error->setFixedHeight(error->fontMetrics().height() + 2);
            auto *box = new QWidget(card);
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 0);
            boxColumn->setSpacing(0);
            boxColumn->addWidget(labelledField(label, edit, box));
            boxColumn->addWidget(error);
            boxColumn->addStretch(1);
            // The handler keeps an index, not a reference, because m_fields grows with later add()
            // calls and may move its elements.
            const qsizetype index = m_fields.size();
            m_fields << WizardField{edit, error, std::move(check)};
            connect(edit, &QLineEdit::textEdited, this, [this, index] {
                // textEdited reports typing only, so prefilled values do not count as a change.
                // completeStep(1) passes this flag on.
                m_wizard.changed[1] = true;
                // A message already shown follows the text.
                if (!m_fields[index].error->text().isEmpty())
                    m_fields[index].validate();
            });
            return box;
        };
        const SwitchProperties saved = wizard.switchProperties(n);
        auto number = [](const std::optional<qint64> &value) { return value ? QString::number(*value) : QString(); };
        const QString portCount = number(saved.ports);
        const QString &address = saved.address;
        const QString &user = saved.username;

        auto *left = new QVBoxLayout;
        auto *name = new QLabel(QStringLiteral("Switch %1").arg(n), card);
        setTextRole(name, TextRole::strong);
        left->addWidget(name);
        QWidget *ports = add(FieldIndex::ports, QStringLiteral("Ports"), portCount.isEmpty() ? QStringLiteral("24") : portCount,
                             wizardPortCountProblem);
        ports->setFixedWidth(100);
        // The validator acts while typing; wizardPortCountProblem still judges the text in
        // validate(), which also sees a field that was left empty.
        m_fields.last().edit->setValidator(new QIntValidator(0, 99, m_fields.last().edit));
        left->addWidget(ports);
        left->addStretch(1);
        row->addLayout(left);

        grid->addWidget(add(FieldIndex::address, QStringLiteral("IP Address"),
                            address.isEmpty() ? kDemoAddress : address, wizardAddressProblem),
                        0, 0, 1, 6);
        grid->addWidget(add(FieldIndex::username, QStringLiteral("Username"), user.isEmpty() ? QStringLiteral("admin") : user,
                            [](const QString &t) { return wizardRequiredProblem(t, QStringLiteral("Username")); }),
                        1, 0, 1, 3);
        // No password ships: a switch without one starts with an empty field.
        grid->addWidget(add(FieldIndex::password, QStringLiteral("Password"), saved.password,
                            [](const QString &t) { return wizardRequiredProblem(t, QStringLiteral("Password")); }),
                        1, 3, 1, 3);
        m_fields.last().edit->setEchoMode(QLineEdit::Password);
        grid->addWidget(add(FieldIndex::inputCount, QStringLiteral("Tx Count"), number(saved.inputCount), wizardCountProblem),
                        2, 0, 1, 2);
        grid->addWidget(add(FieldIndex::outputCount, QStringLiteral("Rx Count"), number(saved.outputCount), wizardCountProblem),
                        2, 2, 1, 2);
        grid->addWidget(add(FieldIndex::linkCount, QStringLiteral("Link Count"), number(saved.linkCount), wizardCountProblem),
                        2, 4, 1, 2);
        row->addLayout(grid, 1);
        column->addWidget(card);

        // The keyboard's submit moves along the switch's fields.
        const int base = (n - 1) * fieldsPerSwitch;
        // Enter goes from address through to link count; ports is left out. The last field is
        // wired separately because it leaves the card.
        for (int which = FieldIndex::address; which < FieldIndex::linkCount; ++which) {
            QLineEdit *next = m_fields[base + which + 1].edit;
            connect(m_fields[base + which].edit, &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
        }
        connect(m_fields[base + FieldIndex::linkCount].edit, &QLineEdit::returnPressed, this, [this, n] { linkSubmitted(n); });
    }
    column->addStretch(1);
    // On wide screens the cards keep a readable width, centred.
    content->setMaximumWidth(1000);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setWidget(content);
}

// Finds a field by position: with seven fields per card, switch 2's address, second on its card,
// is at index 8. Outside the built cards the result is null.
QLineEdit *SwitchPropertiesStep::field(int n, FieldIndex which) const
{
    const int index = (n - 1) * fieldsPerSwitch + which;
    return index >= 0 && index < m_fields.size() ? m_fields[index].edit : nullptr;
}

bool SwitchPropertiesStep::validate()
{
    bool valid = true;
    // The field's own check stands before `valid`, so && cannot skip it and every bad field shows
    // its message at once, not just the first.
    for (const WizardField &field : std::as_const(m_fields))
        valid = field.validate() && valid;
    return valid;
}

// Writes back each built card, counted from m_fields rather than from the wizard, so field() finds
// an edit for each n here. The braces follow the member order of SwitchProperties.
void SwitchPropertiesStep::save()
{
    const auto text = [this](int n, FieldIndex which) { return field(n, which)->text(); };
    for (int n = 1; n <= m_fields.size() / fieldsPerSwitch; ++n)
        m_wizard.setSwitchProperties(n, {wizardWholeNumber(text(n, ports)), text(n, address), text(n, username),
                                         text(n, password), wizardWholeNumber(text(n, inputCount)),
                                         wizardWholeNumber(text(n, outputCount)), wizardWholeNumber(text(n, linkCount))});
}

// With two switches there are 14 fields: for n = 1, 7 < 14 moves the focus to switch 2's address;
// for n = 2, 14 < 14 is false and the step completes.
void SwitchPropertiesStep::linkSubmitted(int n)
{
    if (n * fieldsPerSwitch < m_fields.size()) {
        field(n + 1, address)->setFocus();
        return;
    }
    completeStep(1);
}

} // namespace kelzo::kv652
