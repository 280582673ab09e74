// A combo box, spin box or slider on a scrolling page: the wheel over it
// scrolls the page and leaves its value alone until a click (or the
// keyboard) gives it the focus; then the wheel changes it. Neither a wheel
// nor the program's own focus counts. Outside a scrolling page the wheel
// works on it as usual.
#include "support/ui/wheel_steps.h"
#include "ui/base/theme.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace kelzo;

namespace {

enum class Kind { combo, editableCombo, spinBox, doubleSpinBox, slider };

QWidget *makeControl(Kind kind, QWidget *parent)
{
    switch (kind) {
    case Kind::combo:
    case Kind::editableCombo: {
        auto *combo = new QComboBox(parent);
        combo->addItems({QStringLiteral("KV-735"), QStringLiteral("KV-737"), QStringLiteral("KV-759")});
        combo->setEditable(kind == Kind::editableCombo);
        return combo;
    }
    case Kind::spinBox: {
        auto *spin = new QSpinBox(parent);
        spin->setRange(0, 100);
        spin->setValue(50);
        return spin;
    }
    case Kind::doubleSpinBox: {
        auto *spin = new QDoubleSpinBox(parent);
        spin->setRange(0, 100);
        spin->setValue(50);
        return spin;
    }
    case Kind::slider: {
        auto *slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(0, 100);
        slider->setValue(50);
        slider->setMinimumWidth(200);
        return slider;
    }
    }
    return nullptr;
}

QString valueOf(QWidget *control)
{
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        return spin->text();
    if (auto *slider = qobject_cast<QAbstractSlider *>(control))
        return QString::number(slider->value());
    return {};
}

} // namespace

class TestWheelGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void aWheelScrollsThePageUntilTheControlIsClicked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("combo box") << int(Kind::combo);
        QTest::newRow("editable combo box") << int(Kind::editableCombo);
        QTest::newRow("spin box") << int(Kind::spinBox);
        QTest::newRow("double spin box") << int(Kind::doubleSpinBox);
        QTest::newRow("slider") << int(Kind::slider);
    }
    void aWheelScrollsThePageUntilTheControlIsClicked()
    {
        QFETCH(int, kind);
        QScrollArea page;
        page.setWidgetResizable(true);
        auto *body = new QWidget(&page);
        auto *column = new QVBoxLayout(body);
        auto *first = new QLineEdit(body);
        column->addWidget(first);
        column->addSpacing(40);
        QWidget *control = makeControl(Kind(kind), body);
        column->addWidget(control, 0, Qt::AlignLeft);
        column->addSpacing(2000);
        page.setWidget(body);
        page.resize(400, 300);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTRY_VERIFY(first->hasFocus());
        QScrollBar *bar = page.verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(control->focusPolicy(), Qt::StrongFocus);
        const QString before = valueOf(control);

        QVERIFY(test::turnWheel(control, -1));
        QCOMPARE(valueOf(control), before);
        QVERIFY(!control->hasFocus());
        QVERIFY(bar->value() > 0);

        // A focus the program gives it is not the user's choice, not even one
        // given "as by Tab", as a page does to its first field when it opens.
        bar->setValue(0);
        control->setFocus(Qt::TabFocusReason);
        QVERIFY(control->hasFocus());
        QVERIFY(test::turnWheel(control, -1));
        QCOMPARE(valueOf(control), before);
        QVERIFY(bar->value() > 0);

        // Clicked, the wheel is its own.
        bar->setValue(0);
        QVERIFY(test::clickToChoose(control));
        const QString clicked = valueOf(control);
        QVERIFY(test::turnWheel(control, -1));
        QVERIFY2(valueOf(control) != clicked, qPrintable(clicked));
        QCOMPARE(bar->value(), 0);

        // Left for another field, it is the page's again; reached with the
        // keyboard, its own.
        QTest::mouseClick(first, Qt::LeftButton);
        QTRY_VERIFY(first->hasFocus());
        const QString left = valueOf(control);
        QVERIFY(test::turnWheel(control, -1));
        QCOMPARE(valueOf(control), left);
        bar->setValue(0);
        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_VERIFY(control->hasFocus());
        QVERIFY(test::turnWheel(control, -1));
        QVERIFY(valueOf(control) != left);
    }

    // Inside a scroll area that is itself inside a scrolling page, the inner
    // area scrolls first and the page once the inner one is at its end.
    void anInnerAreaAtItsEndLeavesTheWheelToThePage()
    {
        QScrollArea page;
        page.setWidgetResizable(true);
        auto *body = new QWidget(&page);
        auto *column = new QVBoxLayout(body);
        auto *inner = new QScrollArea(body);
        inner->setWidgetResizable(true);
        inner->setFixedHeight(120);
        auto *innerBody = new QWidget(inner);
        auto *innerColumn = new QVBoxLayout(innerBody);
        auto *combo = static_cast<QComboBox *>(makeControl(Kind::combo, innerBody));
        innerColumn->addWidget(combo);
        innerColumn->addSpacing(200);
        inner->setWidget(innerBody);
        column->addWidget(inner);
        column->addSpacing(2000);
        page.setWidget(body);
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        inner->verticalScrollBar()->setValue(inner->verticalScrollBar()->maximum());
        test::turnWheel(combo, -1);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(page.verticalScrollBar()->value() > 0);
        inner->verticalScrollBar()->setValue(0);
        const int pageAt = page.verticalScrollBar()->value();
        test::turnWheel(combo, -1);
        QVERIFY(inner->verticalScrollBar()->value() > 0);
        QCOMPARE(page.verticalScrollBar()->value(), pageAt);
        QCOMPARE(combo->currentIndex(), 0);
    }

    void outsideAScrollingPageTheWheelChooses()
    {
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *combo = static_cast<QComboBox *>(makeControl(Kind::combo, &page));
        column->addWidget(combo);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy activated(combo, &QComboBox::activated);
        test::turnWheel(combo, -1);
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(activated.size(), 1);
    }
};

QTEST_MAIN(TestWheelGuard)
#include "tst_wheel_guard.moc"
