#include "entry/pages/SeriesPage.h"

#include "entry/pages/RecordCycle.h"

#include "controls/DateTimeValue.h"
#include "controls/FocusWatcher.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "controls/TreeView.h"
#include "controls/GuardedApplication.h"
#include "controls/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "core/WMyStr_SQL.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/FileAttachments.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/PageForm.h"

#include <QDate>
#include <QFormLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace kelpo {

namespace {

constexpr int kStudyField = 550;   // the window's slot for the study list

template <class W>
W* named(W* w, const char* name, int tag = 0)
{
    w->setObjectName(QLatin1String(name));
    if (tag)
        w->setProperty("tag", tag);
    return w;
}

QLabel* label(QWidget* parent, const char* name, int tag, const QString& caption)
{
    return named(new QLabel(caption, parent), name, tag);
}

TComboBox* combo(QWidget* parent, const char* name, int tag)
{
    auto* c = named(new TComboBox(parent), name, tag);
    c->setMinimumWidth(160);
    return c;
}

TDateEdit* dateEdit(QWidget* parent, const char* name, int tag)
{
    return named(new TDateEdit(parent), name, tag);
}

// 'dd.mm.yyyy' of a date edit, or NULL.
QString dateLiteral(const TDateEdit* e)
{
    const QDate d = toQDate(e->Datum());
    return d.isValid() ? QLatin1Char('\'') + d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'')
                       : QStringLiteral("NULL");
}

void showDate(TDateEdit* e, const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    e->setDatum(d.isValid() ? fromQDate(d) : EmptyDateTime);
}

QString quoted(const QString& text)
{
    return SqlTextOrNull(text, false);
}

int sessionUser()
{
    return Session ? Session->userid : 0;
}

} // namespace

