/*
 * Runs a stack of pages in which the last index is the top route. A page carries its route name
 * and arguments as dynamic properties, and the stack carries its navigator the same way, so a
 * widget finds its navigator by walking up its parents. Opening ends in push; closing ends in
 * removePage, which tells the guard, uncovers the page below, emits the signal, hands the result
 * to a waiting coroutine and only then schedules the page's deletion.
 */
#include "ui/base/navigator.h"

#include "core/common/signal_latch.h"
#include "ui/base/keyboard_order.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace kelzo {

namespace {

const char *const kRouteNameProperty = "kelzoRouteName";
const char *const kRouteArgumentsProperty = "kelzoRouteArguments";
const char *const kNavigatorProperty = "kelzoNavigator";

} // namespace

Navigator::Navigator(AppContext &context, QStackedWidget *stack, RouteBuilder routes, QObject *parent)
    : QObject(parent), m_context(context), m_stack(stack), m_routes(std::move(routes))
{
    // Stored as a plain QObject pointer, the type that of() and within() read back before casting.
    m_stack->setProperty(kNavigatorProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

Navigator::Navigator(AppContext &context, QStackedWidget *stack, QObject *parent) : Navigator(context, stack, {}, parent) {}

const Navigator::RouteBuilder *Navigator::routes() const
{
    // The search goes on from the stack's parent, because starting at the stack itself would find
    // this same navigator again.
    for (const Navigator *nav = this; nav; nav = nav->m_stack->parentWidget() ? of(nav->m_stack->parentWidget()) : nullptr)
        if (nav->m_routes)
            return &nav->m_routes;
    return nullptr;
}

Navigator::~Navigator() = default;

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kNavigatorProperty);
        if (v.isValid())
            if (auto *nav = qobject_cast<Navigator *>(v.value<QObject *>()))
                return nav;
    }
    return nullptr;
}

Navigator *Navigator::within(const QWidget *window)
{
    if (!window)
        return nullptr;
    if (Navigator *nav = of(window))
        return nav;
    const QList<QStackedWidget *> stacks = window->findChildren<QStackedWidget *>();
    // Walks the found stacks from last to first; one without a navigator yields a null pointer and
    // is passed over.
    for (auto it = stacks.crbegin(); it != stacks.crend(); ++it)
        if (auto *nav = qobject_cast<Navigator *>((*it)->property(kNavigatorProperty).value<QObject *>()))
            return nav;
    return nullptr;
}

// The name must already be in the form normalizeRouteName gives, since pushNamed looks it up by
// that form: "/ProductListPage" matches, "ProductListPage" does not.
void Navigator::overrideBuilder(const QString &normalizedName, PageBuilder builder)
{
    if (builder)
        m_builderOverrides.insert(normalizedName, std::move(builder));
    else
        m_builderOverrides.remove(normalizedName);
}

