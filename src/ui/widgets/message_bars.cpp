/*
 * Shows short messages in two separate layers: bars that belong to one page, and overlays laid
 * over the whole shell window. No list of either is kept. Page bars are found again by object name
 * among the page's direct children, overlays by a property searched for in every top-level window.
 * A new page bar replaces the page's previous one, and the functions that create overlays first
 * close those already open. Closing means hiding at once and deleting later, so lookups have to
 * allow for hidden widgets that still exist.
 */
#include "ui/widgets/message_bars.h"

#include "core/common/error_text.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/device_text.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace kelzo {

namespace {

// The object name by which a page's bar is found again, so a bar without it would be neither
// replaced nor cleared.
const char *const kPageBarName = "pageMessageBar";
// Overlay bars and the loading overlay carry this property until they are closed.
const char *const kOverlayProperty = "kelzoOverlay";

// Decides whether a bar gets a "Dismiss" button. The timer itself is started separately, through
// closeAfter.
enum class Stay { timed, untilDismissed };

// Keeps a child widget laid over its host: along the bottom edge or over the
// whole host, following the host's size.
class HostFollower : public QObject
{
public:
    // The margin matters only for bottom; fill covers the host edge to edge.
    enum class Place { bottom, fill };
    // The follower is owned by the child and goes with it, so callers create it without keeping a
    // pointer. The child must already have its parent, because the filter is installed on that
    // parent here.
    HostFollower(QWidget *child, Place place, int margin) : QObject(child), m_child(child), m_place(place), m_margin(margin)
    {
        child->parentWidget()->installEventFilter(this);
        place_();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A layout request counts as well as a resize, since a layout change can move the bottom
        // navigation while the host keeps its size.
        if (watched == m_child->parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            place_();
        // The host still has to handle the event itself, so it is never swallowed.
        return false;
    }

private:
    void place_()
    {
        QWidget *host = m_child->parentWidget();
        const QRect area = host->rect();
        if (m_place == Place::fill) {
            m_child->setGeometry(area);
        } else {
            // Above the bottom navigation of the page under it, never over it.
            int bottom = area.bottom() + 1;
            // Of several visible navigation bars the highest one sets the limit. Hidden ones and
            // those in another window are passed over.
            for (QWidget *nav : host->findChildren<QWidget *>(QStringLiteral("bottomNavigation")))
                if (nav->isVisible() && nav->window() == host->window()) {
                    bottom = qMin(bottom, nav->mapTo(host, QPoint(0, 0)).y());
                }
            const int width = area.width() - 2 * m_margin;
            // Wrapped text needs more height as the width shrinks, so the height is asked for at
            // the final width, with 48 as the least.
            const int height = qMax(48, m_child->hasHeightForWidth() ? m_child->heightForWidth(width)
                                                                     : m_child->sizeHint().height());
            // On a host of 400 x 800 with a margin of 8, a bar 48 high is 384 wide and starts at
            // 800 - 48 - 8 = 744. With navigation starting at 740 it moves up to 684.
            m_child->setGeometry(area.left() + m_margin, bottom - height - m_margin, width, height);
        }
        // Widgets added to the host later would otherwise lie on top of the child.
        m_child->raise();
    }

    QWidget *m_child;
    Place m_place;
    int m_margin;
};

// The one message bar: opaque, white text, and a "Dismiss" button when it
// stays until the user closes it.
class Bar : public QFrame
{
public:
    Bar(QWidget *host, const QString &text, Stay stay) : QFrame(host)
    {
        setProperty("messageBar", true);
        setAttribute(Qt::WA_StyledBackground);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 10, 8, 10);
        // A message may quote a name or an answer that a device sent.
        m_label = plainLabel(new QLabel(text, this));
        m_label->setObjectName(QStringLiteral("messageText"));
        m_label->setWordWrap(true);
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setTextRole(m_label, TextRole::onBar);
        layout->addWidget(m_label, 1);
        if (stay == Stay::untilDismissed) {
            auto *dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
            dismiss->setObjectName(QStringLiteral("dismissButton"));
            // In a dialog a push button is an auto default button, and Enter could then press
            // "Dismiss" by accident.
            dismiss->setAutoDefault(false);
            layout->addWidget(dismiss, 0, Qt::AlignVCenter);
            // The bar is deleted later, not at once, because this runs inside the click of its own
            // child button.
            connect(dismiss, &QPushButton::clicked, this, [this] {
                hide();
                setProperty(kOverlayProperty, false);
                deleteLater();
            });
        }
    }
    QString text() const { return m_label->text(); }

protected:
    QLabel *m_label;
};

// Also returns widgets that are hidden and waiting for deletion, if they still carry the property.
// Callers that want only visible ones check isHidden themselves.
QList<QWidget *> overlays()
{
    QList<QWidget *> list;
    for (QWidget *window : QApplication::topLevelWidgets())
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->property(kOverlayProperty).toBool())
                list.append(w);
    return list;
}