SeriesPage::SeriesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);

    P_0000 = named(new QFrame(this), "P_0000");
    auto* g = new QGridLayout(P_0000);
    g->setContentsMargins(0, 0, 0, 0);
    L_messserie = label(P_0000, "L_messserie", 1, QStringLiteral("Measurement series"));
    E_year_institute = named(new QLineEdit(P_0000), "E_year_institute");
    E_year_institute->setReadOnly(true);
    E_year_institute->setMaximumWidth(110);
    XE_0001 = named(new TXEdit(P_0000), "XE_0001", 2);
    XE_0001->setEing_Art(TXEdit::vInteger);
    XE_0001->setMaxLength(2);
    XE_0001->setMaximumWidth(40);
    XE_messserie = named(new TXEdit(P_0000), "XE_messserie", 1);
    XE_messserie->setEing_Art(TXEdit::vInteger);
    auto* number = new QHBoxLayout;
    number->addWidget(E_year_institute);
    number->addWidget(XE_0001);
    number->addWidget(XE_messserie);
    number->addStretch(1);

    L_study = label(P_0000, "L_study", 4, QStringLiteral("Study"));
    CB_0004 = combo(P_0000, "CB_0004", 4);
    L_0006 = label(P_0000, "L_0006", 6, QStringLiteral("Measurement strategy"));
    CB_0006 = combo(P_0000, "CB_0006", 6);
    L_0009 = label(P_0000, "L_0009", 9, QStringLiteral("OECD"));
    CB_0091 = combo(P_0000, "CB_0091", 91);
    CB_0092 = combo(P_0000, "CB_0092", 92);
    CB_0093 = combo(P_0000, "CB_0093", 93);
    L_0012 = label(P_0000, "L_0012", 12, QStringLiteral("Publication"));
    CB_0012 = combo(P_0000, "CB_0012", 12);
    L_0013 = label(P_0000, "L_0013", 13, QStringLiteral("Date"));
    DE_0013 = dateEdit(P_0000, "DE_0013", 13);
    L_0013_d = label(P_0000, "L_0013_d", 0, QStringLiteral("dd.mm.yyyy"));
    l_eingabedatum = label(P_0000, "l_eingabedatum", 5, QStringLiteral("Input date"));
    DEdatum = dateEdit(P_0000, "DEdatum", 5);
    L_0042 = label(P_0000, "L_0042", 42, QStringLiteral("Begin"));
    DE_0042 = dateEdit(P_0000, "DE_0042", 42);
    L_0044 = label(P_0000, "L_0044", 44, QStringLiteral("End"));
    DE_0044 = dateEdit(P_0000, "DE_0044", 44);
    L_intern_Aktenzeichen = label(P_0000, "L_intern_Aktenzeichen", 10, QStringLiteral("Internal code"));
    XE_0010 = named(new TXEdit(P_0000), "XE_0010", 10);
    L_0040 = label(P_0000, "L_0040", 40, QStringLiteral("Campaign"));
    XE_0040 = named(new TXEdit(P_0000), "XE_0040", 40);
    L_0096 = label(P_0000, "L_0096", 96, QStringLiteral("Remark"));
    M_0096_enm_rem = named(new QPlainTextEdit(P_0000), "M_0096_enm_rem", 96);
    M_0096_enm_rem->setMaximumHeight(60);

    int r = 0;
    g->addWidget(L_messserie, r, 0);
    g->addLayout(number, r++, 1, 1, 3);
    g->addWidget(L_study, r, 0);
    g->addWidget(CB_0004, r, 1);
    g->addWidget(L_0006, r, 2);
    g->addWidget(CB_0006, r++, 3);
    g->addWidget(L_0009, r, 0);
    auto* oecd = new QHBoxLayout;
    oecd->addWidget(CB_0091);
    oecd->addWidget(CB_0092);
    oecd->addWidget(CB_0093);
    g->addLayout(oecd, r++, 1, 1, 3);
    g->addWidget(L_0012, r, 0);
    g->addWidget(CB_0012, r, 1);
    g->addWidget(L_0013, r, 2);
    auto* regul = new QHBoxLayout;
    regul->addWidget(DE_0013);
    regul->addWidget(L_0013_d);
    regul->addStretch(1);
    g->addLayout(regul, r++, 3);
    g->addWidget(l_eingabedatum, r, 0);
    g->addWidget(DEdatum, r++, 1, Qt::AlignLeft);
    g->addWidget(L_0042, r, 0);
    g->addWidget(DE_0042, r, 1, Qt::AlignLeft);
    g->addWidget(L_0044, r, 2);
    g->addWidget(DE_0044, r++, 3, Qt::AlignLeft);
    g->addWidget(L_intern_Aktenzeichen, r, 0);
    g->addWidget(XE_0010, r, 1);
    g->addWidget(L_0040, r, 2);
    g->addWidget(XE_0040, r++, 3);
    g->addWidget(L_0096, r, 0, Qt::AlignTop);
    g->addWidget(M_0096_enm_rem, r++, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    v->addWidget(P_0000);

    // The header's files and pictures, each list with its preview.
    P_2010 = named(new QFrame(this), "P_2010");
    auto* att = new QHBoxLayout(P_2010);
    att->setContentsMargins(0, 0, 0, 0);
    L_2540_LB = label(P_2010, "L_2540_LB", 2540, QStringLiteral("Confidentiality"));
    L_2540_LB->hide();
    RG_2540_MS = named(new TRadioGroup(P_2010), "RG_2540_MS", 2540);
    RG_2540_MP = named(new TRadioGroup(P_2010), "RG_2540_MP", 2540);
    // The series' sets are a little tighter, each kept to the top.
    auto fileSet = [this, att](const AttachmentNames& names, TRadioGroup* secrecy, AttachmentControls& c) {
        QWidget* box = buildAttachmentSet(P_2010, names, secrecy, c);
        c.preview->layout()->setContentsMargins(2, 2, 2, 2);
        static_cast<QBoxLayout*>(box->layout())->addStretch(1);
        att->addWidget(box);
    };
    AttachmentControls ms, mp;
    fileSet({"L_0007", 2506, "Files", "SB_0007", "LB_0007", "P_0007", "XE_0007", "M_0007", nullptr, "SB_0007_"},
            RG_2540_MS, ms);
    fileSet({"L_000p", 2507, "Pictures", "SB_000p", "LB_000p", "P_000p", "xe_000p", "M_000p", nullptr, "sb_000p_"},
            RG_2540_MP, mp);
    L_0007 = ms.label;
    SB_0007 = ms.add;
    LB_0007 = ms.list;
    P_0007 = static_cast<QFrame*>(ms.preview);
    XE_0007 = ms.shortName;
    M_0007 = ms.remark;
    SB_0007_1 = ms.save;
    SB_0007_2 = ms.remove;
    SB_0007_3 = ms.close;
    SB_0007_4 = ms.open;
    L_000p = mp.label;
    SB_000p = mp.add;
    LB_000p = mp.list;
    P_000p = static_cast<QFrame*>(mp.preview);
    xe_000p = mp.shortName;
    M_000p = mp.remark;
    sb_000p_1 = mp.save;
    sb_000p_2 = mp.remove;
    sb_000p_3 = mp.close;
    sb_000p_4 = mp.open;
    att->addStretch(1);
    v->addWidget(P_2010);
    filesMS = new FileAttachments(this, series, services,
                                  {QStringLiteral("M"), L_0007, LB_0007, SB_0007, P_0007, XE_0007, M_0007,
                                   RG_2540_MS, SB_0007_1, SB_0007_2, SB_0007_3, SB_0007_4});
    filesMP = new FileAttachments(this, series, services,
                                  {QStringLiteral("I"), L_000p, LB_000p, SB_000p, P_000p, xe_000p, M_000p,
                                   RG_2540_MP, sb_000p_1, sb_000p_2, sb_000p_3, sb_000p_4});
    filesMS->setPartner(filesMP);
    filesMP->setPartner(filesMS);

    // The overview of the institute's series.
    L_G_0000 = label(this, "L_G_0000", 0, QStringLiteral("Measurement series"));
    Memo_grid = named(new QPlainTextEdit(this), "Memo_grid", 80021);
    Memo_grid->setReadOnly(true);
    Memo_grid->setMaximumHeight(40);
    Memo_grid->setFrameShape(QFrame::NoFrame);
    ASG_0000 = named(new TAlignStringGrid(this), "ASG_0000");
    ASG_0000->setRowCount(2);
    ASG_0000->setFixedCols(0);
    ASG_0000->setOptions(ASG_0000->Options() | TAlignStringGrid::goRowSelect);
    v->addWidget(L_G_0000);
    v->addWidget(Memo_grid);
    v->addWidget(ASG_0000, 10);
    v->addStretch(1);   // keeps the form together while the overview is hidden
    L_G_0000->hide();
    Memo_grid->hide();
    ASG_0000->hide();

    connect(ASG_0000, &TAlignStringGrid::OnDblClick, this, [this] { openFromGrid(true); });
    connect(ASG_0000, &TAlignStringGrid::OnKeyPress, this, [this](QChar& key) {
        if (key == QLatin1Char('\r'))
            openFromGrid(false);
    });
    connect(CB_0012, &QComboBox::activated, this, [this] { showRegulationDate(); });
    auto* numberWatch = new FocusWatcher(XE_0001);
    connect(numberWatch, &FocusWatcher::exited, this, [this] { runGuarded([&] { XE_0001Exit(); }); });
    auto* seriesWatch = new FocusWatcher(XE_messserie);
    connect(seriesWatch, &FocusWatcher::exited, this, [this] { runGuarded([&] { XE_messserieExit(); }); });
    bindFieldRules();
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"E_year_institute", ""},
                       {"XE_0001", "ST_0001_MEASUREID"},
                       {"XE_messserie", "ST_0001_MEASUREID"},
                       {"XE_0010", "ST_0010_INTERN_CODE"},
                       {"XE_0040", "ST_0040_CAMPAIGN"},
                       {"M_0096_enm_rem", "ST_0096_ENM_REM"}});
}

