/*
 * Runs the start window: login, buttons opened by role, and the launch of the separate programs.
 * Showing it calls runShowSteps(), which fills institute and users from the database and then
 * translates the controls. B_AnmeldenClick() checks the password against the row as stored now,
 * swaps the login panel for the buttons, sets them by role and drops the connection; handlers that
 * need it connect again. startProgram() and runClient() save open entry edits first and hand the
 * database over where programs cannot attach beside this one. A close asked for while the client
 * program runs is carried out afterwards.
 */
#include "entry/F_Startseite.h"
#include "controls/DatabaseHandOver.h"
#include "controls/OpeningNotice.h"

#include "controls/FormScaling.h"
#include "controls/Meldung.h"
#include "controls/TranslateControls.h"
#include "core/BulkWriteMark.h"
#include "core/DatabaseInfo.h"
#include "core/DbErrors.h"
#include "core/Helpers.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "core/PasswordCheck.h"
#include "core/ProgramFiles.h"
#include "core/Uebersetzer.h"
#include "entry/F_start.h"
#include "entry/StartPictures.h"
#include "platform/DesktopServices.h"
#include "controls/GuardedApplication.h"
#include "platform/IniFile.h"
#include "platform/Messenger.h"
#include "platform/HostInfo.h"
#include "platform/Process.h"
#include "platform/SingleInstance.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <limits>

TF_Startseite* F_Startseite = nullptr;

using kelpo::ProgramFiles;

namespace {

// buildWindow() places its controls in these design pixels, and ScaleFormToScreen() is given the
// design size. The ratio of kBottomPanelHeight to kDesignClientHeight also sets the share of the
// picture strip in layoutStartPanel().
constexpr int kDesignWidth = 1078;
constexpr int kDesignClientHeight = 661;
constexpr int kDesignHeight = 719;   // with caption and menu, the size the scaling rule knows
constexpr int kBottomPanelHeight = 45;
const QColor kBackground(241, 248, 254);

const QString kSection = QStringLiteral("KELPO");

void setTag(QObject* o, int tag)
{
    // A dynamic property lets labels, buttons, actions and menus carry their number alike, without
    // classes of their own.
    o->setProperty("tag", tag);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& g, int tag = 0)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(g);
    // 0 stands for no number: the property is then not set at all.
    if (tag)
        setTag(l, tag);
    return l;
}

QFrame* makePanel(QWidget* parent, const char* name, const QRect& g)
{
    auto* p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(g);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    return p;
}

QToolButton* makeSpeedButton(QWidget* parent, const char* name, const QString& caption, int tag,
                             const QRect& g, bool enabled)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setGeometry(g);
    // This state lasts until applyRoleGates() runs after the login. SB_Timeline is built enabled
    // and is in none of the gates, so it is open to every user who logs in.
    b->setEnabled(enabled);
    setTag(b, tag);
    QFont f = b->font();
    f.setPointSize(12);
    f.setBold(true);
    b->setFont(f);
    return b;
}

QPlainTextEdit* makeMemo(QWidget* parent, const char* name, const QString& text, const QRect& g)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setGeometry(g);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setFocusPolicy(Qt::NoFocus);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setPlainText(text);
    QPalette pal = m->palette();
    // The text should look like part of its panel, so its base takes the parent's window colour.
    // The colour is copied once; a later change of the parent's palette has to be repeated here.
    pal.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    m->setPalette(pal);
    return m;
}

QAction* makeItem(QMenu* menu, const char* name, const QString& caption, int tag = 0)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (tag)
        setTag(a, tag);
    return a;
}

QMenu* makeMenu(QMenuBar* bar, const char* name, const QString& caption, int tag)
{
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    setTag(m, tag);
    return m;
}

// Entry k of group 90000, empty when the list does not reach it.
QString message90000(int k)
{
    return k >= 0 && k < liste_uebersetzungen_90000.size() ? liste_uebersetzungen_90000[k].text : QString();
}

// Hourglass for the length of an action, also when it ends by an exception.
class WaitCursor {
public:
    // Qt stacks override cursors, so each one set needs exactly one restore. Nested objects work
    // for that reason, and a copy would restore once too often, hence the deleted copy operations.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Wraps a handler for connect(). Qt does not support exceptions that leave a slot, so the call
// goes through kelpo::runGuarded(). The handler is kept by value because the connection outlives
// the function that made the lambda.
template <class F>
auto guardedSlot(F f)
{
    return [f] { kelpo::runGuarded(f); };
}

// Opens the settings on first use. The reference points at what Session->inidatei holds, so fetch
// it for each use rather than keep it.
kelpo::IniFile& settings()
{
    if (!Session->inidatei)
        Session->openSettings();
    return *Session->inidatei;
}

// The constructor compares the stored Scaled value with exactly "true", so this spelling and that
// test have to change together.
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

const QString kIntroText = QStringLiteral(
    "The Kelpo database records measurements of workplace exposure to airborne particles and "
    "nanomaterials, together with what makes each measurement interpretable: the institute and user "
    "that made it, the measurement strategy, the premises and locations, the work activities, the "
    "workers and their exposure times, the materials handled, the sampling devices, samples and "
    "their analysis values.\n\n"
    "Choose your user name, type your password and log in.");

const QString kButtonsText = QStringLiteral(
    "Measurement: enter and edit measurement series.\n"
    "Protocol: open the measurement protocol.\n"
    "Data Exchange: copy measurement series to or from an exchange file.\n"
    "Export: export measurement data.\n"
    "Data Update: update the master data from the server.\n"
    "Transfer to Server: send the measurement data to the server.\n"
    "Timeline: show a measurement series on the timeline.\n\n"
    "The buttons your roles do not cover stay disabled.");

} // namespace

