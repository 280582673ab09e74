// The TCP transport section of the command editor and the third field of its
// protocol row: presets, the telnet banner, the profile chip, "More options",
// the advanced profile text with its groups, and the re-authentication choice.
#include "core/layout/commands/tcp_profile_form.h"
#include "core/layout/model/layout_model.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/layout/commands/custom_command_test_pane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

const QList<TcpPreset> kOfferedPresets{TcpPreset::telnetCli, TcpPreset::rawTcpText, TcpPreset::rawTcpLine,
                                       TcpPreset::binaryHex};

QLabel *smallLabel(const QString &text, QWidget *parent, const QString &objectName = QStringLiteral("fieldHelp"))
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setObjectName(objectName);
    return label;
}

QLabel *italicNote(const QString &text, QWidget *parent)
{
    QLabel *label = smallLabel(text, parent, QStringLiteral("sectionNote"));
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

} // namespace

QWidget *CustomCommandPage::buildThirdField()
{
    if (m_form.protocol == Protocol::tcp && m_form.useAdvancedTcpProfile) {
        auto *box = new QWidget(m_formContent);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(tr("Connection Strategy"), box));
        auto *text = new QLineEdit(tr("Set in Advanced TCP profile"), box);
        text->setObjectName(QStringLiteral("strategySetInProfile"));
        text->setReadOnly(true);
        column->addWidget(text);
        column->addStretch(1);
        return box;
    }
    if (m_form.protocol == Protocol::tcp) {
        auto *box = new QWidget(m_formContent);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(tr("TCP Preset"), box));
        auto *presets = new QComboBox(box);
        presets->setObjectName(QStringLiteral("tcpPresetDropdown"));
        for (const TcpPreset preset : kOfferedPresets)
            presets->addItem(tcpPresetLabel(preset), int(preset));
        presets->setCurrentIndex(int(kOfferedPresets.indexOf(m_form.tcpPreset)));
        connect(presets, &QComboBox::activated, this, [this, presets](int index) {
            applyTcpPreset(m_form, TcpPreset(presets->itemData(index).toInt()));
            scheduleRebuild();
        });
        column->addWidget(presets);
        column->addStretch(1);
        return box;
    }
    return buildStrategyDropdown();
}

QWidget *CustomCommandPage::buildStrategyDropdown()
{
    auto *box = new QWidget(m_formContent);
    const QList<ConnectionStrategy> choices = strategyChoicesFor(m_form.protocol);
    if (choices.isEmpty())
        return box;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(tr("Connection Strategy"), box));
    auto *strategies = new QComboBox(box);
    strategies->setObjectName(QStringLiteral("connectionStrategyDropdown"));
    for (const ConnectionStrategy strategy : choices)
        strategies->addItem(connectionStrategyLabel(strategy), int(strategy));
    const qsizetype current = m_form.connectionStrategy ? choices.indexOf(*m_form.connectionStrategy) : -1;
    strategies->setCurrentIndex(current < 0 ? 0 : int(current));
    connect(strategies, &QComboBox::activated, this, [this, strategies](int index) {
        m_form.connectionStrategy = ConnectionStrategy(strategies->itemData(index).toInt());
        scheduleRebuild();
    });
    column->addWidget(strategies);
    column->addStretch(1);
    if (current < 0)
        correctStrategyLater();
    return box;
}

void CustomCommandPage::correctStrategyLater()
{
    const QPointer<CustomCommandPage> page(this);
    QTimer::singleShot(0, this, [page] {
        if (!page || page->m_closed)
            return;
        if (const std::optional<ConnectionStrategy> corrected = correctedStrategy(page->m_form))
            page->m_form.connectionStrategy = corrected;
    });
}

QWidget *CustomCommandPage::buildEncodingDropdown()
{
    auto *encoding = new QComboBox(m_formContent);
    encoding->setObjectName(QStringLiteral("tcpEncodingDropdown"));
    for (const TcpPayloadEncoding value :
         {TcpPayloadEncoding::utf8, TcpPayloadEncoding::latin1, TcpPayloadEncoding::ascii})
        encoding->addItem(tcpPayloadEncodingName(value).toUpper(), int(value));
    encoding->setCurrentIndex(int(m_form.tcpEncoding));
    connect(encoding, &QComboBox::activated, this, [this, encoding](int index) {
        m_form.tcpEncoding = TcpPayloadEncoding(encoding->itemData(index).toInt());
        scheduleRebuild();
    });
    return encoding;
}