void SeriesPage::bindFieldRules()
{
    bindKeyRules(KeyRule::EnterMovesOn, XE_0001, XE_0010, XE_0040, XE_messserie);
    bindKeyRules(KeyRule::EnterMovesOnBackspaceEmpties, CB_0006, CB_0091, CB_0092, CB_0093, CB_0012);
    // The study: Enter goes on to its file list when that is shown.
    bindKeyRule(CB_0004, KeyRule::BackspaceEmpties);
    onExit(DEdatum, [this] { focusNextControl(DEdatum); });
    onExit(XE_0007, [this] { requireAttachmentName(XE_0007); });
    onExit(xe_000p, [this] { requireAttachmentName(xe_000p); });
    CB_0004->installEventFilter(this);
    if (CB_0004->lineEdit())
        CB_0004->lineEdit()->installEventFilter(this);
    // The OECD codes are filled in order.
    onExit(CB_0092, [this] {
        if (CB_0091->currentText().isEmpty() && !CB_0092->currentText().isEmpty())
            CB_0091->setFocus();
    });
    onExit(CB_0093, [this] {
        if (CB_0093->currentText().isEmpty())
            return;
        if (CB_0091->currentText().isEmpty())
            CB_0091->setFocus();
        else if (CB_0092->currentText().isEmpty())
            CB_0092->setFocus();
    });
    for (TDateEdit* d : {DE_0042, DE_0044})
        connect(d, &TDateEdit::OnExit, this, [d] {
            if (isEmptyDateTime(d->Datum()))
                meldung(message(73), 1, 0, 0, 3);
        });
    auto* area = new FocusWatcher(P_0000);
    connect(area, &FocusWatcher::entered, this, [this] { services().Change(); });
}

bool SeriesPage::eventFilter(QObject* watched, QEvent* event)
{
    const bool study = watched == CB_0004 || (CB_0004->lineEdit() && watched == CB_0004->lineEdit());
    if (study && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (LB_0007->isVisible())
                LB_0007->setFocus();
            else
                focusNextControl(CB_0004);
            return true;
        }
    }
    return EntryPage::eventFilter(watched, event);
}

void SeriesPage::cancel(QObject*)
{
    TSeriesState& s = series();
    QString number = XE_messserie->text().trimmed();
    if (number.isEmpty() && !XE_0001->text().trimmed().isEmpty()) {
        bool ok = false;
        const int n = XE_0001->text().trimmed().toInt(&ok);
        int full = 0;
        if (!ok || __builtin_mul_overflow(E_year_institute->text().toInt(), 100, &full)
            || __builtin_add_overflow(full, n, &full))
            return;
        number = QString::number(full);
    }
    if (number.isEmpty()) {
        initialisiere_0000();
        return;
    }
    // Header and lists always belong to one series: an unknown number
    // changes nothing, another series is opened whole.
    if (!s.measurement->messserie_suchen(number, s.institut))
        return;
    const QString before = s.messserieNr;
    s.messserieNr = number;
    if (!load_0000()) {
        s.messserieNr = before;
        return;
    }
    if (number != before)
        services().load_measurement();
}

CodeList SeriesPage::list(int field) const
{
    return CodeList(services().codeList(field));
}

