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
#include <QVBoxLayout>
#include <QWindow>

namespace kelzo {

namespace {

QRect availableFor(const QWidget *window)
{
    const QWidget *anchor = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen *screen = anchor->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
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

class DialogScreenFit : public QObject
{
public:
    explicit DialogScreenFit(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("kelzoDialogScreenFit")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow())
                fitWindowToScreen(dialog);
        return false;
    }
};

// Fits its window once more as it first shows, when the platform has made
// the window and may know the frame around it; a window resized meanwhile
// keeps the size it was given.
class FirstShowFit : public QObject
{
public:
    FirstShowFit(QWidget *window, QSize given) : QObject(window), m_given(given) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            if (auto *window = static_cast<QWidget *>(watched); window->size() == m_given)
                fitWindowToScreen(window);
            deleteLater();
        }
        return false;
    }

private:
    QSize m_given;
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
    new FirstShowFit(window, geometry.size());
}

void fitWindowToScreen(QWidget *window)
{
    const QRect available = availableFor(window);
    if (available.isEmpty())
        return;
    const QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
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
    // kept inside the area, by the dialog itself.
    if (window->testAttribute(Qt::WA_Moved)) {
        const QRect placed(placeInside(room, size, window->geometry().topLeft()), size);
        if (placed != window->geometry())
            window->setGeometry(placed);
    }
}

void keepDialogsOnScreen()
{
    if (qApp->findChild<QObject *>(QStringLiteral("kelzoDialogScreenFit"), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new DialogScreenFit(qApp));
}

} // namespace kelzo
