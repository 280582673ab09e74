/*
 * Turns an open-ended browse into one with a time limit; context becomes the parent of the running
 * browse, so destroying it ends the browse and drops the callbacks still to come.
 */
#include "platform/dns_sd.h"

#include "platform/kelzo_exception.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace kelzo {

void DnsSdBrowser::browse(const QString &type, int duration_ms, QObject *context,
                          std::function<void(const DnsSdService &)> found, std::function<void()> done)
{
    std::unique_ptr<DnsSdBrowse> running;
    try {
        running = startBrowse({type});
    } catch (const KelzoException &e) {
        qDebug().noquote() << "DnsSd: cannot browse" << type << "-" << e.message();
        // Put off to the event loop, so that done never runs before this method has returned, just
        // as when browsing starts.
        QTimer::singleShot(0, context, [done] {
            if (done)
                done();
        });
        return;
    }
    DnsSdBrowse *browse = running.release();
    browse->setParent(context);
    QObject::connect(browse, &DnsSdBrowse::serviceResolved, context, [found](const DnsSdService &service) {
        if (found)
            found(service);
    });
    // The browse is the timer's context: if it is destroyed early, done is not called.
    QTimer::singleShot(duration_ms, browse, [browse, done] {
        browse->stop();
        browse->deleteLater();
        if (done)
            done();
    });
}

} // namespace kelzo
