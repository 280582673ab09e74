/*
 * Stacks three states of the page (loading, error and viewer) and picks between them from a ready
 * flag and an error text. The constructor builds the widgets and then starts the load. The
 * document view answers through two callbacks, one for its status and one for its page, and these
 * update the page count and the current page. Keys, the wheel and the slider end in a jump on the
 * document view. refreshState carries the fields to the widgets, so a change to one of them has to
 * be followed by a call to it.
 */
#include "ui/widgets/pdf_view_page.h"

#include "core/app/app_context.h"
#include "platform/app_paths.h"
#include "platform/kelzo_exception.h"
#include "platform/pdf_engine.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "ui/base/theme.h"
#include "ui/widgets/about_dialog.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/material_icon.h"

#include <QAbstractScrollArea>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>

namespace kelzo {

namespace {

// A swipe or a quick spin sends many wheel events. With events at 0, 100 and 300 ms, the first and
// the last may turn a page and the middle one is dropped.
constexpr int kWheelTurnGap_ms = 280;
// How long further turns are refused after a jump made by turnPage.
constexpr int kTurn_ms = 200;

// Gives the text after the last slash, so "/docs/a.pdf" gives "a.pdf"; a path without a slash
// comes back whole.
QString lastSegment(const QString &path)
{
    return path.section(u'/', -1);
}

} // namespace

// The base class gets a placeholder title that setTitle replaces at once. The widgets have to
// exist before the closing refreshState, which writes to the stack, the error label and the
// indicator without testing them.
MyPDFView::MyPDFView(AppContext &context, const QString &path, const QString &title, QWidget *parent)
    : PageScaffold(QStringLiteral("Not Found"), parent), m_context(context), m_path(path)
{
    setObjectName(QStringLiteral("pdfViewPage"));
    qDebug().noquote() << "pdf view==get " + path;
    qDebug().noquote() << "pdf title== " + title;
    setTitle(title);
    titleLabel()->setProperty("compactTitle", true);
    const ColorScheme c = colorScheme();

    m_indicator = new QToolButton;
    m_indicator->setObjectName(QStringLiteral("pageIndicator"));
    m_indicator->setAutoRaise(true);
    connect(m_indicator, &QToolButton::clicked, this, &MyPDFView::showPageMenu);
    addAction(m_indicator);
    auto *shareButton = new QToolButton;
    shareButton->setObjectName(QStringLiteral("shareButton"));
    shareButton->setAutoRaise(true);
    shareButton->setToolTip(QStringLiteral("Share"));
    shareButton->setIcon(materialIcon(QStringLiteral("share"), c.primary));
    connect(shareButton, &QToolButton::clicked, this, &MyPDFView::share);
    addAction(shareButton);

    auto *bodyWidget = new QWidget;
    bodyWidget->setAutoFillBackground(true);
    auto *bodyLayout = new QVBoxLayout(bodyWidget);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // refreshState selects the states by number, so the order of the addWidget calls on this stack
    // matters: 0 is loading, 1 is the error and 2 is the viewer.
    m_states = new QStackedWidget(bodyWidget);
    bodyLayout->addWidget(m_states);

    // Loading.
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new BusySpinner(loading, c.primary), 0, Qt::AlignHCenter);
    auto *loadingText = new QLabel(QStringLiteral("Loading PDF..."), loading);
    loadingText->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(loadingText);
    m_loadingFile = new QLabel(QStringLiteral("File: ") + lastSegment(path), loading);
    m_loadingFile->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(m_loadingFile);
    loadingLayout->addStretch(1);
    m_states->addWidget(loading);

