#include "ui/base/screen_fit.h"

#include "ui/base/popup_menu.h"
#include "ui/base/theme.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace kelzo {

namespace {

// Where a fitted window goes: where its owner put it, kept inside the area
// as far as it lets; or, its frame now known, wherever keeps the frame inside.
enum class Placement { whereItWasPut, frameInside };
void fitWindow(QWidget *window, Placement placement);

QRect availableFor(const QWidget *window)
{
    const QWidget *anchor = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen *screen = anchor->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame the platform tells around a window, or none while it does not
// know it. On X11, while the window manager takes the window into its frame,
// the platform can tell sides that are less than nothing (the window measured
// against a frame not yet grown to hold it); such a frame is not known yet.
QMargins knownFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return {};
    const QMargins frame = handle->frameMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return {};
    return frame;
}

bool fits(const QSize &size, const QRect &available)
{
    return size.width() <= available.width() && size.height() <= available.height();
}

// The dialog's content moves into a scroll area that fills the dialog, so a
// dialog made smaller than its content keeps every control in reach. The
// width the scroll bar takes, or 0 when the content scrolls already.
int scrollContent(QDialog *dialog)
{
    QLayout *layout = dialog->layout();
    if (!layout || dialog->findChild<QScrollArea *>(QStringLiteral("dialogScreenFit"), Qt::FindDirectChildrenOnly))
        return 0;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dialogContent"));
    // Takes the layout and the widgets it holds from the dialog.
    content->setLayout(layout);
    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("dialogScreenFit"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // The dialog's own background shows through.
    setTransparent(scroll);
    setTransparent(scroll->viewport());
    setTransparent(content);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    return scroll->verticalScrollBar()->sizeHint().width();
}

// Fits its window again once the platform tells the frame around it: on X11
// the window manager gives the frame its size only once the window is
// mapped, after the first fit, which could then not count it. The frame is
// then kept inside the area, the window made smaller where it must. Moves and
// sizes the user makes after that are left alone.
class FrameFit : public QObject
{
public:
    static void watch(QWidget *window)
    {
        if (!window->findChild<QObject *>(QStringLiteral("kelzoFrameFit"), Qt::FindDirectChildrenOnly))
            new FrameFit(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent() || m_queued)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            // After the event: the window may be in the middle of a change.
            m_queued = true;
            QMetaObject::invokeMethod(this, [this] { look(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit FrameFit(QWidget *window) : QObject(window)
    {
        setObjectName(QStringLiteral("kelzoFrameFit"));
        window->installEventFilter(this);
    }

    void look()
    {
        m_queued = false;
        auto *window = static_cast<QWidget *>(parent());
        if (!window->isVisible() || !window->windowHandle()
            || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            return;
        const QMargins frame = knownFrame(window);
        if (frame.isNull()) {
            // The window manager tells the frame without a word to the
            // window: the events above may all have passed before it does.
            // Look again shortly, for a while after the window shows.
            if (m_looksLeft > 0) {
                --m_looksLeft;
                m_queued = true;
                QTimer::singleShot(kLookAgain_ms, this, [this] { look(); });
            } else {
                // No frame to wait for here: nothing more to look at.
                deleteLater();
            }
            return;
        }
        fitWindow(window, Placement::frameInside);
        // The frame is known: what it does from here on is the user's.
        deleteLater();
    }

    static constexpr int kLookAgain_ms = 100;
    bool m_queued = false;
    // Five seconds of looking again; a platform that draws no frame tells
    // none for ever.
    int m_looksLeft = 50;
};

class DialogScreenFit : public QObject
{
public:
    explicit DialogScreenFit(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("kelzoDialogScreenFit")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow()) {
                fitWindowToScreen(dialog);
                FrameFit::watch(dialog);
            }
        return false;
    }
};

// Fits its window once more as it first shows, when the platform has made
// the window and may know the frame around it, or, where the size it was
// meant to have does not fit the area, opens it maximised: the window
// manager then puts the frame inside the area itself. A window resized
// meanwhile keeps the size it was given.
class FirstShowFit : public QObject
{
public:
    FirstShowFit(QWidget *window, QSize given, bool maximise)
        : QObject(window), m_given(given), m_maximise(maximise)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            if (auto *window = static_cast<QWidget *>(watched); window->size() == m_given) {
                if (m_maximise)
                    window->setWindowState(window->windowState() | Qt::WindowMaximized);
                else
                    fitWindowToScreen(window);
                FrameFit::watch(window);
            }
            deleteLater();
        }
        return false;
    }

private:
    QSize m_given;
    bool m_maximise;
};

} // namespace

QRect fittedGeometry(const QRect &available, const QSize &wanted)
{
    const QSize size = wanted.boundedTo(available.size());
    return QRect(available.x() + (available.width() - size.width()) / 2,
                 available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
}

void openWithinScreen(QWidget *window, const QSize &wanted)
{
    const QRect available = availableFor(window);
    if (available.isEmpty()) {
        window->resize(wanted);
        return;
    }
    const QRect geometry = fittedGeometry(available, wanted);
    window->setGeometry(geometry);
    new FirstShowFit(window, geometry.size(), !fits(wanted, available));
}

void fitWindowToScreen(QWidget *window)
{
    fitWindow(window, Placement::whereItWasPut);
}

namespace {

void fitWindow(QWidget *window, Placement placement)
{
    const QRect available = availableFor(window);
    if (available.isEmpty())
        return;
    const QMargins frame = knownFrame(window);
    const QRect room = available.marginsRemoved(frame);
    QSize size = window->size();
    // Beside its content, the scroll bar.
    if (auto *dialog = qobject_cast<QDialog *>(window); dialog && !fits(dialog->minimumSize(), room))
        size.rwidth() += scrollContent(dialog);
    if (!fits(size, room)) {
        window->setMinimumSize(window->minimumSize().boundedTo(room.size()));
        size = size.boundedTo(room.size());
        window->resize(size);
    }
    // A window placed by its owner stays where it was put, as far as the
    // area lets it; a dialog that was not is centred over its window, and
    // kept inside the area, by the dialog itself until its frame is known.
    if (window->testAttribute(Qt::WA_Moved) || placement == Placement::frameInside) {
        const QRect placed(placeInside(room, size, window->geometry().topLeft()), size);
        if (placed != window->geometry())
            window->setGeometry(placed);
    }
}

} // namespace

void keepDialogsOnScreen()
{
    if (qApp->findChild<QObject *>(QStringLiteral("kelzoDialogScreenFit"), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new DialogScreenFit(qApp));
}

} // namespace kelzo
