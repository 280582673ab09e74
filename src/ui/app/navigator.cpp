/*
 * Keeps the open routes as pages of one QStackedWidget, with the root at index 0 and the top route
 * last. A push stores the name and arguments as properties on the page; a removal runs through
 * removePage(), which tells the page, emits routePopped and deletes it later. maybePop() respects
 * a page's guard, while pop() and popUntilRoot() do not ask it.
 */
#include "ui/app/navigator.h"

#include "ui/app/app_pages.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QStackedWidget>

namespace kelzo {

namespace {

const char *const kRouteNameProperty = "kelzoRouteName";
const char *const kRouteArgumentsProperty = "kelzoRouteArguments";
const char *const kNavigatorProperty = "kelzoNavigator";

// Live navigators in order of creation; the last one is what instance() returns and of() falls
// back to.
QList<QPointer<Navigator>> &navigators()
{
    static QList<QPointer<Navigator>> list;
    return list;
}

} // namespace

Navigator::Navigator(QStackedWidget *stack, QObject *parent) : QObject(parent), m_stack(stack)
{
    m_stack->setProperty(kNavigatorProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    navigators().append(this);
}

Navigator::~Navigator()
{
    navigators().removeAll(this);
}

Navigator *Navigator::instance()
{
    auto &list = navigators();
    list.removeAll(nullptr);
    return list.isEmpty() ? nullptr : list.last().data();
}

Navigator *Navigator::of(const QWidget *widget)
{
    // The constructor marks the stack, not the pages, so the walk climbs from the widget through
    // its parents until it meets that mark.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kNavigatorProperty);
        if (v.isValid())
            if (auto *nav = qobject_cast<Navigator *>(v.value<QObject *>()))
                return nav;
    }
    return instance();
}

// Empty parts are dropped: "tools//network-scanner/" becomes "/tools/network-scanner", and an
// empty name becomes "/".
QString Navigator::normalizeRouteName(const QString &name)
{
    return u'/' + name.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

QWidget *Navigator::pushNamed(const QString &name, const QVariantMap &arguments)
{
    const QString route = normalizeRouteName(name);
    return push(AppPages::build(route, arguments), route, arguments);
}

QWidget *Navigator::push(QWidget *page, const QString &name, const QVariantMap &arguments)
{
    page->setProperty(kRouteNameProperty, name);
    page->setProperty(kRouteArgumentsProperty, arguments);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    qDebug().noquote() << "Route opened: " + name;
    Q_EMIT routePushed(name);
    return page;
}

QCoro::Task<QVariant> Navigator::pushNamedForResult(const QString &name, const QVariantMap &arguments)
{
    QPointer<QWidget> page = pushNamed(name, arguments);
    QPointer<Navigator> self(this);
    QWidget *const key = page.data();
    // routePopped fires for each removed page, so a page opened above this one and closed first
    // only starts another wait. The key is compared by address and not dereferenced.
    while (self) {
        const auto [popped, result] = co_await qCoro(this, &Navigator::routePopped);
        if (popped == key)
            co_return result;
    }
    co_return QVariant();
}

QWidget *Navigator::pushNamedAndRemoveUntilRoot(const QString &name, const QVariantMap &arguments)
{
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

// False means the page stays for now: it is the root, or its guard took the request through
// popHeld() and may close the route later.
bool Navigator::maybePop(const QVariant &result)
{
    QWidget *page = top();
    if (!page || m_stack->count() <= 1)
        return false;
    if (auto *guard = dynamic_cast<RoutePopGuard *>(page); guard && !guard->allowsPop()) {
        guard->popHeld(result);
        return false;
    }
    removePage(page, result);
    return true;
}

void Navigator::popUntilRoot()
{
    while (m_stack->count() > 1)
        removePage(top(), QVariant());
}

// routeLeft() runs while the page is still in the stack. removeWidget() neither deletes nor
// reparents the page, hence the hide, and deleteLater() keeps the pointer valid for direct
// routePopped receivers and for a page that closes itself from its own code.
void Navigator::removePage(QWidget *page, const QVariant &result)
{
    if (auto *guard = dynamic_cast<RoutePopGuard *>(page))
        guard->routeLeft(result);
    m_stack->removeWidget(page);
    if (m_stack->count() > 0)
        m_stack->setCurrentIndex(m_stack->count() - 1);
    qDebug().noquote() << "Route closed: " + routeName(page);
    Q_EMIT routePopped(page, result);
    page->hide();
    page->deleteLater();
}

QWidget *Navigator::top() const
{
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
    return page ? page->property(kRouteNameProperty).toString() : QString();
}

QVariantMap Navigator::routeArguments(const QWidget *page)
{
    return page ? page->property(kRouteArgumentsProperty).toMap() : QVariantMap();
}

} // namespace kelzo
