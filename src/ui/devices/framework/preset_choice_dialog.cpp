/*
 * Builds a radio button list from the device's presets and sends the chosen one as a save, load or
 * clear, depending on the action given at construction. Button ids are the preset numbers, so the
 * choice goes from the group to the device without a lookup. `act()` is a coroutine that waits for
 * the answer and then closes the dialog or shows the problem in it. Polling is held from
 * construction until the dialog finishes.
 */
#include "ui/devices/framework/preset_choice_dialog.h"

#include "core/common/error_text.h"
#include "core/devices/framework/naming_capabilities.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/editor_support.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/device_text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

// `device` must not be null: the initializer list already calls it to hold the poll, before any
// widget exists.
PresetChoiceDialog::PresetChoiceDialog(MatrixDevice *device, Action action, const QString &title, QWidget *parent)
    : QDialog(parent), m_device(device), m_pollHold(device->holdPolling()), m_kind(action),
      m_messageHost(messageHost(this)), m_group(new QButtonGroup(this))
{
    setObjectName(action == Action::save    ? QStringLiteral("savePresetDialog")
                  : action == Action::load ? QStringLiteral("loadPresetDialog")
                                           : QStringLiteral("clearPresetDialog"));
    setWindowTitle(title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *titleRow = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(materialIcon(QStringLiteral("arrow_back")));
    back->setToolTip(QStringLiteral("Back"));
    setButtonKind(back, ButtonKind::bare);
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(back);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("titleLabel"));
    setTextRole(heading, TextRole::titleLarge);
    titleRow->addWidget(heading, 1);
    layout->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    for (const MatrixPreset &preset : device->presetList().presets) {
        auto *choice = new QRadioButton(buttonText(preset.name), list);
        choice->setObjectName(QStringLiteral("preset%1").arg(preset.number));
        // The preset's number is its button id, which `chosen()`, `choose()` and `act()` rely on;
        // the position in the list plays no part.
        m_group->addButton(choice, preset.number);
        rows->addWidget(choice);
        m_choices << choice;
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    // With one preset checked from the start, the button has something to send. An empty list
    // leaves none checked, and `act()` then returns false.
    if (!m_choices.isEmpty())
        m_choices.first()->setChecked(true);

    m_problem = plainLabel(new QLabel(this));
    m_problem->setObjectName(QStringLiteral("problemText"));
    m_problem->setWordWrap(true);
    setTextRole(m_problem, TextRole::error);
    m_problem->hide();
    layout->addWidget(m_problem);

    m_action = new QPushButton(action == Action::save    ? QStringLiteral("Save")
                               : action == Action::load ? QStringLiteral("Load")
                                                        : QStringLiteral("Clear"),
                               this);
    m_action->setObjectName(QStringLiteral("actionButton"));
    m_action->setDefault(true);
    setAccent(m_action);
    // A clicked signal cannot wait for a coroutine, so the task is handed to `detachShown`.
    connect(m_action, &QPushButton::clicked, this, [this] { detachShown(this, act(), QStringLiteral("Sending the preset")); });
    layout->addWidget(m_action, 0, Qt::AlignRight);
    // The poll goes on as soon as the dialog is closed, not once it is deleted.
    connect(this, &QDialog::finished, this, [this] { m_pollHold.release(); });
    // The height grows by 34 for each preset up to a limit: 8 presets give 150 + 272 = 422, while
    // 11 would give 524 and are held at 520, where the list scrolls.
    resize(360, std::min(150 + 34 * int(m_choices.size()), 520));
}

int PresetChoiceDialog::chosen() const
{
    // Gives -1 when no button is checked, which `act()` catches with its `number < 1` test.
    return m_group->checkedId();
}

void PresetChoiceDialog::choose(int number)
{
    // A number without a button leaves the choice as it was. The group is exclusive, so checking
    // one button unchecks the previous one.
    if (QAbstractButton *choice = m_group->button(number))
        choice->setChecked(true);
}

QString PresetChoiceDialog::problem() const
{
    // `isHidden()` tells whether the label itself was hidden, so the answer is right even while
    // the dialog is not on screen; `isVisible()` would be false then.
    return m_problem->isHidden() ? QString() : m_problem->text();
}

QCoro::Task<bool> PresetChoiceDialog::act()
{
    // The dialog may be deleted while the device answers. Both guarded pointers live in the
    // coroutine, so they can still be tested after the wait.
    QPointer<PresetChoiceDialog> self(this);
    QPointer<QWidget> host(m_messageHost);
    const int number = chosen();
    if (m_sending || !m_device || number < 1)
        co_return false;
    // Taken before the wait, so the closing message names the preset that was sent even if the
    // choice changes meanwhile.
    const QString name = m_group->button(number)->text();
    // The capability that matches the action must be there; the other two may be missing.
    auto *saving = capability<PresetSaving>(m_device.data());
    auto *recall = capability<PresetRecall>(m_device.data());
    auto *clearing = capability<PresetClearing>(m_device.data());
    if ((m_kind == Action::save && !saving) || (m_kind == Action::load && !recall) || (m_kind == Action::clear && !clearing))
        co_return false;
    // One request at a time: the device's answer decides what happens next.
    m_sending = true;
    m_action->setEnabled(false);
    m_problem->hide();
    Outcome outcome;
    try {
        if (m_kind == Action::save)
            outcome = co_await saving->savePreset(number);
        else if (m_kind == Action::clear)
            outcome = co_await clearing->clearPreset(number);
        else
            outcome = co_await recall->recallPreset(number);
    } catch (const std::exception &error) {
        // An exception becomes an ordinary failure, so the code below still clears `m_sending` and
        // enables the button again.
        outcome = Outcome::failure(errorText(error));
    }
    // From here on members are touched, so a deleted dialog ends the coroutine with the local
    // result only.
    if (!self)
        co_return outcome.ok;
    m_sending = false;
    m_action->setEnabled(true);
    // Tested before `ok`, because a refusal closes the dialog while any other failure keeps it
    // open for another try.
    if (outcome.refused) {
        // Nothing to try again: the dialog goes, and the page says why.
        showNSnackbar(host, outcome.problem);
        reject();
        co_return false;
    }
    if (!outcome.ok) {
        m_problem->setText(outcome.problem.isEmpty() ? QStringLiteral("Communication error") : outcome.problem);
        m_problem->show();
        co_return false;
    }
    showNSnackbar(host, (m_kind == Action::save    ? QStringLiteral("Preset saved: ")
                         : m_kind == Action::load ? QStringLiteral("Preset loaded: ")
                                                  : QStringLiteral("Preset cleared: "))
                            + name);
    accept();
    co_return true;
}

} // namespace kelzo
