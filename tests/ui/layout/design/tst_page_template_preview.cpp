// The painted preview of each built-in page template, fitted into the
// smallest and the largest window: the canvas keeps the template's aspect
// and is centred; the pictures are saved.
#include "core/layout/design/templates/page_template_builtins.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/layout/design/page_template_preview.h"

#include <QImage>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

class TestPageTemplatePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTheme(*qApp); }

    void builtins_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("size");
        const QList<PageTemplateIndexEntry> entries = builtinPageTemplateIndex();
        for (int i = 0; i < entries.size(); ++i)
            for (const QSize size : {QSize(800, 600), QSize(1920, 1080)})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(entries[i].id).arg(size.width()).arg(size.height())))
                    << i << size;
    }

    void builtins()
    {
        QFETCH(int, index);
        QFETCH(QSize, size);
        auto definition = std::make_shared<const PageTemplateDefinition>(buildBuiltinPageTemplates()[index]);
        PageTemplatePreview preview(definition);
        preview.resize(size);
        preview.show();
        test::settle(&preview);
        const QRectF canvas = preview.canvasRect();
        QVERIFY(qAbs(canvas.width() / canvas.height() - 1180.0 / 820.0) < 0.01);
        QVERIFY(qAbs(canvas.center().x() - size.width() / 2.0) < 1);
        QVERIFY(qAbs(canvas.center().y() - size.height() / 2.0) < 1);
        QVERIFY(canvas.width() >= size.width() - 1 || canvas.height() >= size.height() - 1);
        const QString path = test::saveScreenshot(
            &preview, QStringLiteral("page_template_preview_%1_%2x%3").arg(definition->id()).arg(size.width()).arg(size.height()));
        // The page colour shows inside the canvas: something was drawn.
        const QImage image(path);
        QCOMPARE(image.pixelColor(int(canvas.left()) + 2, int(canvas.bottom()) - 2), QColor(0xFF1A1A1Eu));
    }

    void nothingToDraw()
    {
        PageTemplatePreview preview;
        preview.resize(400, 300);
        QVERIFY(preview.canvasRect().isEmpty());
        preview.show();
        test::settle(&preview);
    }
};

QTEST_MAIN(TestPageTemplatePreview)
#include "tst_page_template_preview.moc"