int SeriesPage::numberPrefix(int yy, int institute, int user)
{
    int a = 0;
    int b = 0;
    int c = 0;
    if (__builtin_mul_overflow(yy, 1000, &a) || __builtin_add_overflow(a, institute, &b) ||
        __builtin_mul_overflow(b, 100, &c) || __builtin_add_overflow(c, user, &a))
        throw std::overflow_error("Integer overflow");
    return a;
}

void SeriesPage::windowShown()
{
    // The texts may be of another language now.
    init_0000();
}

void SeriesPage::newRecord(QObject*)
{
    series().status = QLatin1Char('N');
    series().messserieNr.clear();
    series().measurementData = TMeasurementData();
    series().storedHeader = TMeasurementData();
    series().creator.clear();
    series().measurementData.ST_0002_INSTITUTEID = QString::number(series().institut);
    E_year_institute->setVisible(true);
    XE_0001->setVisible(true);
    XE_messserie->setVisible(false);
    clear();
    XE_0001->setFocus();
    services().reset_trees();
    // No row of the series shown before is written as one of the new series.
    series().resetSeriesRows();
    highlightShownSeries();
}

void SeriesPage::initialisiere_0000()
{
    series().Filesatz = std::make_unique<TFileListData>();
    series().measurementData.ST_0002_INSTITUTEID = QString::number(series().institut);
    E_year_institute->hide();
    XE_0001->hide();
    XE_messserie->show();
    series().messserieNr.clear();
    const int yy = QDate::currentDate().year() % 100;
    E_year_institute->setText(
        QString::number(numberPrefix(yy, series().institut, Session ? Session->user_anmel : 0)));
    services().showPremise(QString());
    if (CB_0004->count() == 0 || (Session && Session->ini_neu))
        init_0000();
    clear();
    fill_ASG_0000();
    if (ASG_0000->isVisible())
        ASG_0000->setFocus();
}

void SeriesPage::init_0000()
{
    translateGroup(P_0000, 1);
    translateGroup(P_2010, 2500);
    if (const QString hint = caption80000(21); !hint.isEmpty())
        setMemoText(Memo_grid, hint);

    const int lang = sprache_geladen;
    TBasicDataTable& bdt = *series().basicDataTable;
    QStringList& study = services().codeList(kStudyField);
    study = bdt.BAS_Bez_liste(QStringLiteral("SELECT BAS_0555_ABBREV, BAS_0551_STID FROM BAS_0550 "
                                             "WHERE BAS_0552_INST = :INST ORDER BY BAS_0554_SORT"),
                              {{QStringLiteral("INST"), series().institut}});
    series().liste_study = study;
    if (CodeList(study).count() > 0)
        fillCombo(CB_0004, CodeList(study), CodeListChoice::None);
    for (int field : {6, 9, 12, 2540})
        services().codeList(field) = bdt.BS_SVZ_Bez_liste(field, 0, lang);
    series().codeliste_6 = services().codeList(6);
    fillCombo(CB_0006, list(6), CodeListChoice::Default);
    fillCombo(CB_0091, list(9), CodeListChoice::Default);
    fillCombo(CB_0092, list(9), CodeListChoice::None);
    fillCombo(CB_0093, list(9), CodeListChoice::None);
    fillCombo(CB_0012, list(12), CodeListChoice::Default);
    RadioGroupAdapter ms(RG_2540_MS);
    RadioGroupAdapter mp(RG_2540_MP);
    fillRadioGroup(ms, list(2540), CodeListChoice::Default);
    fillRadioGroup(mp, list(2540), CodeListChoice::Default);
    showRegulationDate();
}

void SeriesPage::clear()
{
    XE_messserie->clear();
    XE_0001->clear();
    XE_0010->clear();
    XE_0040->clear();
    clearMemo(M_0096_enm_rem);
    services().showPremise(QString());
    DE_0013->setDatum(EmptyDateTime);
    DE_0042->setDatum(EmptyDateTime);
    DE_0044->setDatum(EmptyDateTime);
    DEdatum->setDatum(fromQDate(QDate::currentDate()));
    CB_0004->setCurrentIndex(-1);
    CB_0092->setCurrentIndex(-1);
    CB_0093->setCurrentIndex(-1);
    selectDefault(CB_0006, list(6));
    selectDefault(CB_0091, list(9));
    selectDefault(CB_0012, list(12));
    showRegulationDate();
    for (QListWidget* lb : {LB_0007, LB_000p}) {
        lb->clear();
        lb->clearSelection();
        lb->hide();
    }
    P_0007->hide();
    P_000p->hide();
    series().FileList_MS.clear();
    series().FileList_MP.clear();
}

EntryPage::PartProof SeriesPage::partProof(const QString& part) const
{
    for (const FileAttachments* files : {filesMS, filesMP})
        if (files->controls().preview->objectName() == part)
            return PartProof::Row;
    return PartProof::Fields;
}