    // Error.
    auto *error = new QWidget;
    auto *errorLayout = new QVBoxLayout(error);
    errorLayout->addStretch(1);
    auto *errorIcon = new QLabel(error);
    errorIcon->setPixmap(materialIconPixmap(QStringLiteral("error"), 48, Qt::red));
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    auto *errorTitle = new QLabel(QStringLiteral("Error loading PDF"), error);
    errorTitle->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(errorTitle);
    m_errorLabel = new QLabel(error);
    m_errorLabel->setObjectName(QStringLiteral("pdfErrorText"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    errorLayout->addWidget(m_errorLabel);
    auto *retry = new QPushButton(QStringLiteral("Retry"), error);
    retry->setObjectName(QStringLiteral("retryButton"));
    // With the old text cleared and the page not ready, refreshState goes back to the loading
    // state; the new attempt then ends in either the error or the viewer state.
    connect(retry, &QPushButton::clicked, this, [this] {
        m_errorText.clear();
        refreshState();
        initializePdfController();
    });
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    m_states->addWidget(error);

    // Ready: the viewer, or the document's own error in place of its pages.
    auto *ready = new QWidget;
    auto *readyLayout = new QVBoxLayout(ready);
    readyLayout->setContentsMargins(0, 0, 0, 0);
    m_documentError = new QLabel(ready);
    m_documentError->setObjectName(QStringLiteral("pdfDocumentError"));
    m_documentError->setAlignment(Qt::AlignCenter);
    m_documentError->setWordWrap(true);
    m_documentError->hide();
    // The engine is opened with the first document shown; where it cannot be,
    // the page says why in place of the document.
    try {
        m_document.reset(pdfEngine().createView(ready));
    } catch (const KelzoException &e) {
        // The message is only kept here. initializePdfController shows it later, after it has
        // checked the file.
        m_engineError = e.message();
    }
    // Without an engine view m_viewer stays null, which showEvent and eventFilter test before they
    // use it.
    if (m_document) {
        m_viewer = m_document->widget();
        m_viewer->setObjectName(QStringLiteral("pdfViewer"));
        m_viewer->setFocusPolicy(Qt::StrongFocus);
        // Key presses arrive at the viewer itself but wheel events at its viewport, so the filter
        // has to sit on both.
        m_viewer->installEventFilter(this);
        m_viewer->viewport()->installEventFilter(this);
        readyLayout->addWidget(m_viewer);
        // Both callbacks are in place before load is called, so no report from the document is
        // missed.
        m_document->statusChanged = [this](PdfDocumentView::Status status) { documentStatusChanged(status); };
        m_document->pageChanged = [this](int page) { pageChanged(page); };
    }
    // The label shares the viewer's state: when a document fails to open, the viewer is hidden and
    // this label shows while the stack stays at index 2.
    readyLayout->addWidget(m_documentError);
    m_states->addWidget(ready);

    // The help button floats over the lower right corner of the body.
    auto *help = new QToolButton(bodyWidget);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setIcon(materialIcon(QStringLiteral("help"), Qt::black));
    help->setIconSize(QSize(24, 24));
    help->setFixedSize(56, 56);
    setButtonKind(help, ButtonKind::floating);
    // Each click makes a new dialog. open() returns at once, so the dialog lives on the heap and
    // deletes itself when closed.
    connect(help, &QToolButton::clicked, this, [this] {
        auto *about = new About(m_context, this);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->open();
    });
    // The help button is in no layout; eventFilter places it whenever the body is resized. The
    // filter goes on before setBody so that the first resize is seen too.
    bodyWidget->installEventFilter(this);
    help->raise();
    setBody(bodyWidget);

    refreshState();
    initializePdfController();
}

MyPDFView::~MyPDFView() = default;

// Runs at construction and again on Retry. The file is checked before the engine, so when both are
// absent the message is about the file.
void MyPDFView::initializePdfController()
{
    qDebug().noquote() << "Initializing PDF controller for: " + m_path;
    if (!QFileInfo(m_path).isFile()) {
        failLoading(QStringLiteral("PDF file does not exist: ") + m_path);
        return;
    }
    // The view is created once, in the constructor, so a stored engine message comes back here on
    // a retry.
    if (!m_document) {
        failLoading(m_engineError);
        return;
    }
    qDebug().noquote() << "PDF controller created";
    // Set before load, so that a status report arriving during that call already finds the viewer
    // state chosen. Until the page count is known the indicator still reads "Loading...".
    m_ready = true;
    refreshState();
    qDebug().noquote() << "PDF controller ready, waiting for document to load...";
    m_document->load(m_path);
}

// The prefix keeps m_errorText from being empty even for an empty message. That matters because
// refreshState takes an empty text to mean loading.
void MyPDFView::failLoading(const QString &message)
{
    m_errorText = QStringLiteral("Exception: ") + message;
    m_ready = false;
    refreshState();
    qWarning().noquote() << "PDF initialization error: " + m_errorText;
}

// Reached from the document view's callback. Statuses other than Ready and Error change no field
// and just refresh the widgets.
void MyPDFView::documentStatusChanged(PdfDocumentView::Status status)
{
    switch (status) {
    case PdfDocumentView::Status::Ready:
        m_pageCount = m_document->pageCount();
        // Set directly as well as through the jump below, so the indicator shows page 1 without
        // waiting for a page report.
        m_currentPage = 0;
        m_document->fitToView();
        m_document->jumpTo(0);
        qDebug().noquote() << QStringLiteral("Document loaded: %1 pages, starting at page 1").arg(m_pageCount);
        // The viewer needs the focus for its key presses to reach eventFilter.
        m_viewer->setFocus();
        break;
    // m_ready stays true, so the message appears in the viewer state and not in the error state
    // with its Retry button. On a first load the page count is still 0, which makes turnPage and
    // jumpToPageNumber return early.
    case PdfDocumentView::Status::Error: {
        const QString text = QStringLiteral("Could not open the document (%1)").arg(m_document->errorName());
        m_documentError->setText(text);
        m_documentError->show();
        m_viewer->hide();
        qWarning().noquote() << "PDF document error: " + text;
        break;
    }
    default:
        break;
    }
    refreshState();
}

// turnPage and jumpToPageNumber leave m_currentPage alone and rely on this report to move it. For
// index 4 of 12 pages the log reads "received 5, using 4 (displayed as 5/12)".
void MyPDFView::pageChanged(int zeroBased)
{
    const int p = zeroBased + 1;
    m_currentPage = zeroBased;
    qDebug().noquote() << QStringLiteral("page change: received %1, using %2 (displayed as %1/%3)")
                              .arg(p)
                              .arg(p - 1)
                              .arg(m_pageCount);
    refreshState();
}

// Requests are refused while no pages are known, during a turn, and past either end: on page index
// 0 a delta of -1 gives target -1 and nothing happens.
void MyPDFView::turnPage(int delta, bool fromWheel)
{
    if (!m_ready || m_pageCount <= 0 || m_turning || delta == 0)
        return;
    if (fromWheel) {
        // The timer is invalid until the first wheel turn, which therefore passes. It starts
        // before the range check, so a wheel event at the last page also opens a new gap.
        if (m_lastWheelTurn.isValid() && m_lastWheelTurn.elapsed() < kWheelTurnGap_ms)
            return;
        m_lastWheelTurn.start();
    }
    const int target = m_currentPage + delta;
    if (target < 0 || target >= m_pageCount)
        return;
    // One turn at a time: requests during a turn are dropped, not queued.
    m_turning = true;
    m_document->jumpTo(target);
    // The page is the timer's context object, so the callback is dropped if the page is destroyed
    // within the 200 ms.
    QTimer::singleShot(kTurn_ms, this, [this] { m_turning = false; });
}

// This path does not look at m_turning, so Home and End work during a turn. With no pages, End
// passes 0 and the range check refuses it.
void MyPDFView::jumpToPageNumber(int page)
{
    if (!m_ready || m_pageCount <= 0 || page < 1 || page > m_pageCount)
        return;
    m_document->jumpTo(page - 1);
}

// The stored page is zero-based and the text one-based: index 4 of 12 pages gives "5/12".
QString MyPDFView::pageIndicatorText() const
{
    return m_pageCount < 1 ? QStringLiteral("Loading...") : QStringLiteral("%1/%2").arg(m_currentPage + 1).arg(m_pageCount);
}

// The ready flag wins over the error text; the text decides between loading and error only while
// the page is not ready.
void MyPDFView::refreshState()
{
    if (m_ready)
        m_states->setCurrentIndex(2);
    else
        m_states->setCurrentIndex(m_errorText.isEmpty() ? 0 : 1);
    m_errorLabel->setText(m_errorText);
    m_indicator->setText(pageIndicatorText());
    Q_EMIT stateChanged();
}

// Before the page count is known the menu has no slider, since there is no range to give it.
void MyPDFView::showPageMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_pageCount > 0) {
        auto *slider = new QSlider(Qt::Horizontal, menu);
        slider->setObjectName(QStringLiteral("pageSlider"));
        slider->setRange(1, m_pageCount);
        slider->setValue(m_currentPage + 1);
        slider->setMinimumWidth(200);
        // Connected after the range and value are set, so opening the menu causes no jump. The
        // page field is updated here as well, which lets the indicator follow a drag without
        // waiting for the page report.
        connect(slider, &QSlider::valueChanged, this, [this](int value) {
            if (value >= 1 && value <= m_pageCount) {
                m_document->jumpTo(value - 1);
                m_currentPage = value - 1;
                refreshState();
            }
        });
        auto *action = new QWidgetAction(menu);
        // The action takes ownership of the slider, and the menu owns the action, so closing the
        // menu frees them together.
        action->setDefaultWidget(slider);
        menu->addAction(action);
    }
    menu->popup(m_indicator->mapToGlobal(QPoint(0, m_indicator->height())));
}

