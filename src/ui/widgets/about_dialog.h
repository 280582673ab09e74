#pragma once

// The about dialog: the application's version and the maker's contacts.
#include <QDialog>

class QVBoxLayout;

namespace kelzo {

class AppContext;

// The application's version as the package information service reports it;
// empty when there is none.
QString getPackageInfo(AppContext &context);

struct MakerContacts {
    static inline const QString website = QStringLiteral("https://www.kelzo.example");
    static inline const QString phone = QStringLiteral("+1 555 0100 200");
    static inline const QString email = QStringLiteral("support@kelzo.example");
};

class About : public QDialog
{
    Q_OBJECT
public:
    explicit About(AppContext &context, QWidget *parent = nullptr);
    QString version() const { return m_version; }

    // Opens a contact target with the system's URL handler; logs
    // "Could not launch <target>" when that fails.
    bool launch(const QString &target);

private:
    AppContext &m_context;
    QString m_version;
};

} // namespace kelzo