TF_Startseite::TF_Startseite(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_Startseite"));
    setWindowTitle(QStringLiteral("Kelpo"));
    // programFolderOf() looks in this folder first for the exchange program.
    programsBeside = QCoreApplication::applicationDirPath();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    buildWindow();
    buildMenu();
    // The design height leaves out the menu bar, so its height is added; buildMenu() must have run
    // to know it.
    resize(kDesignWidth, kDesignClientHeight + M_kelpo->sizeHint().height());

    einstieg = false;
    Scaled_Tag = true;
    Session->openSettings();
    // A missing or empty entry counts as scaled. The comparison is case-sensitive, so "True" turns
    // the scaling off just as "false" does.
    const QString scaled = Session->inidatei->readString(kSection, QStringLiteral("Scaled"));
    if (scaled == QLatin1String("true") || scaled.isEmpty())
        ScaleFormToScreen(this, kDesignHeight, kDesignWidth);
    else
        Scaled_Tag = false;
    Scaled1->setChecked(Scaled_Tag);

    // Comes after the scaling, because the position is worked out from the final size.
    placeOnScreen();

    // The first attach runs before this window is shown, and an attach may
    // wait on another program: the notice says what is being opened.
    Session->opening = [this](const QString& database) {
        // An empty name is the sign that the attach is over. The notice window is made at the
        // first need and then kept, so a start that reports nothing creates none.
        if (database.isEmpty()) {
            if (openingNotice_)
                openingNotice_->hide();
            return;
        }
        if (!openingNotice_)
            openingNotice_ = std::make_unique<kelpo::OpeningNotice>();
        openingNotice_->showFor(database);
    };
    // A repair after a killed write runs in the attach and can take long.
    kelpo::BulkWriteMark::setNotice([this](const QString& text) {
        // Shares the window of the attach notice above: a repair text replaces the database name,
        // and an empty text hides whichever is shown.
        if (text.isEmpty()) {
            if (openingNotice_)
                openingNotice_->hide();
            return;
        }
        if (!openingNotice_)
            openingNotice_ = std::make_unique<kelpo::OpeningNotice>();
        openingNotice_->showText(text);
    });
}

void TF_Startseite::placeOnScreen()
{
    // The margins are what the frame adds on each side: a client area at (100, 130) in a frame at
    // (92, 100) gives 8 on the left and 30 on top. Frame and client area are equal before the
    // first show, all margins are then 0, and the style's title bar height stands in for the top.
    QScreen* s = screen();
    if (!s)
        return;
    // Before the window is shown its frame is not known: allow for a caption.
    QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    if (frame.isNull() && !isVisible())
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight));
    setGeometry(kelpo::placeOnArea(s->availableGeometry(), size(), frame));
}

// Both notices hold this window's pointer, so they are taken back before it goes; a later attach
// would otherwise call into a destroyed object. Session may already be gone at this point, hence
// the test.
TF_Startseite::~TF_Startseite()
{
    if (Session)
        Session->opening = nullptr;
    kelpo::BulkWriteMark::setNotice(nullptr);
    if (F_Startseite == this)
        F_Startseite = nullptr;
}

void TF_Startseite::buildWindow()
{
    P_Start = new QWidget(this);
    P_Start->setObjectName(QStringLiteral("P_Start"));
    setCentralWidget(P_Start);
    // The panel is laid out by hand, so eventFilter() has to hear of each resize and call
    // layoutStartPanel().
    P_Start->installEventFilter(this);

    Image1 = new QLabel(P_Start);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);

    Panel1 = new QFrame(P_Start);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Image2 = new QLabel(Panel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(8, 4, 160, kBottomPanelHeight - 8);
    Image3 = new QLabel(Panel1);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(kDesignWidth - 168, 4, 160, kBottomPanelHeight - 8);

    // The buttons lie under the login panel and stay hidden until a login.
    P_Buttons = makePanel(P_Start, "P_Buttons", QRect(430, 11, 640, 599));
    P_Buttons->hide();
    const int left = 30, right = 330, w = 280, h = 64;
    SB_Input = makeSpeedButton(P_Buttons, "SB_Input", QStringLiteral("Measurement"), 80093,
                               QRect(left, 30, w, h), false);
    SPB_Protokoll = makeSpeedButton(P_Buttons, "SPB_Protokoll", QStringLiteral("Protokoll"), 80096,
                                    QRect(right, 30, w, h), false);
    SPB_Data = makeSpeedButton(P_Buttons, "SPB_Data", QStringLiteral("Data Exchange"), 80094,
                               QRect(left, 114, w, h), true);
    SB_Export = makeSpeedButton(P_Buttons, "SB_Export", QStringLiteral("Export"), 80119,
                                QRect(right, 114, w, h), false);
    SB_DataUpdate = makeSpeedButton(P_Buttons, "SB_DataUpdate", QStringLiteral("Data Update"), 80095,
                                    QRect(left, 198, w, h), false);
    SB_Transfer = makeSpeedButton(P_Buttons, "SB_Transfer", QStringLiteral("Transfer to Server"), 80120,
                                  QRect(right, 198, w, h), false);
    SB_Timeline = makeSpeedButton(P_Buttons, "SB_Timeline", QStringLiteral("Timeline"), 80107,
                                  QRect(left, 282, w, h), true);
    M_Buttons = makeMemo(P_Buttons, "M_Buttons", kButtonsText, QRect(left, 372, 580, 200));

    P_Login = makePanel(P_Start, "P_Login", QRect(416, 10, 654, 600));
    L_Login = makeLabel(P_Login, "L_Login", QStringLiteral("Login"), QRect(24, 16, 300, 36));
    QFont big = L_Login->font();
    big.setPointSize(18);
    big.setBold(true);
    L_Login->setFont(big);
    L_institut = makeLabel(P_Login, "L_institut", QString(), QRect(24, 62, 606, 30));
    QFont inst = L_institut->font();
    inst.setPointSize(12);
    inst.setBold(true);
    L_institut->setFont(inst);
    L_711 = makeLabel(P_Login, "L_711", QStringLiteral("autorisierter Benutzer"), QRect(24, 112, 200, 26), 711);
    MessinrCB = new QComboBox(P_Login);
    MessinrCB->setObjectName(QStringLiteral("MessinrCB"));
    MessinrCB->setGeometry(232, 110, 300, 28);
    MessinrCB->setFocusPolicy(Qt::ClickFocus);   // no tab stop
    MessinrCB->installEventFilter(this);
    L_720 = makeLabel(P_Login, "L_720", QStringLiteral("Passwort"), QRect(24, 154, 200, 26), 720);
    Ed_Passwort = new QLineEdit(P_Login);
    Ed_Passwort->setObjectName(QStringLiteral("Ed_Passwort"));
    Ed_Passwort->setGeometry(232, 152, 300, 28);
    Ed_Passwort->setEchoMode(QLineEdit::Password);
    Ed_Passwort->setStyleSheet(QStringLiteral("lineedit-password-character: 35"));   // "#"
    Ed_Passwort->installEventFilter(this);
    B_Anmelden = new QPushButton(QStringLiteral("Anmelden"), P_Login);
    B_Anmelden->setObjectName(QStringLiteral("B_Anmelden"));
    B_Anmelden->setGeometry(232, 198, 150, 34);
    B_Anmelden->setAutoDefault(true);
    setTag(B_Anmelden, 80014);
    P_Intro = makePanel(P_Login, "P_Intro", QRect(24, 256, 606, 320));
    M_Intro = makeMemo(P_Intro, "M_Intro", kIntroText, QRect(12, 12, 582, 296));
    setTabOrder(MessinrCB, Ed_Passwort);
    setTabOrder(Ed_Passwort, B_Anmelden);

    P_version = makePanel(P_Start, "P_version", QRect(313, 122, 494, 178));
    P_version->hide();
    SBB_1 = new QToolButton(P_version);
    SBB_1->setObjectName(QStringLiteral("SBB_1"));
    SBB_1->setGeometry(460, 6, 26, 24);
    SBB_1->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    SBB_1->setAutoRaise(true);
    setTag(SBB_1, 80908);
    Label48 = makeLabel(P_version, "Label48", QStringLiteral("Version"), QRect(20, 40, 190, 24), 80060);
    lbversion = makeLabel(P_version, "lbversion", QString(), QRect(220, 40, 250, 24));
    Label43 = makeLabel(P_version, "Label43", QStringLiteral("SVZ-Update "), QRect(20, 72, 190, 24), 80062);
    lbsvzdatum = makeLabel(P_version, "lbsvzdatum", QString(), QRect(220, 72, 250, 24));
    Label50 = makeLabel(P_version, "Label50", QStringLiteral("Programm-Update "), QRect(20, 104, 190, 24), 80061);
    lbprogdatum = makeLabel(P_version, "lbprogdatum", QString(), QRect(220, 104, 250, 24));
    L_Datatransfer = makeLabel(P_version, "L_Datatransfer", QString(), QRect(20, 140, 454, 26), 80110);
    QFont busy = L_Datatransfer->font();
    busy.setBold(true);
    L_Datatransfer->setFont(busy);
    L_Datatransfer->hide();

    connect(B_Anmelden, &QPushButton::clicked, this, guardedSlot([this] { B_AnmeldenClick(); }));
    // The login button waits out the delay of the chosen name's wrong passwords.
    loginWait_ = new QTimer(this);
    loginWait_->setSingleShot(true);
    // A coarse timer may be 5 % off, about half a second in ten. An early shot does no more than
    // start the timer again for the rest, since updateLoginButton() asks the throttle each time.
    loginWait_->setTimerType(Qt::PreciseTimer);
    connect(loginWait_, &QTimer::timeout, this, &TF_Startseite::updateLoginButton);
    // The delay belongs to a name, so choosing another user has to work out the button's state
    // again. loginWait_ is created before this connection because the slot starts it.
    connect(MessinrCB, &QComboBox::currentIndexChanged, this, &TF_Startseite::updateLoginButton);
    connect(SB_Input, &QToolButton::clicked, this, guardedSlot([this] { SB_InputClick(); }));
    connect(SB_Timeline, &QToolButton::clicked, this, guardedSlot([this] { SB_TimelineClick(); }));
    connect(SPB_Data, &QToolButton::clicked, this, guardedSlot([this] { SPB_DataClick(); }));
    connect(SB_Export, &QToolButton::clicked, this, guardedSlot([this] { SB_ExportClick(); }));
    connect(SPB_Protokoll, &QToolButton::clicked, this, guardedSlot([this] { SPB_ProtokollClick(); }));
    connect(SB_DataUpdate, &QToolButton::clicked, this, guardedSlot([this] { SB_DataUpdateClick(); }));
    connect(SB_Transfer, &QToolButton::clicked, this, guardedSlot([this] { SB_TransferClick(); }));
    connect(SBB_1, &QToolButton::clicked, this, guardedSlot([this] { SBB_1Click(); }));

    // Stays at the end: the layout reads the position of P_Login and sizes the images, so all of
    // them must exist.
    layoutStartPanel();
}

