// The theme's one fixed-pitch face: the face it asks for by name is on this
// machine (the set-up installs it) and drawn with fixed pitch, whatever the
// system's "monospace" resolves to; a widget put in it keeps the size its
// text role gives it.
#include "ui/base/theme.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;

class TestThemeMonospace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void theFaceAskedForIsInstalledAndFixed()
    {
        QVERIFY2(QFontDatabase::families().contains(monospaceFamily()),
                 qPrintable(monospaceFamily() + QStringLiteral(" is not installed (scripts/packages.txt)")));
        QVERIFY(QFontDatabase::isFixedPitch(monospaceFamily()));
        const QFontInfo drawn(monospaceFont());
        QCOMPARE(drawn.family(), monospaceFamily());
        QVERIFY(drawn.fixedPitch());
        QVERIFY(isMonospace(monospaceFont()));
        QVERIFY(!isMonospace(QApplication::font()));
        QCOMPARE(monospaceFont().styleHint(), QFont::Monospace);
    }

    void aWidgetKeepsItsRoleSize_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("pixels");
        QTest::newRow("body") << int(TextRole::body) << int(TextSizes::titleMedium);
        QTest::newRow("small") << int(TextRole::small) << int(TextSizes::bodySmall);
        QTest::newRow("no role") << -1 << int(TextSizes::bodyMedium);
    }
    void aWidgetKeepsItsRoleSize()
    {
        QFETCH(int, role);
        QFETCH(int, pixels);
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *label = new QLabel(QStringLiteral("10.0.0.5 AA:BB:CC"), &page);
        column->addWidget(label);
        if (role >= 0)
            setTextRole(label, TextRole(role));
        setMonospace(label);
        auto *box = new QPlainTextEdit(QStringLiteral("{\"id\": 1}"), &page);
        setMonospace(box);
        column->addWidget(box);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(box)}) {
            QVERIFY2(isMonospace(w->font()), qPrintable(w->font().toString()));
            QCOMPARE(QFontInfo(w->font()).family(), monospaceFamily());
        }
        QCOMPARE(QFontInfo(label->font()).pixelSize(), pixels);
        QCOMPARE(QFontInfo(box->font()).pixelSize(), int(TextSizes::bodyMedium));
        // A later change of role keeps the face.
        setTextRole(label, TextRole::caption);
        QVERIFY(isMonospace(label->font()));
        QCOMPARE(QFontInfo(label->font()).pixelSize(), int(TextSizes::bodySmall));
    }

    // Given its face before it has a window, a label keeps it once shown in
    // one, under a role given afterwards and when the style polishes it again.
    void theFaceOutlivesLaterPolishes()
    {
        auto *label = new QLabel(QStringLiteral("v_mode"));
        setMonospace(label);
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        column->addWidget(label);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(isMonospace(label->font()));
        QCOMPARE(label->font().styleHint(), QFont::Monospace);
        setTextRole(label, TextRole::small);
        label->style()->unpolish(label);
        label->style()->polish(label);
        QVERIFY(isMonospace(label->font()));
        QCOMPARE(QFontInfo(label->font()).family(), monospaceFamily());
        QCOMPARE(QFontInfo(label->font()).pixelSize(), int(TextSizes::bodySmall));
    }
};

QTEST_MAIN(TestThemeMonospace)
#include "tst_theme_monospace.moc"
