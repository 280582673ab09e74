/*
 * Lets the user pick a preset row and load or save it on the device. The action button starts act,
 * which hands the choice to the onPressed option if there is one and otherwise awaits
 * onPressedDefaultLoad or onPressedDefaultSave. Both build a command and pass it to postPreset,
 * which posts it, shows a message and reports the outcome. That outcome decides whether the dialog
 * closes. m_row holds the choice, and since the dialog may be destroyed during the post, act
 * checks for that before touching its members again.
 */
#include "ui/widgets/matrix/mode_modal.h"

#include "core/app/app_context.h"
#include "core/common/http_generic.h"
#include "core/matrix/preset_command.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/editor_support.h"
#include "ui/widgets/message_bars.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

const QString kReadOnly = QStringLiteral("Demo mode is read only");

} // namespace

namespace {

// Texts and context come by value because the coroutine's frame must hold them across the await;
// http is a reference and has to outlive the post. The demo address only logs the command and
// shows the read-only message, without posting.
QCoro::Task<PresetPostOutcome> postPreset(HttpService &http, QString command, QPointer<QWidget> context, QString ipaddr, QString path,
                                          QString name, QString demoLine, QString doneText, QString failedText)
{
    if (ipaddr == kDemoAddress) {
        editorLog(demoLine);
        editorLog(command);
        showNSnackbar(context, kReadOnly);
        co_return PresetPostOutcome::Demo;
    }
    const bool posted = co_await postGeneric(http, command, ipaddr, path);
    // The page may have gone while the post was under way; the outcome is returned all the same.
    if (context)
        showNSnackbar(context, (posted ? doneText : failedText) + name);
    co_return posted ? PresetPostOutcome::Posted : PresetPostOutcome::Failed;
}

} // namespace

QCoro::Task<PresetPostOutcome> onPressedDefaultLoad(HttpService &http, int row, QString prefix, QString suffix, QPointer<QWidget> context,
                                                    QString ipaddr, Json modes, QString path)
{
    // Command and preset name are worked out before the post starts, so the message names the
    // preset as it was at that moment.
    return postPreset(http, presetCommand(prefix, row, suffix), context, ipaddr, path, presetName(modes, row),
                      QStringLiteral("demo mode load"), QStringLiteral("Preset loaded: "),
                      QStringLiteral("Preset not loaded: "));
}

QCoro::Task<PresetPostOutcome> onPressedDefaultSave(HttpService &http, int row, QString prefix, QString suffix, QPointer<QWidget> context,
                                                    QString ipaddr, Json modes, QString path)
{
    return postPreset(http, presetCommand(prefix, row, suffix), context, ipaddr, path, presetName(modes, row),
                      QStringLiteral("demo preset save"), QStringLiteral("Preset saved: "),
                      QStringLiteral("Preset not saved: "));
}

ModeModal::ModeModal(DeviceObjectPtr device, ModeModalOptions options, bool save, QWidget *parent)
    : QDialog(parent), m_device(std::move(device)), m_options(std::move(options)), m_save(save),
      m_rows(new QButtonGroup(this))
{
    setObjectName(save ? QStringLiteral("saveModeModal") : QStringLiteral("loadModeModal"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *titleRow = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(materialIcon(QStringLiteral("arrow_back")));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(back);
    // The title and button text from the options apply to loading only; saving has fixed texts.
    QString title = save ? QStringLiteral("Save App Preset") : m_options.title;
    if (title.isEmpty())
        title = QStringLiteral("Load App Preset");
    auto *titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setMinimumWidth(40);
    titleLabel->setText(titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, 280));
    // Keeps a shortened title readable in full.
    titleLabel->setToolTip(title);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    titleLabel->setFont(bold);
    titleRow->addWidget(titleLabel, 1);
    layout->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    const int count = m_device->presetCount();
    for (int i = 0; i < count; ++i) {
        auto *radio = new QRadioButton(presetName(m_device->modes, i), list);
        // The button id is the preset's index, so idClicked delivers the row itself.
        m_rows->addButton(radio, i);
        listLayout->addWidget(radio);
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    // There is no button 0 when the device has no presets.
    if (QAbstractButton *first = m_rows->button(0))
        first->setChecked(true);
    // idClicked comes from clicks, not from setChecked, so setChosenRow can check a button without
    // calling itself again.
    connect(m_rows, &QButtonGroup::idClicked, this, &ModeModal::setChosenRow);

    QString button = save ? QStringLiteral("Save") : m_options.buttonText;
    if (button.isEmpty())
        button = QStringLiteral("Load");
    m_action = new QPushButton(button, this);
    m_action->setObjectName(QStringLiteral("actionButton"));
    // The returned task is dropped and the coroutine runs on by itself, even past the end of the
    // dialog.
    connect(m_action, &QPushButton::clicked, this, [this] { act(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_action);
    layout->addLayout(buttons);
    // Five presets give a height of 120 + 160 = 280; from twelve on it stays at 480 and the list
    // scrolls.
    resize(360, std::min(120 + 32 * count, 480));
}

void ModeModal::setChosenRow(int row)
{
    m_row = row;
    if (QAbstractButton *radio = m_rows->button(row))
        radio->setChecked(true);
}

QCoro::Task<> ModeModal::act()
{
    const QString ipaddr = m_device->item.ipaddr.get();
    // A handler of the caller replaces the default post. It runs while the dialog is still open,
    // and the dialog then ends as rejected, with m_result left unset.
    if (m_options.onPressed) {
        m_options.onPressed(PresetChoice{this, ipaddr, m_device->modes, m_row, m_options.data});
        reject();
        co_return;
    }
    QPointer<ModeModal> self(this);
    // Messages go to the page behind the dialog, so the answer can still be shown if the user
    // closes the dialog before it arrives.
    QPointer<QWidget> host(messageHost(this));
    // One post at a time: the device's answer decides what happens next.
    m_action->setEnabled(false);
    const bool save = m_save;
    // Taken before the await: the rows stay clickable meanwhile, and m_row may have moved on by
    // the time the answer is in.
    const QString name = presetName(m_device->modes, m_row);
    PresetPostOutcome outcome;
    if (save)
        outcome = co_await onPressedDefaultSave(m_device->services().http, m_row, m_options.commandPrefix, m_options.commandSuffix, host, ipaddr,
                                                m_device->modes, m_options.commandPath);
    else
        outcome = co_await onPressedDefaultLoad(m_device->services().http, m_row, m_options.commandPrefix, m_options.commandSuffix, host, ipaddr,
                                                m_device->modes, m_options.commandPath);
    if (!self)
        co_return;
    m_action->setEnabled(true);
    // A load closes the dialog only when posted; a save closes it in demo mode too. After a
    // failure, or a demo load, it stays open with the button enabled for another try.
    if (outcome == PresetPostOutcome::Posted && !save) {
        m_result = QStringLiteral("Preset loaded: ") + name;
        accept();
    } else if (save && outcome != PresetPostOutcome::Failed) {
        accept();
    }
}

} // namespace kelzo
