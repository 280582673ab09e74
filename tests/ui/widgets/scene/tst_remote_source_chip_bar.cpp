// The source chip bar: its filter, its rows of chips and what it shows when
// nothing is left, and the visibility dialog's answers.
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/widgets/scene/remote_source_chip_bar.h"
#include "ui/widgets/scene/remote_source_visibility_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;

namespace {

// The texts are chosen for the queries used below: "sta" occurs only in Stage, "lo" in both Lobby
// camera and Loading dock, and "hdmi" only in a detail. The last entry has no detail, which the
// tool tip check needs.
QList<RemoteSourceChipItem> sources()
{
    return {{"enc-1", "Lobby camera", "HDMI 2", true, false},
            {"enc-2", "Stage", "192.0.2.10", false, false},
            {"rtsp-3", "Loading dock", "", false, true}};
}

QStringList ids(const QList<RemoteSourceChipItem> &items)
{
    QStringList out;
    for (const auto &item : items)
        out << item.id;
    return out;
}

// Reads the id that the bar leaves on each chip as a dynamic property, in the order of the chips.
// A chip without that property would show up as an empty string.
QStringList chipIds(const RemoteSourceChipBar &bar)
{
    QStringList out;
    for (QWidget *chip : bar.chips())
        out << chip->property("sourceId").toString();
    return out;
}

} // namespace

class TestRemoteSourceChipBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void filtering_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        // The query is trimmed before it is used, so blanks alone filter nothing out and " hdmi "
        // still finds HDMI 2.
        QTest::newRow("white space only") << "   " << QStringList{"enc-1", "enc-2", "rtsp-3"};
        QTest::newRow("in the detail, any case") << " hdmi " << QStringList{"enc-1"};
        QTest::newRow("in the id") << "RTSP" << QStringList{"rtsp-3"};
        QTest::newRow("in a label") << "sta" << QStringList{"enc-2"};
        QTest::newRow("nowhere") << "sdi" << QStringList{};
    }
    void filtering()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        QCOMPARE(ids(RemoteSourceChipBar::filterItems(sources(), query)), shown);
    }

    // One bar goes through a series of option changes. The options object is kept and altered, so
    // every later step still carries what the earlier ones set.
    void barShowsChipsFilterAndEmptyText()
    {
        QStringList selected;
        QStringList queries;
        int manage = 0;
        RemoteSourceChipBarOptions options;
        options.items = sources();
        options.query = QStringLiteral("sta");
        // The callbacks hold references to locals declared before the bar, which are therefore
        // destroyed after it.
        options.onSelect = [&](const QString &id) { selected << id; };
        options.onQueryChanged = [&](const QString &q) { queries << q; };
        options.onManageVisibility = [&] { ++manage; };
        options.showFilter = true;
        RemoteSourceChipBar bar(options);
        bar.resize(360, 200);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(chipIds(bar), QStringList{"enc-2"});
        QCOMPARE(bar.filterField()->text(), QStringLiteral("sta"));
        QTest::mouseClick(bar.chips().first(), Qt::LeftButton);
        QCOMPARE(selected, QStringList{"enc-2"});
        QTest::mouseClick(bar.visibilityButton(), Qt::LeftButton);
        QCOMPARE(manage, 1);
        QCOMPARE(bar.visibilityButton()->toolTip(), QStringLiteral("Show / hide sources"));

        // Typing reports the text; a rebuild with the same query keeps what was typed.
        bar.filterField()->setFocus();
        // Typed behind the "sta" already in the field. Only the last report is compared, since
        // each key may send one of its own.
        QTest::keyClicks(bar.filterField(), QStringLiteral("ge"));
        QCOMPARE(queries.last(), QStringLiteral("stage"));
        // The caret is moved off the end so that the next step can tell untouched text from text
        // that was set again, which would move it.
        bar.filterField()->setCursorPosition(2);
        // The options still say "sta" while the field says "stage"; a query the caller has not
        // changed must not overwrite the typing.
        bar.setOptions(options);
        QCOMPARE(bar.filterField()->text(), QStringLiteral("stage"));
        QCOMPARE(bar.filterField()->cursorPosition(), 2);
        // A new query from the caller replaces it, caret at the end.
        options.query = QStringLiteral("lo");
        bar.setOptions(options);
        QCOMPARE(bar.filterField()->text(), QStringLiteral("lo"));
        QCOMPARE(bar.filterField()->cursorPosition(), 2);
        QCOMPARE(chipIds(bar), (QStringList{"enc-1", "rtsp-3"}));
        QTRY_VERIFY(bar.chips().first()->isVisible());
        test::saveScreenshot(&bar, QStringLiteral("remote_source_chip_bar"));

        // No match: the empty text, centred for a centred bar.
        options.query = QStringLiteral("sdi");
        options.emptyText = QStringLiteral("No matching sources");
        options.alignment = Qt::AlignHCenter;
        bar.setOptions(options);
        QVERIFY(bar.chips().isEmpty());
        QVERIFY(bar.emptyLabel()->isVisible());
        QCOMPARE(bar.emptyLabel()->text(), QStringLiteral("No matching sources"));
        // Masked because the label's alignment may hold a vertical flag as well.
        QCOMPARE(bar.emptyLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

        // Without the filter the query is ignored and no filter row shows; without onSelect chips are disabled.
        options.showFilter = false;
        options.onSelect = nullptr;
        // The query is still "sdi", which matches nothing, so three chips prove that it is
        // ignored.
        bar.setOptions(options);
        QVERIFY(!bar.filterField()->isVisible());
        QCOMPARE(chipIds(bar), (QStringList{"enc-1", "enc-2", "rtsp-3"}));
        for (QWidget *chip : bar.chips())
            QVERIFY(!chip->isEnabled());
        // The tool tip is the detail, and the label takes its place when the detail is empty.
        QCOMPARE(bar.chips().at(1)->toolTip(), QStringLiteral("192.0.2.10"));
        QCOMPARE(bar.chips().at(2)->toolTip(), QStringLiteral("Loading dock"));
    }

    void visibilityDialogAnswers()
    {
        const QList<RemoteSourceVisibilityRow> rows{{"a", "Lobby camera", true, "HDMI 2"},
                                                    {"b", "Stage", false, ""},
                                                    {"c", "Dock", true, ""}};
        QWidget host;
        host.resize(800, 600);
        host.show();
        // Opens the dialog, waits until it is visible, lets the caller act on it and returns the
        // task's answer. The action has to end with a button that closes the dialog, as the answer
        // comes only then.
        auto answer = [&](const std::function<void(RemoteSourceVisibilityDialog *)> &act) {
            auto task = showRemoteSourceVisibilityDialog(&host, rows);
            RemoteSourceVisibilityDialog *dialog = nullptr;
            // The inner lambda is there because QTRY_VERIFY contains a plain return, which would
            // not compile in a lambda that returns a value.
            [&] { QTRY_VERIFY((dialog = host.findChild<RemoteSourceVisibilityDialog *>()) && dialog->isVisible()); }();
            act(dialog);
            return test::waitTask(std::move(task));
        };
        const auto none = answer([](RemoteSourceVisibilityDialog *d) {
            test::saveScreenshot(d, QStringLiteral("remote_source_visibility_dialog"));
            d->findChild<QPushButton *>("selectNone")->click();
            d->findChild<QPushButton *>("okButton")->click();
        });
        QVERIFY(none);
        // Hiding every source is a real answer, a full map of false values, and differs from the
        // empty result of a cancelled dialog.
        QCOMPARE(*none, (QHash<QString, bool>{{"a", false}, {"b", false}, {"c", false}}));
        // Only the second box starts unticked, so one click makes all three true. It also shows
        // that the dialog starts from the rows again and not from the previous answer.
        const auto ticked = answer([](RemoteSourceVisibilityDialog *d) {
            d->boxes().at(1)->click();
            d->findChild<QPushButton *>("okButton")->click();
        });
        QCOMPARE(*ticked, (QHash<QString, bool>{{"a", true}, {"b", true}, {"c", true}}));
        // The boxes are changed first so that cancelling has something to throw away.
        const auto cancelled = answer([](RemoteSourceVisibilityDialog *d) {
            d->findChild<QPushButton *>("selectAll")->click();
            d->findChild<QPushButton *>("cancelButton")->click();
        });
        QVERIFY(!cancelled);
    }
};

QTEST_MAIN(TestRemoteSourceChipBar)
#include "tst_remote_source_chip_bar.moc"
