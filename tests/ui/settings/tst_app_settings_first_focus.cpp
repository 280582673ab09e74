// App Settings opened from the home screen's menu starts with the focus on
// its first control at the top, never in a field further down the page (the
// agent endpoint's port, where a stray key would change it); behind the
// settings lock it starts in the password field and, once unlocked, on that
// same first control. Run on an X server, where focus goes as on a desktop.
#include "core/settings/settings_lock.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/home/home_fixture.h"
#include "ui/home/home_page.h"
#include "ui/settings/app_settings_page.h"
#include "ui/settings/mcp_settings_section.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

namespace {

bool editable(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget);
}

QString nameOf(const QWidget *widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName()
                  : QStringLiteral("none");
}

} // namespace

class TestAppSettingsFirstFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnItsFirstControl_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << false << QSize(800, 600);
        QTest::newRow("1600x1000") << false << QSize(1600, 1000);
        QTest::newRow("locked") << true << QSize(800, 600);
    }
    void opensOnItsFirstControl()
    {
        QFETCH(bool, locked);
        QFETCH(QSize, size);
        test::HomeFixture fixture;
        if (locked)
            waitTask(fixture.context().settingsLock().enable(QStringLiteral("s3cret")));
        MyHomePage *home = fixture.showHome();
        QVERIFY(home);
        fixture.window()->resize(size);
        fixture.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fixture.window()));

        home->runMenuEntry(QStringLiteral("App Settings"));
        AppSettingsPage *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<AppSettingsPage *>(fixture.navigator()->top())) && page->isVisible());
        QTRY_VERIFY(!page->mcpSection()->loading() && !page->singleDeviceLoading());
        test::settle(fixture.window());
        const auto focusIn = [page] {
            QWidget *focused = QApplication::focusWidget();
            return focused && page->isAncestorOf(focused) ? focused : nullptr;
        };
        QWidget *top = page->findChild<QWidget *>(QStringLiteral("singleDeviceSwitch"));
        QVERIFY(top);

        if (locked) {
            auto *field = page->findChild<QLineEdit *>(QStringLiteral("gatePasswordField"));
            QTRY_COMPARE(focusIn(), static_cast<QWidget *>(field));
            QTest::keyClicks(field, QStringLiteral("s3cret"));
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_VERIFY(page->unlocked());
            QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("settingsList"))->isVisible());
            test::settle(fixture.window());
        } else {
            test::saveScreenshot(fixture.window(),
                                 QStringLiteral("app_settings_as_it_opens_") + QLatin1String(QTest::currentDataTag()));
        }
        QTRY_COMPARE(focusIn(), top);
        QVERIFY2(!editable(QApplication::focusWidget()), qPrintable(nameOf(QApplication::focusWidget())));
    }
};

QTEST_MAIN(TestAppSettingsFirstFocus)
#include "tst_app_settings_first_focus.moc"
