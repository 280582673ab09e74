#pragma once

// Deleting images of the media library and saying what went wrong: each
// image is deleted on its own, so one that fails leaves the others deleted,
// and the failures are named.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QWidget;

namespace kelzo::layout {
class LayoutImageStore;
class MediaCatalogRepository;
} // namespace kelzo::layout

namespace kelzo::media {

struct MediaQuestion;

struct MediaToDelete {
    QString sha;
    QString title;
};

struct MediaDeleteFailure {
    MediaToDelete image;
    QString reason;
};

// Deletes the images one after another, in the given order.
QList<MediaDeleteFailure> deleteMediaAssets(layout::LayoutImageStore &store, layout::MediaCatalogRepository &catalog,
                                            const QList<MediaToDelete> &images);
// "Could not delete “A” (reason) and “B” (reason). …" for the failures of a run of `total`.
QString deleteFailureText(const QList<MediaDeleteFailure> &failures, int total);

// The question in a dialog over the context's window: "Cancel" answers no,
// the confirming button yes; closing it answers no.
QCoro::Task<bool> askMediaQuestion(QWidget *context, MediaQuestion question, QString confirmLabel);

} // namespace kelzo::media
