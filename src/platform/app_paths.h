#pragma once

// The folders of one application instance. Documents and support live under
// the application's data location, not the user's Documents folder; tests
// put everything under a temporary root.
#include <QString>

namespace kelzo {

class AppPaths
{
public:
    // Empty root: the user's standard locations; empty dataRoot: the
    // installed data folder.
    explicit AppPaths(QString root = QString(), QString dataRoot = QString());

    QString documents() const;
    QString support() const;
    QString temporary() const;
    QString databases() const;
    // The downloads folder, or the documents folder when there is none.
    QString downloads() const;
    // The folder holding shipped data files ("source/json/productList.json", ...).
    QString dataRoot() const;
    // Full path of a shipped data file by its name.
    QString dataFile(const QString &name) const;

private:
    QString base() const;
    static QString ensure(const QString &path);

    QString m_root;
    QString m_dataRoot;
};

} // namespace kelzo