void TF_Startseite::buildMenu()
{
    M_kelpo = new QMenuBar(this);
    M_kelpo->setObjectName(QStringLiteral("M_kelpo"));
    setMenuBar(M_kelpo);

    mdatei = makeMenu(M_kelpo, "mdatei", QStringLiteral("&Programm"), 80001);
    mNeue = makeItem(mdatei, "mNeue", QStringLiteral("&Neue Messung"), 80002);
    mNeue->setEnabled(false);
    mdatei->addSeparator();
    mbeenden = makeItem(mdatei, "mbeenden", QStringLiteral("B&eenden"), 80004);

    Extra2 = makeMenu(M_kelpo, "Extra2", QStringLiteral("Extra"), 80005);
    Hilfe1 = makeItem(Extra2, "Hilfe1", QStringLiteral("Hilfe"), 80007);
    Hilfe1->setShortcut(QKeySequence(Qt::Key_F1));
    Hilfe1->setShortcutContext(Qt::WindowShortcut);
    // Adding the item to the window as well lets F1 work through the window itself and not just
    // through the menu.
    addAction(Hilfe1);
    // The update items open only with a login whose roles hold "Data Update".
    CheckUpdate1 = makeItem(Extra2, "CheckUpdate1", QStringLiteral("Check Update"));
    CheckUpdate1->setEnabled(false);
    Version = makeItem(Extra2, "Version", QStringLiteral("Version"));
    Einstellungen1 = makeItem(Extra2, "Einstellungen1", QStringLiteral("Einstellungen"), 80038);
    Einstellungen1->setVisible(false);
    imeline1 = makeItem(Extra2, "imeline1", QStringLiteral("Timeline"), 80107);
    imeline1->setEnabled(false);
    Welcome1 = makeItem(Extra2, "Welcome1", QStringLiteral("Welcome"), 80108);
    Welcome1->setCheckable(true);
    Welcome1->setChecked(true);
    UserUpdate1 = makeItem(Extra2, "UserUpdate1", QStringLiteral("User Update"), 80109);
    UserUpdate1->setEnabled(false);
    m_Feldnummer = makeItem(Extra2, "m_Feldnummer", QStringLiteral("field number"), 80115);
    m_Feldnummer->setCheckable(true);
    Analytic1 = makeItem(Extra2, "Analytic1", QStringLiteral("Analytic"));
    Analytic1->setCheckable(true);
    Scaled1 = makeItem(Extra2, "Scaled1", QStringLiteral("Scaled"));
    Scaled1->setCheckable(true);

    Sprache1 = makeMenu(M_kelpo, "Sprache1", QStringLiteral("Sprache"), 80008);
    Sprache1->menuAction()->setVisible(false);
    Sprache1->menuAction()->setEnabled(false);

    // Goes through close() so that the rules of closeEvent() hold for the menu item too.
    connect(mbeenden, &QAction::triggered, this, [this] { close(); });
    connect(Hilfe1, &QAction::triggered, this, guardedSlot([this] { Hilfe1Click(); }));
    connect(CheckUpdate1, &QAction::triggered, this, guardedSlot([this] { CheckUpdate1Click(); }));
    connect(Version, &QAction::triggered, this, guardedSlot([this] { VersionClick(); }));
    connect(Welcome1, &QAction::triggered, this, guardedSlot([this] { Welcome1Click(); }));
    connect(UserUpdate1, &QAction::triggered, this, guardedSlot([this] { UserUpdate1Click(); }));
    connect(m_Feldnummer, &QAction::triggered, this, guardedSlot([this] { m_FeldnummerClick(); }));
    connect(Analytic1, &QAction::triggered, this, guardedSlot([this] { Analytic1Click(); }));
    connect(Scaled1, &QAction::triggered, this, guardedSlot([this] { Scaled1Click(); }));
}

