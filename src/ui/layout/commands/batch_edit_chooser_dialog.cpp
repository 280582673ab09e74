#include "ui/layout/commands/batch_edit_chooser_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

constexpr int kChooserDialogWidth = 520;
constexpr int kChooserListHeight = 240;

} // namespace

BatchEditChooserDialog::BatchEditChooserDialog(const QString &folderName, QList<LayoutCommand> commands, QWidget *parent)
    : QDialog(parent), m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("batchEditChooserDialog"));
    setWindowTitle(QStringLiteral("Batch edit: ") + folderName);
    for (const LayoutCommand &command : std::as_const(m_commands))
        m_chosen.insert(command.id);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(windowTitle(), this);
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("batchChooserCount"));
    m_count->setWordWrap(true);
    column->addWidget(m_count);
    auto *buttons = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("Select all"), this);
    all->setObjectName(QStringLiteral("selectAllButton"));
    all->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this] { chooseAll(true); });
    auto *none = new QPushButton(QStringLiteral("Clear all"), this);
    none->setObjectName(QStringLiteral("clearAllButton"));
    none->setAutoDefault(false);
    connect(none, &QPushButton::clicked, this, [this] { chooseAll(false); });
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto *rule = new QFrame(this);
    setDivider(rule);
    column->addWidget(rule);
    if (m_commands.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("No commands in this folder."), this);
        empty->setObjectName(QStringLiteral("batchChooserEmpty"));
        setTextRole(empty, TextRole::secondary);
        column->addWidget(empty);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("batchChooserList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFixedHeight(kChooserListHeight);
        auto *list = new QWidget(scroll);
        auto *lines = new QVBoxLayout(list);
        for (const LayoutCommand &command : std::as_const(m_commands)) {
            auto *row = new QWidget(list);
            auto *rowColumn = new QVBoxLayout(row);
            rowColumn->setContentsMargins(0, 2, 0, 2);
            rowColumn->setSpacing(0);
            auto *box = new QCheckBox(command.name, row);
            box->setObjectName(QStringLiteral("batchChooserRow"));
            box->setProperty("commandId", command.id);
            const QString id = command.id;
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) { choose(id, on); });
            rowColumn->addWidget(box);
            auto *kind = new QLabel(command.type == CommandType::device ? QStringLiteral("Device command")
                                                                        : QStringLiteral("Custom command"),
                                    row);
            kind->setObjectName(QStringLiteral("batchChooserKind"));
            kind->setContentsMargins(28, 0, 0, 0);
            setTextRole(kind, TextRole::caption);
            rowColumn->addWidget(kind);
            lines->addWidget(row);
            m_rows << box;
        }
        lines->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll);
    }
    column->addStretch(1);
    const DialogButtons dialogButtons = addDialogButtons(this, column, QStringLiteral("Edit selected…"));
    m_edit = dialogButtons.accept;
    m_edit->setObjectName(QStringLiteral("editSelectedButton"));
    connect(m_edit, &QPushButton::clicked, this, &QDialog::accept);
    showChoice();
    QSize size(kChooserDialogWidth, sizeHint().height());
    if (parent)
        size = size.boundedTo(parent->window()->size() - QSize(40, 40));
    resize(size);
}

QList<LayoutCommand> BatchEditChooserDialog::chosen() const
{
    QList<LayoutCommand> list;
    for (const LayoutCommand &command : m_commands)
        if (m_chosen.contains(command.id))
            list << command;
    return list;
}

void BatchEditChooserDialog::choose(const QString &commandId, bool on)
{
    if (on)
        m_chosen.insert(commandId);
    else
        m_chosen.remove(commandId);
    showChoice();
}

void BatchEditChooserDialog::chooseAll(bool on)
{
    m_chosen.clear();
    if (on)
        for (const LayoutCommand &command : std::as_const(m_commands))
            m_chosen.insert(command.id);
    showChoice();
}

void BatchEditChooserDialog::showChoice()
{
    m_count->setText(QStringLiteral("Choose commands to open in the batch editor (") + QString::number(m_chosen.size())
                     + QStringLiteral("/") + QString::number(m_commands.size()) + QStringLiteral(")."));
    for (QCheckBox *box : std::as_const(m_rows)) {
        const QSignalBlocker quiet(box);
        box->setChecked(m_chosen.contains(box->property("commandId").toString()));
    }
    m_edit->setEnabled(!m_chosen.isEmpty());
}

QCoro::Task<std::optional<QList<LayoutCommand>>> BatchEditChooserDialog::ask(QWidget *context, const QString &folderName,
                                                                             const QList<LayoutCommand> &commands)
{
    auto *dialog = new BatchEditChooserDialog(folderName, commands, context ? context->window() : nullptr);
    std::optional<QList<LayoutCommand>> answer;
    connect(dialog, &QDialog::accepted, dialog, [dialog, &answer] { answer = dialog->chosen(); });
    co_await execAsync(dialog);
    co_return answer;
}

} // namespace kelzo::layout
