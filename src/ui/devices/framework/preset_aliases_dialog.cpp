/*
 * Edits the names of a device's presets in one of two forms: aliases lists device names beside
 * editable fields, names shows labelled fields that are checked on every change and can be reset.
 * The constructor takes a snapshot of the names into m_shown, which shares its index with m_fields
 * and m_errors. save() checks the form, sends just the fields that differ from the snapshot and
 * closes; reset() asks first and leaves the default names to the device. Both wait on the device,
 * with m_busy barring a second run and a QPointer telling whether the dialog survived.
 */
#include "ui/devices/framework/preset_aliases_dialog.h"

#include "core/common/error_text.h"
#include "core/matrix/name_rules.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/device_text.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/matrix/editor_support.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelzo {

namespace {

QString presetNamesTag(const MatrixDevice *device)
{
    // An unset tag or a null device gives an empty string.
    return device && device->item.tag.isSet() ? device->item.tag.get() : QString();
}

// The names as a preset map, for the checks that compare with it.
Json presetMapOf(const QList<PresetAliases::Alias> &aliases)
{
    // Keyed by the preset number as text: number 3 named "Film" becomes "3": {"name": "Film"}.
    Json map = Json::object();
    for (const PresetAliases::Alias &alias : aliases)
        map[std::to_string(alias.number)] = Json{{"name", alias.alias.toStdString()}};
    return map;
}

// The content of the `names` form: 400 pixels wide in a window of more than
// 1000, the window's width in a smaller one; 40 % of the window's height high.
QSize namesContentSize(const QWidget *parent)
{
    // Without a parent an 800 by 600 window is assumed, which gives 800 by 240.
    const QSize window = parent ? parent->window()->size() : QSize(800, 600);
    // Two fifths of the width decide the case: a 1200 by 800 window gives 480, over the limit, so
    // 400 by 320; a 900 by 800 one gives 360, so the full 900 by 320. The division drops
    // fractions, so 1003 is the first width that is cut to 400.
    return {window.width() * 2 / 5 > 400 ? 400 : window.width(), window.height() * 2 / 5};
}

} // namespace