void TF_Startseite::layoutStartPanel()
{
    const QRect r = P_Start->rect();
    Image1->setGeometry(r);
    // The strip keeps its design share of the height: 45 at 661 and 90 at 1322. An empty panel
    // gives 0 here, and the lower bounds below still leave the pictures one pixel in size.
    const int h = std::min(r.height(), kBottomPanelHeight * std::max(1, r.height()) / kDesignClientHeight);
    Panel1->setGeometry(0, r.height() - h, r.width(), h);
    // The pictures are drawn at the size they get, so every scaling stays sharp.
    const int margin = std::max(1, 8 * h / kBottomPanelHeight);
    // With a strip of 45 the margin is 8 and the picture height 37, which makes Image2 185 and
    // Image3 259 wide. Those ratios of 5 and 7 to 1 hold at each scaling.
    const int ih = std::max(1, h - margin);
    Image2->setGeometry(margin, margin / 2, 5 * ih, ih);
    Image3->setGeometry(r.width() - margin - 7 * ih, margin / 2, 7 * ih, ih);
    Image1->setPixmap(kelpo::startBackground(r.size(), P_Login->x()));
    Image2->setPixmap(kelpo::startMark(Image2->size()));
    Image3->setPixmap(kelpo::startTasks(Image3->size()));
    // The background fills the whole panel and has to stay beneath the login, button and version
    // panels.
    Image1->lower();
}

// A resize is only watched and goes on to the panel (false). The keys handled here are used up
// (true), so the list and the password box do not act on them a second time.
bool TF_Startseite::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == P_Start && event->type() == QEvent::Resize) {
        layoutStartPanel();
        return false;
    }
    if ((watched == MessinrCB || watched == Ed_Passwort) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter after the password logs in; in the user list it moves on.
            if (watched == Ed_Passwort) {
                // An event filter is not a connected slot, so the guard that guardedSlot() gives
                // the button is applied by hand.
                kelpo::runGuarded([this] { B_AnmeldenClick(); });
                return true;
            }
            // focusNextChild() moves on from the widget that has the focus, so the list is made
            // that widget first.
            static_cast<QWidget*>(watched)->setFocus();
            focusNextChild();
            return true;
        }
        if (watched == MessinrCB && key->key() == Qt::Key_Backspace) {
            // Backspace empties the choice. Index -1 makes chosenUserName() empty, and a login try
            // then has no user to check.
            MessinrCB->setCurrentIndex(-1);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Showing and the fill
// ---------------------------------------------------------------------------

void TF_Startseite::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns. They skip both steps below, so the page is not filled again and the window stays
    // where the user put it.
    QMainWindow::showEvent(event);
    // Once the frame is known, the window moves wholly onto the screen if it is not.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, [this] {
            // Run from the event loop, when the frame has its real size. With `this` as context
            // the call is dropped if the window is destroyed before.
            if (QScreen* s = screen(); s && !s->availableGeometry().contains(frameGeometry()))
                placeOnScreen();
        });
    if (!event->spontaneous())
        kelpo::runGuarded([this] { runShowSteps(); });
}

// The fill has to come first: it opens the database the texts are read from and resets the
// language marks that make loadAndTranslate() read them.
void TF_Startseite::runShowSteps()
{
    fillStartPage();
    if (!NDM->connected())
        return;   // the set-up failed and the program ends
    loadAndTranslate();
    MessinrCB->setFocus();
}

void TF_Startseite::loadAndTranslate()
{
    // Texts already loaded in this language are not read again. fillStartPage() sets
    // sprache_geladen to 0, so after a fill this test does not hold and the lists are read anew.
    if (sprache_aktuell == sprache_geladen)
        return;
    sprache_geladen = sprache_aktuell;
    if (!uebersetzer)
        uebersetzer = std::make_shared<TUebersetzer>();
    // message90000() reads from this list and gives empty texts until it is filled, so messages of
    // the login depend on this step.
    liste_uebersetzungen_90000 = uebersetzer->ermittel_Liste(&NDM->IBTable_label, sprache_aktuell, 90000);
    liste_uebersetzungen_80000 = uebersetzer->ermittel_Liste(&NDM->IBTable_label, sprache_aktuell, 80000);
    liste_uebersetzungen_formular = uebersetzer->ermittel_Liste(&NDM->IBTable_label, sprache_geladen, 700);
    translateControls(P_Buttons, 700);
    translateControls(P_Login, 700);
    translateMenu(M_kelpo);
    translateControls(P_version, 80000);
}

void TF_Startseite::fillStartPage()
{
    // Emptied before anything can fail, so a fill that stops early leaves no names of the former
    // fill to choose from.
    MessinrCB->clear();
    if (!Session->datenbank_einrichten())
        return;   // the program is ending
    // A window without its texts and users lets nobody log in: one box says
    // why, and the program ends.
    if (const QString why = kelpo::DatabaseInfo::startReadError(); !why.isEmpty()) {
        kelpo::Messenger::instance().error(
            QStringLiteral("The start window could not read its texts and users from the database %1, so nobody "
                           "can log in. Pkelpo ends; start it again once the database can be read.\r\r%2")
                .arg(NDM->IBDb1.params().database, why));
        // Without a connection runShowSteps() stops after this fill. exit() acts on a running
        // event loop alone, so the wish to end is kept in Session as well.
        NDM->disconnect();
        Session->endRequested = true;
        QCoreApplication::exit(1);
        return;
    }

    // The first fill alone takes these states from the session; later fills, such as the one after
    // a data update, leave what the user has switched since.
    if (!einstieg) {
        Setze_PVersion(Session->PVersion);
        Welcome1->setChecked(Session->mWelcomePage);
        Analytic1->setChecked(Session->mAnalytic);
        Analytic_Tag = Session->mAnalytic;
        einstieg = true;
    }

    // The two values have to differ here, otherwise loadAndTranslate() would keep the old texts.
    sprache_geladen = 0;
    sprache_aktuell = 1;
    fillLanguageMenu();

    // Without an institute there is nothing to select users by, and the list stays empty.
    if (!readInstitute())
        return;
    readUsers();
    TNDM::finish(NDM->IBSQL1);
}