void closeAfter(QWidget *widget, int seconds)
{
    // The widget is the timer's context, so if it is deleted earlier the callback never runs on a
    // dead pointer.
    QTimer::singleShot(seconds * 1000, widget, [widget] {
        widget->hide();
        widget->deleteLater();
    });
}

class OverlayBar : public Bar
{
public:
    using Bar::Bar;

protected:
    // A press that reaches the bar closes all overlays, this one included. Deletion is deferred,
    // so the bar outlives its own handler.
    void mousePressEvent(QMouseEvent *) override { closeAllSnackbars(); }
};

// Dims and blocks the shell; the pages beneath are blurred while it shows.
// With a cancel action it has a "Cancel" button, and a tap elsewhere on it
// says that the work goes on instead of doing nothing.
class LoadingOverlay : public QWidget
{
public:
    LoadingOverlay(QWidget *host, const QString &message, std::function<void()> onCancel = {})
        : QWidget(host), m_onCancel(std::move(onCancel))
    {
        setObjectName(QStringLiteral("loadingOverlay"));
        // The overlay needs a focus policy to take the keyboard, which is how keyPressEvent can
        // keep keys from the shell.
        setFocusPolicy(Qt::StrongFocus);
        auto *layout = new QVBoxLayout(this);
        layout->addStretch(1);
        auto *spinner = new BusySpinner(this);
        spinner->setFixedSize(50, 50);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        m_text = plainLabel(new QLabel(message, this));
        m_text->setObjectName(QStringLiteral("loadingMessage"));
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setWordWrap(true);
        setTextRole(m_text, TextRole::onBar);
        m_text->setVisible(!message.isEmpty());
        layout->addWidget(m_text);
        // Without a cancel action neither the button nor the note exists, and m_note stays null.
        if (m_onCancel) {
            m_note = new QLabel(QStringLiteral("Still working on it. Press Cancel to stop and choose something else."), this);
            m_note->setObjectName(QStringLiteral("loadingNote"));
            m_note->setAlignment(Qt::AlignCenter);
            m_note->setWordWrap(true);
            setTextRole(m_note, TextRole::onBar);
            m_note->hide();
            layout->addWidget(m_note);
            auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
            cancel->setObjectName(QStringLiteral("loadingCancelButton"));
            layout->addWidget(cancel, 0, Qt::AlignHCenter);
            connect(cancel, &QPushButton::clicked, this, [this] {
                // The callback is copied first because closing marks this overlay for deletion;
                // the copy stays valid even if the overlay goes while the callback runs.
                const std::function<void()> onCancel = m_onCancel;
                // Closing comes before the callback, so that a message or overlay opened by the
                // callback is not closed straight away.
                closeAllSnackbars();
                // An exception must not pass from a slot into Qt's event handling, so a failed
                // cancel is logged here.
                try {
                    onCancel();
                } catch (const std::exception &e) {
                    qWarning().noquote() << "loading overlay: cancel failed: " + errorText(e);
                }
            });
        }
        layout->addStretch(1);
        // The blur goes on the parent of the navigator's top page, not on the host: an effect on
        // the host would blur this overlay too, as its child.
        if (auto *nav = Navigator::within(host); nav && nav->top() && nav->top()->parentWidget()) {
            m_blurred = nav->top()->parentWidget();
            auto *blur = new QGraphicsBlurEffect(m_blurred);
            blur->setBlurRadius(6);
            m_blurred->setGraphicsEffect(blur);
        }
    }
    ~LoadingOverlay() override
    {
        if (m_blurred)
            m_blurred->setGraphicsEffect(nullptr);
    }
    void setMessage(const QString &message)
    {
        m_text->setText(message);
        // An empty message hides the label, so no blank line is left under the spinner.
        m_text->setVisible(!message.isEmpty());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 160));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // An accepted press goes no further, so the widgets behind the overlay do not receive it.
        event->accept();
        if (m_note)
            m_note->show();
    }
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }

