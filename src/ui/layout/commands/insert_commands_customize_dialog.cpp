#include "ui/layout/commands/insert_commands_customize_dialog.h"

#include "core/layout/kits/insert_commands_rules.h"
#include "ui/base/theme.h"
#include "ui/layout/commands/elided_label.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

constexpr int kCustomizeContentWidth = 520;
constexpr int kCustomizeContentHeight = 420;

QFont customizeMonospace(const QFont &base)
{
    QFont font = monospaceFont(base);
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

} // namespace

InsertCommandsCustomizeDialog::InsertCommandsCustomizeDialog(const QList<InsertCommandsCustomizeRow> &rows,
                                                             QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("insertCommandsCustomizeDialog"));
    setWindowTitle(QStringLiteral("Control type per command"));
    for (const InsertCommandsCustomizeRow &row : rows)
        m_types.insert(row.commandId, row.cellType);

    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(windowTitle(), this);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *count = new QLabel(commandCountText(rows.size()), this);
    count->setObjectName(QStringLiteral("customizeCount"));
    setTextRole(count, TextRole::secondary);
    column->addWidget(count);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(new QLabel(QStringLiteral("Set all to:"), this));
    for (InsertCommandCellType type : insertCommandCellTypes()) {
        auto *chip = new QPushButton(insertCommandCellTypeLabel(type), this);
        chip->setObjectName(QStringLiteral("setAllChip"));
        chip->setAutoDefault(false);
        setButtonKind(chip, ButtonKind::compact);
        connect(chip, &QPushButton::clicked, this, [this, type] { setAll(type); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("customizeList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 8, 0);
    for (const InsertCommandsCustomizeRow &row : rows) {
        auto *line = new QWidget(list);
        line->setObjectName(QStringLiteral("customizeRow"));
        line->setProperty("commandId", row.commandId);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(row.name, line);
        name->setObjectName(QStringLiteral("customizeName"));
        name->setWordWrap(true);
        name->setTextFormat(Qt::PlainText);
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(name);
        auto *id = new ElidedLabel(row.commandId, line);
        id->setObjectName(QStringLiteral("customizeId"));
        id->setFont(customizeMonospace(id->font()));
        setTextRole(id, TextRole::caption);
        texts->addWidget(id);
        layout->addLayout(texts, 1);
        auto *choice = new QComboBox(line);
        choice->setObjectName(QStringLiteral("cellTypeChoice"));
        for (InsertCommandCellType type : insertCommandCellTypes())
            choice->addItem(insertCommandCellTypeLabel(type), int(type));
        choice->setCurrentIndex(int(row.cellType));
        const QString commandId = row.commandId;
        connect(choice, &QComboBox::activated, this, [this, commandId, choice](int index) {
            m_types.insert(commandId, InsertCommandCellType(choice->itemData(index).toInt()));
        });
        layout->addWidget(choice);
        lines->addWidget(line);
        m_choices.append({row.commandId, choice});
    }
    lines->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Continue"));
    buttons.accept->setObjectName(QStringLiteral("continueButton"));
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
    QSize size(kCustomizeContentWidth + 48, kCustomizeContentHeight + 120);
    if (parent)
        size = size.boundedTo(parent->window()->size() - QSize(40, 40));
    resize(size);
}

QList<InsertCommandsCustomizeRow> InsertCommandsCustomizeDialog::rowsFromCommands(const QList<LayoutCommand> &commands)
{
    QList<InsertCommandsCustomizeRow> rows;
    for (const LayoutCommand &command : commands)
        rows.append({command.id, command.name, InsertCommandCellType::button});
    return rows;
}

void InsertCommandsCustomizeDialog::setAll(InsertCommandCellType type)
{
    for (auto it = m_types.begin(); it != m_types.end(); ++it)
        it.value() = type;
    for (const auto &entry : std::as_const(m_choices))
        entry.second->setCurrentIndex(int(type));
}

QCoro::Task<std::optional<QHash<QString, InsertCommandCellType>>>
InsertCommandsCustomizeDialog::ask(QWidget *context, const QList<InsertCommandsCustomizeRow> &rows)
{
    auto *dialog = new InsertCommandsCustomizeDialog(rows, context ? context->window() : nullptr);
    std::optional<QHash<QString, InsertCommandCellType>> answer;
    // The map is taken before the dialog goes.
    connect(dialog, &QDialog::accepted, dialog, [dialog, &answer] { answer = dialog->types(); });
    co_await execAsync(dialog);
    co_return answer;
}

} // namespace kelzo::layout
