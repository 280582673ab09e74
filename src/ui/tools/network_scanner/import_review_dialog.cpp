#include "ui/tools/network_scanner/import_review_dialog.h"

#include "ui/base/theme.h"
#include "ui/tools/network_scanner/scanner_form_fields.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::scanner {

ImportReviewDialog::ImportReviewDialog(const QList<DeviceImportPreview> &previews, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("importReviewDialog"));
    setWindowTitle(QStringLiteral("Import devices?"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Import devices?"), this);
    setTextRole(title, TextRole::titleMedium);
    column->addWidget(title);
    const qsizetype n = previews.size();
    auto *text = new QLabel(n == 1 ? QStringLiteral("This device will be added to your home device list:")
                                   : QStringLiteral("These %1 devices will be added to your home device list:").arg(n),
                            this);
    text->setObjectName(QStringLiteral("messageText"));
    text->setWordWrap(true);
    column->addWidget(text);

    auto *rows = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(6);
    const QFont mono = monospaceFont();
    for (qsizetype i = 0; i < n; ++i) {
        const DeviceImportPreview &preview = previews.at(i);
        if (i > 0) {
            auto *rule = new QFrame(rows);
            setDivider(rule);
            rowsColumn->addWidget(rule);
        }
        auto *tag = new QLabel(preview.host->tag.trimmed(), rows);
        tag->setTextFormat(Qt::PlainText);
        setTextRole(tag, TextRole::strong);
        rowsColumn->addWidget(tag);
        auto *product = new QLabel(ScannerFormFields::productLabel(preview.product), rows);
        setTextRole(product, TextRole::secondary);
        rowsColumn->addWidget(product);
        const QString user = preview.host->username.isEmpty() ? QStringLiteral("no username") : preview.host->username;
        auto *address = new QLabel(preview.host->ip + QStringLiteral(" · ") + user, rows);
        address->setTextFormat(Qt::PlainText);
        address->setFont(mono);
        rowsColumn->addWidget(address);
    }
    rowsColumn->addStretch(1);
    setTransparent(rows);
    auto *area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(rows);
    area->setMaximumHeight(kMaxListHeight);
    setTransparent(area);
    column->addWidget(area);
    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Import"));
    buttons.accept->setObjectName(QStringLiteral("importButton"));
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(420);
}

} // namespace kelzo::scanner