void CustomCommandPage::addMoreOptionsToggle(QVBoxLayout *layout, const QString &text)
{
    auto *more = new QToolButton(m_formContent);
    more->setObjectName(QStringLiteral("moreOptionsToggle"));
    more->setText(text);
    more->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    more->setArrowType(m_moreOptionsOpen ? Qt::DownArrow : Qt::RightArrow);
    more->setCheckable(true);
    more->setChecked(m_moreOptionsOpen);
    more->setAutoRaise(true);
    connect(more, &QToolButton::clicked, this, [this](bool open) {
        m_moreOptionsOpen = open;
        scheduleRebuild();
    });
    layout->addWidget(more);
}

QWidget *CustomCommandPage::buildReauthDropdown()
{
    auto *box = new QWidget(m_formContent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(tr("Reauth command (optional)"), box));
    auto *commands = new QComboBox(box);
    commands->setObjectName(QStringLiteral("reauthCommandDropdown"));
    commands->setPlaceholderText(tr("None selected"));
    commands->addItem(tr("None"), QString());
    QFont italic = commands->font();
    italic.setItalic(true);
    commands->setItemData(0, italic, Qt::FontRole);
    const QList<ReauthChoice> choices =
        m_inputs.layoutModel ? reauthChoices(m_inputs.layoutModel->commands,
                                             m_inputs.command ? std::optional<QString>(m_inputs.command->id)
                                                              : std::nullopt)
                             : QList<ReauthChoice>();
    for (const ReauthChoice &choice : choices)
        commands->addItem(choice.label, choice.commandId);
    const int current = m_form.reauthCommandId ? commands->findData(*m_form.reauthCommandId) : 0;
    commands->setCurrentIndex(current);
    connect(commands, &QComboBox::activated, this, [this, commands](int index) {
        const QString id = commands->itemData(index).toString();
        m_form.reauthCommandId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        scheduleRebuild();
    });
    column->addWidget(commands);
    column->addWidget(smallLabel(tr("TCP/telnet command to run on auth prompt"), box));
    if (m_inputs.layoutModel && choices.isEmpty())
        column->addWidget(italicNote(tr("No other TCP/telnet commands available. Save this command first, then create "
                                        "a login command for reauth."),
                                     box));
    else if (m_form.reauthCommandId)
        column->addWidget(smallLabel(tr("When \"Username:\" (or the trigger pattern) is seen, the selected command runs "
                                        "first (for example to send a login), then the main command is retried."),
                                     box));
    return box;
}

void CustomCommandPage::buildMoreOptionsFields(QVBoxLayout *layout)
{
    addCrlfCheck(layout, tr("Append CRLF before send"), QStringLiteral("tcpAppendCrlf"));
    layout->addWidget(smallLabel(tr("Unset = auto for telnet strategies"), m_formContent));

    layout->addWidget(new QLabel(tr("Payload encoding"), m_formContent));
    layout->addWidget(buildEncodingDropdown());

    QLineEdit *ready = addTextField(layout, QStringLiteral("readyPatternField"), tr("Expected indicator (optional)"),
                                    &CommandForm::readyPattern,
                                    tr("After telnet IAC, wait until received data contains this substring "
                                       "(case-insensitive). Examples: login:, >, #"));
    auto *require = new QCheckBox(tr("Require expected indicator"), m_formContent);
    require->setObjectName(QStringLiteral("requireReadyCheck"));
    require->setChecked(m_form.telnetRequireReady);
    require->setEnabled(!m_form.readyPattern.trimmed().isEmpty());
    connect(require, &QCheckBox::toggled, this, [this](bool on) { m_form.telnetRequireReady = on; });
    connect(ready, &QLineEdit::textEdited, require,
            [require](const QString &text) { require->setEnabled(!text.trimmed().isEmpty()); });
    layout->addWidget(require);
    addTextField(layout, QStringLiteral("reauthTriggerField"), tr("Reauth trigger pattern (optional)"),
                 &CommandForm::reauthTrigger, tr("Substring/regex in received data (e.g. Username:, notAuth)"));
    QLineEdit *timeout =
        addTextField(layout, QStringLiteral("requestTimeoutField"), tr("Connection / ready timeout (ms)"),
                     &CommandForm::requestTimeout, tr("Used for telnet ready wait and response checks (500–10000)"));
    timeout->setInputMethodHints(Qt::ImhDigitsOnly);
}

