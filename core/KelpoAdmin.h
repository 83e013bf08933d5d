#pragma once
// The administration behind kelpo-admin: creates the main database and the
// exchange template from the schema scripts, and adds institutes and users.
#include <QString>
#include <QStringList>

namespace fb { class Attachment; }

namespace kelpo {

class KelpoAdmin {
public:
    // Resource names of the schema scripts in the order they apply.
    static QStringList schemaScripts();
    static QStringList demoSeedScripts();

    static void applyScript(fb::Attachment& att, const QString& script);

    // Each throws fb::Error or std::runtime_error with a one-line message.
    static void createMainDatabase(const QString& file, bool withDemoSeed = true);
    // The demo database with the given institute as its own (ZRINFO) in
    // place of the demo institute.
    static void createMainDatabase(const QString& file, int institute, const QString& instituteName);
    static void createExchangeTemplate(const QString& file);
    static void addInstitute(const QString& file, int id, const QString& name);
    // Returns the new user's id.
    static int addUser(const QString& file, int institute, const QString& name, const QString& password,
                       const QStringList& roles);
    // A new salt and check value for an existing user (a lost password).
    static void setPassword(const QString& file, const QString& name, const QString& password);
};

} // namespace kelpo