QString Navigator::normalizeRouteName(const QString &name)
{
    // Empty parts are dropped, so "a//b/" becomes "/a/b" and an empty name becomes "/".
    return u'/' + name.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

QWidget *Navigator::pushNamed(const QString &name, const QVariantMap &arguments)
{
    const QString route = normalizeRouteName(name);
    const RouteBuilder *table = routes();
    if (!table) {
        // A stack outside any window's navigator: nothing it could open is known here.
        auto *none = new QLabel(QStringLiteral("This screen cannot be opened here."));
        none->setObjectName(QStringLiteral("routeWithoutTable"));
        none->setAlignment(Qt::AlignCenter);
        return push(none, route, arguments);
    }
    // Without an override the lookup gives an empty builder, which tells the table to use its own.
    return push((*table)(route, arguments, m_builderOverrides.value(route)), route, arguments);
}

// The page must not be null. The stack becomes its parent, and the name is stored as given,
// without being normalized here.
QWidget *Navigator::push(QWidget *page, const QString &name, const QVariantMap &arguments)
{
    page->setProperty(kRouteNameProperty, name);
    page->setProperty(kRouteArgumentsProperty, arguments);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // Once laid out: fields in reading order, the first one focused.
    QTimer::singleShot(0, page, [page, stack = QPointer<QStackedWidget>(m_stack)] {
        // Another page may have been pushed or this one closed before the timer fires; arranging
        // it then would pull the focus to a page that is not on top.
        if (stack && stack->currentWidget() == page && page->isVisible())
            arrangeKeyboardFor(page);
    });
    qDebug().noquote() << "Route opened: " + name;
    Q_EMIT routePushed(name);
    return page;
}

// Shared by the map and the waiting coroutine, so the latch and result outlive the map entry that
// removePage takes out.
struct Navigator::PendingResult
{
    SignalLatch latch;
    QVariant result;
};

QCoro::Task<QVariant> Navigator::pushNamedForResult(const QString &name, const QVariantMap &arguments)
{
    // A latch per page rather than the shared routePopped signal: closing
    // several pages in a row emits that signal once per page, and each
    // emission would try to resume this coroutine again.
    QWidget *page = pushNamed(name, arguments);
    if (!page)
        co_return QVariant();
    co_return co_await awaitResult(page);
}

QCoro::Task<QVariant> Navigator::pushForResult(QWidget *page, const QString &name, const QVariantMap &arguments)
{
    if (!push(page, name, arguments))
        co_return QVariant();
    co_return co_await awaitResult(page);
}

QCoro::Task<QVariant> Navigator::awaitResult(QWidget *page)
{
    auto pending = std::make_shared<PendingResult>();
    m_pendingResults.insert(page, pending);
    // Waiting on a latch that was already released would miss its signal, so the result is
    // returned straight away in that case.
    if (!pending->latch.isReleased())
        co_await qCoro(&pending->latch, &SignalLatch::released);
    co_return pending->result;
}

QWidget *Navigator::pushNamedAndRemoveUntilRoot(const QString &name, const QVariantMap &arguments)
{
    // With four pages open this leaves the root, and the new page makes the depth two.
    popUntilRoot();
    return pushNamed(name, arguments);
}

bool Navigator::pop(const QVariant &result)
{
    if (m_stack->count() <= 1)
        return false;
    removePage(top(), result);
    return true;
}

bool Navigator::maybePop(const QVariant &result)
{
    QWidget *page = top();
    if (!page || m_stack->count() <= 1)
        return false;
    // The guard is a separate interface and not a QObject, so qobject_cast could not find it on
    // the page.
    if (auto *guard = dynamic_cast<RoutePopGuard *>(page); guard && !guard->allowsPop()) {
        guard->popHeld(result);
        return false;
    }
    removePage(page, result);
    return true;
}

void Navigator::popUntilRoot()
{
    // Closes from the top down without asking allowsPop; callers waiting for these pages get an
    // invalid QVariant.
    while (m_stack->count() > 1)
        removePage(top(), QVariant());
}

void Navigator::removePage(QWidget *page, const QVariant &result)
{
    // The guard hears of it while its page is still in the stack.
    if (auto *guard = dynamic_cast<RoutePopGuard *>(page))
        guard->routeLeft(result);
    // This takes the page out of the stack without deleting it, so it stays usable for the steps
    // below.
    m_stack->removeWidget(page);
    if (m_stack->count() > 0)
        m_stack->setCurrentIndex(m_stack->count() - 1);
    qDebug().noquote() << "Route closed: " + routeName(page);
    Q_EMIT routePopped(page, result);
    // Taking the entry out means a result is delivered once; the pointer is null when nobody waits
    // for this page.
    if (const auto pending = m_pendingResults.take(page)) {
        // Set before the release, because the coroutine reads the result as soon as it resumes.
        pending->result = result;
        pending->latch.release();
    }
    page->hide();
    // Deferred because the call may come from a signal of the page itself, and slots of
    // routePopped still receive its pointer.
    page->deleteLater();
}

QWidget *Navigator::top() const
{
    // Goes by position rather than by the current widget, and gives null for an empty stack.
    return m_stack->count() ? m_stack->widget(m_stack->count() - 1) : nullptr;
}

int Navigator::depth() const
{
    return m_stack->count();
}

QString Navigator::topRouteName() const
{
    return routeName(top());
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (int i = 0; i < m_stack->count(); ++i)
        names.append(routeName(m_stack->widget(i)));
    return names;
}

QString Navigator::routeName(const QWidget *page)
{
    // A null page, or a widget that was not pushed as a route, gives an empty name.
    return page ? page->property(kRouteNameProperty).toString() : QString();
}

QVariantMap Navigator::routeArguments(const QWidget *page)
{
    return page ? page->property(kRouteArgumentsProperty).toMap() : QVariantMap();
}

} // namespace kelzo
