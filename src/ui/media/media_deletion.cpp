/*
 * Deletes a batch of media images, words the failures as one message, and puts a yes/no question
 * to the user. MediaDetailPane::deleteEntry awaits the question first, then passes its image to
 * deleteMediaAssets, and builds the message only when the returned list has failures in it.
 */
#include "ui/media/media_deletion.h"

#include "core/layout/images/media_usage.h"
#include "ui/base/theme.h"
#include "ui/media/media_texts.h"
#include "ui/widgets/question_dialog.h"

#include <QDebug>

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
    // Both places are filled by one arg() call, so a title that itself contains “%2” is printed as
    // it is.
    for (const MediaDeleteFailure &failure : failures)
        named.append(QStringLiteral("“%1” (%2)").arg(failure.image.title, failure.reason));
    // Two failures in a run of five begin “Could not delete 2 of 5 images: ”; a run of one needs
    // no count.
    const QString head = total > 1 ? QStringLiteral("Could not delete %1 of %2 images: ").arg(failures.size()).arg(total)
                                   : QStringLiteral("Asset could not be deleted: ");
    return head + named.join(QStringLiteral(", "))
           + QStringLiteral(". The list shows what is stored now; check that the app's data folder is writable and try again.");
}

// The question and label are taken by value because the coroutine outlives the calling expression
// while the dialog is open.
QCoro::Task<bool> askMediaQuestion(QWidget *context, MediaQuestion question, QString confirmLabel)
{
    const Question asked{QStringLiteral("mediaQuestion"), question.title, question.text, confirmLabel};
    co_return co_await askQuestion(context, asked);
}

} // namespace kelzo::media
