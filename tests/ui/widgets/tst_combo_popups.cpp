// Drop-down lists open as tall as their entries, up to the screen: a list
// opened by a click on its field shows every entry it has room for (not one
// and a half under a scroll arrow), an editable one lists more than ten, and
// a long one fills the screen.
#include "support/test_env.h"
#include "support/ui/popup_rows.h"
#include "ui/base/combo_popups.h"
#include "ui/base/theme.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;

class TestComboPopups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void aListShowsTheEntriesTheScreenHasRoomFor_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("editable");
        QTest::newRow("two, clicked") << 2 << false;
        QTest::newRow("four, clicked") << 4 << false;
        QTest::newRow("twenty, editable") << 20 << true;
        QTest::newRow("sixty, more than the screen") << 60 << false;
    }
    void aListShowsTheEntriesTheScreenHasRoomFor()
    {
        QFETCH(int, entries);
        QFETCH(bool, editable);
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *combo = new QComboBox(&page);
        for (int i = 0; i < entries; ++i)
            combo->addItem(QStringLiteral("Entry %1").arg(i + 1));
        combo->setEditable(editable);
        column->addWidget(combo);
        column->addStretch(1);
        page.resize(400, 300);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QCOMPARE(combo->maxVisibleItems(), ComboPopupFit::kVisibleEntries);

        // As a user opens it: the click focuses the field, whose outline
        // then changes, and opens the list.
        if (editable) {
            QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
            QTRY_VERIFY(combo->hasFocus());
            combo->showPopup();
        } else {
            QTest::mouseClick(combo, Qt::LeftButton);
        }
        QWidget *popup = combo->view()->window();
        QTRY_VERIFY(popup->isVisible());
        QTRY_COMPARE(test::popupRows(combo).shown, test::popupRows(combo).wanted);
        QVERIFY(test::popupRows(combo).wanted > 1);
        QVERIFY(combo->screen()->availableGeometry().contains(popup->geometry()));
        test::saveScreenshotWithPopup(&page, popup, QStringLiteral("combo_popup_%1%2").arg(entries).arg(editable ? "_editable" : ""));
        combo->hidePopup();
    }

    void aNumberOfEntriesAComboChoseStays()
    {
        QComboBox combo;
        combo.setMaxVisibleItems(8);
        combo.ensurePolished();
        QCOMPARE(combo.maxVisibleItems(), 8);
    }
};

QTEST_MAIN(TestComboPopups)
#include "tst_combo_popups.moc"
