// The exchange file of the window: its working copy, made from the file
// chosen and written back after a run, and the attachment to it.
#include "exchange/ClientForm.h"

#include "controls/Meldung.h"
#include "controls/OpeningNotice.h"
#include "core/DbErrors.h"
#include "exchange/AttachCheck.h"
#include "exchange/ClientDataModule.h"
#include "exchange/ClientMessages.h"
#include "exchange/ExchangeFileCheck.h"
#include "exchange/ReferenceTemplate.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

using exchange::report;
using exchange::text90;

namespace {

// The engine's refusal to open a file without its triggers for a user who does not own it.
constexpr long kOwnerOnly = 335544788L;

} // namespace

bool TClientForm::copyWorkingCopyBack(int failedMessage)
{
    // Firebird has written every page once the attachment is gone.
    ClientDataModule->disconnectExchange();
    exchange::FileOutcome o;
    o.error = QStringLiteral("The exchange file is not open.");
    if (file_)
        o = file_->replaceFromWorkingCopy();
    if (o.ok())
        return true;
    // Told to end: the file is as it was, and the program closes.
    if (o.stopped)
        return false;
    if (o.refusal == exchange::Refusal::Changed) {
        // The other program's change stays; the window reads the file as it
        // is now, so that the run can be repeated on it.
        report(text90(failedMessage) + QLatin1Char('\r') + dbname_da + QLatin1Char('\r') +
               exchange::refusalText(o.refusal) +
               QStringLiteral("\r\rNothing of this run is in the exchange file. The window reads the file anew, as "
                              "it is now: repeat the run to write into it."));
        if (!kopiere_org_DA_in_bearb_verz(dbname_da))
            setExchangeReady(false);
        return false;
    }
    if (showRefusal(o)) {
        setExchangeReady(false);
        return false;
    }
    report(text90(50) + QLatin1Char(' ') + text90(54) + QLatin1Char('\r') + dbname_da + QLatin1Char('\r') + o.error);
    // The working copy holds what the file does not: it starts again from the file.
    if (!kopiere_org_DA_in_bearb_verz(dbname_da))
        setExchangeReady(false);
    return false;
}

exchange::ProgramFiles TClientForm::programFiles() const
{
    return {exchange::localPathOf(setup_.mainDatabase), setup_.workingCopy, setup_.templateFile};
}

bool TClientForm::showRefusal(const exchange::FileOutcome& o)
{
    if (o.refusal == exchange::Refusal::None)
        return false;
    // Nothing to decide: the information picture and one button.
    QString text = text90(59) + QLatin1Char('\r') + o.file + QLatin1Char('\r') + exchange::refusalText(o.refusal);
    if (!o.named.isEmpty())
        text += QLatin1Char('\r') + o.named;
    F_meldung->meldung(text, 1, 0, 0, 1);
    return true;
}

// ------------------------------------------------------------ exchange file

bool TClientForm::kopiere_org_DA_in_bearb_verz(const QString& db_name)
{
    ClientDataModule->disconnectExchange();
    file_.reset();
    bearb_Db = setup_.workingCopy;
    bearb_pfad_db = bearb_Db;
    QDir().mkpath(QFileInfo(bearb_Db).absolutePath());
    // The file is read from the folder it was checked in; the copy is the owner's only and writable.
    auto file = std::make_unique<exchange::ExchangeFile>(programFiles());
    exchange::FileOutcome o = file->open(db_name);
    if (o.ok())
        o = file->copyToWorkingCopy();
    // Told to end meanwhile: the partial copy is gone, and nothing is said.
    if (o.stopped)
        return false;
    if (o.refusal != exchange::Refusal::NotRegularFile && showRefusal(o))
        return false;
    if (!o.ok()) {
        // The system's words say why (a full disk, a folder without rights),
        // or what the name is instead of a file.
        QString text = text90(57);
        if (o.refusal == exchange::Refusal::NotRegularFile)
            text += QLatin1Char('\r') + o.file + QLatin1Char('\r') + exchange::refusalText(o.refusal, o.kind);
        else if (!o.error.isEmpty())
            text += QLatin1Char('\r') + o.error;
        report(text);
        return false;
    }
    file_ = std::move(file);
    attachChecked_ = false;
    dbname_da = db_name;
    return true;
}

bool TClientForm::ProbeExchangeDatabase()
{
    fb::Statement& st = ClientDataModule->IBSQL1_Austausch;
    try {
        TClientDataModule::begin(st, QStringLiteral("select count(*) from ST_0000"));
        st.execute();
        st.fetch();
        st.close();
        st.transaction().commit();
        // A table of that name in a foreign file is not the series list.
        const QStringList other = austausch->seriesTableOfAnotherShape();
        if (other.isEmpty())
            return true;
        report(text90(58) + QStringLiteral("\rST_0000: ") + other.join(QStringLiteral(", ")));
        return false;
    } catch (const fb::Error& e) {
        st.close();
        TClientDataModule::rollbackQuietly(st.transaction());
        report(text90(58) + QLatin1Char('\r') + e.message());
        return false;
    }
}

