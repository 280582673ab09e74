// The KV-661 family's page against its fake matrix: the three routes and
// their port counts, the crosspoint grid and its pager, the whole-matrix
// actions and the drop-downs of the Operation view in list and card form,
// a command the matrix refuses, the one poll across view switches, the menu's
// dialogs holding the poll, the names dialog's words, and leaving the page.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv661/device.h"
#include "peers/kv661/fake_kv661_matrix.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/framework/port_names_dialog.h"
#include "ui/devices/kv661/crosspoint_grid.h"
#include "ui/devices/kv661/main_page.h"
#include "ui/devices/kv661/matrix_page.h"
#include "ui/devices/kv661/operation_page.h"
#include "ui/devices/kv661/output_source_box.h"
#include "ui/devices/kv661/routing_change.h"
#include "ui/devices/kv661/routing_table.h"

#include <QCoro/QCoroTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

using namespace kelzo;
using namespace kelzo::kv661;
using kelzo::test::FakeKv661Matrix;

namespace {

enum class Kv661Action { allToAll, allToNone, allToOne, chooseInput, chooseNone };

// A send that fails the way a refused request or a bad parameter of the
// command library does: by throwing, once it has started.
QCoro::Task<Outcome> kv661ThrowingSend(Device *device)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw KelzoException(QStringLiteral("Parameter in must be an integer between 0 and 255 (") + device->item.tag.get() + u')');
}

QDialog *kv661ShownDialog(MainPage *page)
{
    QDialog *shown = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QDialog *dialog : page->window()->findChildren<QDialog *>())
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        },
        3000);
    return shown;
}

// Whether the views were told the device's status again, as a routing
// change does once its send has ended.
bool kv661ToldStatus(const QSignalSpy &changes)
{
    return std::any_of(changes.cbegin(), changes.cend(), [](const QList<QVariant> &notice) {
        return notice.first().value<DeviceChanges>().testFlag(DeviceChange::status);
    });
}

bool kv661DialogsGone(MainPage *page)
{
    return QTest::qWaitFor(
        [page] {
            for (QDialog *dialog : page->window()->findChildren<QDialog *>())
                if (dialog->isVisible())
                    return false;
            return true;
        },
        3000);
}

// Clicks the crosspoint of an output and an input (port numbers) on the grid.
bool kv661ClickCrosspoint(MatrixPage *matrix, int output, int input)
{
    CrosspointGrid *grid = matrix->grid();
    int row = -1;
    int column = -1;
    for (int r = 0; r < grid->rows().size(); ++r)
        if (grid->rows().at(r).output == output)
            row = r;
    for (int c = 0; c < grid->columns().size(); ++c)
        if (grid->columns().at(c).input == input)
            column = c;
    if (row < 0 || column < 0)
        return false;
    const QRect button = grid->buttonRect(row, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center());
    return true;
}

bool kv661SentEnding(const FakeKv661Matrix &fake, const QString &tail)
{
    for (const QString &command : fake.commands())
        if (command.endsWith(tail))
            return true;
    return false;
}

} // namespace

class TestKv661PagesPeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv661Matrix> m_fake;

    MainPage *open(test::DevicePageFixture &env, const QString &kvId = QStringLiteral("661"), int ports = 18)
    {
        m_fake = std::make_unique<FakeKv661Matrix>(ports);
        if (!m_fake->listen())
            return nullptr;
        DeviceItem record = FakeKv661Matrix::record(kvId, m_fake->address());
        record.id = qint64(kvId.toInt());
        auto *page = env.open<MainPage>(record, QStringLiteral("/MainPageKV") + kvId);
        if (!page)
            return nullptr;
        // The first poll, without waiting for the poll's period.
        test::waitTask(page->device()->getAllSettings());
        return page->device()->outputPorts().size() == ports ? page : nullptr;
    }

    static MatrixPage *showMatrix(MainPage *page)
    {
        page->selectTab(MainPage::matrixView);
        QCoreApplication::processEvents();
        return page->matrixPage();
    }

