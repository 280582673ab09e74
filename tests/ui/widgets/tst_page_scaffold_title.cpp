#include "support/ui/drawn_text.h"
#include "ui/widgets/page_scaffold.h"

#include <QtTest>

using namespace kelzo;

// A page's title comes from a record's tag, which another instance or an
// import may have written: it is drawn as it stands.
class TestPageScaffoldTitle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleDrawnAsItStands_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("script") << test::kNameWithScript;
        QTest::newRow("bold") << test::kNameInBold;
    }
    void titleDrawnAsItStands()
    {
        QFETCH(QString, title);
        PageScaffold made(title);
        QCOMPARE(test::drawnLabelText(made.titleLabel()), title);
        PageScaffold later(QStringLiteral("Device"));
        later.setTitle(title);
        QCOMPARE(test::drawnLabelText(later.titleLabel()), title);
    }
};

QTEST_MAIN(TestPageScaffoldTitle)
#include "tst_page_scaffold_title.moc"