// The device must not be null, as the poll hold is taken from it at once.
PresetAliasesDialog::PresetAliasesDialog(MatrixDevice *device, const QString &title, Form form, QWidget *parent)
    : QDialog(parent), m_device(device), m_pollHold(device->holdPolling()), m_form(form), m_messageHost(messageHost(this))
{
    setObjectName(QStringLiteral("presetAliasesDialog"));
    setWindowTitle(title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    if (form == Form::aliases) {
        auto *heading = new QLabel(title, this);
        setTextRole(heading, TextRole::titleLarge);
        layout->addWidget(heading);
        layout->addSpacing(10);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (form == Form::names)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTransparent(scroll);
    auto *formWidget = new QWidget(scroll);
    auto *grid = new QGridLayout(formWidget);
    // The stretch goes to the column with the fields: column 1 beside the device names, column 0
    // where each label belongs to its field.
    grid->setColumnStretch(form == Form::aliases ? 1 : 0, 1);
    auto *aliases = capability<PresetAliases>(device);
    // A device without the capability gives an empty form. The list must keep the length and order
    // of the fields; save() replaces it only with a list of equal size.
    m_shown = aliases ? aliases->presetAliases() : QList<PresetAliases::Alias>();
    for (int i = 0; i < m_shown.size(); ++i) {
        const PresetAliases::Alias &alias = m_shown.at(i);
        // The text is set in the constructor, before textChanged is connected, so filling the form
        // starts no check while the lists are still incomplete.
        auto *field = new QLineEdit(alias.alias, formWidget);
        field->setObjectName(QStringLiteral("aliasField%1").arg(alias.number));
        auto *error = new QLabel(formWidget);
        error->setWordWrap(true);
        error->hide();
        if (form == Form::aliases) {
            // A disabled field is passed over by the empty-name check and is not sent by save().
            field->setEnabled(alias.editable);
            auto *name = plainLabel(
                new QLabel(alias.deviceName.isEmpty() ? QString::number(alias.number) : alias.deviceName, formWidget));
            setTextRole(error, TextRole::error);
            // Each preset takes two grid rows, the field on i * 2 and its error below: preset
            // index 2 uses rows 4 and 5.
            grid->addWidget(name, i * 2, 0);
            grid->addWidget(field, i * 2, 1);
            grid->addWidget(error, i * 2 + 1, 1);
        } else {
            setTextRole(error, TextRole::fieldError);
            grid->addWidget(labelledField(QStringLiteral("Preset %1").arg(i + 1), field, formWidget), i * 2, 0);
            grid->addWidget(error, i * 2 + 1, 0);
            // Every change checks the whole form again: a name typed in one
            // field can make or end another field's complaint.
            connect(field, &QLineEdit::textChanged, this, [this] { check(false); });
        }
        m_fields << field;
        m_errors << error;
    }
    // The stretch goes to the first unused row, so spare height gathers below the last field.
    grid->setRowStretch(grid->rowCount(), 1);
    scroll->setWidget(formWidget);
    layout->addWidget(scroll, 1);

    m_problem = plainLabel(new QLabel(this));
    m_problem->setObjectName(QStringLiteral("problemText"));
    m_problem->setWordWrap(true);
    setTextRole(m_problem, TextRole::error);
    m_problem->hide();
    layout->addWidget(m_problem);

    if (form == Form::names) {
        addResetSaveRow(
            this, layout, [this] { detachShown(this, reset(), QStringLiteral("Resetting the preset names")); },
            [this] { detachShown(this, save(), QStringLiteral("Saving the preset names")); });
        // The buttons come from addResetSaveRow and are found by their object names. The other
        // form makes its own Save button and has no Reset, so m_reset is not assigned there.
        m_save = findChild<QPushButton *>(QStringLiteral("saveButton"));
        m_reset = findChild<QPushButton *>(QStringLiteral("resetButton"));
        setAccent(m_save);
        const QSize content = namesContentSize(parent);
        // The content width includes the dialog's side margins, so both are taken off: with
        // margins of 10, a width of 400 leaves 380 for the scroll area.
        scroll->setMinimumSize(content.width() - 2 * layout->contentsMargins().left(), content.height());
    } else {
        m_save = new QPushButton(QStringLiteral("Save"), this);
        m_save->setObjectName(QStringLiteral("saveButton"));
        m_save->setDefault(true);
        connect(m_save, &QPushButton::clicked, this,
                [this] { detachShown(this, save(), QStringLiteral("Saving the mode names")); });
        layout->addWidget(m_save, 0, Qt::AlignRight);
        resize(380, 360);
    }
    // The poll goes on as soon as the dialog is closed, not once it is deleted.
    connect(this, &QDialog::finished, this, [this] { m_pollHold.release(); });
}

QString PresetAliasesDialog::fieldError(int index) const
{
    // An index out of range gives null and so an empty text. The label's own hidden flag is asked,
    // which works before the dialog is shown too.
    QLabel *error = m_errors.value(index);
    return error && !error->isHidden() ? error->text() : QString();
}

QString PresetAliasesDialog::problem() const
{
    return m_problem->isHidden() ? QString() : m_problem->text();
}

bool PresetAliasesDialog::check(bool onSave)
{
    // The aliases form is judged on saving only; any other call reports it as valid and leaves the
    // marks alone.
    if (m_form == Form::aliases && !onSave)
        return true;
    auto *aliases = m_device ? capability<PresetAliases>(m_device.data()) : nullptr;
    // The names the device holds now, not those typed: two fields given the
    // same new name in one pass are both taken.
    const Json held = presetMapOf(aliases ? aliases->presetAliases() : m_shown);
    bool valid = true;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString text = m_fields.at(i)->text();
        std::optional<QString> why;
        if (m_form == Form::aliases) {
            // Text of spaces alone counts as empty.
            if (m_fields.at(i)->isEnabled() && text.trimmed().isEmpty())
                why = QStringLiteral("Please enter a name");
        } else {
            // The trimmed text, which is what save() sends, is compared with the held names. The
            // second pass takes the raw text, since trimming would remove a tab at either end
            // before it could be refused, and an empty map, as the names were compared already.
            why = presetNameError(text.trimmed(), m_shown.at(i).number, held);
            // A tab or another character outside printable ASCII is refused
            // wherever it stands, at either end too.
            if (!why)
                why = presetNameError(text, m_shown.at(i).number, Json::object());
        }
        m_errors.at(i)->setText(why.value_or(QString()));
        m_errors.at(i)->setVisible(why.has_value());
        // No early exit: every field gets its mark set or cleared in the same pass.
        valid = valid && !why;
    }
    return valid;
}

void PresetAliasesDialog::showProblem(const QString &text)
{
    // An empty text hides the label, so this call both shows and clears a problem.
    m_problem->setText(text);
    m_problem->setVisible(!text.isEmpty());
}

// m_busy is what save() and reset() test, so a call that does not come from a button is held off
// too; the disabled buttons show the same state.
void PresetAliasesDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setEnabled(!busy);
    if (m_reset)
        m_reset->setEnabled(!busy);
}