private:
    std::function<void()> m_onCancel;
    QLabel *m_text = nullptr;
    QLabel *m_note = nullptr;
    QPointer<QWidget> m_blurred;
};

} // namespace

// Climbs from the widget to the one that sits directly in a navigator's stack. The stack is
// recognised by the property being set at all, whatever its value. Without such a stack the result
// is the widget's window, and null gives null.
QWidget *pageOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (stack && stack->property("kelzoNavigator").isValid())
            return w;
    }
    return widget ? widget->window() : nullptr;
}

QWidget *shellWindow()
{
    // The window whose navigator shows a page: the active one first.
    QWidget *active = QApplication::activeWindow();
    // The answer is the window of the navigator's top page, which need not be the window the
    // search began with.
    if (Navigator *nav = Navigator::within(active); nav && nav->top())
        return nav->top()->window();
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Visible windows with a page come next, starting from the end of Qt's list; the loop after
    // this one accepts hidden windows too.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (Navigator *nav = Navigator::within(*it); nav && nav->top() && (*it)->isVisible())
            return nav->top()->window();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (Navigator *nav = Navigator::within(*it); nav && nav->top())
            return nav->top()->window();
    // No navigator shows a page anywhere, so any window that can carry a message will do. The
    // result is null only if no window is active or visible.
    if (active)
        return active;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return w;
    return nullptr;
}

QWidget *pageMessageBar(QWidget *context)
{
    QWidget *page = pageOf(context);
    if (!page)
        return nullptr;
    // Hidden bars are closed ones waiting for deletion and do not count. Looking at direct
    // children only keeps out bars that sit deeper, on pages nested within this one.
    for (QWidget *bar : page->findChildren<QWidget *>(QLatin1String(kPageBarName), Qt::FindDirectChildrenOnly))
        if (!bar->isHidden())
            return bar;
    return nullptr;
}

void clearNSnackBar(QWidget *context)
{
    QWidget *page = pageOf(context);
    if (!page)
        return;
    for (QWidget *bar : page->findChildren<QWidget *>(QLatin1String(kPageBarName), Qt::FindDirectChildrenOnly)) {
        bar->hide();
        bar->deleteLater();
    }
}

namespace {
void showPageBar(QWidget *context, const QString &text, Stay stay, int seconds = kMessageBarSeconds)
{
    QWidget *page = pageOf(context);
    // A message for a page that is not on screen is dropped without a warning; it is not kept for
    // later.
    if (!page || !page->isVisible())
        return;
    clearNSnackBar(page);
    auto *bar = new Bar(page, text, stay);
    bar->setObjectName(QLatin1String(kPageBarName));
    // The follower places the bar before it is shown, so it does not first appear somewhere else.
    new HostFollower(bar, HostFollower::Place::bottom, 8);
    bar->show();
    if (stay == Stay::timed)
        closeAfter(bar, seconds);
}
} // namespace

void showNSnackbar(QWidget *context, const QString &text, int seconds)
{
    showPageBar(context, text, Stay::timed, seconds);
}

