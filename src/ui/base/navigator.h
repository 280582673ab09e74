#pragma once

// The page stack of the application shell: opens routes by name with an
// argument map over a QStackedWidget, and closes them by code or on a back
// request that the top page may hold.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class QStackedWidget;
class QWidget;

namespace kelzo {

class AppContext;

// Implemented by a page that decides on back requests (the device route shell).
class RoutePopGuard
{
public:
    virtual ~RoutePopGuard() = default;
    // Whether a back request may close the route at once.
    virtual bool allowsPop() const = 0;
    // A back request that was held; the guard closes the route itself
    // (Navigator::pop) once it decides to.
    virtual void popHeld(const QVariant &result) = 0;
    // The route has been left, by a back request or by code.
    virtual void routeLeft(const QVariant & /*result*/) {}
};

class Navigator : public QObject
{
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget *(AppContext &, const QVariantMap &)>;
    // Builds a route's page by its normalized name (with the test's builder
    // when one is set); the top of the program hands in its route table.
    using RouteBuilder = std::function<QWidget *(const QString &route, const QVariantMap &arguments, const PageBuilder &builderOverride)>;

    Navigator(AppContext &context, QStackedWidget *stack, RouteBuilder routes, QObject *parent = nullptr);
    // A navigator inside a page of another one (a device panel's): it opens
    // named routes as the navigator around it does.
    Navigator(AppContext &context, QStackedWidget *stack, QObject *parent = nullptr);
    ~Navigator() override;

    // The application instance whose pages this navigator opens.
    AppContext &context() const { return m_context; }

    // Builds the named route with this builder instead of the table's, for
    // tests; an empty one restores the table's.
    void overrideBuilder(const QString &normalizedName, PageBuilder builder);

    // The navigator whose stack holds the widget, else nullptr.
    static Navigator *of(const QWidget *widget);
    // The navigator whose stack lies inside the window, else nullptr.
    static Navigator *within(const QWidget *window);

    // "ProductListPage" and "/ProductListPage" name the same route.
    static QString normalizeRouteName(const QString &name);

    // Builds the route's page and shows it on top; gives the page.
    QWidget *pushNamed(const QString &name, const QVariantMap &arguments = {});
    // Shows a page built by the caller as a route of the given name.
    QWidget *push(QWidget *page, const QString &name, const QVariantMap &arguments = {});
    // Completes with the result the route was closed with.
    QCoro::Task<QVariant> pushNamedForResult(const QString &name, const QVariantMap &arguments = {});
    // The same for a page built by the caller.
    QCoro::Task<QVariant> pushForResult(QWidget *page, const QString &name, const QVariantMap &arguments = {});
    // Removes every route above the first, then opens the named one.
    QWidget *pushNamedAndRemoveUntilRoot(const QString &name, const QVariantMap &arguments = {});

    // Closes the top route by code; never held. False when only the root is left.
    bool pop(const QVariant &result = {});
    // A back request: closes the top route unless its guard holds it.
    // True when the route was closed.
    bool maybePop(const QVariant &result = {});
    void popUntilRoot();

    QWidget *top() const;
    int depth() const;
    QString topRouteName() const;
    QStringList routeNames() const;

    static QString routeName(const QWidget *page);
    static QVariantMap routeArguments(const QWidget *page);

Q_SIGNALS:
    void routePushed(const QString &name);
    void routePopped(QWidget *page, const QVariant &result);

private:
    struct PendingResult;
    void removePage(QWidget *page, const QVariant &result);
    QCoro::Task<QVariant> awaitResult(QWidget *page);

    // This navigator's route table, or the one of the navigator around it.
    const RouteBuilder *routes() const;

    AppContext &m_context;
    QStackedWidget *m_stack;
    RouteBuilder m_routes;
    QHash<QString, PageBuilder> m_builderOverrides;
    // The result each page opened by pushNamedForResult hands back once, however it is closed.
    QHash<QWidget *, std::shared_ptr<PendingResult>> m_pendingResults;
};

} // namespace kelzo