QCoro::Task<bool> PresetAliasesDialog::save()
{
    QPointer<PresetAliasesDialog> self(this);
    // A non-null capability also means that m_device is set, which the direct uses of m_device
    // before the await rely on.
    auto *aliases = m_device ? capability<PresetAliases>(m_device.data()) : nullptr;
    if (m_busy || !aliases)
        co_return false;
    if (!check(true))
        co_return false;
    // A demo's device takes the names in memory, as it takes every change;
    // its record is kept nowhere, and the user is told that.
    const bool demo = m_form == Form::names && m_device->item.isDemo();
    // Holds changed names only, by preset number. If "A", "B", "C" are shown and the second field
    // now reads "X ", the map has one entry, "X" under the second preset's number. With nothing
    // changed the empty map is still handed over.
    PresetNames changed;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString text = m_fields.at(i)->text().trimmed();
        if (m_fields.at(i)->isEnabled() && text != m_shown.at(i).alias)
            changed.insert(m_shown.at(i).number, text);
    }
    // Read before the await, after which the device may be gone.
    const QString tag = presetNamesTag(m_device.data());
    if (m_form == Form::names)
        qInfo().noquote() << (demo ? QStringLiteral("demo preset name change") : QStringLiteral("saving preset info as jsonified map"));
    setBusy(true);
    showProblem(QString());
    Outcome outcome;
    try {
        outcome = co_await aliases->setPresetAliases(changed);
    } catch (const std::exception &error) {
        // An exception becomes a failed Outcome, so the busy state is lifted and the reason shown
        // on the same path as a refusal.
        outcome = Outcome::failure(errorText(error));
    }
    // From here on members are used, so a deleted dialog has to leave first, with the result
    // alone.
    if (!self)
        co_return outcome.ok;
    setBusy(false);
    // A demo closes through reject() and returns false whatever the outcome; a failure goes to the
    // log instead of the problem line.
    if (demo) {
        if (!outcome.ok)
            qInfo().noquote() << QStringLiteral("the demo kept the preset names as they were: ") + outcome.problem;
        showNSnackbar(m_messageHost, QStringLiteral("Save: Demo mode is read only"));
        reject();
        co_return false;
    }
    if (!outcome.ok) {
        // The dialog stays open with the typed names, so the user can correct them and save again.
        showProblem(outcome.problem.isEmpty() ? QStringLiteral("The names were not kept.") : outcome.problem);
        co_return false;
    }
    // What is stored now is what a later change is told apart from.
    if (auto *kept = m_device ? capability<PresetAliases>(m_device.data()) : nullptr; kept && kept->presetAliases().size() == m_shown.size())
        m_shown = kept->presetAliases();
    if (m_form == Form::names)
        showRSnackbar(QStringLiteral("Preset names saved for ") + tag);
    accept();
    co_return true;
}

QCoro::Task<bool> PresetAliasesDialog::reset()
{
    QPointer<PresetAliasesDialog> self(this);
    if (m_busy || m_form != Form::names)
        co_return false;
    // The question is the dialog's own child: it goes with the dialog, and
    // the answer finds the dialog and the device by their guards.
    setBusy(true);
    // The dialog is already busy while the question is open, so a save() or a second reset()
    // started meanwhile returns false at once.
    const bool sure = co_await confirmReset(this, QStringLiteral("Continue to reset names"));
    if (!self)
        co_return false;
    // Lifted before the tests below, so a declined question or a missing device leaves the buttons
    // usable. No await stands between here and the next setBusy(true), so nothing can slip in.
    setBusy(false);
    // Looked up after the question, as the device may have gone while it was open.
    auto *aliases = m_device ? capability<PresetAliases>(m_device.data()) : nullptr;
    if (!sure || !aliases)
        co_return false;
    // A demo's device and record take the default names in memory only.
    const bool demo = m_device->item.isDemo();
    const QString tag = presetNamesTag(m_device.data());
    setBusy(true);
    showProblem(QString());
    Outcome outcome;
    try {
        outcome = co_await aliases->resetPresetAliases();
    } catch (const std::exception &error) {
        outcome = Outcome::failure(errorText(error));
    }
    if (!self)
        co_return outcome.ok;
    setBusy(false);
    // A demo's failure is only logged; the dialog then closes and returns true as after a success.
    // On a real device the failure keeps it open.
    if (!outcome.ok && demo)
        qInfo().noquote() << QStringLiteral("the demo kept the preset names as they were: ") + outcome.problem;
    if (!outcome.ok && !demo) {
        showProblem(outcome.problem.isEmpty() ? QStringLiteral("The names were not reset.") : outcome.problem);
        co_return false;
    }
    showRSnackbar(QStringLiteral("Preset names reset for ") + tag);
    // Closing emits finished, and with it the poll hold ends.
    accept();
    co_return true;
}

} // namespace kelzo