void showAdvice(QWidget *context, const QString &text)
{
    // The advice has no timer, but it still goes when another bar is shown on the same page or
    // when the page's bars are cleared.
    showPageBar(context, text, Stay::untilDismissed);
}

void showSnackbar(const QString &text, QWidget *context)
{
    showNSnackbar(context, text);
}

// Returns true only if something visible was closed, so a caller can tell whether the call had an
// effect. Page bars do not carry the overlay property and stay.
bool closeAllSnackbars()
{
    bool closed = false;
    for (QWidget *w : overlays()) {
        if (!w->isHidden()) {
            closed = true;
            w->hide();
        }
        // Clearing the property takes the widget out of overlays() at once, although it exists
        // until the event loop deletes it.
        w->setProperty(kOverlayProperty, false);
        w->deleteLater();
    }
    return closed;
}

// A visible loading overlay is listed too, since it carries the same property as the bars.
QList<QWidget *> overlayMessageBars()
{
    QList<QWidget *> list;
    for (QWidget *w : overlays())
        if (!w->isHidden())
            list.append(w);
    return list;
}

namespace {
void showColouredOverlay(const char *caller, const QString &text, const char *tone, int seconds)
{
    // Old overlays go even if no window is then found for the new one.
    closeAllSnackbars();
    QWidget *host = shellWindow();
    if (!host) {
        qWarning().noquote() << QString::fromLatin1(caller) + ": no window to show \"" + text + "\" in";
        return;
    }
    auto *bar = new OverlayBar(host, text, Stay::timed);
    // Set before the bar is shown, because a style sheet rule that selects on a property is
    // evaluated when the widget is polished.
    bar->setProperty("tone", QString::fromLatin1(tone));
    bar->setObjectName(QStringLiteral("overlayMessageBar"));
    showOverlayBar(bar, seconds);
}
} // namespace

void showRSnackbar(const QString &text, int seconds)
{
    showColouredOverlay("showRSnackbar", text, "note", seconds);
}

void showGreenSnackbar(const QString &text, int seconds)
{
    showColouredOverlay("showGreenSnackbar", text, "success", seconds);
}

// The bar must already be a child of its host. Overlays already open are left alone here;
// showColouredOverlay closes them before it calls this.
void showOverlayBar(QWidget *bar, int seconds)
{
    new HostFollower(bar, HostFollower::Place::bottom, 0);
    bar->setProperty(kOverlayProperty, true);
    bar->show();
    closeAfter(bar, seconds);
}

void showLoadingOverlay(int seconds, const QString &message)
{
    closeAllSnackbars();
    QWidget *host = shellWindow();
    if (!host)
        return;
    auto *overlay = new LoadingOverlay(host, message);
    new HostFollower(overlay, HostFollower::Place::fill, 0);
    overlay->setProperty(kOverlayProperty, true);
    overlay->show();
    overlay->setFocus();
    // The overlay goes after this time whether or not the work behind it has finished.
    closeAfter(overlay, seconds);
}

// Has no timer: the overlay stays until Cancel, closeAllSnackbars or a newer overlay closes it,
// after which the returned pointer must not be used. The result is null when there is no window.
QWidget *showProgressOverlay(const QString &message, std::function<void()> onCancel)
{
    closeAllSnackbars();
    QWidget *host = shellWindow();
    if (!host)
        return nullptr;
    auto *overlay = new LoadingOverlay(host, message, std::move(onCancel));
    new HostFollower(overlay, HostFollower::Place::fill, 0);
    overlay->setProperty(kOverlayProperty, true);
    overlay->show();
    overlay->setFocus();
    return overlay;
}

void setProgressMessage(QWidget *overlay, const QString &message)
{
    // LoadingOverlay has no Q_OBJECT, so qobject_cast cannot be used. Null or a widget of another
    // type is ignored.
    if (auto *loading = dynamic_cast<LoadingOverlay *>(overlay))
        loading->setMessage(message);
}

} // namespace kelzo
