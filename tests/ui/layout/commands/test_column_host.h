/*
 * Builds a real page, shows it and drives it with simulated keys and clicks, so tests run the same
 * signal paths as a user. `open` comes first, since the other steps reach through the page it
 * creates. Form lookups and clicks first wait for pending rebuilds, while lookups in the test
 * column search at once. A failed check inside a void step returns from that step only, and the
 * calling test goes on unless it checks for the failure itself.
 */
#pragma once

// The command editor opened for its test column: the page with an optional
// command queue, and steps through the column's widgets.
#include "support/command_editor_fixtures.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/layout/commands/custom_command_test_pane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

namespace kelzo::test {

struct TestColumnHost
{
    // Null until `open` runs; opening again destroys the former page and leaves widget pointers
    // taken from it dangling.
    std::unique_ptr<layout::CustomCommandPage> page;

    void open(layout::CustomCommandPage::Inputs inputs, QSize size = QSize(800, 600))
    {
        if (inputs.devices.isEmpty())
            inputs.devices = commandEditorDevices();
        page = std::make_unique<layout::CustomCommandPage>(std::move(inputs));
        page->resize(size);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    layout::CustomCommandTestPane *pane() const { return page->testPane(); }

    // Posted deletions are flushed by hand because the wait returns at once when no rebuild is
    // pending. A replaced widget still awaiting deletion could otherwise be found by name in place
    // of its successor.
    void settle()
    {
        QTRY_VERIFY(!page->rebuildPending());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Gives null when no child matches; fetch the pointer again after any step that may rebuild
    // the form.
    template <typename T>
    T *formField(const QString &name)
    {
        settle();
        return page->formContent()->findChild<T *>(name);
    }

    template <typename T>
    T *columnWidget(const QString &name)
    {
        return pane()->findChild<T *>(name);
    }

    void typeInForm(const QString &name, const QString &text)
    {
        auto *edit = formField<QLineEdit>(name);
        QVERIFY2(edit, qPrintable(name));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    void chooseInForm(const QString &name, const QString &itemText)
    {
        auto *combo = formField<QComboBox>(name);
        QVERIFY2(combo, qPrintable(name));
        const int index = combo->findText(itemText);
        QVERIFY2(index >= 0, qPrintable(itemText));
        combo->setCurrentIndex(index);
        // `setCurrentIndex` doesn't emit `activated`, which Qt reserves for a user's choice, so it
        // is raised by hand for slots that listen to it.
        emit combo->activated(index);
        settle();
    }

    void clickNamed(const QString &name)
    {
        settle();
        auto *button = page->findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(name));
        // A checkbox reacts on its indicator and label, not on the blank space beside them. One
        // stretched to 300 by 20 is clicked at (8, 10), as its centre may miss.
        const QPoint at = qobject_cast<QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        settle();
    }

    void typeAdhoc(const QString &text)
    {
        auto *field = columnWidget<QLineEdit>(QStringLiteral("adhocField"));
        QVERIFY(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    bool logged(const QString &start) const
    {
        // Matching starts at index 11, so "0123456789 Sent" matches "Sent". A shorter line yields
        // an empty string and matches only an empty `start`.
        for (const QString &line : pane()->messages())
            if (line.mid(11).startsWith(start))
                return true;
        return false;
    }

    bool showsMessage(const QString &text) const { return shownMessages(page.get()).contains(text); }

    // The test column in view, for the pictures.
    void revealColumn()
    {
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("commandEditorScroll"));
        const QWidget *title = columnWidget<QWidget>(QStringLiteral("testTitle"));
        // Mapping to the scrolled content makes the result independent of the current scroll
        // position. A title at y 420 scrolls to 412, leaving 8 pixels above it; the scroll bar
        // clamps values outside its range.
        scroll->verticalScrollBar()->setValue(title->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
    }
};

// A TCP command to the loopback peer on `port`, sent as raw TCP lines.
inline layout::LayoutCommand loopbackTcpCommand(quint16 port)
{
    layout::LayoutCommand command = layout::LayoutCommand::custom(
        QStringLiteral("cmd-status"), QStringLiteral("Status"), layout::Protocol::tcp, QStringLiteral("status"),
        layout::PayloadFormat::string, QStringLiteral("127.0.0.1"), port);
    command.connectionStrategy = layout::ConnectionStrategy::tcpPersistent;
    command.tcpPreset = QStringLiteral("rawTcpLine");
    command.appendCrlf = true;
    return command;
}

} // namespace kelzo::test
