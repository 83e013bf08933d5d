#pragma once
// The administration behind kelpo-admin: creates the main database and the
// exchange template from the schema scripts, and adds institutes and users.
#include <QString>
#include <QStringList>

namespace fb { class Attachment; }

namespace kelpo {

class KelpoAdmin {
public:
    // Resource names of the schema scripts in the order they apply: those
    // of every database, then those of the main database only.
    static QStringList schemaScripts();
    static QStringList mainOnlyScripts();
    static QStringList demoSeedScripts();

    static void applyScript(fb::Attachment& att, const QString& script);

    // Input is refused, never cut or stored as given: each check throws
    // std::runtime_error with one line naming what was refused.
    static constexpr int kMaxUserNameLength = 100;  // characters the user columns hold
    static constexpr int kMaxPasswordBytes = 255;   // UTF-8 bytes a connection block carries
    // Not empty, not too long, valid UTF-8, no line break or control character.
    static void validateUserName(const QString& name);
    // Not empty, not too long, valid UTF-8, no line break or control character.
    static void validatePassword(const QString& password);
    // Raw input that must be UTF-8; `what` ("the password") names it in the message.
    static QString decodeUtf8(const QByteArray& bytes, const char* what);

    // Whether a database name is one for a Firebird server ("host:path",
    // "host/port:path", "inet://…") rather than a local file.
    static bool namesServerDatabase(const QString& name);

    // Each throws fb::Error or std::runtime_error with a one-line message.
    // The two creates build the file under a temporary name beside it and
    // rename it when complete; a pending SIGTERM, SIGINT or SIGHUP (when the
    // caller blocks them) stops them with nothing left behind. They make a
    // local file only (readable by its owner alone), in a folder that
    // exists, and refuse a server's database name.
    static void createMainDatabase(const QString& file, bool withDemoSeed = true);
    // The demo database with the given institute as its own (ZRINFO) in
    // place of the demo institute; the master rows seeded for the demo
    // institute (devices, masks, studies) are the new one's.
    // `database` numbers it among the institute's databases (0 to 9; see
    // DatabaseNumber.h), which give their users, and so their products,
    // ids of ranges of their own. Refused when one of `otherDatabases`
    // (the institute's databases the administrator names) has that number
    // or users in its range, or is another institute's.
    static void createMainDatabase(const QString& file, int institute, const QString& instituteName,
                                   int database = 0, const QStringList& otherDatabases = {});
    static void createExchangeTemplate(const QString& file);
    // Institute ids run from 1 to below this: a measurement number begins
    // with (year mod 100) * 1000 + institute, so a larger id would make the
    // numbers of another institute in a later year. Refused otherwise.
    static constexpr int kInstituteIdLimit = 1000;
    static void checkInstituteId(int id);
    // The id as above and a name that is not empty.
    static void checkInstitute(int id, const QString& name);
    static void addInstitute(const QString& file, int id, const QString& name);
    // A new user's id: the institute times this plus a running number, so
    // that users of two sites never share an id; the running number lies in
    // the range of the database's number, so that users of two databases of
    // one institute never share one either.
    static constexpr int kUserIdsPerInstitute = 100000;
    // A user's part of new measurement numbers: the user id modulo this.
    // A database hands out only the parts of its number (see
    // DatabaseNumber.h) and skips a part that a user of the institute holds;
    // one whose users hold all of its parts gets no further user.
    static constexpr int kUserParts = 100;
    // Returns the new user's id. The name is stored without blanks around it;
    // names differing only in blanks or case are one name, which belongs to
    // one user in the whole database (the roles go by name).
    static int addUser(const QString& file, int institute, const QString& name, const QString& password,
                       const QStringList& roles);
    // A new salt and check value for an existing user (a lost password),
    // found by the same name rule as addUser.
    // `institute` 0: the name must belong to one institute only.
    static void setPassword(const QString& file, const QString& name, const QString& password, int institute = 0);
    // Rebuilds the indexes that interrupted writes of the programs of this
    // program folder left (their marks in Temporary/), as the programs do
    // at an attach that is alone, and returns what was done. Refused, with
    // nothing changed, while another program is attached to the database.
    static QString repair(const QString& file);
};

} // namespace kelpo