// A path ending in "/manual" is shared as "manual.pdf", so that the receiver sees the file type.
void MyPDFView::share()
{
    QString name = lastSegment(m_path);
    if (!m_path.endsWith(QStringLiteral(".pdf")))
        name += QStringLiteral(".pdf");
    const QString copy = m_context.paths().temporary() + u'/' + name;
    // QFile::copy refuses to overwrite, so a copy left by an earlier share has to go first. The
    // result is ignored because there is often nothing to remove.
    QFile::remove(copy);
    if (!QFile::copy(m_path, copy)) {
        qWarning().noquote() << "error share: could not copy " + m_path + " to " + copy;
        return;
    }
    // The platform may offer no share sheet, and an empty answer from shareFile counts as not
    // shared; both end in the same warning.
    auto *sheet = m_context.platform().get<ShareSheet>();
    if (!sheet || sheet->shareFile(copy).isEmpty())
        qWarning().noquote() << "error share: no share sheet took " + copy;
}

// Returns true for a page key even when the turn itself was refused, so the viewer does not scroll
// by that key instead.
bool MyPDFView::handlePageKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        turnPage(+1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        turnPage(-1);
        return true;
    case Qt::Key_Home:
        jumpToPageNumber(1);
        return true;
    case Qt::Key_End:
        jumpToPageNumber(m_pageCount);
        return true;
    default:
        return false;
    }
}

