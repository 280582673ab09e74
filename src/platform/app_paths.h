#pragma once

// The application's folders. Documents and support live under the
// application's data location, not the user's Documents folder. Tests point
// everything at a temporary root with setTestRoot.
#include <QString>

namespace kelzo {

class AppPaths
{
public:
    static QString documents();
    static QString support();
    static QString temporary();
    static QString databases();
    // The downloads folder, or the documents folder when there is none.
    static QString downloads();
    // The folder holding shipped data files ("source/json/productList.json", ...).
    static QString dataRoot();
    // Full path of a shipped data file by its name.
    static QString dataFile(const QString &name);

    static void setTestRoot(const QString &root);
    static void setDataRoot(const QString &root);

private:
    static QString ensure(const QString &path);
};

} // namespace kelzo
