/*
 * Edits the hub's time-outs and failure threshold and writes them back to the RemoteHubSettings
 * passed in by reference, so that object must outlive the dialog. The constructor builds the
 * widgets first and fills them from the settings last. Save and Reset run as detached coroutines:
 * each turns the buttons off, awaits the settings' own write and turns the buttons on again. A
 * failure comes back through failureHere(), which unlocks the buttons and shows the message. Code
 * after an await checks a QPointer first, because the dialog can be destroyed while the write is
 * under way.
 */
#include "ui/remotes/hub/hub_tuning_dialog.h"

#include "core/common/detach.h"
#include "core/remotes/hub/remote_hub_settings.h"
#include "ui/base/theme.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::hub {

HubTuningDialog::HubTuningDialog(RemoteHubSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("hubTuningDialog"));
    setWindowTitle(QStringLiteral("Hub tuning"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Hub tuning"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(title, TextRole::titleLarge);
    column->addWidget(title);

    // addField() appends to this widget's layout, so the widget and its layout must both exist
    // before the first addField() call. The fields appear in the order of those calls.
    m_form = new QWidget(this);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(4);
    column->addWidget(m_form);
    m_connect = addField(QStringLiteral("Connect timeout (seconds)"),
                         QStringLiteral("Cap for connecting to a TV (pairing, cold sends). Raise for slow TVs."),
                         QStringLiteral("hubConnectTimeout"));
    m_send = addField(QStringLiteral("Send timeout (seconds)"),
                      QStringLiteral("Cap for a key/command on an open connection."), QStringLiteral("hubSendTimeout"));
    m_probe = addField(QStringLiteral("Reachability probe timeout (milliseconds)"),
                       QStringLiteral("How long Verify waits for a TV port to answer. Raise on slow networks."),
                       QStringLiteral("hubProbeTimeout"));

    auto *thresholdRow = new QHBoxLayout;
    thresholdRow->setContentsMargins(0, 8, 0, 0);
    auto *thresholdLabel = new QLabel(QStringLiteral("Failures before a remote is shown offline"), m_form);
    thresholdLabel->setWordWrap(true);
    setTextRole(thresholdLabel, TextRole::body);
    m_threshold = new QComboBox(m_form);
    m_threshold->setObjectName(QStringLiteral("hubFailureThreshold"));
    // Each item carries its number as data, which save() reads back. The index is one lower than
    // the value: 3 sits at index 2.
    for (int value = 1; value <= 5; ++value)
        m_threshold->addItem(QString::number(value), value);
    thresholdLabel->setBuddy(m_threshold);
    thresholdRow->addWidget(thresholdLabel, 1);
    thresholdRow->addWidget(m_threshold);
    form->addLayout(thresholdRow);

    auto *note = new QLabel(QStringLiteral("Applies to new sends and probes immediately. Existing open connections "
                                           "keep their current timeouts."),
                            this);
    note->setObjectName(QStringLiteral("hubTuningNote"));
    note->setWordWrap(true);
    setTextRole(note, TextRole::caption);
    column->addWidget(note);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("hubTuningError"));
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::error);
    // A hidden label takes no room in the layout, so there is no gap here until setError() gets a
    // text to show.
    m_error->hide();
    column->addWidget(m_error);

    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Save"));
    m_saveButton = buttons.accept;
    m_cancelButton = buttons.reject;
    m_resetButton = buttons.box->addButton(QStringLiteral("Reset to defaults"), QDialogButtonBox::ResetRole);
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so without this the Enter
    // key could set off the reset.
    m_resetButton->setAutoDefault(false);
    setButtonKind(m_resetButton, ButtonKind::destructive);
    // A QCoro task starts running as soon as it is called, so save() has already reached its first
    // suspension when detach() takes the task. A number that cannot be read therefore shows its
    // error within the click itself.
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { detach(save(), QStringLiteral("[hub] saving the tuning"), failureHere()); });
    connect(m_resetButton, &QPushButton::clicked, this,
            [this] { detach(resetDefaults(), QStringLiteral("[hub] resetting the tuning"), failureHere()); });

    fillFromSettings();
    setMinimumWidth(460);
}

