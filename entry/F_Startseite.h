#pragma once
// The start window, the program's main window: the institute of the database
// and its users, the login against the user table, the start buttons opened
// by the user's roles, the menus for help, version and settings, and the
// launcher of the program's own windows and of the other programs. Closing it
// ends the program.
#include "core/LoginThrottle.h"
#include "core/UserData.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
namespace kelpo {
class OpeningNotice;
}

class TF_Startseite : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_Startseite(QWidget* parent = nullptr);
    ~TF_Startseite() override;

    // Every showing: the fill, then the texts of the window.
    void runShowSteps();
    // Clears and refills the user list after a new database set-up; reads the
    // institute, the dates and the language menu.
    void fillStartPage();
    // Records the program version in the database information table.
    void Setze_PVersion(const QString& version);

    // Login with the chosen user and the typed password.
    void B_AnmeldenClick();

    // Launcher: the start buttons and the two update menu items.
    void SB_InputClick();
    void SB_TimelineClick();
    void SPB_DataClick();
    void SB_ExportClick();
    void SPB_ProtokollClick();
    void SB_DataUpdateClick();
    void SB_TransferClick();
    void UserUpdate1Click();
    void CheckUpdate1Click();

    // Menu items.
    void Hilfe1Click();
    void VersionClick();
    void SBB_1Click();
    void Welcome1Click();
    void Analytic1Click();
    void Scaled1Click();
    void m_FeldnummerClick();
    void spracheClick(int language);

    // True while the window waits for the client program.
    bool waitingForClient() const { return waitDepth_ > 0; }
    // True while the window's close asks the program's other windows to close.
    bool isClosing() const { return closing_; }

    // State of the window.
    int institut = 9999;          // ZRI_INSTITUTE; 9999 when no row is joined to an institute
    int country = 0;              // UM_0508_COUNTRY of that institute
    bool einstieg = false;        // the first fill of the run has done its one-time work
    std::unique_ptr<TUserData> userroles;   // roles of the logged-in user
    std::unique_ptr<kelpo::OpeningNotice> openingNotice_;
    QString iduser;               // the logged-in user's UM_0701_USERID as text
    QString programsBeside;       // the folder of the running program, where Kelpo_Exchange comes with it
    QStringList liste_userroles;  // the application names of the user's roles
    // Slows a run of wrong passwords for one user name down (tests give it short delays).
    kelpo::LoginThrottle loginThrottle;
    bool Analytic_Tag = false;    // analysis switch in use
    bool Scaled_Tag = true;       // scaled to the screen at creation

    // Controls, named as in the design.
    QWidget* P_Start;
    QLabel* Image1;
    QFrame* Panel1;
    QLabel* Image2;
    QLabel* Image3;
    QFrame* P_Login;
    QLabel* L_Login;
    QLabel* L_institut;
    QLabel* L_711;
    QLabel* L_720;
    QComboBox* MessinrCB;
    QLineEdit* Ed_Passwort;
    QPushButton* B_Anmelden;
    QFrame* P_Intro;
    QPlainTextEdit* M_Intro;
    QFrame* P_Buttons;
    QToolButton* SB_Input;
    QToolButton* SPB_Data;
    QToolButton* SB_DataUpdate;
    QToolButton* SPB_Protokoll;
    QToolButton* SB_Export;
    QToolButton* SB_Timeline;
    QToolButton* SB_Transfer;
    QPlainTextEdit* M_Buttons;
    QFrame* P_version;
    QToolButton* SBB_1;
    QLabel* Label48;
    QLabel* lbversion;
    QLabel* Label43;
    QLabel* lbsvzdatum;
    QLabel* Label50;
    QLabel* lbprogdatum;
    QLabel* L_Datatransfer;

    QMenuBar* M_kelpo;
    QMenu* mdatei;
    QAction* mNeue;
    QAction* mbeenden;
    QMenu* Extra2;
    QAction* Hilfe1;
    QAction* CheckUpdate1;
    QAction* Version;
    QAction* Einstellungen1;
    QAction* imeline1;
    QAction* Welcome1;
    QAction* UserUpdate1;
    QAction* m_Feldnummer;
    QAction* Analytic1;
    QAction* Scaled1;
    QMenu* Sprache1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenu();
    void layoutStartPanel();
    void placeOnScreen();
    void fillLanguageMenu();
    bool readInstitute();
    void readUsers();
    void loadAndTranslate();
    void applyRoleGates();
    QString chosenUserName() const;   // the listed user MessinrCB shows; empty for none
    void updateLoginButton();
    void startClientAndWait(const QStringList& arguments);
    // The client program with the database handed over while it works.
    void runClient(const QStringList& arguments);
    void startProgram(const QString& file, const QStringList& arguments);
    // The entry window's unsaved edits saved before another program reads
    // the database; false when that save was refused (its message shown),
    // which stops the launch.
    bool entryEditsSaved();
    // The folder (with a separator at its end) whose program file can run:
    // the system's own Kelpo_Exchange beside this program or in the program
    // folder, the outside programs in the program folder. Empty after
    // saying which program is missing and where it was looked for.
    QString programFolderOf(const QString& file);
    bool programThere(const QString& file) { return !programFolderOf(file).isEmpty(); }
    void closeAfterWaitIfAsked();
    QString languageArgument() const;
    // A menu switch into the settings file; false after a box that says why
    // the file did not take it.
    bool saveSetting(const QString& key, bool value);

    QTimer* loginWait_ = nullptr;  // ends the login button's wait
    int waitDepth_ = 0;           // nested waits for the client program
    bool closeAsked_ = false;     // a close that came during a wait
    bool closing_ = false;        // the close is closing the other windows
};

extern TF_Startseite* F_Startseite;
