// The drop-down lists of the layout editor opened as a user opens them, by a
// click that focuses the field: the property panel's command picker and the
// command editor's TCP preset show every entry the screen has room for, not
// one and a half (three and a half) under a scroll arrow. Pictures of both
// open lists at the smallest window and at 1280 × 800.
#include "../commands/test_column_host.h"
#include "layout_editor_host.h"
#include "support/test_env.h"
#include "support/ui/popup_rows.h"
#include "ui/layout/editor/layout_editor_collapsible_sidebar.h"
#include "ui/layout/editor/layout_editor_sidebar_header.h"
#include "ui/layout/editor/property_panel/command_field_frame.h"

#include <QComboBox>
#include <QScrollArea>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

void opensWhole(QComboBox *combo, QWidget *window, const QString &picture)
{
    QVERIFY(combo);
    QTest::mouseClick(combo, Qt::LeftButton);
    QWidget *popup = combo->view()->window();
    QTRY_VERIFY(popup->isVisible());
    QTRY_COMPARE(test::popupRows(combo).shown, test::popupRows(combo).wanted);
    QCOMPARE(test::popupRows(combo).wanted, combo->count());
    test::saveScreenshotWithPopup(window, popup, picture);
    combo->hidePopup();
}

QSize windowSize(const QString &name) { return name == u"800x600" ? QSize(800, 600) : QSize(1280, 800); }

} // namespace

class TestLayoutPopupRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void theCommandPickerShowsItsEntries_data()
    {
        QTest::addColumn<QString>("size");
        QTest::newRow("800x600") << "800x600";
        QTest::newRow("1280x800") << "1280x800";
    }
    void theCommandPickerShowsItsEntries()
    {
        QFETCH(QString, size);
        test::LayoutEditorHost host(windowSize(size));
        // A small window starts with the properties collapsed: opened as a user does.
        if (host.editor()->rightSidebar()->isCollapsed()) {
            QTest::mouseClick(host.editor()->rightSidebar()->header(), Qt::LeftButton);
            QTRY_VERIFY(!host.editor()->rightSidebar()->isCollapsed());
        }
        host.controller().selectOnlyComponent(QStringLiteral("b5"));
        QTRY_VERIFY(host.panel().body() && host.panel().body()->findChild<CommandFieldFrame *>());
        host.activate();
        auto *frame = host.panel().body()->findChild<CommandFieldFrame *>();
        QComboBox *picker = frame->picker();
        QTRY_VERIFY(picker->isVisible());
        if (auto *scroll = qobject_cast<QScrollArea *>(host.panel().body()->parentWidget()->parentWidget()))
            scroll->ensureWidgetVisible(picker);
        QVERIFY(picker->count() >= 2);
        opensWhole(picker, host.window.get(), QStringLiteral("layout_editor_command_picker_open_%1").arg(size));
    }

    void theTcpPresetShowsItsEntries_data() { theCommandPickerShowsItsEntries_data(); }
    void theTcpPresetShowsItsEntries()
    {
        QFETCH(QString, size);
        test::TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        inputs.command = test::loopbackTcpCommand(23);
        host.open(std::move(inputs), windowSize(size));
        host.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.page.get()));
        auto *presets = host.formField<QComboBox>(QStringLiteral("tcpPresetDropdown"));
        QVERIFY(presets);
        QCOMPARE(presets->count(), 4);
        opensWhole(presets, host.page.get(), QStringLiteral("command_editor_tcp_preset_open_%1").arg(size));
    }
};

QTEST_MAIN(TestLayoutPopupRows)
#include "tst_layout_popup_rows.moc"
