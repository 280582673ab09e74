/*
 * Shows one stream over the whole parent window and turns stream failures into text fit for a
 * user. The kind of address picks the player: the widget on the shared cache, or an MJPEG viewer
 * that startMjpeg() builds along with its loading and error views. Both report to updateStatus(),
 * which works out the badge, the reconnecting overlay and the stacking from the player's present
 * state rather than from the signal. The MJPEG loading and error views lie outside the holder's
 * layout, so resizeEvent() has to size them.
 */
#include "ui/devices/kv719/stream_modal.h"

#include "core/common/log.h"
#include "core/devices/kv719/stream_address_kind.h"
#include "core/streams/stream_status.h"
#include "core/streams/stream_url.h"
#include "ui/base/theme.h"
#include "ui/devices/kv719/stream_cached_view.h"
#include "ui/streams/mjpeg_view.h"
#include "ui/streams/stream_overlay.h"
#include "ui/widgets/device_text.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

QLabel *label(const QString &text, int pixelSize, bool bold, const QString &colour, QWidget *parent)
{
    // Titles name ports, and a reason may quote the stream's server.
    auto *l = plainLabel(new QLabel(text, parent));
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    l->setPalette(palette);
    return l;
}

// Pictures sit on black whatever the theme.
void paintBlack(QWidget *view)
{
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
}

// The Material Icons font draws a whole name such as "error" as one glyph, so an icon is a label
// whose font is replaced; the colour set by label() stays.
QLabel *icon(const QString &name, int pixelSize, const QString &colour, QWidget *parent)
{
    auto *l = label(name, pixelSize, false, colour, parent);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(pixelSize);
    l->setFont(font);
    return l;
}

class TopBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The alpha falls from 204 at the top edge to 0 at the bottom, which keeps the white title
        // readable over a bright picture.
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, QColor(0, 0, 0, int(255 * 0.8)));
        fade.setColorAt(1, Qt::transparent);
        QPainter(this).fillRect(rect(), fade);
    }
};

class Badge : public QWidget
{
public:
    explicit Badge(QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 10, 4);
        layout->setSpacing(4);
        layout->addWidget(icon(QStringLiteral("play_arrow"), 14, QStringLiteral("white"), this));
        layout->addWidget(label(QStringLiteral("LIVE"), 12, true, QStringLiteral("white"), this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xE5, 0x39, 0x35));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(rect(), 4, 4);
    }
};

QWidget *mjpegLoadingView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    paintBlack(view);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *spinner = new QProgressBar(view);
    // An empty range makes the bar a busy indicator, as no measure of progress is at hand.
    spinner->setRange(0, 0);
    spinner->setFixedSize(32, 32);
    spinner->setTextVisible(false);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(label(QStringLiteral("Loading Stream..."), 16, false, QStringLiteral("#90EE90"), view), 0, Qt::AlignHCenter);
    layout->addStretch();
    return view;
}
} // namespace

QString shownStreamTrouble(const QString &error)
{
    // Compiled once. A match ends at white space, a quote or an angle bracket, so an address
    // quoted in a message stops before its closing quote.
    static const QRegularExpression address(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s\"'<>]+"));
    QString shown;
    // The end of the last address handled; the text between two addresses is copied from here.
    qsizetype from = 0;
    for (auto it = address.globalMatch(error); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += error.mid(from, match.capturedStart() - from);
        QString found = match.captured();
        // A sentence may end right after the address.
        QString tail;
        // Prepending keeps the order: for an address followed by ")." the full stop is taken
        // first, then the bracket, and the tail reads ")." again when it is put back.
        while (!found.isEmpty() && QStringLiteral(".,;:)]").contains(found.back())) {
            tail.prepend(found.back());
            found.chop(1);
        }
        QUrl url(found);
        // The match always holds "://", and the loop above cannot remove its slashes, so the
        // search in the other branch finds it. An address with no host, or one cut down to its
        // scheme, goes that way.
        if (url.isValid() && !url.host().isEmpty()) {
            url.setUserInfo(QString());
            url.setQuery(QString());
            url.setFragment(QString());
            found = url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
        } else {
            // Not an address it can take apart: only its scheme stays.
            found = found.left(found.indexOf(QLatin1String("://")) + 3) + QStringLiteral("…");
        }
        shown += found + tail;
        from = match.capturedEnd();
    }
    shown += error.mid(from);
    // The masking runs over the joined text, so it also covers what stands outside the addresses.
    // Trimming matters to setReason(), which hides the reason when the result is empty.
    return redactSecrets(shown).trimmed();
}

