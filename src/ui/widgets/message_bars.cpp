#include "ui/widgets/message_bars.h"

#include "ui/app/navigator.h"
#include "ui/app/theme.h"
#include "ui/widgets/busy_spinner.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo {

namespace {

const char *const kPageBarName = "pageMessageBar";

// Keeps a child widget laid over its host: along the bottom edge or over the
// whole host, following the host's size.
class HostFollower : public QObject
{
public:
    enum class Place { Bottom, Fill };
    HostFollower(QWidget *child, Place place, int margin) : QObject(child), m_child(child), m_place(place), m_margin(margin)
    {
        child->parentWidget()->installEventFilter(this);
        place_();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_child->parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            place_();
        return false;
    }

private:
    void place_()
    {
        const QRect host = m_child->parentWidget()->rect();
        if (m_place == Place::Fill) {
            m_child->setGeometry(host);
        } else {
            const int height = qMax(48, m_child->sizeHint().height());
            m_child->setGeometry(host.left() + m_margin, host.bottom() + 1 - height - m_margin,
                                 host.width() - 2 * m_margin, height);
        }
        m_child->raise();
    }

    QWidget *m_child;
    Place m_place;
    int m_margin;
};

class Bar : public QFrame
{
public:
    Bar(QWidget *host, const QString &text, const QColor &background, const QColor &foreground) : QFrame(host)
    {
        setAutoFillBackground(false);
        m_background = background;
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        m_label = new QLabel(text, this);
        m_label->setObjectName(QStringLiteral("messageText"));
        m_label->setWordWrap(true);
        m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(foreground.name()));
        layout->addWidget(m_label, 1);
    }
    QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_background);
    }

    QColor m_background;
    QLabel *m_label;
};

// Overlay bars and the loading overlay carry this property until they are closed.
const char *const kOverlayProperty = "kelzoOverlay";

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
    void mousePressEvent(QMouseEvent *) override { closeAllSnackbars(); }
};

// Dims and blocks the shell; the pages beneath are blurred while it shows.
class LoadingOverlay : public QWidget
{
public:
    LoadingOverlay(QWidget *host, const QString &message) : QWidget(host)
    {
        setObjectName(QStringLiteral("loadingOverlay"));
        setFocusPolicy(Qt::StrongFocus);
        auto *layout = new QVBoxLayout(this);
        layout->addStretch(1);
        auto *spinner = new BusySpinner(this);
        spinner->setFixedSize(50, 50);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        if (!message.isEmpty()) {
            auto *text = new QLabel(message, this);
            text->setObjectName(QStringLiteral("loadingMessage"));
            text->setAlignment(Qt::AlignCenter);
            text->setStyleSheet(
                QStringLiteral("color: %1; background: transparent;").arg(colorScheme().onPrimaryContainer.name()));
            layout->addWidget(text);
        }
        layout->addStretch(1);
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

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 138));
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }

private:
    QPointer<QWidget> m_blurred;
};

} // namespace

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
    if (Navigator *nav = Navigator::within(active); nav && nav->top())
        return nav->top()->window();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (Navigator *nav = Navigator::within(*it); nav && nav->top() && (*it)->isVisible())
            return nav->top()->window();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (Navigator *nav = Navigator::within(*it); nav && nav->top())
            return nav->top()->window();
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

void showNSnackbar(QWidget *context, const QString &text)
{
    QWidget *page = pageOf(context);
    if (!page || !page->isVisible())
        return;
    clearNSnackBar(page);
    const ColorScheme c = colorScheme();
    auto *bar = new Bar(page, text, c.onPrimaryContainer, c.primaryContainer);
    bar->setObjectName(QLatin1String(kPageBarName));
    new HostFollower(bar, HostFollower::Place::Bottom, 8);
    bar->show();
    closeAfter(bar, kMessageBarSeconds);
}

void showSnackbar(const QString &text, QWidget *context)
{
    showNSnackbar(context, text);
}

bool closeAllSnackbars()
{
    bool closed = false;
    for (QWidget *w : overlays()) {
        if (!w->isHidden()) {
            closed = true;
            w->hide();
        }
        w->setProperty(kOverlayProperty, false);
        w->deleteLater();
    }
    return closed;
}

QList<QWidget *> overlayMessageBars()
{
    QList<QWidget *> list;
    for (QWidget *w : overlays())
        if (!w->isHidden())
            list.append(w);
    return list;
}

namespace {
void showColouredOverlay(const char *caller, const QString &text, const QColor &background, int seconds)
{
    closeAllSnackbars();
    QWidget *host = shellWindow();
    if (!host) {
        qWarning().noquote() << QString::fromLatin1(caller) + ": no window to show \"" + text + "\" in";
        return;
    }
    auto *bar = new OverlayBar(host, text, background, Qt::white);
    bar->setObjectName(QStringLiteral("overlayMessageBar"));
    showOverlayBar(bar, seconds);
}
} // namespace

void showRSnackbar(const QString &text, int seconds)
{
    QColor blue = colorScheme().primary;
    blue.setAlphaF(0.8f);
    showColouredOverlay("showRSnackbar", text, blue, seconds);
}

void showGreenSnackbar(const QString &text, int seconds)
{
    showColouredOverlay("showGreenSnackbar", text, QColor(0x2E, 0x7D, 0x32), seconds);
}

void showOverlayBar(QWidget *bar, int seconds)
{
    new HostFollower(bar, HostFollower::Place::Bottom, 0);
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
    new HostFollower(overlay, HostFollower::Place::Fill, 0);
    overlay->setProperty(kOverlayProperty, true);
    overlay->show();
    overlay->setFocus();
    closeAfter(overlay, seconds);
}

} // namespace kelzo
