#include "ui/layout/commands/command_json_dialogs.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::layout {

namespace {

constexpr int kCopiedMessageMs = 4000;

// The content's size, or less inside a small window.
void fitInto(QDialog *dialog, QWidget *context, QSize content)
{
    QWidget *window = context ? context->window() : nullptr;
    const QSize chrome(48, 140);
    QSize wanted = content + chrome;
    if (window)
        wanted = wanted.boundedTo(window->size() - QSize(40, 40));
    dialog->resize(wanted);
}

class ReadonlyJsonDialog : public QDialog
{
public:
    ReadonlyJsonDialog(QWidget *parent, const QString &title, const QString &json) : QDialog(parent), m_json(json)
    {
        setObjectName(QStringLiteral("readonlyJsonDialog"));
        setWindowTitle(title);
        auto *column = new QVBoxLayout(this);
        auto *heading = new QLabel(title, this);
        heading->setObjectName(QStringLiteral("jsonDialogTitle"));
        setTextRole(heading, TextRole::titleMedium);
        column->addWidget(heading);
        m_box = new QPlainTextEdit(json, this);
        m_box->setObjectName(QStringLiteral("readonlyJsonField"));
        m_box->setReadOnly(true);
        m_box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_box->setFont(monospaceFont(m_box->font()));
        column->addWidget(m_box, 1);
        m_copied = new QLabel(QStringLiteral("Copied to clipboard"), this);
        m_copied->setObjectName(QStringLiteral("jsonCopiedMessage"));
        setTextRole(m_copied, TextRole::note);
        m_copied->hide();
        column->addWidget(m_copied);
        m_hideCopied = new QTimer(this);
        m_hideCopied->setSingleShot(true);
        m_hideCopied->setInterval(kCopiedMessageMs);
        connect(m_hideCopied, &QTimer::timeout, m_copied, &QLabel::hide);

        auto *box = new QDialogButtonBox(this);
        auto *selectAll = box->addButton(QStringLiteral("Select all"), QDialogButtonBox::ActionRole);
        selectAll->setObjectName(QStringLiteral("selectAllJsonButton"));
        connect(selectAll, &QPushButton::clicked, this, [this] {
            m_box->setFocus();
            m_box->selectAll();
        });
        auto *copy = box->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
        copy->setObjectName(QStringLiteral("copyJsonButton"));
        connect(copy, &QPushButton::clicked, this, [this] {
            QGuiApplication::clipboard()->setText(m_json);
            m_copied->show();
            m_hideCopied->start();
        });
        auto *close = box->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("closeJsonButton"));
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        column->addWidget(box);
        fitInto(this, parent, QSize(640, 480));
    }

private:
    QString m_json;
    QPlainTextEdit *m_box;
    QLabel *m_copied;
    QTimer *m_hideCopied;
};

} // namespace

QCoro::Task<> showReadonlyJsonDialog(QWidget *context, QString json, QString title)
{
    auto *dialog = new ReadonlyJsonDialog(context ? context->window() : nullptr, title, json);
    co_await execAsync(dialog);
}

} // namespace kelzo::layout