QString SeriesPage::partCaption(const QString& part) const
{
    for (const FileAttachments* files : {filesMS, filesMP})
        if (files->controls().preview->objectName() == part)
            return files->shownCaption();
    return QString();
}

void SeriesPage::showParts(const QHash<QString, QString>& read)
{
    for (FileAttachments* files : {filesMS, filesMP})
        if (const auto it = read.constFind(files->controls().preview->objectName()); it != read.constEnd())
            files->showStored(*it);
}

void SeriesPage::showRegulationDate()
{
    const bool on = codeByText(CB_0012, list(12)) == QLatin1String("20");
    L_0013->setVisible(on);
    L_0013_d->setVisible(on);
    DE_0013->setVisible(on);
}

void SeriesPage::showOpenedNumber()
{
    // The running number belongs to the form of a new series: kept in the
    // hidden field, it would name another series at this one's next save.
    XE_0001->clear();
    XE_0001->hide();
    E_year_institute->hide();
    XE_messserie->setText(series().messserieNr);
    XE_messserie->show();
}

bool SeriesPage::load_0000()
{
    TSeriesState& s = series();
    // The header and its files in one read-only snapshot, started once.
    std::optional<TNDM::SharedRead> snapshot(std::in_place);
    s.liste_measurement = s.measurement->getMeasurementData(s.messserieNr.toInt(), s.institut);
    if (s.liste_measurement.empty())
        return false;
    const TMeasurementData row = s.liste_measurement.front();
    // Character by character, as text: "6" and "9" are above "59", "100" not.
    if (row.ST_0025_STATUS_WORK > QLatin1String("59")) {
        snapshot.reset();
        meldung(message(52), 1, 0, 0, 3);
        s.messserieNr.clear();
        XE_messserie->clear();
        return false;
    }
    showOpenedNumber();
    // The series keeps its creator; the login user stays the session's.
    s.creator = row.ST_0003_USERID.trimmed();

    selectCode(CB_0004, list(kStudyField), row.ST_0004_STUDYID);
    selectCode(CB_0006, list(6), row.ST_0006_MEASURESTRATEGY);
    selectCode(CB_0091, list(9), row.ST_0091_OECD);
    selectCode(CB_0092, list(9), row.ST_0092_OECD_2);
    selectCode(CB_0093, list(9), row.ST_0093_OECD_3);
    selectCode(CB_0012, list(12), row.ST_0012_PUB_REGUL);
    showRegulationDate();
    showDate(DEdatum, row.ST_0005_INPUTDATE);
    showDate(DE_0013, row.ST_0013_PUB_REGUL_DATE);
    showDate(DE_0042, row.ST_0042_DATE_BEGIN);
    showDate(DE_0044, row.ST_0044_DATE_END);
    XE_0010->setText(row.ST_0010_INTERN_CODE);
    XE_0040->setText(row.ST_0040_CAMPAIGN);
    setMemoText(M_0096_enm_rem, row.ST_0096_ENM_REM);

    // Read afresh: nothing of an attachment read before stays in a preview.
    FileAttachments::refill({filesMS, filesMP}, QString());
    // The previews open only for an entry chosen.
    P_0007->hide();
    P_000p->hide();

    // The stored work status and blocking id go back as they are.
    s.measurementData = row;
    s.measurementData.ST_0025_STATUS_WORK = quoted(row.ST_0025_STATUS_WORK);
    s.storedHeader = TMeasurement::asLiterals(row);
    s.status = QLatin1Char('A');
    return true;
}

void SeriesPage::fill_ASG_0000()
{
    TSeriesState& s = series();
    s.liste_measurement = s.measurement->getMeasurementData(0, s.institut);
    if (s.liste_measurement.empty()) {
        // No row of a series no longer stored stays behind the hidden grid.
        ASG_0000->setRowCount(1);
        ASG_0000->hide();
        Memo_grid->hide();
        L_G_0000->hide();
        return;
    }
    const CodeList study = list(kStudyField);
    const CodeList oecd = list(9);
    fitGridRows(ASG_0000, int(s.liste_measurement.size()));
    int r = 1;
    for (const TMeasurementData& m : s.liste_measurement) {
        ASG_0000->setCells(0, r, m.ST_0001_MEASUREID);
        ASG_0000->setCells(1, r, study.textOfCode(m.ST_0004_STUDYID));
        ASG_0000->setCells(2, r, m.ST_0010_INTERN_CODE);
        ASG_0000->setCells(3, r, oecd.textOfCode(m.ST_0091_OECD));
        ASG_0000->setCells(4, r, m.ST_0005_INPUTDATE);
        ++r;
    }
    ASG_0000->setRow(1);
    highlightShownSeries();
    GridLayout layout;
    layout.columns = {GridColumn::share(0.15, L_messserie), GridColumn::share(0.15, L_study),
                      GridColumn::share(0.15, L_intern_Aktenzeichen), GridColumn::share(0.4, L_0009),
                      GridColumn::share(0.145, l_eingabedatum)};
    const int h = qMax(XE_messserie->sizeHint().height(), 20);
    layout.defaultRowHeight = h;
    layout.headerRowHeight = qRound(1.5 * h);
    // A grid shown anew is measured again: hidden, it had no width of its own.
    const bool wasHidden = ASG_0000->isHidden();
    ASG_0000->show();
    Memo_grid->show();
    L_G_0000->show();
    if (wasHidden) {
        if (QLayout* l = this->layout())
            l->activate();
        layout.apply(*ASG_0000);
    }
    else
        layout.applyIfChanged(*ASG_0000);
}