bool TClientForm::ConnectExchangeDatabase(QString* cause, bool* informs)
{
    if (!file_) {
        *cause = text90(62) + QLatin1Char('\r') + dbname_da;
        return false;
    }
    // The engine opens the working copy by its name: the name must still be
    // our own file, and the file it attached is checked before anything reads it.
    if (showRefusal(file_->checkWorkingCopy()))
        return false;
    // A file from outside is opened once by a child first: should the engine
    // wait on it without end, the child is ended and the file refused, and
    // this window stays live meanwhile (a logout's signal ends the wait).
    // A file as it was when it last passed needs no second check.
    if (!attachChecked_ && !file_->sourceIdentity().isEmpty() && file_->sourceIdentity() == checkedSource_)
        attachChecked_ = true;
    if (!attachChecked_) {
        kelpo::OpeningNotice notice;
        notice.showFor(dbname_da);
        const exchange::AttachCheck::Result r =
            exchange::AttachCheck::check(bearb_Db, [] { QCoreApplication::processEvents(); });
        // The refusal is the one box on the screen.
        notice.hide();
        if (r == exchange::AttachCheck::Result::Stopped)
            return false;
        if (r == exchange::AttachCheck::Result::NotOpened) {
            exchange::FileOutcome o;
            o.refusal = exchange::Refusal::NotOpened;
            o.file = file_->source();
            showRefusal(o);
            return false;
        }
        if (r == exchange::AttachCheck::Result::NotStarted) {
            *cause = text90(62) + QLatin1Char('\r') + dbname_da + QLatin1Char('\r') +
                     QStringLiteral("The check of the file could not be started.");
            return false;
        }
        attachChecked_ = true;
        checkedSource_ = file_->sourceIdentity();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    exchange::FileOutcome attached;
    try {
        // Should the engine wait on the file all the same, the window says
        // on which; the notice goes before any message.
        kelpo::OpeningNotice notice;
        notice.showFor(dbname_da);
        ClientDataModule->connectExchange(bearb_Db, [&](const QByteArray& id) {
            attached = file_->checkAttached(id);
            return attached.ok();
        });
        ok = true;
    } catch (const exchange::ReplacedFileError&) {
        QApplication::restoreOverrideCursor();
        if (!showRefusal(attached))
            *cause = text90(62) + QLatin1Char('\r') + bearb_Db + QLatin1Char('\r') + attached.error;
        return false;
    } catch (const kelpo::TerminationRequested&) {
        // The program ends; the file was not looked at.
        QApplication::restoreOverrideCursor();
        return false;
    } catch (const exchange::ReferenceError& e) {
        // Nothing is known of the file: it is not taken for damaged.
        *cause = QStringLiteral("The program could not make the reference it checks exchange files against, so the "
                                "file was not opened; this says nothing about the file.") +
                 QLatin1Char('\r') + dbname_da + QLatin1Char('\r') + e.message();
    } catch (const exchange::ForeignFileError& e) {
        // The file the code came from: the exchange file, or the template when there is none yet.
        *cause = text90(63) + QLatin1Char('\r') + file_->source() + QLatin1Char('\r') + e.message();
        if (informs)
            *informs = true;
    } catch (const fb::Error& e) {
        if (kelpo::heldByAnotherProgram(e)) {
            // The engine's lock is on the working copy: nothing is known of the exchange file.
            *cause = QStringLiteral("The working copy of the exchange file is open in another program, so the "
                                    "exchange file was not opened; this says nothing about the exchange file.") +
                     QLatin1Char('\r') + bearb_Db + QLatin1Char('\r') + e.message();
            QApplication::restoreOverrideCursor();
            return false;
        }
        // The engine's own words ("Missing crypt plugin, ...") say little to a user alone.
        *cause = (e.gdscode() == kOwnerOnly ? QStringLiteral("The exchange file belongs to another database user, "
                                                             "and the database engine's administrator could not "
                                                             "open it.")
                                            : text90(55)) +
                 QLatin1Char('\r') + dbname_da + QLatin1Char('\r') + e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!ok)
        return false;
    if (!ProbeExchangeDatabase()) {
        ClientDataModule->disconnectExchange();
        return false;
    }
    return true;
}

bool TClientForm::reconnectExchange()
{
    QString cause;
    bool informs = false;
    if (ConnectExchangeDatabase(&cause, &informs))
        return true;
    if (informs)
        F_meldung->meldung(cause, 1, 0, 0, 1);
    else if (!cause.isEmpty())
        report(cause);
    return false;
}

bool TClientForm::CheckExchangeFileChoice()
{
    exchange::ExchangeFile chosen(programFiles());
    exchange::FileOutcome o = chosen.open(da_verzeichnis + da_datenbank);
    if (o.ok())
        o = chosen.check();
    if (showRefusal(o)) {
        da_verzeichnis = setup_.exchangeFolder;
        da_datenbank = setup_.exchangeName;
        e_Da_verz->setText(da_verzeichnis);
        e_da_name->setText(da_datenbank);
    }
    return false;
}

void TClientForm::BitBtn4Click()
{
    if (running_)
        return;
    ClientDataModule->checkLinkAtNextUse();
    const QString startName = e_da_name->text().isEmpty() ? QStringLiteral("*.fdb") : e_da_name->text();
    // Where the exchange file in use lives, else the program's exchange folder.
    const QString folder = QDir(da_verzeichnis).exists() ? da_verzeichnis : setup_.exchangeFolder;
    const QString start = QDir(folder).filePath(startName);
    QString path;
    if (chooseFile) {
        path = chooseFile(start);
    } else {
        QFileDialog dlg(this);
        dlg.setObjectName(QStringLiteral("OpenDialog1"));
        // A name that does not exist yet makes a new exchange file.
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilter(QStringLiteral("Exchange file (*.fdb *.gdb *.FDB *.GDB);;All files (*)"));
        dlg.setDirectory(folder);
        dlg.selectFile(startName);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().first();
    }
    if (path.isEmpty())
        return;
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    e_Da_verz->setText(path.left(slash + 1));
    QString name = path.mid(slash + 1);
    const QString upper = name.toUpper();
    if (!upper.contains(QLatin1String(".GDB")) && !upper.contains(QLatin1String(".FDB")))
        name += QStringLiteral(".FDB");
    e_da_name->setText(name);
    ApplyExchangeFileChoice(true);
}

void TClientForm::ApplyExchangeFileChoice(bool chosen)
{
    QString folder = e_Da_verz->text().trimmed();
    QString name = e_da_name->text().trimmed();
    // An Interbase name x.gdb becomes the new file x.gdb.fdb.
    if (!name.toUpper().contains(QLatin1String(".FDB")))
        name += QStringLiteral(".fdb");
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A name chosen that holds no file yet becomes a new, empty exchange
    // file: a copy of the template, once the user agrees.
    const bool makeNew = chosen && !QFileInfo(folder + name).exists() && !QFileInfo(folder + name).isSymLink();
    if (makeNew && F_meldung->meldung(QStringLiteral("The exchange file %1 does not exist.\r\rMake it as a new, "
                                                     "empty exchange file (a copy of the template %2)?")
                                          .arg(folder + name, setup_.templateFile),
                                      2, 0, 15, 3) != 1) {
        e_Da_verz->setText(da_verzeichnis);
        e_da_name->setText(da_datenbank);
        return;
    }
    // What the last run did was done with the file before, and the ticks
    // were meant for it: a click on a row of the new one ticks it.
    clearStatus();
    clearTicks(ASG_Server);
    clearTicks(ASG_Quelle);
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        throw exchange::ExchangeError(QStringLiteral("Verzeichnis ") + folder +
                                      QStringLiteral(" kann nicht erstellt werden"));
    e_Da_verz->setText(folder);
    e_da_name->setText(name);
    da_verzeichnis = folder;
    da_datenbank = name;
    CheckExchangeFileChoice();

    bool ready = kopiere_org_DA_in_bearb_verz(da_verzeichnis + da_datenbank);
    if (ready && makeNew && file_->source() != file_->path()) {
        // The working copy is the template's: written back, it is the new file.
        const exchange::FileOutcome o = file_->replaceFromWorkingCopy();
        if (!o.ok()) {
            // The working copy was made; the new file beside the others was not.
            if (!showRefusal(o))
                report(QStringLiteral("The exchange file could not be made.") + QLatin1Char('\r') + dbname_da +
                       QLatin1Char('\r') + o.error);
            ready = false;
        }
    }
    if (ready) {
        QString cause;
        if (ConnectExchangeDatabase(&cause)) {
            setExchangeReady(true);
            e_Da_verz->setText(da_verzeichnis);
            fuelle_DatenausGrid(sortierspalte);
            return;
        }
        // Without a cause the user was told already, or the program ends.
        if (!cause.isEmpty())
            F_meldung->meldung(text90(62) + QLatin1Char('\r') + cause, 1, 0, 0, 3);
    }
    setExchangeReady(false);
    fillGrid(ASG_Quelle, {});
}