// Key presses with a modifier go to the base class, as do keys that handlePageKey does not know.
void MyPDFView::keyPressEvent(QKeyEvent *event)
{
    // Keys that a control of the page (its back or share button) left alone
    // still turn pages; Space stays with the focused button.
    if (event->key() != Qt::Key_Space && event->modifiers() == Qt::NoModifier && handlePageKey(event->key()))
        return;
    PageScaffold::keyPressEvent(event);
}

void MyPDFView::showEvent(QShowEvent *event)
{
    PageScaffold::showEvent(event);
    // The viewer takes the keyboard when the page shows, so the keys work at once.
    if (m_viewer)
        QTimer::singleShot(0, m_viewer, [viewer = m_viewer] {
            // This runs one pass of the event loop later, when the stack may be showing another
            // state; a hidden viewer is left without focus. The viewer is also the context object,
            // so the call is dropped if it has been deleted.
            if (viewer->isVisible())
                viewer->setFocus(Qt::OtherFocusReason);
        });
}

// Serves three objects: the body for resizing, the viewer for keys and its viewport for the wheel.
// A resize is not consumed, so normal handling goes on.
bool MyPDFView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == body()) {
        if (auto *help = body()->findChild<QToolButton *>(QStringLiteral("helpButton"))) {
            // Keeps a margin of 16 pixels: in a body of 800 by 600 the 56 pixel button goes to
            // (728, 528).
            help->move(body()->width() - help->width() - 16, body()->height() - help->height() - 16);
            help->raise();
        }
    }
    // Comes after the resize step, so the help button is placed even without an engine, and before
    // viewport() is called on the viewer.
    if (!m_viewer)
        return PageScaffold::eventFilter(watched, event);
    if (watched == m_viewer && event->type() == QEvent::KeyPress && handlePageKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    if (watched == m_viewer->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Pixel deltas are preferred and angle deltas are the fallback. The larger axis then
        // decides, the vertical one on a tie: (0, -120) gives -120 and turns one page forward.
        const QPoint d = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
        // Qt's deltas are positive for scrolling up or left; down and right go forward.
        const int delta = qAbs(d.y()) >= qAbs(d.x()) ? d.y() : d.x();
        if (delta != 0)
            turnPage(delta < 0 ? +1 : -1, true);
        // The event is consumed even when no turn followed, which keeps the viewer from scrolling
        // on its own.
        return true;
    }
    return PageScaffold::eventFilter(watched, event);
}

} // namespace kelzo