void SeriesPage::openFromGrid(bool showActivityPanel)
{
    const int r = ASG_0000->Row();
    if (r < 1 || r >= ASG_0000->RowCount() || !ASG_0000->showsCurrentRow())
        return;
    const QString number = ASG_0000->Cells(0, r).trimmed();
    if (number.isEmpty())
        return;
    reconnect();
    // The overview may be older than another workstation's delete.
    if (series().measurement->getMeasurementData(number.toInt(), series().institut).empty()) {
        // A read that failed has said why; the series may well be stored.
        if (series().measurement->lastReadFailed()) {
            highlightShownSeries();
            return;
        }
        meldung(QStringLiteral("The measurement series %1 no longer exists: it was deleted on another "
                               "workstation. The overview now shows the series that are stored.")
                    .arg(number),
                1, 0, 0, 3);
        fill_ASG_0000();
        return;
    }
    // Typed input that is not saved is not dropped without a question.
    if (!services().askBeforeOpening(number)) {
        highlightShownSeries();
        return;
    }
    if (openNumber(number))
        services().load_measurement();
    highlightShownSeries();
    if (showActivityPanel)
        services().showActivityPanel();
}

void SeriesPage::highlightShownSeries()
{
    const QString shown = series().messserieNr.trimmed();
    for (int r = 1; r < ASG_0000->RowCount(); ++r)
        if (!shown.isEmpty() && ASG_0000->Cells(0, r).trimmed() == shown) {
            ASG_0000->setRow(r);
            return;
        }
    // A new series, or one the overview does not list: no line stands for it.
    ASG_0000->hideCurrentRow();
}

bool SeriesPage::openNumber(const QString& number)
{
    // The open series changes only with a header read: a failed read leaves
    // the window on the series it shows, so that its saves go there.
    const QString before = series().messserieNr;
    series().messserieNr = number;
    if (load_0000())
        return true;
    if (series().measurement->lastReadFailed())
        series().messserieNr = before;
    return false;
}

QHash<QString, QString> SeriesPage::partIdentities() const
{
    if (series().messserieNr.isEmpty())
        return {};
    QHash<QString, QString> out{{P_0000->objectName(), series().messserieNr}};
    for (const FileAttachments* files : {filesMS, filesMP})
        if (const QString id = files->shownIdentity(); !id.isEmpty())
            out.insert(files->controls().preview->objectName(), id);
    return out;
}

void SeriesPage::reconnect()
{
    // A server that went away and came back since the last action: the
    // reads go over a new connection, as a save's do.
    if (NDM)
        NDM->available();
}

void SeriesPage::search(QObject* sender)
{
    reconnect();
    fill_ASG_0000();
    if (ASG_0000->isVisibleTo(this))
        return;
    if (!XE_messserie->text().trimmed().isEmpty() && CB_0004->currentText().isEmpty() &&
        CB_0006->currentText().isEmpty()) {
        const QString q = L_messserie->text() + QLatin1Char(' ') + message(12) + message(15);
        if (meldung(q, 2, 0, 15, 4) == 1) {
            services().SB_neueClick(sender);
            return;
        }
    } else {
        meldung(message(14), 1, 0, 0, 1);
    }
    series().messserieNr.clear();
    XE_messserie->setFocus();
}

bool SeriesPage::takeRunningNumber()
{
    const QString typed = XE_0001->text().trimmed();
    if (typed.isEmpty())
        return false;
    bool ok = false;
    const int n = typed.toInt(&ok);
    // Two digits: 1 to 99.
    if (!ok || n < 1 || n > 99) {
        XE_0001->clear();
        return false;
    }
    const int prefix = E_year_institute->text().toInt();
    int full = 0;
    if (__builtin_mul_overflow(prefix, 100, &full) || __builtin_add_overflow(full, n, &full))
        throw std::overflow_error("Integer overflow");
    series().messserieNr = QString::number(full);
    return true;
}

QString SeriesPage::takenNumberText(const QString& number) const
{
    return L_messserie->text() + QLatin1Char(' ') + number + QLatin1Char(' ') + message(11);
}

void SeriesPage::XE_0001Exit()
{
    if (!takeRunningNumber())
        return;
    // A new id is refused when it exists in any institute (the form of a new
    // series, whatever an earlier save of it ended with).
    if (XE_messserie->isHidden() && series().measurement->messserie_suchen(series().messserieNr, 0)) {
        meldung(takenNumberText(series().messserieNr), 1, 0, 0, 2);
        series().messserieNr.clear();
        XE_0001->clear();
        XE_0001->setFocus();
    }
}

