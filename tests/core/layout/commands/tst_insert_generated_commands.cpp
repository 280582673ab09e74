/*
 * Checks where insertGeneratedCommandsInOrder puts new commands in a library's commandOrder, and
 * that the last of them ends the command list. Order entries are text, with "f:" before a folder
 * id and "c:" before a command id. A table gives the order before and after; the test builds a
 * library around each row, adds n1 and n2 to folder f and compares.
 */
#include "core/layout/commands/insert_generated_commands.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

LayoutCommand generatedCommand(const QString &id, std::optional<QString> folderId)
{
    LayoutCommand command;
    command.id = id;
    command.name = id;
    command.folderId = std::move(folderId);
    return command;
}

} // namespace

class TestInsertGeneratedCommands : public QObject
{
    Q_OBJECT

private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("expected");
        // c:t belongs to folder g but lies between a and b. The new ids still go after c:b, the
        // last entry whose command is in f.
        QTest::newRow("after the folder's last command")
            << QStringList{"f:f", "c:a", "c:t", "c:b", "c:top"} << QStringList{"f:f", "c:a", "c:t", "c:b", "c:n1", "c:n2", "c:top"};
        // Commands a and b are in f but have no entry in this order, so the folder's own entry
        // becomes the anchor.
        QTest::newRow("after the folder entry") << QStringList{"c:top", "f:g", "f:f", "c:x"}
                                                << QStringList{"c:top", "f:g", "f:f", "c:n1", "c:n2", "c:x"};
        QTest::newRow("at the end") << QStringList{"c:top"} << QStringList{"c:top", "c:n1", "c:n2"};
        // c:n2 is already in the order, so only c:n1 is inserted and c:n2 does not appear twice.
        QTest::newRow("present entries skipped") << QStringList{"f:f", "c:n2"} << QStringList{"f:f", "c:n1", "c:n2"};
    }
    void order()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, expected);
        LayoutCommandLibrary library;
        library.commands = {generatedCommand("a", "f"), generatedCommand("b", "f"), generatedCommand("t", "g"),
                            generatedCommand("top", std::nullopt)};
        library.commandOrder = order;
        // With no entry for f or its command a, the library keeps only top, so nothing in it
        // points to folder f.
        const bool folderKnown = order.contains("f:f") || order.contains("c:a");
        if (!folderKnown)
            library.commands = {generatedCommand("top", std::nullopt)};
        insertGeneratedCommandsInOrder(library, "f", {generatedCommand("n1", "f"), generatedCommand("n2", "f")});
        QCOMPARE(library.commandOrder, expected);
        QCOMPARE(library.commands.last().id, QString("n2"));
    }

    void emptyListChangesNothing()
    {
        LayoutCommandLibrary library;
        library.commandOrder = {"c:x"};
        insertGeneratedCommandsInOrder(library, "f", {});
        QCOMPARE(library.commandOrder, QStringList{"c:x"});
        QVERIFY(library.commands.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInsertGeneratedCommands)
#include "tst_insert_generated_commands.moc"