QLineEdit *HubTuningDialog::addField(const QString &label, const QString &help, const QString &name)
{
    // The cast is unchecked: it relies on the constructor having given m_form a QVBoxLayout.
    auto *form = static_cast<QVBoxLayout *>(m_form->layout());
    auto *caption = new QLabel(label, m_form);
    setTextRole(caption, TextRole::fieldCaption);
    auto *field = new QLineEdit(m_form);
    field->setObjectName(name);
    // This only suggests a keyboard to the input method and rejects nothing typed or pasted, so
    // save() still has to parse the text.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    caption->setBuddy(field);
    auto *helpText = new QLabel(help, m_form);
    helpText->setWordWrap(true);
    setTextRole(helpText, TextRole::caption);
    form->addSpacing(6);
    form->addWidget(caption);
    form->addWidget(field);
    form->addWidget(helpText);
    return field;
}

QString HubTuningDialog::errorText() const
{
    // isVisibleTo() asks whether the label would show if the dialog did, so the text is also
    // reported while the dialog itself is not on screen; isVisible() would be false then.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void HubTuningDialog::fillFromSettings()
{
    m_connect->setText(QString::number(m_settings.connectTimeoutSec));
    m_send->setText(QString::number(m_settings.sendTimeoutSec));
    m_probe->setText(QString::number(m_settings.probeTimeoutMs));
    // The lookup goes by item data, not by index. findData() gives -1 for a number that is not in
    // the list, which would leave the box blank, so the stored value is clamped first.
    m_threshold->setCurrentIndex(m_threshold->findData(RemoteHubSettings::clampProbeFailureThreshold(
        m_settings.probeFailureThreshold)));
}

void HubTuningDialog::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// An exception from an awaited write skips the setWorking(false) in save() and resetDefaults(), so
// the notice must do it or the buttons would stay off. It holds a QPointer because it may be
// called after the dialog is gone.
FailureNotice HubTuningDialog::failureHere()
{
    return [self = QPointer<HubTuningDialog>(this)](const QString &message) {
        if (!self)
            return;
        self->setWorking(false);
        self->setError(message);
    };
}

// The buttons stay off while the settings are being written.
void HubTuningDialog::setWorking(bool working)
{
    for (QPushButton *button : {m_saveButton, m_resetButton, m_cancelButton})
        button->setEnabled(!working);
}

QCoro::Task<> HubTuningDialog::save()
{
    const auto connectValue = RemoteHubSettings::parseWholeNumber(m_connect->text());
    const auto sendValue = RemoteHubSettings::parseWholeNumber(m_send->text());
    const auto probeValue = RemoteHubSettings::parseWholeNumber(m_probe->text());
    // The three fields are parsed before the first one is stored, so one unreadable field leaves
    // the settings untouched and the dialog open with the text as typed.
    if (!connectValue || !sendValue || !probeValue) {
        setError(QStringLiteral("Timeouts must be whole numbers"));
        co_return;
    }
    // Numbers outside a range are not refused but pulled into it. The shared settings object
    // changes here, before the write is awaited.
    m_settings.connectTimeoutSec = RemoteHubSettings::clampConnectTimeout(*connectValue);
    m_settings.sendTimeoutSec = RemoteHubSettings::clampSendTimeout(*sendValue);
    m_settings.probeTimeoutMs = RemoteHubSettings::clampProbeTimeout(*probeValue);
    m_settings.probeFailureThreshold = m_threshold->currentData().toInt();
    QPointer<HubTuningDialog> self(this);
    setWorking(true);
    QCoro::Task<> saving = m_settings.save();
    co_await std::move(saving);
    if (!self)
        co_return;
    setWorking(false);
    accept();
}

QCoro::Task<> HubTuningDialog::resetDefaults()
{
    QPointer<HubTuningDialog> self(this);
    setWorking(true);
    QCoro::Task<> resetting = m_settings.resetToDefaults();
    co_await std::move(resetting);
    if (!self)
        co_return;
    setWorking(false);
    // The fields still show the old numbers at this point, so they are read again from the
    // settings, and an error left by an earlier attempt is taken away.
    fillFromSettings();
    setError(QString());
}

} // namespace kelzo::hub