void SeriesPage::refuseTakenNumber()
{
    meldung(takenNumberText(series().messserieNr) +
                QStringLiteral(" Please choose another running number. Nothing was saved; what you typed is kept."),
            1, 0, 0, 3);
    XE_0001->setFocus();
    XE_0001->selectAll();
}

void SeriesPage::XE_messserieExit()
{
    const QString typed = XE_messserie->text().trimmed();
    if (typed.isEmpty()) {
        series().messserieNr = typed;
        return;
    }
    reconnect();
    if (!series().measurement->messserie_suchen(typed, series().institut)) {
        // A read that failed has said why: the number is neither missing nor
        // new, and the window stays on the series it shows.
        if (series().measurement->lastReadFailed())
            return;
        series().messserieNr = typed;
        const QString q = L_messserie->text() + QLatin1Char(' ') + message(12) + QStringLiteral(". ") + message(15);
        if (meldung(q, 2, 0, 15, 4) == 1) {
            services().SB_neueClick(XE_messserie);
        } else {
            series().messserieNr.clear();
            XE_messserie->clear();
            XE_messserie->setFocus();
        }
        return;
    }
    // Leaving the number of the open series as it was shown opens nothing
    // new: the input typed since the last save stays.
    if (typed == series().messserieNr && !XE_messserie->isModified() && services().unsavedInput())
        return;
    if (!services().askBeforeOpening(typed)) {
        // The field names the series shown again, which a save goes to.
        XE_messserie->setText(series().messserieNr);
        return;
    }
    if (openNumber(typed))
        services().load_measurement();
}

bool SeriesPage::typedIntoNewSeries() const
{
    for (const TXEdit* e : {XE_0010, XE_0040})
        if (!e->text().trimmed().isEmpty())
            return true;
    if (!M_0096_enm_rem->toPlainText().trimmed().isEmpty())
        return true;
    for (const TDateEdit* d : {DE_0013, DE_0042, DE_0044})
        if (!isEmptyDateTime(d->Datum()))
            return true;
    for (const TComboBox* c : {CB_0004, CB_0092, CB_0093})
        if (!c->currentText().isEmpty())
            return true;
    // The proposed entries of the cleared page are no answer of the user.
    return CB_0006->currentIndex() != list(6).defaultPosition() ||
           CB_0091->currentIndex() != list(9).defaultPosition() ||
           CB_0012->currentIndex() != list(12).defaultPosition();
}

QString SeriesPage::missingRunningNumberText() const
{
    QString text = message(kMissingRunningNumber);
    if (text.isEmpty())
        text = QStringLiteral("Please type the running number (1 to 99) into the box right of %1. Nothing was "
                              "saved; what you typed is kept.");
    return text.arg(E_year_institute->text());
}

void SeriesPage::fillHeaderRecord()
{
    TSeriesState& s = series();
    TMeasurementData& d = s.measurementData;
    d.ST_0001_MEASUREID = quoted(s.messserieNr);
    d.ST_0002_INSTITUTEID = quoted(QString::number(s.institut));
    d.ST_0003_USERID = quoted(s.creator);
    d.ST_0004_STUDYID = quoted(codeByText(CB_0004, list(kStudyField)));
    d.ST_0005_INPUTDATE = dateLiteral(DEdatum);
    d.ST_0006_MEASURESTRATEGY = quoted(codeByText(CB_0006, list(6)));
    d.ST_0091_OECD = quoted(codeByText(CB_0091, list(9)));
    d.ST_0092_OECD_2 = quoted(codeByText(CB_0092, list(9)));
    d.ST_0093_OECD_3 = quoted(codeByText(CB_0093, list(9)));
    d.ST_0010_INTERN_CODE = quoted(XE_0010->text());
    d.ST_0012_PUB_REGUL = quoted(codeByText(CB_0012, list(12)));
    d.ST_0013_PUB_REGUL_DATE = dateLiteral(DE_0013);
    d.ST_0020_BLOCKINGID = SqlTextOrNull(d.ST_0020_BLOCKINGID, true);
    d.ST_0040_CAMPAIGN = quoted(XE_0040->text());
    d.ST_0042_DATE_BEGIN = dateLiteral(DE_0042);
    d.ST_0044_DATE_END = dateLiteral(DE_0044);
    d.ST_0096_ENM_REM = quoted(M_0096_enm_rem->toPlainText());
}