// The reason stays hidden until setReason() brings some text. Without `retry` no button is made
// and retryButton() returns null.
StreamErrorView::StreamErrorView(bool retry, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("streamErrorView"));
    paintBlack(this);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->addStretch();
    layout->addWidget(icon(QStringLiteral("error"), 48, QStringLiteral("red"), this), 0, Qt::AlignHCenter);
    layout->addWidget(label(QStringLiteral("Stream Error"), 18, false, QStringLiteral("red"), this), 0, Qt::AlignHCenter);
    m_reason = label(QString(), 13, false, QStringLiteral("#E0E0E0"), this);
    m_reason->setObjectName(QStringLiteral("streamErrorReason"));
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setMaximumWidth(560);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reason->hide();
    layout->addWidget(m_reason, 0, Qt::AlignHCenter);
    if (retry) {
        m_retry = new QPushButton(QStringLiteral("Retry"), this);
        m_retry->setObjectName(QStringLiteral("retryButton"));
        // In a dialog a push button is auto-default, and Enter could then press Retry unasked.
        m_retry->setAutoDefault(false);
        setAccent(m_retry);
        connect(m_retry, &QPushButton::clicked, this, &StreamErrorView::retryRequested);
        layout->addSpacing(6);
        layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

void StreamErrorView::setReason(const QString &reason)
{
    m_reason->setText(shownStreamTrouble(reason));
    m_reason->setVisible(!m_reason->text().isEmpty());
}

QString StreamErrorView::reason() const
{
    return m_reason->text();
}

QWidget *makeStreamErrorView(QWidget *parent)
{
    return new StreamErrorView(true, parent);
}

QWidget *makeStreamErrorSummary(QWidget *parent)
{
    return new StreamErrorView(false, parent);
}

StreamModal::StreamModal(const QString &address, const QString &title, StreamCache &cache, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is still hidden, so Qt holds the resize event back until show(); by then the
    // widgets that resizeEvent() places have all been made.
    if (parent && parent->window())
        setGeometry(parent->window()->geometry());
    const StreamAddressKind kind = streamAddressKind(address);
    if (kind.engine) {
        auto *view = new CachedStreamWidget(address, kind.label, cache, streams::BoxFit::contain, &makeStreamErrorView, this);
        connect(view, &CachedStreamWidget::shownChanged, this, &StreamModal::updateStatus);
        m_player = view;
    } else {
        auto *holder = new QWidget(this);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        // Has to be set before startMjpeg(), which takes the holder from m_player.
        m_player = holder;
        startMjpeg(address);
    }
    // The cache opening a failed stream again says so, as the previews do,
    // rather than leaving a black picture.
    m_status = new streams::StreamOverlay(QColor(0, 0, 0, int(255 * 0.54)), this);
    m_status->setObjectName(QStringLiteral("streamStatus"));
    // The overlay covers the whole window, so clicks must pass through it to close the modal.
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_status->setChrome(streams::StreamStatus::reconnecting, QStringLiteral("videocam"), false);
    m_status->hide();
    m_topBar = new TopBar(this);
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(16, 12, 8, 12);
    bar->addWidget(label(title, 20, true, QStringLiteral("white"), m_topBar));
    bar->addStretch();
    auto *close = new QToolButton(m_topBar);
    close->setText(QStringLiteral("close"));
    QFont closeFont(QStringLiteral("Material Icons"));
    closeFont.setPixelSize(28);
    close->setFont(closeFont);
    setButtonKind(close, ButtonKind::bare);
    QPalette closePalette = close->palette();
    closePalette.setColor(QPalette::ButtonText, Qt::white);
    close->setPalette(closePalette);
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    bar->addWidget(close);
    m_badge = new Badge(this);
    m_badge->setObjectName(QStringLiteral("liveBadge"));
    // Settles the first state: without this call the badge would show before any picture does.
    updateStatus();
}

// A Retry starts the viewer over: it has no way to reopen its connection.
void StreamModal::startMjpeg(const QString &address)
{
    QWidget *holder = m_player;
    // The error pointer is cleared at once because the error handler and updateStatus() both test
    // it; the other two get new values below. On the first call all three are null and the deletes
    // do nothing.
    delete m_mjpegError;
    m_mjpegError = nullptr;
    delete m_mjpegLoading;
    delete m_mjpeg;
    m_mjpeg = new streams::MjpegView(address, streams::BoxFit::contain, streams::kMjpegTimeout_ms, holder);
    holder->layout()->addWidget(m_mjpeg);
    QWidget *loading = mjpegLoadingView(holder);
    m_mjpegLoading = loading;
    // With the loading view as context, deleting it also cuts this connection, so the captured
    // pointer is not used afterwards.
    connect(m_mjpeg, &streams::MjpegView::loadingChanged, loading, [loading](bool l) { loading->setVisible(l); });
    connect(m_mjpeg, &streams::MjpegView::errorOccurred, this, [this, holder, loading, address](const QString &e) {
        qDebug().noquote() << QStringLiteral("Modal MJPEG Stream error: ") + streams::redactStreamUrl(e);
        loading->hide();
        // Only the first failure makes a view. Further errors before a Retry leave its reason as
        // it is.
        if (!m_mjpegError) {
            auto *error = new StreamErrorView(true, holder);
            error->setReason(e);
            // Started over once control returns to the loop: the button is inside the view that goes.
            connect(error, &StreamErrorView::retryRequested, this, [this, address] {
                // With the modal as context, the restart is dropped if the modal is destroyed
                // first.
                QTimer::singleShot(0, this, [this, address] {
                    startMjpeg(address);
                    updateStatus();
                });
            });
            m_mjpegError = error;
            m_mjpegError->setGeometry(holder->rect());
            m_mjpegError->show();
        }
        updateStatus();
    });
    connect(m_mjpeg, &streams::MjpegView::loadingChanged, this, &StreamModal::updateStatus);
    connect(m_mjpeg, &streams::MjpegView::pictureShown, this, &StreamModal::updateStatus);
    // The layout holds only the viewer, so the loading view can lie on top of it at the same size.
    loading->setGeometry(holder->rect());
    loading->show();
    loading->raise();
}

// The "LIVE" badge only over a playing picture; a reconnecting stream says so.
void StreamModal::updateStatus()
{
    bool live = false;
    bool reconnecting = false;
    if (auto *view = qobject_cast<CachedStreamWidget *>(m_player)) {
        live = view->showsPicture();
        reconnecting = view->isReconnecting();
    } else if (m_mjpeg) {
        // A viewer may still hold its last picture after a failure, so the error view is tested as
        // well: with it up, the stream does not count as live.
        live = !m_mjpegError && !m_mjpeg->isLoading() && !m_mjpeg->picture().isNull();
    }
    // The null checks allow a call while the constructor is still making these widgets; its own
    // call at the end catches up.
    if (m_badge)
        m_badge->setVisible(live);
    if (m_status) {
        m_status->setVisible(reconnecting);
        if (reconnecting)
            m_status->raise();
    }
    // Comes last, since raising the overlay would otherwise put it over the title and the close
    // button.
    if (m_topBar)
        m_topBar->raise();
}

// Qt passes a press up from a child that does not accept it, so clicks on the picture area arrive
// here, while Retry and the close button keep theirs. Closing also deletes the dialog.
void StreamModal::mousePressEvent(QMouseEvent *)
{
    close();
}

void StreamModal::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void StreamModal::resizeEvent(QResizeEvent *)
{
    m_player->setGeometry(rect());
    // Having a layout of their own is what marks the loading and error views here; the MJPEG
    // viewer itself is sized by the holder's layout.
    for (QWidget *child : m_player->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->layout() || child->styleSheet().contains(QLatin1String("background: black")))
            child->setGeometry(m_player->rect());
    m_status->setGeometry(rect());
    m_topBar->setGeometry(0, 0, width(), 64);
    m_badge->adjustSize();
    // The badge is fitted first because its width sets its place: 70 pixels wide in a window of
    // 1280, it starts at 1194, 16 from the right edge. The 80 puts it 16 below the 64-pixel bar.
    m_badge->move(width() - 16 - m_badge->width(), 80);
}

} // namespace kelzo::kv719
