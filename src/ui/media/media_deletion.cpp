#include "ui/media/media_deletion.h"

#include "core/layout/images/media_usage.h"
#include "ui/base/theme.h"
#include "ui/media/media_texts.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::media {

QList<MediaDeleteFailure> deleteMediaAssets(layout::LayoutImageStore &store, layout::MediaCatalogRepository &catalog,
                                            const QList<MediaToDelete> &images)
{
    QList<MediaDeleteFailure> failures;
    for (const MediaToDelete &image : images) {
        try {
            if (!layout::deleteLocalMediaAsset(store, catalog, image.sha))
                failures.append({image, QStringLiteral("no image of that name")});
        } catch (const std::exception &error) {
            qWarning().noquote() << "Media: deleting" << image.sha << "failed:" << error.what();
            failures.append({image, QString::fromUtf8(error.what())});
        }
    }
    return failures;
}

QString deleteFailureText(const QList<MediaDeleteFailure> &failures, int total)
{
    QStringList named;
    for (const MediaDeleteFailure &failure : failures)
        named.append(QStringLiteral("“%1” (%2)").arg(failure.image.title, failure.reason));
    const QString head = total > 1 ? QStringLiteral("Could not delete %1 of %2 images: ").arg(failures.size()).arg(total)
                                   : QStringLiteral("Asset could not be deleted: ");
    return head + named.join(QStringLiteral(", "))
           + QStringLiteral(". The list shows what is stored now; check that the app's data folder is writable and try again.");
}

QCoro::Task<bool> askMediaQuestion(QWidget *context, MediaQuestion question, QString confirmLabel)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("mediaQuestion"));
    dialog->setWindowTitle(question.title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(question.title, dialog);
    heading->setObjectName(QStringLiteral("questionTitle"));
    setTextRole(heading, TextRole::titleMedium);
    layout->addWidget(heading);
    auto *body = new QLabel(question.text, dialog);
    body->setObjectName(QStringLiteral("questionText"));
    body->setWordWrap(true);
    body->setMaximumWidth(480);
    layout->addWidget(body);
    const DialogButtons buttons = addDialogButtons(dialog, layout, confirmLabel);
    buttons.accept->setObjectName(QStringLiteral("confirmButton"));
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

} // namespace kelzo::media