TabSave SeriesPage::save(QObject*)
{
    TSeriesState& s = series();
    const bool wasNew = XE_messserie->isHidden();
    // Only a new series takes its number from the running number; a number
    // stored already is refused below with the input kept.
    if (wasNew)
        takeRunningNumber();
    // A refused save leaves the series shown open, so that the next save
    // goes to it; a new series has no number until it is stored.
    auto refused = [&] {
        if (wasNew)
            s.messserieNr.clear();
        return TabSave::Failed;
    };

    const bool opened = !wasNew && !XE_messserie->text().trimmed().isEmpty();
    if (XE_messserie->text().trimmed().isEmpty() && XE_0001->text().trimmed().isEmpty()) {
        if (s.messserieNr.isEmpty() && services().shownPremise().isEmpty()) {
            if (!XE_messserie->isHidden() || !typedIntoNewSeries())
                return TabSave::Nothing;
            // A new series with its header typed but no running number:
            // nothing can be stored, and the edits stay for the number.
            meldung(missingRunningNumberText(), 1, 0, 0, 3);
            XE_0001->setFocus();
            return TabSave::Failed;
        }
        meldung(message(60), 1, 0, 0, 3);
        return refused();
    }
    if (refusesUnfinishedDatesIn(this))
        return refused();
    if (isEmptyDateTime(DE_0042->Datum()) && isEmptyDateTime(DE_0044->Datum())) {
        meldung(message(73), 1, 0, 0, 3);
        return refused();
    }
    // A text longer than its column is refused naming the field; the engine
    // would only say that some text was cut.
    if (refusesTooLongTextsIn(this))
        return TabSave::Failed;

    if (opened) {
        // Another number in the field than the series shown: opening it here
        // would put its stored values over what was typed. Nothing is
        // written, the screen stays, and the user is told why.
        if (XE_messserie->text().trimmed() != s.messserieNr) {
            meldung(QStringLiteral("The number field shows %1, but the series shown is %2. Nothing was saved; "
                                   "what you typed stays on the screen. Put %2 back into the number field to "
                                   "save it, or leave the field to open %1.")
                        .arg(XE_messserie->text().trimmed(), s.messserieNr.isEmpty() ? QStringLiteral("none") : s.messserieNr),
                    1, 0, 0, 3);
            XE_messserie->setFocus();
            return TabSave::Failed;
        }
        s.status = QLatin1Char('A');
        if (s.measurementData.ST_0025_STATUS_WORK.trimmed().isEmpty() ||
            s.measurementData.ST_0025_STATUS_WORK.trimmed() == QLatin1String("NULL"))
            s.measurementData.ST_0025_STATUS_WORK = QStringLiteral("10");
    } else {
        const int prefix = E_year_institute->text().toInt();
        int full = 0;
        if (__builtin_mul_overflow(prefix, 100, &full) ||
            __builtin_add_overflow(full, XE_0001->text().trimmed().toInt(), &full))
            throw std::overflow_error("Integer overflow");
        s.messserieNr = QString::number(full);
        // A series stored by anyone (another workstation of this user, or
        // after a save of this window that failed) is never taken over.
        const bool taken = s.measurement->messserie_suchen(s.messserieNr, 0);
        if (s.measurement->lastReadFailed())
            return refused();
        if (taken) {
            refuseTakenNumber();
            return refused();
        }
        s.measurementData.ST_0020_BLOCKINGID = QStringLiteral("0");
        s.measurementData.ST_0025_STATUS_WORK = QStringLiteral("10");
        s.creator = QString::number(sessionUser());
    }
    const TMeasurementData before = s.measurementData;
    fillHeaderRecord();
    // A header that gives what was read writes nothing: a look at the page
    // takes no claim. A status the rules set where none was stored is a change.
    const QByteArray image = TMeasurement::savedImage(s.measurementData);
    if (!wasNew && !image.isEmpty() && image == TMeasurement::savedImage(s.storedHeader))
        return TabSave::Unchanged;
    // A series that ends before it begins would give every new record of it
    // a date outside it: no header is written so, and the series stays open
    // for a look (the check lists a stored one).
    if (const QDate begin = dateOf(DE_0042), end = dateOf(DE_0044);
        begin.isValid() && end.isValid() && end < begin) {
        s.measurementData = before;
        QString words = message(72).trimmed();
        if (words.isEmpty())
            words = QStringLiteral("The stop date lies before the start date.");
        if (words.endsWith(QLatin1Char('.')))
            words.chop(1);
        const QString form = QStringLiteral("dd.MM.yyyy");
        meldung(words + QStringLiteral(": \"%1\" %2, \"%3\" %4. Nothing was saved; what you typed is kept.")
                            .arg(fieldCaption(DE_0044), end.toString(form), fieldCaption(DE_0042),
                                 begin.toString(form)),
                1, 0, 0, 3);
        DE_0044->setFocus();
        return refused();
    }

    // A new series is inserted only: its save never updates a row this
    // window did not read, also after a save of it failed.
    const QChar outcome =
        s.measurement->savemeasurement(s.measurementData, wasNew ? QStringLiteral("N") : QString(s.status));
    if (outcome != QLatin1Char(' ')) {
        if (wasNew) {
            s.status = QLatin1Char('N');
            if (outcome == QLatin1Char('E'))
                refuseTakenNumber();
        } else {
            s.status = outcome;
        }
        return refused();
    }
    s.status = outcome;
    s.storedHeader = s.measurementData;
    if (wasNew)
        showOpenedNumber();
    fill_ASG_0000();
    s.treemaker->addMeasurementChilds(*services().navigationTree().model());
    services().activityTree().show();
    s.status = QLatin1Char(' ');
    return TabSave::Saved;
}

} // namespace kelpo