void TF_Startseite::fillLanguageMenu()
{
    // clear() deletes the old actions and their connections with them, so repeated fills do not
    // pile up entries.
    Sprache1->clear();
    for (const kelpo::LanguageItem& l : kelpo::DatabaseInfo::languages(sprache_aktuell)) {
        // Copied out of the loop variable because the click comes long after the loop has ended.
        const int code = l.code;
        QAction* a = Sprache1->addAction(l.name);
        a->setData(code);
        connect(a, &QAction::triggered, this, guardedSlot([this, code] { spracheClick(code); }));
    }
}

// The institute of the database and its dates; false when the fill ends here.
bool TF_Startseite::readInstitute()
{
    const QDate fileDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    const std::optional<kelpo::InstituteRow> row = kelpo::DatabaseInfo::readInstitute(fileDate);
    if (!row)
        return false;
    // Taken over even when the row was not found; the labels, in contrast, change only with a row
    // that was.
    institut = row->institute;
    if (!row->found)
        return false;
    L_institut->setText(row->name);
    country = row->country;
    lbversion->setText(row->version);
    lbsvzdatum->setText(row->masterDataDate);
    lbprogdatum->setText(row->programDate);
    return true;
}

// Fills the combo box and user_liste side by side, the list counted from 1: combo entry 0 belongs
// to user_liste[1]. chosenUserName() and B_AnmeldenClick() add 1 to the combo index for this
// reason, so the two must be filled in the same order.
void TF_Startseite::readUsers()
{
    fb::Statement& st = NDM->IBSQL_svz;
    try {
        TNDM::begin(st, QStringLiteral(
                            "SELECT UM_0701_USERID, UM_0711_USERNAME, UM_0720_USERPASSWORD, UM_0721_PASSWORDSALT "
                            "FROM UM_0700_USERS WHERE UM_0702_INSTITUTEID = :INSTITUT "
                            "ORDER BY UM_0712_UPPERUSERNAME"));
        st.setParam(QStringLiteral("INSTITUT"), institut);
        st.execute();
        MessinrCB->setCurrentIndex(-1);
        int i = 0;
        while (st.fetch()) {
            ++i;
            // Entry 0 stays unused: the first user makes the list two long and goes to index 1.
            user_liste.resize(i + 1);
            Tuser& u = user_liste[i];
            u.index = st.value(0).toInt();
            u.name = st.text(1);
            u.password = st.text(2);
            u.passwordsatz = st.text(3);
            // The name has to be in user_liste by now. Adding the first entry changes the current
            // index, which runs updateLoginButton(), and that already looks the name up.
            MessinrCB->addItem(u.name);
        }
        // The list shows its first user, not an empty box.
        MessinrCB->setCurrentIndex(MessinrCB->count() > 0 ? 0 : -1);
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        // Users read before the error stay in the list; the transaction is given back before the
        // box waits for an answer.
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        kelpo::Messenger::instance().error(QStringLiteral("Database Error:") + e.message());
    }
}

void TF_Startseite::Setze_PVersion(const QString& version)
{
    // Another workstation writing the row as it starts costs this start nothing.
    if (!kelpo::DatabaseInfo::recordVersion(version))
        return;
    // The entry window read the version before it was recorded.
    if (Session && Session->entryWindow)
        if (auto* shown = Session->entryWindow->findChild<QLabel*>(QStringLiteral("lbversion")))
            shown->setText(version);
}

// ---------------------------------------------------------------------------
// Login and roles
// ---------------------------------------------------------------------------

QString TF_Startseite::chosenUserName() const
{
    // No choice is index -1, so k becomes 0 and the result is empty. The upper test covers a combo
    // box that is ahead of the list.
    const int k = MessinrCB->currentIndex() + 1;
    return k >= 1 && k < user_liste.size() ? user_liste[k].name : QString();
}