void CustomCommandPage::buildTcpSection(QVBoxLayout *layout)
{
    if (showsTelnetBanner(m_form)) {
        auto *banner = new QPushButton(
            QStringLiteral("⚠  ")
                + tr("Port 23 usually requires a Telnet strategy (IAC handshake). Raw TCP modes skip negotiation and "
                     "often fail on telnet devices.")
                + QLatin1Char('\n') + tr("Click to switch to Telnet CLI preset"),
            m_formContent);
        banner->setObjectName(QStringLiteral("telnetBanner"));
        banner->setAutoDefault(false);
        connect(banner, &QPushButton::clicked, this, [this] {
            applyTcpPreset(m_form, TcpPreset::telnetCli);
            scheduleRebuild();
        });
        layout->addWidget(banner);
    }

    auto *advanced = new QCheckBox(tr("Use Advanced TCP Transport"), m_formContent);
    advanced->setObjectName(QStringLiteral("useAdvancedTcp"));
    advanced->setChecked(m_form.useAdvancedTcpProfile);
    connect(advanced, &QCheckBox::clicked, this, [this](bool on) {
        setAdvancedTcpProfile(m_form, on);
        scheduleRebuild();
    });
    auto *advancedRow = new QHBoxLayout;
    advancedRow->addWidget(advanced);
    auto *loginPrelude = new QPushButton(tr("Login prelude"), m_formContent);
    loginPrelude->setObjectName(QStringLiteral("loginPreludeButton"));
    loginPrelude->setAutoDefault(false);
    connect(loginPrelude, &QPushButton::clicked, this, [this] { m_testPane->applyLoginPreludeFromLayout(); });
    advancedRow->addWidget(loginPrelude);
    advancedRow->addStretch(1);
    layout->addLayout(advancedRow);

    auto *chip = new QLabel(summaryChipText(buildTcpProfileFromForm(m_form)), m_formContent);
    chip->setObjectName(QStringLiteral("tcpProfileChip"));
    chip->setFrameShape(QFrame::StyledPanel);
    chip->setMargin(4);
    layout->addWidget(chip, 0, Qt::AlignLeft);

    if (!m_form.useAdvancedTcpProfile) {
        addMoreOptionsToggle(layout, tr("More options") + QStringLiteral("\n") + tr("CRLF, encoding, prompts, reauth, timeout"));
        if (m_moreOptionsOpen) {
            buildMoreOptionsFields(layout);
            layout->addWidget(buildReauthDropdown());
        }
        return;
    }

    layout->addWidget(new QLabel(tr("TCP transport profile (JSON v1)"), m_formContent));
    auto *profile = new QPlainTextEdit(m_form.tcpProfileText, m_formContent);
    profile->setObjectName(QStringLiteral("tcpProfileText"));
    profile->setTabChangesFocus(true);
    profile->setFixedHeight(profile->fontMetrics().lineSpacing() * 12 + 16);
    connect(profile, &QPlainTextEdit::textChanged, this,
            [this, profile] { m_form.tcpProfileText = profile->toPlainText(); });
    layout->addWidget(profile);
    layout->addWidget(smallLabel(tr("Edit profile JSON; Sync from profile fills simple fields"), m_formContent));
    auto *sync = new QPushButton(tr("Sync from profile"), m_formContent);
    sync->setObjectName(QStringLiteral("syncFromProfile"));
    sync->setAutoDefault(false);
    connect(sync, &QPushButton::clicked, this, [this] {
        syncTcpFieldsFromAdvancedProfile(m_form);
        scheduleRebuild();
    });
    layout->addWidget(sync, 0, Qt::AlignLeft);

    const auto group = [this, layout](const QString &title) {
        auto *box = new QGroupBox(title, m_formContent);
        auto *inner = new QVBoxLayout(box);
        layout->addWidget(box);
        return inner;
    };
    group(tr("Connection"))->addWidget(buildStrategyDropdown());
    QVBoxLayout *ready = group(tr("Ready / prompt"));
    QLineEdit *indicator = addTextField(ready, QStringLiteral("readyPatternField"), tr("Expected indicator"),
                                        &CommandForm::readyPattern);
    Q_UNUSED(indicator);
    auto *require = new QCheckBox(tr("Require expected indicator"), m_formContent);
    require->setObjectName(QStringLiteral("requireReadyCheck"));
    require->setChecked(m_form.telnetRequireReady);
    connect(require, &QCheckBox::toggled, this, [this](bool on) { m_form.telnetRequireReady = on; });
    ready->addWidget(require);
    QVBoxLayout *send = group(tr("Send"));
    addCrlfCheck(send, tr("Append CRLF"), QStringLiteral("tcpAppendCrlf"));
    send->addWidget(new QLabel(tr("Encoding"), m_formContent));
    send->addWidget(buildEncodingDropdown());
    QVBoxLayout *reauth = group(tr("Reauth"));
    addTextField(reauth, QStringLiteral("reauthTriggerField"), tr("Reauth trigger pattern"),
                 &CommandForm::reauthTrigger);
    reauth->addWidget(buildReauthDropdown());
    QLineEdit *timeout = addTextField(group(tr("Timeouts")), QStringLiteral("requestTimeoutField"),
                                      tr("Connection / ready timeout (ms)"), &CommandForm::requestTimeout);
    timeout->setInputMethodHints(Qt::ImhDigitsOnly);
}

} // namespace kelzo::layout
