#include "ui/app/main_window.h"

#include "core/app/app_context.h"
#include "core/app/app_lifecycle.h"

#include "core/common/detach.h"
#include "ui/app/app_pages.h"
#include "ui/base/navigator.h"
#include "ui/base/screen_fit.h"
#include "ui/home/home_page.h"
#include "ui/layout/page/layout_close_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace kelzo {

namespace {

// A press that no control claims: the widget under it takes no focus by click
// and is no button.
bool claimedByControl(QWidget *widget)
{
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(w) || (w->focusPolicy() & Qt::ClickFocus))
            return true;
    }
    return false;
}

} // namespace

double clampTextScale(double platformFactor)
{
    return qBound(0.85, platformFactor, 1.3);
}

MainWindow::MainWindow(AppContext &context, QWidget *parent)
    : QMainWindow(parent), m_context(context), m_pages(new QStackedWidget(this)),
      m_navigator(new Navigator(
          context, m_pages,
          [&context](const QString &route, const QVariantMap &arguments, const Navigator::PageBuilder &builderOverride) {
              return AppPages::build(context, route, arguments, builderOverride);
          },
          this))
{
    setWindowTitle(QStringLiteral("Kelzo Control"));
    setObjectName(QStringLiteral("mainWindow"));
    openWithinScreen(this, QSize(kDesignedWidth, kDesignedHeight));
    setCentralWidget(m_pages);
    m_navigator->pushNamed(QStringLiteral("/"));
    if (auto *home = qobject_cast<MyHomePage *>(m_navigator->top()); home && !home->showsContent()) {
        m_rootShowsContent = false;
        connect(home, &MyHomePage::contentShown, this, [this] {
            m_rootShowsContent = true;
            Q_EMIT rootContentShown();
        });
    }
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { m_context.lifecycle().setApplicationState(state); });
    // Escape, Alt+Left and the keyboard's Back key go back as the back control
    // does. A control that uses Escape itself (an open editor) claims it first.
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Back) + QList<QKeySequence>{Qt::Key_Escape}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, m_navigator, [this] { m_navigator->maybePop(); });
    }
}

bool MainWindow::rootShowsContent() const
{
    return m_rootShowsContent;
}

void MainWindow::reportShown()
{
    m_context.lifecycle().setWindowShown(isVisible() && !isMinimized());
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        reportShown();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    reportShown();
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // A hide that comes with minimising is reported by the state change.
    if (!event->spontaneous())
        reportShown();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeAnswered || !layout::hasUnsavedLayouts(this)) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (!std::exchange(m_askingToClose, true))
        detach(closeAfterAsking(), QStringLiteral("Asking before closing the window"));
}

QCoro::Task<> MainWindow::closeAfterAsking()
{
    const QPointer<MainWindow> self(this);
    bool close = false;
    try {
        close = co_await layout::confirmCloseWithUnsavedLayouts(this);
    } catch (...) {
        if (self)
            m_askingToClose = false;
        throw;
    }
    if (!self)
        co_return;
    m_askingToClose = false;
    if (!close)
        co_return;
    // The answer holds for this close only.
    m_closeAnswered = true;
    this->close();
    m_closeAnswered = false;
}

bool MainWindow::pressFocusedButton(QObject *watched, QKeyEvent *key)
{
    // Pages follow the desktop rule of dialogs: Enter presses the focused
    // button (Space already does), and opens a menu button's menu.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || button->window() != this || !button->hasFocus() || !button->isEnabled())
        return false;
    auto *tool = qobject_cast<QToolButton *>(button);
    if (tool && tool->menu())
        QTimer::singleShot(0, tool, &QToolButton::showMenu);
    else
        button->animateClick();
    return true;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && pressFocusedButton(watched, static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::BackButton) {
                m_navigator->maybePop();
                return true;
            }
            // A tap on an empty area takes the focus (and the caret) away from a text field.
            if (!claimedByControl(widget))
                if (QWidget *focused = QApplication::focusWidget(); focused && focused->window() == this)
                    focused->clearFocus();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace kelzo
