#include "ui/layout/kits/paste_json_dialog.h"

#include "core/common/error_text.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace kelzo::layout {

PasteJsonDialog::PasteJsonDialog(const QString &title, const QString &hint, ApplyStep apply, QWidget *parent)
    : QDialog(parent), m_step(std::move(apply))
{
    setObjectName(QStringLiteral("pasteJsonDialog"));
    setWindowTitle(title);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextRole(heading, TextRole::titleMedium);
    column->addWidget(heading);
    auto *hintLine = new QLabel(hint, this);
    hintLine->setObjectName(QStringLiteral("hintText"));
    hintLine->setWordWrap(true);
    setTextRole(hintLine, TextRole::secondary);
    column->addWidget(hintLine);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("jsonText"));
    m_text->setPlaceholderText(QStringLiteral("Paste JSON here"));
    setMonospace(m_text);
    m_text->setTabChangesFocus(true);
    m_text->setMinimumSize(520, 260);
    column->addWidget(m_text, 1);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(m_error, TextRole::error);
    m_error->hide();
    column->addWidget(m_error);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setObjectName(QStringLiteral("applyButton"));
    setAccent(m_apply);
    row->addWidget(cancel);
    row->addWidget(m_apply);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { detachShown(this, runApply(), QStringLiteral("Applying the pasted JSON")); });
    m_text->setFocus();
}

QCoro::Task<> PasteJsonDialog::runApply()
{
    if (m_running)
        co_return;
    const QPointer<PasteJsonDialog> self(this);
    m_running = true;
    m_apply->setEnabled(false);
    m_error->clear();
    m_error->hide();
    std::optional<QString> failure;
    try {
        co_await m_step(m_text->toPlainText());
    } catch (const std::exception &error) {
        // A format error's text is its message.
        failure = kelzo::errorText(error);
    }
    if (!self)
        co_return;
    m_running = false;
    m_apply->setEnabled(true);
    if (failure) {
        m_error->setText(*failure);
        m_error->show();
        co_return;
    }
    accept();
}

QCoro::Task<bool> showPasteJsonDialog(QWidget *context, QString hint, PasteJsonDialog::ApplyStep apply, QString title)
{
    QWidget *parent = context ? context->window() : nullptr;
    auto *dialog = new PasteJsonDialog(title, hint, std::move(apply), parent);
    dialog->resize(640, 420);
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

} // namespace kelzo::layout
