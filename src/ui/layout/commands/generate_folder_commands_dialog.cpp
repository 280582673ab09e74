#include "ui/layout/commands/generate_folder_commands_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/ip_addr_helper.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

namespace kelzo::layout {

namespace {

constexpr int kMessageMs = 4000;
constexpr int kDialogWidth = 520;

QLabel *helpText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextRole(label, TextRole::caption);
    return label;
}

qint64 microsecondsNow()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

GenerateFolderCommandsDialog::GenerateFolderCommandsDialog(QWidget *parent, QString deviceAddress, CommandFolder folder,
                                                           const LayoutCommandLibrary &layout)
    : QDialog(parent), m_deviceAddress(std::move(deviceAddress)), m_folder(std::move(folder)),
      m_sources(folderCustomFirst(layout, m_folder.id))
{
    setObjectName(QStringLiteral("generateFolderCommandsDialog"));
    const QString title = QStringLiteral("Generate commands — ") + m_folder.name;
    setWindowTitle(title);
    if (!m_sources.isEmpty())
        m_source = m_sources.first();

    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    auto *heading = new QLabel(title, content);
    heading->setObjectName(QStringLiteral("generatorTitle"));
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *note = helpText(QStringLiteral("Creates one custom command per line. Each row reuses the same protocol, payload, "
                                         "and HTTP options as the template; only target (and optional port) change."),
                          content);
    note->setObjectName(QStringLiteral("generatorNote"));
    column->addWidget(note);

    m_kindChoice = new QComboBox(content);
    m_kindChoice->setObjectName(QStringLiteral("templateKindChoice"));
    for (GeneratorTemplateKind kind :
         {GeneratorTemplateKind::blankTcp, GeneratorTemplateKind::blankHttp, GeneratorTemplateKind::existing})
        m_kindChoice->addItem(generatorTemplateKindLabel(kind), int(kind));
    connect(m_kindChoice, &QComboBox::activated, this,
            [this](int index) { chooseKind(GeneratorTemplateKind(m_kindChoice->itemData(index).toInt())); });
    column->addWidget(labelledField(QStringLiteral("Template"), m_kindChoice, content));

    m_sourceChoice = new QComboBox(content);
    m_sourceChoice->setObjectName(QStringLiteral("sourceCommandChoice"));
    for (const LayoutCommand &command : std::as_const(m_sources)) {
        const bool here = command.folderId && *command.folderId == m_folder.id;
        m_sourceChoice->addItem(here ? command.name : command.name + QStringLiteral(" (other folder)"), command.id);
    }
    connect(m_sourceChoice, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_sources.size())
            m_source = m_sources.at(index);
    });
    m_sourceField = labelledField(QStringLiteral("Source command"), m_sourceChoice, content);
    column->addWidget(m_sourceField);
    m_noSource = new QLabel(QStringLiteral("No custom commands in this layout. Create one first, or use a blank template."),
                            content);
    m_noSource->setObjectName(QStringLiteral("noSourceCommand"));
    m_noSource->setWordWrap(true);
    setTextRole(m_noSource, TextRole::error);
    column->addWidget(m_noSource);

    m_namePattern = new QLineEdit(QStringLiteral("{{ip}}"), content);
    m_namePattern->setObjectName(QStringLiteral("namePatternField"));
    column->addWidget(labelledField(QStringLiteral("Name pattern"), m_namePattern, content));
    column->addWidget(helpText(
        QStringLiteral("Tokens: {{index}} (1-based), {{ip}}, {{name}}, {{port}}. Example: Receiver {{index}} — {{name}}"),
        content));

    m_targets = new QPlainTextEdit(content);
    m_targets->setObjectName(QStringLiteral("targetsField"));
    m_targets->setTabChangesFocus(false);
    const int line = m_targets->fontMetrics().lineSpacing();
    m_targets->setMinimumHeight(line * 8 + 12);
    m_targets->setMaximumHeight(line * 14 + 12);
    column->addWidget(labelledField(QStringLiteral("Targets (one per line)"), m_targets, content));
    column->addWidget(helpText(QStringLiteral("One host per line. Optional tab: Label then TAB then host (optional TAB then "
                                              "port). # comments OK."),
                               content));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("generatorMessage"));
    setTextRole(m_message, TextRole::error);
    m_message->hide();
    outer->addWidget(m_message);
    m_hideMessage = new QTimer(this);
    m_hideMessage->setSingleShot(true);
    m_hideMessage->setInterval(kMessageMs);
    connect(m_hideMessage, &QTimer::timeout, m_message, &QLabel::hide);

    const DialogButtons buttons = addDialogButtons(this, outer, QStringLiteral("Generate"));
    m_generate = buttons.accept;
    m_generate->setObjectName(QStringLiteral("generateButton"));
    connect(m_generate, &QPushButton::clicked, this, &GenerateFolderCommandsDialog::generate);

    showSourceChoice();
    QSize size(kDialogWidth, 620);
    if (parent)
        size = size.boundedTo(parent->window()->size() - QSize(40, 40));
    resize(size);
    m_targets->setFocus();
}

QCoro::Task<std::optional<GenerateFolderCommandsOutcome>>
GenerateFolderCommandsDialog::ask(QWidget *context, const QString &deviceAddress, const CommandFolder &folder,
                                  const LayoutCommandLibrary &layout)
{
    auto *dialog = new GenerateFolderCommandsDialog(context ? context->window() : nullptr, deviceAddress, folder, layout);
    std::optional<GenerateFolderCommandsOutcome> outcome;
    // The outcome is taken before the dialog goes.
    connect(dialog, &QDialog::accepted, dialog, [dialog, &outcome] { outcome = dialog->outcome(); });
    co_await execAsync(dialog);
    co_return outcome;
}

void GenerateFolderCommandsDialog::chooseKind(GeneratorTemplateKind kind)
{
    m_kind = kind;
    if (kind == GeneratorTemplateKind::existing && !m_sources.isEmpty()) {
        const bool listed = m_source && std::any_of(m_sources.cbegin(), m_sources.cend(), [this](const LayoutCommand &c) {
                                return c.id == m_source->id;
                            });
        if (!listed)
            m_source = m_sources.first();
    }
    showSourceChoice();
}

void GenerateFolderCommandsDialog::showSourceChoice()
{
    const bool existing = m_kind == GeneratorTemplateKind::existing;
    m_sourceField->setVisible(existing && !m_sources.isEmpty());
    m_noSource->setVisible(existing && m_sources.isEmpty());
    m_generate->setEnabled(!(existing && m_sources.isEmpty()));
    qsizetype at = 0;
    for (qsizetype i = 0; m_source && i < m_sources.size(); ++i)
        if (m_sources.at(i).id == m_source->id)
            at = i;
    m_sourceChoice->setCurrentIndex(int(at));
}

void GenerateFolderCommandsDialog::generate()
{
    const QList<ParsedTargetRow> rows = parseTargetLines(m_targets->toPlainText());
    if (rows.isEmpty()) {
        m_message->setText(QStringLiteral("Add at least one target line."));
        m_message->show();
        m_hideMessage->start();
        return;
    }
    const LayoutCommand templateCommand = resolveGeneratorTemplate(m_kind, m_source, m_deviceAddress);
    m_outcome = GenerateFolderCommandsOutcome{
        generateFolderCommands(templateCommand, rows, m_namePattern->text(), m_folder.id, microsecondsNow())};
    accept();
}

} // namespace kelzo::layout