// Sets the button for the name chosen now. With 30000 ms left it is disabled and the timer brings
// the call back after 30 s; a timer still running for another name merely causes one more look.
// The cut to the range of int keeps a very long wait from turning negative.
void TF_Startseite::updateLoginButton()
{
    const qint64 left = loginThrottle.waitLeft(chosenUserName());
    B_Anmelden->setEnabled(left == 0);
    if (left > 0)
        loginWait_->start(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
}

void TF_Startseite::B_AnmeldenClick()
{
    const int k = MessinrCB->currentIndex() + 1;
    // No user chosen, or a list that was never filled: nobody to check against.
    const bool listed = k >= 1 && k < user_liste.size();
    const QString chosen = chosenUserName();
    // A run of wrong passwords for this name waits out its delay (Enter in
    // the password box comes here past the disabled button).
    if (const qint64 left = loginThrottle.waitLeft(chosen); left > 0) {
        // The milliseconds are rounded up: 2000 are shown as 2 s and 2001 as 3 s, so a wait that
        // is not over does not read as 0.
        F_meldung->meldung(QStringLiteral("The password of %1 was wrong several times in a row: the next try is "
                                          "taken in %2 s.")
                               .arg(chosen)
                               .arg((left + 999) / 1000),
                           1, 0, 0, 2);
        return;
    }
    // The typed password is used for this one check and kept nowhere.
    QString typed = Ed_Passwort->text();
    // Emptied before the check, so after a wrong try, too, the password has to be typed again.
    Ed_Passwort->clear();
    // The user's row as stored now: a reset password or a removed user counts
    // at once, whenever the list was filled.
    const std::optional<Tuser> stored = listed ? TUserData().storedUser(user_liste[k].index, institut) : std::nullopt;
    const bool known = stored.has_value();
    const Tuser u = known ? *stored : Tuser();
    // Roles are kept by name: a name that users of two institutes hold would
    // log in with the other user's roles too, so its password is not checked.
    const QStringList institutes = known ? TUserData().institutesOfName(u.name) : QStringList();
    const bool heldTwice = institutes.size() > 1;
    // The order of the terms matters: for an unknown user or a name held twice no check value is
    // worked out. The stored salt and the typed text give the value that is compared with the
    // stored one.
    const bool ok = known && !heldTwice && kelpo::passwordCheckValueB64(u.passwordsatz, typed) == u.password;
    // Overwrites the characters of this copy before clear() lets the buffer go. It stands ahead of
    // the messages and returns below, so both the good and the refused login pass through it.
    typed.fill(QChar(0));
    typed.clear();

    // Not counted as a wrong password, because the password was not looked at.
    if (heldTwice) {
        F_meldung->meldung(QStringLiteral("The user name %1 is held by users of the institutes %2. Roles are kept "
                                          "per user name, so this name cannot log in until the administrator "
                                          "renames one of these users.")
                               .arg(u.name, institutes.join(QStringLiteral(", "))),
                           1, 0, 0, 2);
        return;
    }
    if (!ok) {
        // A try without a chosen user has no name to count against. The button is set again at
        // once, as this failure may have started a delay. The message is the same for a wrong
        // password and for a user no longer stored.
        if (listed) {
            loginThrottle.failed(chosen);
            updateLoginButton();
        }
        F_meldung->meldung(message90000(6), 1, 0, 0, 2);
        return;
    }
    // A correct password ends the run of failures, so earlier slips do not add to a later delay.
    loginThrottle.succeeded(chosen);

    Session->userid = u.index;
    // Keeps the last two digits of the id: 1203 gives 3.
    Session->user_anmel = u.index % 100;
    F_meldung->meldung(message90000(5), 1, 0, 0, 1);
    P_Login->hide();
    P_Buttons->show();

    // The chosen user's own id and roles (the name is this user's alone).
    userroles = TUserData().getuserroles(u.name);
    loginname = u.name;
    iduser = QString::number(u.index);
    liste_userroles = userroles->mAPPLICATIONNAME;
    Session->userApplications = liste_userroles;
    Session->userInstitute = institut;
    applyRoleGates();

    // The start window needs no connection while it waits for a click. SB_InputClick() and
    // SB_TimelineClick() connect again themselves.
    NDM->disconnect();
}

void TF_Startseite::applyRoleGates()
{
    // A user without roles gets none of these. SPB_Data has to be named here because it is built
    // enabled; export, transfer and the update items are built disabled and are not touched.
    if (liste_userroles.isEmpty()) {
        SB_Input->setEnabled(false);
        SPB_Protokoll->setEnabled(false);
        SB_DataUpdate->setEnabled(false);
        SPB_Data->setEnabled(false);
        return;
    }
    // The names must match the role entries of the database, not the captions: the button "Export"
    // asks for "Data Export" and "Transfer to Server" for "Data Transfer".
    auto holds = [this](const char* name) {
        return TUserData::findAPPLICATIONNAME(QLatin1String(name), liste_userroles);
    };
    SB_Input->setEnabled(holds("Measurement"));
    SPB_Protokoll->setEnabled(holds("Protocol"));
    const bool update = holds("Data Update");
    SB_DataUpdate->setEnabled(update);
    CheckUpdate1->setEnabled(update);
    UserUpdate1->setEnabled(update);
    SPB_Data->setEnabled(holds("Data Exchange"));
    SB_Transfer->setEnabled(holds("Data Transfer"));
    SB_Export->setEnabled(holds("Data Export"));
}

// ---------------------------------------------------------------------------
// Launcher
// ---------------------------------------------------------------------------

QString TF_Startseite::languageArgument() const
{
    // Goes as first argument to each program started from here, for example "1" for the language
    // the fill sets.
    return QString::number(sprache_aktuell);
}

// True also when there is no entry window, or one of another class, since there is then nothing to
// save. False has to stop the caller: the other program would work on a database that lacks the
// open edits.
bool TF_Startseite::entryEditsSaved()
{
    auto* entry = dynamic_cast<TF_start*>(Session ? Session->entryWindow.data() : nullptr);
    return !entry || entry->saveBeforeHandOver();
}

// Gives the folder with its closing slash, ready to be put before the file name, or an empty text
// once the user has been told why. Callers just return on empty and show no box of their own. Of
// two folders that both hold the program, the first in the list wins.
QString TF_Startseite::programFolderOf(const QString& file)
{
    // The system's own program comes with this one, whatever folder
    // KELPO_HOME names; the outside programs are put into the program folder.
    const bool ours = file == ProgramFiles::kExchange;
    QStringList folders;
    if (ours)
        folders << QDir(programsBeside).absolutePath() + QLatin1Char('/');
    folders << TKelpoSession::programFolderSlash();
    // When both folders are the same, the message should name the path once.
    folders.removeDuplicates();
    QStringList paths;
    bool exists = false;
    for (const QString& folder : folders) {
        const QFileInfo program(folder + file);
        if (program.isFile() && program.isExecutable())
            return folder;
        // One file found but not runnable is enough to say "cannot be started" instead of "is
        // missing", whichever folder it was in.
        exists = exists || program.exists();
        paths << QDir::toNativeSeparators(program.absoluteFilePath());
    }
    const QString where = paths.join(QStringLiteral(" or as "));
    QString text = exists ? QStringLiteral("The program %1 cannot be started: %2 is no program file this user may "
                                           "run.").arg(file, where)
                          : QStringLiteral("The program %1 is missing: it is looked for %2, as %3.")
                                .arg(file,
                                     ours ? QStringLiteral("beside Pkelpo and in the program folder")
                                          : QStringLiteral("in the program folder"),
                                     where);
    text += ours ? QStringLiteral("\r%1 is a program of this system; install it beside Pkelpo to use this item.")
                       .arg(file)
                 : QStringLiteral("\r%1 is a program of its own, not part of this system; put it there to use this "
                                  "item.").arg(file);
    kelpo::Messenger::instance().warning(text);
    return QString();
}

// Looks for the program before asking the entry window to save, so a missing program costs the
// user no save. It returns at once where programs attach beside this one, and otherwise when the
// program has ended and the database is back.
void TF_Startseite::startProgram(const QString& file, const QStringList& arguments)
{
    const QString found = programFolderOf(file);
    if (found.isEmpty() || !entryEditsSaved())
        return;
    // The working folder is the program folder, even for a program found beside this one.
    const QString folder = TKelpoSession::programFolderSlash();
    // On a server the program attaches beside us and nobody waits.
    if (kelpo::TDatabaseHandOver::programsAttachBeside()) {
        kelpo::startProgram(found + file, arguments, folder, kelpo::AdminSecret::Passed);
        return;
    }
    // The embedded database is the program's alone while it runs.
    const QString name = QFileInfo(file).completeBaseName();
    kelpo::TDatabaseHandOver handOver(this, name, QStringLiteral("PD_outside"));
    handOver.setState(QStringLiteral("%1 is running.").arg(name));
    kelpo::startProgramAndWait(found + file, arguments, folder, [&] { handOver.pump(); }, 100, true,
                               kelpo::AdminSecret::Passed);
    // takeBack() may come only after both waits, or this program would reach for the database
    // while the other still holds it.
    handOver.waitWhileRunning(file, found);
    handOver.takeBack();
}

// Starts the client program and stays here, handling messages, until it has ended. Buttons and
// menus remain alive during that time, so callers disable what must not be clicked, and
// closeEvent() looks at waitDepth_.
void TF_Startseite::startClientAndWait(const QStringList& arguments)
{
    const QString folder = TKelpoSession::programFolderSlash();
    kelpo::startProgram(folder + ProgramFiles::kClient, arguments, folder, kelpo::AdminSecret::Passed);
    // A count and not a flag, because a message handled during the wait can start a second one:
    // the depth goes 1, 2, 1, 0, and only 0 means that nobody waits. The local object takes the
    // step back on an exception too.
    ++waitDepth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{waitDepth_};
    // Waits before the first look, which gives the program just started time to appear in the
    // process list.
    do {
        kelpo::pumpMessagesFor(100);
    } while (kelpo::isProgramRunning(ProgramFiles::kClient, kelpo::programFolder()));
}

// Puts the saving and, for the embedded database, the hand-over around the wait. Nothing is
// started when the entry window could not save.
void TF_Startseite::runClient(const QStringList& arguments)
{
    if (!entryEditsSaved())
        return;
    if (kelpo::TDatabaseHandOver::programsAttachBeside()) {
        startClientAndWait(arguments);
        return;
    }
    kelpo::TDatabaseHandOver handOver(this, QFileInfo(ProgramFiles::kClient).completeBaseName(),
                                      QStringLiteral("PD_outside"));
    startClientAndWait(arguments);
    handOver.takeBack();
}

// Carries out a close that closeEvent() put off. An inner wait finds the depth above 0 and leaves
// it to the outer one. The mark is cleared first, so a close refused by another window is not
// tried again by itself.
void TF_Startseite::closeAfterWaitIfAsked()
{
    if (waitDepth_ == 0 && closeAsked_) {
        closeAsked_ = false;
        close();
    }
}

void TF_Startseite::SB_InputClick()
{
    if (kelpo::isProgramRunning(ProgramFiles::kProto, kelpo::programFolder())) {
        kelpo::Messenger::instance().information(QStringLiteral("Please close the Kelpo-Protocol!"));
        return;
    }
    try {
        // The login dropped the connection, so it is opened again before the entry window comes
        // up.
        NDM->connect();
    } catch (const fb::Error& e) {
        kelpo::Messenger::instance().error(QStringLiteral("Database Error: ") + kelpo::databaseErrorText(e));
        return;
    }
    // The window is made elsewhere and only brought to the front here; if there is none, the click
    // ends without effect.
    if (QWidget* w = Session->entryWindow) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void TF_Startseite::SB_TimelineClick()
{
    try {
        NDM->connect();
    } catch (const fb::Error& e) {
        kelpo::Messenger::instance().error(QStringLiteral("Database Error: ") + kelpo::databaseErrorText(e));
        return;
    }
    // Needs no check for the protocol program, unlike the entry window; only the connection has to
    // be there first.
    if (QWidget* w = Session->timelineWindow) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

void TF_Startseite::SPB_DataClick()
{
    const QString exchangeFolder = programFolderOf(ProgramFiles::kExchange);
    if (exchangeFolder.isEmpty())
        return;
    // One copy per user session and main database, from whichever folder
    // it was started: the copy that runs holds the name and its folder.
    QString running;
    // This test goes by main database and not by process name, so a copy working on another
    // database does not count. When the holder gave no folder, the message names the one found
    // above.
    if (kelpo::SingleInstance::heldBy(kelpo::exchangeInstanceName(NDM->IBDb1.params().database), &running)) {
        kelpo::Messenger::instance().information(
            kelpo::alreadyRunningText(QStringLiteral("Kelpo-Exchange"), running.isEmpty() ? exchangeFolder : running));
        return;
    }
    // While the client program is at work the click is dropped without a message; export and
    // protocol do the same.
    if (kelpo::isProgramRunning(ProgramFiles::kClient, kelpo::programFolder()))
        return;
    // The exchange program gets user id and institute as numbers, whereas export and protocol get
    // the login name.
    startProgram(ProgramFiles::kExchange, {languageArgument(), QString::number(Session->userid), QString::number(institut)});
}

void TF_Startseite::SB_ExportClick()
{
    // Looks for a copy started from the program folder; the exchange program is the one that is
    // tested through its instance name.
    if (kelpo::isProgramRunning(ProgramFiles::kExport, kelpo::programFolder())) {
        kelpo::Messenger::instance().information(kelpo::alreadyRunningText(QStringLiteral("Kelpo-Export")));
        return;
    }
    if (kelpo::isProgramRunning(ProgramFiles::kClient, kelpo::programFolder()))
        return;
    startProgram(ProgramFiles::kExport, {languageArgument(), loginname});
}

void TF_Startseite::SPB_ProtokollClick()
{
    if (kelpo::isProgramRunning(ProgramFiles::kProto, kelpo::programFolder())) {
        kelpo::Messenger::instance().information(kelpo::alreadyRunningText(QStringLiteral("Kelpo-Protocol")));
        return;
    }
    if (kelpo::isProgramRunning(ProgramFiles::kClient, kelpo::programFolder()))
        return;
    startProgram(ProgramFiles::kProto, {languageArgument(), loginname, QStringLiteral("xx"), QStringLiteral("Open")});
}

void TF_Startseite::SB_DataUpdateClick()
{
    if (!programThere(ProgramFiles::kClient))
        return;
    {
        // The block ends before closeAfterWaitIfAsked(), so the cursor is restored before the
        // window may close.
        WaitCursor cursor;
        P_Buttons->setEnabled(false);
        SB_DataUpdate->setEnabled(false);
        L_Datatransfer->show();
        P_version->show();
        P_version->raise();
        runClient({languageArgument(), QStringLiteral("Stammdatei")});
        SB_DataUpdate->setEnabled(true);
        // The client may have changed master data, users and dates, so all of the start page is
        // read again, which also opens the database anew.
        fillStartPage();
        // Clicks made during the work are delivered while P_Buttons is still disabled and so have
        // no effect.
        QCoreApplication::processEvents();
        L_Datatransfer->hide();
        P_Buttons->setEnabled(true);
    }
    closeAfterWaitIfAsked();
}

void TF_Startseite::UserUpdate1Click()
{
    if (!programThere(ProgramFiles::kClient))
        return;
    {
        WaitCursor cursor;
        L_Datatransfer->show();
        P_Buttons->setEnabled(false);
        P_version->show();
        P_version->raise();
        // Lets the panel and its notice be painted before the launch keeps this function busy.
        QCoreApplication::processEvents();
        // The item is put back to the state the roles gave it; switching it on outright could open
        // it to a user without "Data Update".
        const bool wasEnabled = UserUpdate1->isEnabled();
        UserUpdate1->setEnabled(false);
        runClient({languageArgument(), QStringLiteral("User")});
        UserUpdate1->setEnabled(wasEnabled);
        fillStartPage();
        L_Datatransfer->hide();
        P_Buttons->setEnabled(true);
    }
    closeAfterWaitIfAsked();
}

void TF_Startseite::SB_TransferClick()
{
    if (!programThere(ProgramFiles::kClient))
        return;
    {
        WaitCursor cursor;
        L_Datatransfer->show();
        P_Buttons->setEnabled(false);
        QCoreApplication::processEvents();
        // Back to the state the roles gave it, not simply on.
        const bool wasEnabled = UserUpdate1->isEnabled();
        UserUpdate1->setEnabled(false);
        // Sending changes nothing the start page shows, so no fill follows here, unlike after the
        // two updates.
        runClient({languageArgument(), QStringLiteral("Transfer")});
        UserUpdate1->setEnabled(wasEnabled);
        L_Datatransfer->hide();
        P_Buttons->setEnabled(true);
    }
    closeAfterWaitIfAsked();
}

void TF_Startseite::CheckUpdate1Click()
{
    if (!programThere(ProgramFiles::kClient))
        return;
    {
        WaitCursor cursor;
        QStringList arguments{languageArgument(), QStringLiteral("Version")};
        // An empty version gives no argument, as a blank-separated line would.
        if (!Session->PVersion.isEmpty())
            arguments << Session->PVersion;
        try {
            // Calls the wait directly and not runClient(), so open edits are not saved and the
            // database is not handed over for a version check. The count in waitDepth_ still puts
            // off a close.
            startClientAndWait(arguments);
        } catch (...) {
            // A failed version check changes nothing.
        }
    }
    closeAfterWaitIfAsked();
}

// ---------------------------------------------------------------------------
// Menu items, closing
// ---------------------------------------------------------------------------

void TF_Startseite::Hilfe1Click()
{
    const QString path = TKelpoSession::programFolderSlash() + QStringLiteral("Help/Kelpo_Help.pdf");
    // A missing document has had its own box; any other failure is said with its cause.
    QString why;
    if (!kelpo::openDocument(path, &why) && !why.isEmpty())
        kelpo::Messenger::instance().error(
            QStringLiteral("The help document %1 could not be opened: %2.").arg(path, why));
}

void TF_Startseite::VersionClick()
{
    P_version->show();
    P_version->raise();
}

void TF_Startseite::SBB_1Click()
{
    P_version->hide();
}

// The click has already switched the mark when this runs, so a failed save switches it back.
// setChecked() does not emit triggered(), and the handler is therefore not called again.
void TF_Startseite::Welcome1Click()
{
    if (!saveSetting(QStringLiteral("WelcomePage"), Welcome1->isChecked()))
        Welcome1->setChecked(!Welcome1->isChecked());
}

void TF_Startseite::Analytic1Click()
{
    Session->openSettings();
    // Analytic_Tag follows the saved value alone, which makes it the state to return to when the
    // save fails.
    if (saveSetting(QStringLiteral("Analytic"), Analytic1->isChecked()))
        Analytic_Tag = Analytic1->isChecked();
    else
        Analytic1->setChecked(Analytic_Tag);
}

void TF_Startseite::Scaled1Click()
{
    Session->openSettings();
    // This window applies the scaling only in its constructor, so a new choice changes its size at
    // the next start.
    if (saveSetting(QStringLiteral("Scaled"), Scaled1->isChecked()))
        Scaled_Tag = Scaled1->isChecked();
    else
        Scaled1->setChecked(Scaled_Tag);
}

// False tells the caller to put its mark back. The message names !value as the setting that goes
// on, which is right because each caller passes a state that was just switched: a failed "true"
// goes on with "false".
bool TF_Startseite::saveSetting(const QString& key, bool value)
{
    kelpo::IniFile& ini = settings();
    if (ini.writeString(kSection, key, boolText(value)))
        return true;
    kelpo::Messenger::instance().error(
        QStringLiteral("The setting %1=%2 could not be saved: the settings file %3 %4.\r\rThe program goes on "
                       "with %1=%5.")
            .arg(key, boolText(value), ini.fileName(), ini.writeError(), boolText(!value)));
    return false;
}

void TF_Startseite::m_FeldnummerClick()
{
    // Kept in the session alone; this handler writes nothing to the settings file.
    Session->Feld_num = m_Feldnummer->isChecked();
    Session->ini_neu = true;
}

void TF_Startseite::spracheClick(int language)
{
    sprache_aktuell = language;
    runShowSteps();
}

void TF_Startseite::closeEvent(QCloseEvent* event)
{
    // The client program works on the database: close once it has ended.
    if (waitDepth_ > 0) {
        // Remembered for closeAfterWaitIfAsked(), which the client handlers call once their wait
        // is over.
        closeAsked_ = true;
        event->ignore();
        return;
    }
    // The entry window and the timeline close first, each by its own rule;
    // one that stays open keeps the program, and its connection, running.
    closing_ = true;
    // QPointer turns null when its window is destroyed, so closing the first window may take the
    // second with it without leaving a stale pointer in the list.
    const QList<QPointer<QWidget>> others =
        Session ? QList<QPointer<QWidget>>{Session->entryWindow, Session->timelineWindow} : QList<QPointer<QWidget>>();
    for (const QPointer<QWidget>& other : others) {
        // A hidden window is not asked. The first refusal stops the loop, but a window closed
        // before it stays closed.
        if (other && other->isVisible() && !other->close()) {
            closing_ = false;
            event->ignore();
            return;
        }
    }
    closing_ = false;
    // Reached only when no window refused, so none of them loses the connection while it is still
    // open.
    if (NDM)
        NDM->disconnect();
    event->accept();
    // exit, not quit: quit would ask every window to close once more. Only a
    // running event loop is ended; outside one, exit would stop the next.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}
