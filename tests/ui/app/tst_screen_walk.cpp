// A walk through the screens as a newcomer takes it, at the smallest and the
// largest window: every page and dialog is checked for clipped text, opens
// with the keyboard on its first field, and is saved as a picture. It also
// runs under AddressSanitizer (make asan), where a page reading freed memory
// fails.
#include "core/app/device_route_guard_state.h"
#include "core/settings/settings_lock.h"
#include "support/ui/text_fit.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "ui/app/device_route_shell.h"
#include "ui/base/keyboard_order.h"
#include "ui/settings/app_settings_page.h"
#include "ui/settings/mcp_settings_section.h"
#include "ui/widgets/about_dialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace kelzo;

namespace {

bool isField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget);
}

template <typename T>
T *visibleChild(QWidget *root, const QString &name = QString())
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestScreenWalk : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::AddEditFixture> m_app;
    QString m_size;

    Navigator *nav() { return m_app->navigator(); }

    // The page on top, once shown and laid out: no clipped text, a picture.
    bool look(QWidget *page, const QString &name)
    {
        if (!page || !QTest::qWaitFor([page] { return page->isVisible(); }, 5000))
            return false;
        test::settle(page);
        const QStringList clipped = test::clippedTexts(page);
        test::saveScreenshot(page->window(), QStringLiteral("walk_%1_%2").arg(name, m_size));
        if (!clipped.isEmpty()) {
            qWarning().noquote() << name + ":\n" + clipped.join(QLatin1Char('\n'));
            return false;
        }
        return true;
    }

private Q_SLOTS:
    void walk_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void walk()
    {
        QFETCH(QSize, size);
        m_size = QString::fromLatin1(QTest::currentDataTag());
        m_app = std::make_unique<test::AddEditFixture>();
        m_app->store({test::homeRecord(1, "Rack matrix", "719", 719, 0), test::homeRecord(2, "Lobby link", "-3", 10003, 1, "",
                                                                                          "{\"webUrl\":\"http://127.0.0.1/\"}")});
        QVERIFY(m_app->showHome());
        m_app->window()->resize(size);
        QVERIFY(look(nav()->top(), QStringLiteral("home")));

        // The add page: its first field has the keyboard, Tab goes through the
        // fields before the buttons.
        QWidget *add = m_app->open<QWidget>(QStringLiteral("612"), QStringLiteral("add"));
        QVERIFY(add);
        QVERIFY(look(add, QStringLiteral("add_page")));
        QTRY_VERIFY(add->window()->focusWidget() && isField(add->window()->focusWidget()));
        QVERIFY(add->isAncestorOf(add->window()->focusWidget()));
        const QList<QWidget *> order = readingTabOrder(add);
        int lastField = -1, firstButton = int(order.size());
        for (int i = 0; i < order.size(); ++i) {
            if (isField(order[i]))
                lastField = i;
            else if (qobject_cast<QPushButton *>(order[i]) && firstButton == int(order.size()))
                firstButton = i;
        }
        QVERIFY2(lastField < firstButton, "Tab reaches a button before the last field");
        nav()->pop();

        for (const QString &route : {QStringLiteral("/CategoryPage"), QStringLiteral("/RawConfigPage"),
                                     QStringLiteral("/LoadRawConfigPage"), QStringLiteral("/LayoutSettingsPage")}) {
            QWidget *page = nav()->pushNamed(route);
            QVERIFY2(look(page, route.mid(1)), qPrintable(route));
            nav()->pop();
        }

        // Leaving a device page under the exit guard, then App Settings behind its lock.
        test::waitTask(m_app->settings().setBool(QStringLiteral("single_device_mode_enabled"), true));
        test::waitTask(m_app->context().settingsLock().enable(QStringLiteral("s3cret")));
        test::waitTask(m_app->context().routeGuard().refresh());
        auto *shell = qobject_cast<DeviceRouteShell *>(nav()->pushNamed(QStringLiteral("/MainPageKV708")));
        QVERIFY(shell);
        QTRY_VERIFY(shell->exitLocked());
        QVERIFY(!nav()->maybePop());
        ExitPasswordDialog *exit = nullptr;
        QTRY_VERIFY((exit = visibleChild<ExitPasswordDialog>(shell)));
        QTRY_COMPARE(exit->focusWidget(), static_cast<QWidget *>(exit->field()));
        QVERIFY(look(exit, QStringLiteral("exit_password")));
        QTest::keyClicks(exit->field(), QStringLiteral("s3cret"));
        QTest::keyClick(exit->field(), Qt::Key_Return);
        QTRY_COMPARE(nav()->depth(), 1);

        auto *settings = qobject_cast<AppSettingsPage *>(nav()->pushNamed(QStringLiteral("/AppSettingsPage")));
        QVERIFY(settings);
        QTRY_VERIFY(settings->showsGate());
        QVERIFY(look(settings, QStringLiteral("app_settings_gate")));
        auto *gateField = settings->findChild<QLineEdit *>(QStringLiteral("gatePasswordField"));
        // The window's focus: it is the keyboard's once the window is active again.
        QTRY_COMPARE(settings->window()->focusWidget(), static_cast<QWidget *>(gateField));
        QTest::keyClicks(gateField, QStringLiteral("s3cret"));
        QTest::keyClick(gateField, Qt::Key_Return);
        QTRY_VERIFY(!settings->showsGate());
        QTRY_VERIFY(!settings->mcpSection()->loading() && !settings->singleDeviceLoading());
        QVERIFY(look(settings, QStringLiteral("app_settings")));
        nav()->pop();
        QTRY_COMPARE(nav()->depth(), 1);

        // The about dialog.
        auto *about = new About(m_app->context(), m_app->window());
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->open();
        QVERIFY(look(about, QStringLiteral("about")));
        about->close();

        m_app.reset();
    }
};

QTEST_MAIN(TestScreenWalk)
#include "tst_screen_walk.moc"
