#pragma once
// The state the start window and the entry window share for the whole run:
// the settings file, the values the database set-up keeps, and the set-up
// itself, which (re)builds the connection of the database module from the
// settings each time it runs.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
namespace kelpo { class IniFile; }
namespace fb { class Error; }

class TKelpoSession {
public:
    TKelpoSession();
    ~TKelpoSession();

    // The settings file of the program folder (kelpo.ini).
    std::unique_ptr<kelpo::IniFile> inidatei;
    void openSettings();   // a new settings object on the program folder's kelpo.ini

    // Kept by every set-up that finds the settings file.
    bool mWelcomePage = false;
    bool mAnalytic = false;
    QString PVersion;
    QString Kelpo_Url;
    QString Substance_Url;            // the materials page's substance search (http or https)
    bool netVersion = false;          // server mode: the entry window's caption says "Net version"

    // Set when the set-up failed twice: the program ends.
    bool endRequested = false;
    // Told the database name before each attach of the set-up and an empty
    // name when the set-up is done: the start window shows what it opens.
    std::function<void(const QString& database)> opening;

    // Written by the start window's login for the entry window.
    int userid = 0;                   // the logged-in user's id for the whole run
    int user_anmel = 0;               // userid mod 100 at the login: the user part of new measurement ids
    // The logged-in user's application names (its roles) and institute, which
    // the windows' commands check where they write or start a program; none
    // before a login.
    QStringList userApplications;
    int userInstitute = 0;

    // The start window's "field number" switch: hints show field numbers, and
    // the entry window's tabs load their texts and code lists again.
    bool Feld_num = false;
    bool ini_neu = false;

    // The long-lived windows the start window shows (set at start-up). They
    // live in libraries built on top of this one, so the session knows them
    // only as widgets, and only by name: core includes no widget header.
    QPointer<QWidget> entryWindow;
    QPointer<QWidget> timelineWindow;

    // Reads kelpo.ini, builds the database name and connects NDM->IBDb1 with
    // the administrator login. On a failed connection to a local file it
    // retries once against this computer's own server; a server set-up is
    // not retried. A failure that stays is reported (naming what to check),
    // the settings help opens and the end is requested. True when connected.
    bool datenbank_einrichten();
    // The start-up message for a failed attach to `database`: a refused
    // administrator login and a server that cannot be reached name the
    // settings and sources to check.
    static QString startFailureText(const fb::Error& e, const QString& database, const QString& settingsFile);

    static QString programFolderSlash();   // the program folder ending in "/"
};

extern TKelpoSession* Session;
