#pragma once
// The users of the institute as the start window lists them, and a user's
// roles: the application names that decide which start buttons a login opens.
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

// One user of the institute's list.
struct Tuser {
    int index = 0;          // UM_0701_USERID
    QString name;           // UM_0711_USERNAME
    QString password;       // UM_0720_USERPASSWORD: the stored check value (Base64)
    QString passwordsatz;   // UM_0721_PASSWORDSALT: Base64 of the salt bytes
};

// Element i (from 1) is item i - 1 of the start window's user list; element 0
// stays empty.
using Tuser_liste = QVector<Tuser>;

class TUserData {
public:
    TUserData() = default;

    QString mUSERNAME;
    QString mROLENAME;               // the role of the first row read
    QStringList mAPPLICATIONNAME;    // every row's application name, in name order

    // A new object with the roles of the user of that name (the caller owns
    // it). A database error shows the database-error box and gives the object
    // with an empty list.
    std::unique_ptr<TUserData> getuserroles(const QString& USERNAME) const;

    // The user of that id and institute as stored now (the login checks the
    // password against this row, not against the list filled earlier);
    // nothing when there is none. A database error shows the database-error
    // box and gives nothing.
    std::optional<Tuser> storedUser(int id, int institute) const;

    // The id of the user of that name (any institute) as text; empty when
    // there is none or on a database error.
    QString getidfromUser(const QString& username) const;

    // The institutes (ids) whose users hold this name without regard to case.
    // More than one: the roles cannot tell the users apart, so the name must
    // not log in. A database error shows the database-error box and gives an
    // empty list.
    QStringList institutesOfName(const QString& username) const;

    // True when a line of the list equals the name exactly (case-sensitive).
    static bool findAPPLICATIONNAME(const QString& APPLICATIONNAME, const QStringList& userroles);
};

// Process-wide values of the login: the users of the institute as listed in
// the start window, and the name of the logged-in user.
extern Tuser_liste user_liste;
extern QString loginname;