private Q_SLOTS:
    void cleanup() { m_fake.reset(); }

    // Each model opens on its own route with all its ports, on both views.
    void routes_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("ports");
        QTest::newRow("KV-661") << QStringLiteral("661") << 18;
        QTest::newRow("KV-657") << QStringLiteral("657") << 36;
        QTest::newRow("KV-664") << QStringLiteral("664") << 80;
    }
    void routes()
    {
        QFETCH(QString, kvId);
        QFETCH(int, ports);
        test::DevicePageFixture env(QSize(1280, 800));
        MainPage *page = open(env, kvId, ports);
        QVERIFY(page);
        QCOMPARE(page->device()->inputCount(), ports);
        QCOMPARE(page->device()->outputCount(), ports);
        QCOMPARE(page->device()->presetCount(), 40);
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Matrix"}));
        QCOMPARE(page->menuLabels(), (QStringList{"Product Manual", "Input/Output Setup", "Preset Name Setup",
                                                      "Save Preset", "Load Preset", "Filter"}));
        // Without a stored view the page opens on Operation.
        OperationPage *operation = page->operationPage();
        QVERIFY(operation);
        QCOMPARE(operation->form(), OperationPage::Form::cards);
        QCOMPARE(operation->table()->outputs().size(), ports);
        QCOMPARE(operation->table()->sourceBox(ports)->count(), ports + 1);

        MatrixPage *matrix = showMatrix(page);
        QVERIFY(matrix);
        QCOMPARE(matrix->grid()->rows().size(), ports);
        QCOMPARE(matrix->grid()->rows().first().output, 1);
        QCOMPARE(matrix->grid()->rows().last().output, ports);
        QCOMPARE(matrix->grid()->columns().size(), 10);
        QCOMPARE(matrix->totalPages(), (ports + 9) / 10);
        if (kvId == QLatin1String("664")) {
            env.screenshot(QStringLiteral("kv664_matrix_page1"));
            matrix->nextPage();
            matrix->nextPage();
            QCOMPARE(matrix->pagerText(), QStringLiteral("Page 3 of 8"));
            QCOMPARE(matrix->grid()->columns().first().input, 21);
            env.screenshot(QStringLiteral("kv664_matrix_page3"));
        }
    }

    // A demo record opens without a logged-in device object: every port of
    // its model, no routing, and a press changes the grid alone.
    void demo()
    {
        test::DevicePageFixture env;
        QVERIFY(open(env));
        DeviceItem record = FakeKv661Matrix::record(QStringLiteral("664"), QStringLiteral("999.999.999.999"));
        record.id = qint64(964);
        QWidget *top = env.navigator()->pushNamed(QStringLiteral("/MainPageKV664"),
                                                  {{QStringLiteral("deviceItem"), QVariant::fromValue(record)}});
        auto *page = top ? (qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>()) : nullptr;
        QVERIFY(page);
        QCOMPARE(page->device()->outputPorts().size(), 80);
        QCOMPARE(page->device()->inputPorts().size(), 80);
        QCOMPARE(page->device()->outputPorts().at(0).feed, -1);
        MatrixPage *matrix = showMatrix(page);
        QVERIFY(matrix);
        QSignalSpy changes(page->device(), &DeviceObject::changed);
        QVERIFY(kv661ClickCrosspoint(matrix, 2, 4));
        QTRY_VERIFY(kv661ToldStatus(changes));
        QCOMPARE(page->device()->outputPorts().at(1).feed, 4);
        QVERIFY(matrix->grid()->isLit(1, 3));
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(page->device()->outputPorts().at(1).feed, 4);
    }

    // Ten inputs a page; going forward tells the views of the pick, going
    // back does not; with every input hidden there is no page to show.
    void pager()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        MatrixPage *matrix = showMatrix(page);
        QVERIFY(matrix);
        QCOMPARE(matrix->pagerText(), QStringLiteral("Page 1 of 2"));
        QVERIFY(!matrix->backButton()->isEnabled());
        QVERIFY(matrix->forwardButton()->isEnabled());
        QSignalSpy changes(page->device(), &DeviceObject::changed);
        QTest::mouseClick(matrix->forwardButton(), Qt::LeftButton);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::selection));
        QCOMPARE(matrix->pagerText(), QStringLiteral("Page 2 of 2"));
        QCOMPARE(matrix->grid()->columns().size(), 8);
        QCOMPARE(matrix->grid()->columns().first().input, 11);
        QVERIFY(!matrix->forwardButton()->isEnabled());
        QVERIFY(matrix->backButton()->isEnabled());
        QTest::mouseClick(matrix->backButton(), Qt::LeftButton);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(matrix->grid()->columns().first().input, 1);

        // The filter's choice shows when the view opens again.
        for (int input = 1; input <= 18; ++input)
            page->device()->setPortShown(PortSide::inputs, QString::number(input), false);
        QCOMPARE(page->matrixPage()->grid()->columns().size(), 10);
        page->selectTab(MainPage::operationView);
        matrix = showMatrix(page);
        QCOMPARE(matrix->pagerText(), QStringLiteral("Page 1 of 0"));
        QVERIFY(!matrix->backButton()->isEnabled());
        QVERIFY(!matrix->forwardButton()->isEnabled());
        QVERIFY(matrix->grid()->columns().isEmpty());
        QCOMPARE(matrix->grid()->rows().size(), 18);
    }

    // An unlit crosspoint routes its input; a lit one takes the output off
    // its input with the request "None" sends, so the matrix agrees.
    void crosspoints()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        MatrixPage *matrix = showMatrix(page);
        QVERIFY(matrix);
        m_fake->targets.clear();
        QVERIFY(!matrix->grid()->isLit(4, 2));
        QSignalSpy changes(page->device(), &DeviceObject::changed);
        QVERIFY(kv661ClickCrosspoint(matrix, 5, 3));
        QTRY_VERIFY(kv661SentEnding(*m_fake, QStringLiteral("get_json_cmd.php?cmd=o2ox&prm=2,4")));
        QTRY_VERIFY(kv661ToldStatus(changes));
        QCOMPARE(page->device()->outputPorts().at(4).feed, 3);
        QCOMPARE(page->device()->routingList().at(4), 2);
        QVERIFY(matrix->grid()->isLit(4, 2));

        m_fake->targets.clear();
        changes.clear();
        QVERIFY(kv661ClickCrosspoint(matrix, 5, 3));
        QTRY_VERIFY(kv661SentEnding(*m_fake, QStringLiteral("get_json_cmd.php?cmd=o2ox&prm=5,5,")));
        QVERIFY(!kv661SentEnding(*m_fake, QStringLiteral("prm=2,4")));
        QTRY_VERIFY(kv661ToldStatus(changes));
        QCOMPARE(page->device()->outputPorts().at(4).feed, -1);
        QCOMPARE(page->device()->routingList().at(4), 65535);
        QVERIFY(!matrix->grid()->isLit(4, 2));
        // The matrix itself shows output 5 unrouted at the next status read.
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(page->device()->outputPorts().at(4).feed, -1);
    }

    // The whole-matrix actions and the drop-downs: what each sends and what
    // the view shows at once.
    void operationActions_data()
    {
        QTest::addColumn<Kv661Action>("action");
        // What the matrix routes before, per output: the input from 0.
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QList<int>>("feeds");
        QList<int> straight;
        QList<int> own;
        for (int o = 0; o < 18; ++o) {
            straight << o;
            own << o + 1;
        }
        QList<int> feeds = own;
        feeds[4] = 3;
        QList<int> cut = own;
        cut[4] = -1;
        QTest::newRow("All to All") << Kv661Action::allToAll << QList<int>(18, 17) << QStringLiteral("cmd=a2a&prm=0") << own;
        QTest::newRow("All to None") << Kv661Action::allToNone << straight << QStringLiteral("cmd=a2n&prm=0")
                                     << QList<int>(18, -1);
        QTest::newRow("All to One") << Kv661Action::allToOne << straight << QStringLiteral("cmd=o2a&prm=2")
                                    << QList<int>(18, 3);
        QTest::newRow("input 3 to output 5") << Kv661Action::chooseInput << straight << QStringLiteral("cmd=o2ox&prm=2,4")
                                             << feeds;
        QTest::newRow("None on output 5") << Kv661Action::chooseNone << straight << QStringLiteral("cmd=o2ox&prm=5,5,")
                                          << cut;
    }
    void operationActions()
    {
        QFETCH(Kv661Action, action);
        QFETCH(QList<int>, before);
        QFETCH(QString, sent);
        QFETCH(QList<int>, feeds);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        m_fake->routes = before;
        test::waitTask(page->device()->getAllSettings());
        QCOMPARE(page->device()->routingList(), before);
        OperationPage *operation = page->operationPage();
        QVERIFY(operation);
        m_fake->targets.clear();
        QSignalSpy changes(page->device(), &DeviceObject::changed);
        switch (action) {
        case Kv661Action::allToAll:
            QTest::mouseClick(operation->allToAllButton(), Qt::LeftButton);
            break;
        case Kv661Action::allToNone:
            QTest::mouseClick(operation->allToNoneButton(), Qt::LeftButton);
            break;
        case Kv661Action::allToOne: {
            QTest::mouseClick(operation->allToOneButton(), Qt::LeftButton);
            QMenu *menu = operation->allToOneMenu();
            QTRY_VERIFY(menu->isVisible());
            QCOMPARE(menu->actions().size(), 18);
            QAction *third = menu->actions().at(2);
            QCOMPARE(third->data().toInt(), 3);
            QCOMPARE(third->text(), m_fake->inputNames.at(2));
            third->trigger();
            menu->close();
            break;
        }
        case Kv661Action::chooseInput:
        case Kv661Action::chooseNone: {
            OutputSourceBox *box = operation->table()->sourceBox(5);
            QVERIFY(box);
            const int value = action == Kv661Action::chooseNone ? OutputSourceBox::kNone : 3;
            const int index = int(box->values().indexOf(value));
            QVERIFY(index >= 0);
            // As a user's choice does: the box reports it as activated.
            box->setCurrentIndex(index);
            Q_EMIT box->activated(index);
            break;
        }
        }
        QTRY_VERIFY(kv661SentEnding(*m_fake, sent));
        QCOMPARE(m_fake->commands().size(), 1);
        QTRY_VERIFY(kv661ToldStatus(changes));
        QList<int> shown;
        for (const MatrixPort &output : page->device()->outputPorts())
            shown << output.feed;
        QCOMPARE(shown, feeds);
        const int expected5 = feeds.at(4) > 0 ? feeds.at(4) : OutputSourceBox::kNone;
        QCOMPARE(operation->table()->sourceBox(5)->currentData().toInt(), expected5);
        // The matrix did the same: the next status read keeps it.
        test::waitTask(page->device()->getAllSettings());
        shown.clear();
        for (const MatrixPort &output : page->device()->outputPorts())
            shown << output.feed;
        QCOMPARE(shown, feeds);
    }

    // A command the matrix refuses: the page says so, the views are told the
    // status again and the poll goes on.
    void refusedCommand_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::newRow("crosspoint") << true;
        QTest::newRow("All to All") << false;
    }
    void refusedCommand()
    {
        QFETCH(bool, grid);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        m_fake->takeCommands = false;
        QSignalSpy changes(page->device(), &DeviceObject::changed);
        if (grid) {
            MatrixPage *matrix = showMatrix(page);
            QVERIFY(matrix);
            QVERIFY(kv661ClickCrosspoint(matrix, 2, 7));
        } else {
            QTest::mouseClick(page->operationPage()->allToAllButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(env.message().startsWith(QStringLiteral("Command failed: ")));
        QVERIFY(env.message().size() > QStringLiteral("Command failed: ").size());
        QVERIFY(kv661ToldStatus(changes));
        QVERIFY(page->device()->time);
        QVERIFY(page->device()->time->isActive());
    }

    // A send that throws ends like a refused one: logged, shown, the views
    // told once; the program goes on.
    void throwingSendIsCaught()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        QSignalSpy changes(page->device(), &DeviceObject::changed);
        test::waitTask(runRoutingChange(page->operationPage(), page->device(), QStringLiteral("Routing"), kv661ThrowingSend));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::status));
        QTRY_COMPARE(env.lastMessage(), QStringLiteral("Command failed: Parameter in must be an integer between 0 and 255 (Matrix 661)"));
    }

    // One poll, the page's, whichever view shows and however often it changes.
    void pollingOutlivesViewSwitches()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        const QPointer<QTimer> poll = page->device()->time;
        QVERIFY(poll);
        QVERIFY(poll->isActive());
        const QList<int> views{MainPage::matrixView, MainPage::operationView, MainPage::matrixView, MainPage::operationView,
                               MainPage::matrixView};
        for (const int view : views) {
            page->selectTab(view);
            QCoreApplication::processEvents();
            QCOMPARE(page->device()->time, poll);
            QVERIFY(poll->isActive());
            QVERIFY(!page->device()->pollingHeld());
        }
        QCOMPARE(page->device()->settings["settings"]["lastViewed"], Json(1));
    }

    // Up to 500 pixels of window the outputs are rows, wider they are cards.
    void operationForms_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<OperationPage::Form>("form");
        QTest::newRow("500") << QSize(500, 700) << OperationPage::Form::list;
        QTest::newRow("501") << QSize(501, 700) << OperationPage::Form::cards;
        QTest::newRow("800x600") << QSize(800, 600) << OperationPage::Form::cards;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << OperationPage::Form::cards;
    }
    void operationForms()
    {
        QFETCH(QSize, size);
        QFETCH(OperationPage::Form, form);
        test::DevicePageFixture env(size);
        MainPage *page = open(env);
        QVERIFY(page);
        env.resize(size);
        QTRY_COMPARE(page->operationPage()->form(), form);
        QVERIFY(page->operationPage()->table()->isVisible());
        env.screenshot(QStringLiteral("kv661_operation_%1x%2").arg(size.width()).arg(size.height()));
        if (size == QSize(800, 600)) {
            MatrixPage *matrix = showMatrix(page);
            QVERIFY(matrix);
            env.screenshot(QStringLiteral("kv661_matrix_800x600"));
        }
    }

    // The menu's dialogs hold the poll while they are open and tell the views
    // what they may have changed once they are gone ("Load Preset" twice).
    void menuDialogsHoldThePoll_data()
    {
        QTest::addColumn<QString>("entry");
        // What the views hear once the dialog is gone.
        QTest::addColumn<QList<DeviceChanges>>("told");
        QTest::newRow("Input/Output Setup") << QStringLiteral("Input/Output Setup")
                                            << QList<DeviceChanges>{DeviceChange::names};
        QTest::newRow("Preset Name Setup") << QStringLiteral("Preset Name Setup") << QList<DeviceChanges>{};
        QTest::newRow("Save Preset") << QStringLiteral("Save Preset") << QList<DeviceChanges>{DeviceChange::presets};
        QTest::newRow("Load Preset") << QStringLiteral("Load Preset")
                                     << QList<DeviceChanges>{DeviceChange::presets, DeviceChange::status};
        QTest::newRow("Filter") << QStringLiteral("Filter") << QList<DeviceChanges>{DeviceChange::selection};
    }
    void menuDialogsHoldThePoll()
    {
        QFETCH(QString, entry);
        QFETCH(QList<DeviceChanges>, told);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        QSignalSpy changes(page->device(), &DeviceObject::changed);
        page->runMenuEntry(entry);
        QDialog *dialog = kv661ShownDialog(page);
        QVERIFY(dialog);
        QVERIFY(page->device()->pollingHeld());
        // An open dialog tells the views nothing yet.
        QCOMPARE(changes.size(), 0);
        test::saveScreenshot(dialog, QStringLiteral("kv661_") + QString(entry).replace(u' ', u'_').replace(u'/', u'_'));
        dialog->reject();
        QVERIFY(kv661DialogsGone(page));
        QTRY_VERIFY(!page->device()->pollingHeld());
        QTRY_COMPARE(changes.size(), told.size());
        for (qsizetype i = 0; i < told.size(); ++i)
            QCOMPARE(changes.at(i).first().value<DeviceChanges>(), told.at(i));
    }

    // The names dialog speaks the matrix's words: "Command sent" once the
    // caption form was taken; "Command failed" and why, in the dialog, when not.
    void portNamesSayTheMatrixWords_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("taken") << true;
        QTest::newRow("refused") << false;
    }
    void portNamesSayTheMatrixWords()
    {
        QFETCH(bool, taken);
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        m_fake->takeCommands = taken;
        page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        auto *names = qobject_cast<PortNamesDialog *>(kv661ShownDialog(page));
        QVERIFY(names);
        names->fields().at(0)->setText(QStringLiteral("Camera"));
        names->saveButton()->click();
        if (taken) {
            QVERIFY2(kv661DialogsGone(page), qPrintable(names->problem()));
            QTRY_COMPARE(env.lastMessage(), QStringLiteral("Command sent"));
            return;
        }
        QTRY_VERIFY2(names->problem().startsWith(QStringLiteral("Command failed: ")), qPrintable(names->problem()));
        names->reject();
        QVERIFY(kv661DialogsGone(page));
    }

    // Leaving the page stops the poll and stores the record with the view
    // shown; the page opens on that view again.
    void leavingStoresTheRecord()
    {
        test::DevicePageFixture env;
        MainPage *page = open(env);
        QVERIFY(page);
        QVERIFY(showMatrix(page));
        const DeviceObjectPtr device = page->deviceObject();
        const qint64 id = device->item.id.get();
        QVERIFY(device->time);
        QVERIFY(env.navigator()->pop());
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
        QTRY_VERIFY(!device->time);
        const DeviceItem kept = env.stored(id);
        const Json settings = Json::parse(kept.savemodelist.get().toStdString());
        QCOMPARE(settings["settings"]["lastViewed"], Json(1));
        QVERIFY(!kept.portnamelist.get().isEmpty());

        const LoginResult login = test::waitTask(loginSwitch(env.context(), kept));
        QCOMPARE(login.result, ConnResult::success);
        QWidget *top = env.navigator()->pushNamed(QStringLiteral("/MainPageKV661"),
                                                  {{QStringLiteral("deviceItem"), QVariant::fromValue(kept)},
                                                   {QStringLiteral("device"), QVariant::fromValue(login.device)}});
        auto *again = top ? (qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>()) : nullptr;
        QVERIFY(again);
        QCOMPARE(again->selectedTab(), int(MainPage::matrixView));
        QVERIFY(again->matrixPage());
    }
};

QTEST_MAIN(TestKv661PagesPeer)
#include "tst_kv661_pages_peer.moc"
