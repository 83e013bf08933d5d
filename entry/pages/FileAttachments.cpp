/*
 * Runs an attachment list and its preview: picks a file, shows its content and fields, stores or
 * deletes it, and keeps the list box in step with the series state. Opening a preview points
 * current_ at an entry, either the state's Filesatz for a new file or an element of files(), and
 * show_file_preview() loads Filebild and the fields from it. store() copies both back into that
 * entry, writes it, and moves a new one into the list. current_ owns nothing, so a refill drops it
 * before the old elements go. A row of the list box is also the index in files(), so both change
 * together.
 */
#include "entry/pages/FileAttachments.h"

#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "entry/TSeriesState.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"
#include "platform/DesktopServices.h"
#include "controls/GuardedApplication.h"
#include "platform/Messenger.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

namespace {

FileChooser& chooser()
{
    static FileChooser c;
    return c;
}

// The folder of the file chosen last, where the dialog opens next.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

// Image 0 of the file images, then the text.
class FileItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool chosen = option.state & QStyle::State_Selected;
        painter->fillRect(r, chosen ? option.palette.highlight() : option.palette.base());
        // Made at the first paint, because the style can be asked for the icon once the
        // application exists, and then shared by the lists.
        static const QIcon file = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        file.paint(painter, QRect(r.left() + 1, r.top(), 16, 16));
        painter->setPen(chosen ? option.palette.highlightedText().color() : option.palette.text().color());
        // The text starts 19 pixels in: 1 before the icon, 16 for it and 2 after it. sizeHint()
        // adds the same 19, so the two have to change together.
        painter->drawText(QRect(r.left() + 19, r.top() + 1, r.width() - 19, r.height() - 1),
                          Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        return {s.width() + 19, qMax(16, s.height())};
    }
};

// Key handling of an attachment list box. The list is its parent, so the filter lives as long as
// the list it watches.
class ListKeys : public QObject {
public:
    ListKeys(QListWidget* list, bool backspace) : QObject(list), backspace_(backspace) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // The cast holds because setUpAttachmentList() installs this filter on a QListWidget;
        // installing it on another kind of widget would break it.
        auto* list = static_cast<QListWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QWidget* w = list->nextInFocusChain())
                w->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key == Qt::Key_Backspace && backspace_) {
            list->clearSelection();
            // Clearing the selection alone would leave the current row, which listClick() reads as
            // the chosen entry.
            list->setCurrentRow(-1);
            return true;
        }
        return false;
    }

private:
    bool backspace_;
};

// An unreadable file gives an empty array, the same as a file without content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Connects a button if the page has it; a null button is skipped. The functor is copied into the
// connection, and the connection ends with `ctx`, so a click can't reach a FileAttachments that is
// gone.
template <typename F>
void handler(QToolButton* b, QObject* ctx, F&& f)
{
    if (b)
        QObject::connect(b, &QToolButton::clicked, ctx, [f] { runGuarded(f); });
}

} // namespace

FileChooser setFileChooser(FileChooser c)
{
    // Moving from a function leaves its state unspecified, so the new chooser has to be assigned
    // right after; an empty one makes OpenDialog1() use the dialog again.
    FileChooser before = std::move(chooser());
    chooser() = std::move(c);
    return before;
}

QString OpenDialog1(QWidget* parent)
{
    QString path;
    if (chooser())
        path = chooser()(parent);
    else
        path = QFileDialog::getOpenFileName(parent, QString(), lastFolder());
    // A cancelled choice keeps the remembered folder. A path from an installed chooser moves it
    // just as one from the dialog does.
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

QString attachmentExtension(const QString& fileName)
{
    // The part after the last point counts: "scan.tar.gz" gives ".gz", and the short name made
    // from it is "scan.tar".
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QString attachmentShortName(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const QString stem = name.left(name.size() - attachmentExtension(name).size());
    // A stem of exactly 20 characters stays whole, while one of 21 is cut to 19. Either result
    // fits the 20 characters the short name edit takes.
    return stem.size() > 20 ? stem.left(19) : stem;
}

// Splits at the first " <> ": "12 <> a.raw" has it at position 2, so the id is "12" and the name
// starts at position 6. Without a separator the whole label is the id and the name is empty. Both
// outputs are filled even when the result is false.
bool parseRawFileLabel(const QString& label, QString& fileId, QString& fileName)
{
    const QString sep = QStringLiteral(" <> ");
    const int at = int(label.indexOf(sep));
    if (at < 0) {
        fileId = label.trimmed();
        fileName.clear();
    } else {
        fileId = label.left(at).trimmed();
        fileName = label.mid(at + sep.size()).trimmed();
    }
    if (fileId.isEmpty())
        return true;
    bool whole = false;
    fileId.toLongLong(&whole);
    // toLongLong() also takes a sign, so "-5" or "+5" would pass without this digit check. The
    // conversion in turn refuses digits too many for 64 bits.
    for (QChar ch : fileId)
        whole = whole && ch.isDigit();
    return whole;
}

QString fileActionFailed(const QString& whatStayed, const QString& cause)
{
    return whatStayed + QStringLiteral("\r\rCause: ") + cause;
}

void setUpAttachmentList(QListWidget* list, bool backspace)
{
    list->setItemDelegate(new FileItemDelegate(list));
    list->installEventFilter(new ListKeys(list, backspace));
}

// The list, the preview and the position have to be set, as they are used without a check. The
// label, the other fields and the buttons may be null, and the methods here test for that.
FileAttachments::FileAttachments(QWidget* owner, TSeriesState& series, EntryServices& services,
                                 AttachmentControls controls)
    : QObject(owner), series_(series), services_(services), c_(std::move(controls))
{
    setObjectName(QStringLiteral("attachments_") + c_.position);
    setUpAttachmentList(c_.list, c_.position != QLatin1String("SG"));
    if (c_.shortName) {
        c_.shortName->setMaxLength(20);
        nameColumn(c_.shortName, QStringLiteral("ST_2510_SHORT_NAME"));
    }
    if (c_.remark)
        nameColumn(c_.remark, QStringLiteral("ST_2580_REMARKS"));
    if (c_.remark) {
        connect(c_.remark, &QPlainTextEdit::textChanged, this, [this] {
            // At most 500 characters.
            const QString t = c_.remark->toPlainText();
            // Setting the shortened text raises textChanged again; that second pass finds 500
            // characters and stops. Setting the text also moves the cursor to the start, so it is
            // put back at the end.
            if (t.size() > 500) {
                c_.remark->setPlainText(t.left(500));
                c_.remark->moveCursor(QTextCursor::End);
            }
        });
    }
    handler(c_.add, this, [this] { addClick(); });
    handler(c_.save, this, [this] { saveClick(); });
    handler(c_.remove, this, [this] { deleteClick(); });
    handler(c_.close, this, [this] { closeClick(); });
    handler(c_.open, this, [this] { openClick(); });
    connect(c_.list, &QListWidget::itemClicked, this, [this] { runGuarded([this] { listClick(); }); });
    if (c_.secrecy)
        connect(c_.secrecy, &TRadioGroup::itemClicked, this, [this] { secrecyClick(); });
}

// Maps the position to a list of the series state. Anything other than "M", "I", "LB" and "LG"
// ends at the sample list, so a new position needs its own branch here.
TFileList& FileAttachments::files() const
{
    const QString& p = c_.position;
    if (p == QLatin1String("M"))
        return series_.FileList_MS;
    if (p == QLatin1String("I"))
        return series_.FileList_MP;
    if (p == QLatin1String("LB"))
        return series_.FileList_LB;
    if (p == QLatin1String("LG"))
        return series_.FileList_LG;
    return series_.FileList_SG;
}

namespace {

// Joins id, file name, short name, remark and secrecy with a control character. Other methods pick
// the parts by number (0 id, 2 short name, 3 remark, 4 secrecy), so the order here is fixed.
QString identityOf(const TFileListData& f)
{
    return QStringList{f.mST_2502_FILE_ID, f.mST_2511_FILENAME, f.mST_2510_SHORT_NAME, f.mST_2580_REMARKS,
                       f.mST_2540_SECRET}
        .join(QChar(0x1f));
}

} // namespace

// A hidden preview counts as none even though current_ may still be set: closing the preview
// leaves current_ as it is.
QString FileAttachments::shownIdentity() const
{
    if (!current_ || c_.preview->isHidden())
        return QString();
    return current_ == series_.Filesatz.get() ? QStringLiteral("new") : readIdentity_;
}

QString FileAttachments::nameOf(const QString& identity)
{
    return identity.section(QChar(0x1f), 2, 2);
}

QString FileAttachments::shownCaption() const
{
    const QString identity = shownIdentity();
    if (identity.isEmpty())
        return QString();
    if (identity == QLatin1String("new"))
        return QStringLiteral("new file \"%1\"").arg(c_.shortName ? c_.shortName->text() : QString());
    return QStringLiteral("file \"%1\"").arg(nameOf(identity));
}

// Searches by id alone, so an entry whose short name or remark has changed since `identity` was
// taken is still found.
bool FileAttachments::showStored(const QString& identity)
{
    const QString id = identity.section(QChar(0x1f), 0, 0);
    if (id.isEmpty() || identity == QLatin1String("new"))
        return false;
    const TFileList& list = files();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->mST_2502_FILE_ID == id) {
            // Setting the row from code sends no itemClicked, so the steps of listClick() follow
            // here. current_ has to be set before show_file_preview(), which returns at once
            // without it.
            c_.list->setCurrentRow(int(i));
            current_ = list[i].get();
            chosenPath_.clear();
            if (partner_)
                partner_->hidePreview();
            openPreviewArea();
            show_file_preview(QString());
            return true;
        }
    return false;
}

TFileListData* FileAttachments::current()
{
    // The lists are refilled by the page loaders: a chosen entry they
    // dropped is no longer shown.
    if (current_ && current_ != series_.Filesatz.get()) {
        bool listed = false;
        // Compares addresses without looking into current_, which may point to an entry already
        // released.
        for (const auto& f : files())
            listed = listed || f.get() == current_;
        if (!listed)
            current_ = nullptr;
    }
    return current_;
}

void FileAttachments::refill(const QString& mark)
{
    refill({this}, mark);
}

// The lists have to belong to the same series state, since the first one's is used for the read.
// The result is matched by index, so the positions are passed in the order of `lists`. A failed
// read empties each of them.
void FileAttachments::refill(const QList<FileAttachments*>& lists, const QString& mark)
{
    if (lists.isEmpty())
        return;
    TSeriesState& series = lists.front()->series_;
    QStringList positions;
    for (const FileAttachments* a : lists)
        positions << a->c_.position;
    series.fileobjekt = std::make_unique<TFileListData>();
    std::unique_ptr<std::vector<TFileList>> read = series.fileobjekt->getFileLists(series.messserieNr, mark, positions);
    for (qsizetype i = 0; i < lists.size(); ++i)
        lists[i]->show(mark, read ? &(*read)[size_t(i)] : nullptr);
}

void FileAttachments::show(const QString& mark, TFileList* read)
{
    mark_ = mark;
    TFileList& list = files();
    // A list element in the preview is about to go.
    if (current_ && current_ != series_.Filesatz.get())
        current_ = nullptr;
    // Nor does what its preview showed: the preview shows only a file chosen.
    if (!current_) {
        readIdentity_.clear();
        if (c_.shortName)
            c_.shortName->clear();
        if (c_.remark)
            clearMemo(c_.remark);
    }
    list = read ? std::move(*read) : TFileList();
    // An empty list box has nothing to drop.
    if (c_.list->count() > 0 || !list.empty()) {
        c_.list->clear();
        for (const auto& f : list)
            c_.list->addItem(f->mST_2510_SHORT_NAME);
    }
    c_.list->setVisible(!list.empty());
}

void FileAttachments::showSample(const QString& sid)
{
    closePreviewArea();
    c_.preview->hide();
    // With current_ empty before the refill, show() also clears the short name and remark of a
    // file not added yet.
    current_ = nullptr;
    refill(sid);
}

void FileAttachments::addClick()
{
    // No value means there is no record to attach to, and the command ends before the dialog
    // opens. Without markForAdd that is the case while the series number is empty.
    std::optional<QString> mark;
    if (markForAdd)
        mark = markForAdd();
    else if (!series_.messserieNr.isEmpty())
        mark = QStringLiteral("0");
    if (!mark)
        return;
    const QString path = OpenDialog1(c_.list->window());
    if (path.isEmpty())
        return;
    chosenPath_ = path;
    mark_ = *mark;

    const QString name = QFileInfo(path).fileName();
    auto f = std::make_unique<TFileListData>();
    f->mST_2501_MID = series_.messserieNr;
    f->mST_2503_FILEPOSITION = c_.position;
    f->mST_2504_MARKLOC = *mark;
    // Counted from the entries shown: with 3 files in the list the new one gets "4".
    f->mST_2508_SORTNO = QString::number(files().size() + 1);
    f->mST_2511_FILENAME = name;
    f->mST_2512_EXT = attachmentExtension(name);
    f->mST_2510_SHORT_NAME = attachmentShortName(name);
    f->mST_2530_VALID = QStringLiteral("0");
    // Filesatz holds one new file at a time; one left there unsaved is replaced. current_ is taken
    // after the move, as Filesatz now owns the entry.
    series_.Filesatz = std::move(f);
    current_ = series_.Filesatz.get();

    if (partner_)
        partner_->hidePreview();
    openPreviewArea();
    show_file_preview(path);
}

void FileAttachments::listClick()
{
    const int row = c_.list->currentRow();
    if (row < 0 || row >= int(files().size()))
        return;
    current_ = files()[size_t(row)].get();
    chosenPath_.clear();
    if (partner_)
        partner_->hidePreview();
    openPreviewArea();
    show_file_preview(QString());
}

// Finds the item of the secrecy group for a code. An empty code gives the list's default. If the
// list offers just 0 and 1, a stored "2" shows as 1. A code that isn't a number reads as 0 and so
// shows as not confidential; -1 means that no item fits.
int FileAttachments::secrecyPosition(const QString& code) const
{
    const CodeList list(services_.codeList(2540));
    if (code.isEmpty())
        return list.defaultPosition();
    const int offered = list.positionOfCode(code);
    if (offered >= 0)
        return offered;
    // A code of older data the list does not offer shows as the offered
    // code of its meaning: above 0 confidential, else not.
    const bool confidential = code.trimmed().toLongLong() > 0;
    for (int i = 0; i < list.count(); ++i) {
        const qint64 c = list.codeAt(i).trimmed().toLongLong();
        if (confidential ? c > 0 : c == 0)
            return i;
    }
    return -1;
}

QString FileAttachments::secrecyCodeChosen() const
{
    const CodeList list(services_.codeList(2540));
    const int i = c_.secrecy ? c_.secrecy->ItemIndex() : -1;
    // A code the list does not offer stays as stored unless the user chose another.
    if (!keptCode_.isEmpty() && i == secrecyPosition(keptCode_))
        return keptCode_;
    if (i >= 0)
        return list.codeOfText(c_.secrecy->Items().value(i));
    // Nothing chosen: the list's default; without one no code.
    return list.codeAt(list.defaultPosition());
}

// A path marks a new file: content from disk, default secrecy and an empty remark. An empty path
// marks a stored one, whose content is read through the entry and whose fields are noted in
// readIdentity_.
void FileAttachments::show_file_preview(const QString& path)
{
    current();
    if (!current_)
        return;
    series_.Filebild.clear();
    QString remark;
    int secrecy = secrecyPosition(current_->mST_2540_SECRET);
    keptCode_.clear();
    if (!path.isEmpty()) {
        series_.Filebild = readFile(path);
        secrecy = secrecyPosition(QString());
    } else {
        if (CodeList(services_.codeList(2540)).positionOfCode(current_->mST_2540_SECRET) < 0)
            keptCode_ = current_->mST_2540_SECRET.trimmed();
        std::unique_ptr<QBuffer> content = current_->getFileBild(
            current_->mST_2501_MID, current_->mST_2502_FILE_ID, current_->mST_2503_FILEPOSITION,
            current_->mST_2504_MARKLOC);
        series_.Filebild = content ? content->data() : QByteArray();
        remark = current_->mST_2580_REMARKS;
        // Taken before the user can type; typedFields() compares the controls with this copy, not
        // with the entry, because secrecyClick() writes into the entry.
        readIdentity_ = identityOf(*current_);
    }
    if (c_.shortName)
        c_.shortName->setText(current_->mST_2510_SHORT_NAME);
    if (c_.remark)
        setMemoText(c_.remark, remark);
    if (c_.secrecy)
        c_.secrecy->setItemIndex(secrecy);
    c_.preview->show();
    c_.preview->update();
}

// A file not added yet counts as input even if nothing was typed, because its content would be
// lost.
bool FileAttachments::holdsInput() const
{
    return current_ && !c_.preview->isHidden() && (current_ == series_.Filesatz.get() || !typedFields().isEmpty());
}

QList<QWidget*> FileAttachments::typedFields() const
{
    QList<QWidget*> out;
    if (!current_ || c_.preview->isHidden())
        return out;
    const bool isNew = current_ == series_.Filesatz.get();
    const QStringList read = readIdentity_.split(QChar(0x1f));
    // Without a noted identity, as after show() cleared it, there is nothing to compare with, and
    // read[4] below would be out of range.
    if (!isNew && read.size() < 5)
        return out;
    if (c_.shortName && (isNew || c_.shortName->text() != read[2]))
        out << c_.shortName;
    if (c_.remark && (isNew ? !c_.remark->toPlainText().isEmpty() : c_.remark->toPlainText() != read[3]))
        out << c_.remark;
    if (c_.secrecy && !isNew && c_.secrecy->ItemIndex() != secrecyPosition(read[4]))
        out << c_.secrecy;
    return out;
}

void FileAttachments::saveClick()
{
    services_.storePart(c_.preview, [this] { return store(); });
}

// Writes the controls into the entry first, then the entry to the database. Failure leaves the
// preview open and current_ set, so the command can be repeated.
bool FileAttachments::store()
{
    current();
    if (!current_)
        return false;
    TFileListData& f = *current_;
    f.mST_2510_SHORT_NAME = c_.shortName ? c_.shortName->text() : f.mST_2510_SHORT_NAME;
    f.mST_2580_REMARKS = c_.remark ? c_.remark->toPlainText() : QString();
    // A QBuffer ignores setData() while it is open, so it is closed before the new content goes
    // in.
    f.mST_2590_BLOB.close();
    f.mST_2590_BLOB.setData(series_.Filebild);
    f.mST_2590_BLOB.open(QIODevice::ReadWrite);
    f.mST_2540_SECRET = secrecyCodeChosen();

    const bool isNew = current_ == series_.Filesatz.get();
    QString result, failure;
    if (!services_.writeSeries([&] { result = TFileListData().saveFileBild(f, &failure); }))
        return false; // the window has said why
    if (result.isEmpty()) {
        // The preview stays for another try.
        Messenger::instance().error(fileActionFailed(
            isNew ? QStringLiteral("The file %1 was not added: nothing was stored, and the list of files stays as "
                                   "it was.")
                        .arg(f.mST_2511_FILENAME)
                  : QStringLiteral("The file %1 was not saved: nothing was stored, and its stored short name, "
                                   "remark and confidentiality stay as they were.")
                        .arg(f.mST_2511_FILENAME),
            failure));
        return false;
    }
    if (result == QLatin1String("N") && current_ == series_.Filesatz.get()) {
        // Moving the owner into the list leaves the entry at its address, so `f` stays valid for
        // the line that adds the item. Filesatz gets a fresh entry, so the stored one no longer
        // compares as new.
        files().push_back(std::move(series_.Filesatz));
        series_.Filesatz = std::make_unique<TFileListData>();
        c_.list->addItem(f.mST_2510_SHORT_NAME);
    } else if (result == QLatin1String("A")) {
        const auto& list = files();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == current_ && c_.list->item(int(i)))
                c_.list->item(int(i))->setText(f.mST_2510_SHORT_NAME);
    }
    c_.list->show();
    hidePreview();
    current_ = nullptr;
    if (c_.position != QLatin1String("M"))
        c_.list->clearSelection();
    return true;
}

// An entry without an id was never stored, so it is not asked about; its preview just closes. A
// declined question ends the same way, while a failed delete returns early and keeps the preview
// open.
void FileAttachments::deleteClick()
{
    current();
    if (current_ && !current_->mST_2502_FILE_ID.isEmpty()) {
        const QString shortName = c_.shortName ? c_.shortName->text() : current_->mST_2510_SHORT_NAME;
        const QString question = (c_.label ? c_.label->text() : QString()) + QLatin1Char(' ') + shortName +
                                 QLatin1Char(' ') + EntryPage::message(25);
        if (EntryPage::meldung(question, 2, 0, 15, 3) == 1) {
            // Copied because the refill after the delete releases the list element these strings
            // belong to.
            const QString fid = current_->mST_2502_FILE_ID;
            const QString mark = current_->mST_2504_MARKLOC;
            const QString mid = series_.messserieNr;
            const QString name = current_->mST_2511_FILENAME;
            bool deleted = false;
            QString failure;
            if (!services_.writeSeries(
                    [&] { deleted = TFileListData().deleteFileBild(fid, mid, QString(), QString(), &failure); }))
                return;
            if (!deleted) {
                Messenger::instance().error(fileActionFailed(
                    QStringLiteral("The file %1 was not deleted: nothing was stored, and it stays in the list of "
                                   "files.")
                        .arg(name),
                    failure));
                return;
            }
            current_ = nullptr;
            const bool seriesList = c_.position == QLatin1String("M") || c_.position == QLatin1String("I");
            refill(seriesList ? QString() : mark);
        }
    }
    c_.list->setVisible(c_.list->count() > 0);
    hidePreview();
}

void FileAttachments::closeClick()
{
    hidePreview();
    if (c_.position != QLatin1String("M"))
        c_.list->clearSelection();
}

void FileAttachments::openClick()
{
    current();
    if (!current_)
        return;
    if (!current_->mST_2502_FILE_ID.isEmpty()) {
        const QString path = current_->openFile();
        // Filebild is what store() writes, so it takes over the bytes the entry holds after
        // opening.
        series_.Filebild = current_->mST_2590_BLOB.data();
        Q_UNUSED(path);
    } else if (!chosenPath_.isEmpty()) {
        openDocument(chosenPath_);
        series_.Filebild = readFile(chosenPath_);
    }
}

void FileAttachments::secrecyClick()
{
    current();
    if (!current_ || !c_.secrecy)
        return;
    // The item already shown for a code the list does not offer changes nothing.
    if (!keptCode_.isEmpty() && c_.secrecy->ItemIndex() == secrecyPosition(keptCode_))
        return;
    // From here the user's choice counts, so secrecyCodeChosen() no longer returns the code kept
    // from the stored file.
    keptCode_.clear();
    const CodeList list(services_.codeList(2540));
    current_->mST_2540_SECRET = list.codeOfText(c_.secrecy->Items().value(c_.secrecy->ItemIndex()));
}

void FileAttachments::hidePreview()
{
    c_.preview->hide();
    closePreviewArea();
}

void FileAttachments::openPreviewArea()
{
    c_.preview->show();
    if (!area_ || !areaInner_)
        return;
    // Only a hidden area adds its height: a second entry chosen adds nothing.
    if (areaInner_->isHidden()) {
        areaInner_->show();
        // Remembered because the size hint may differ by the time of closing. With a minimum
        // height of 200 and a hint of 150 the panel goes to 350, and closing takes the same 150
        // off again.
        grown_ = areaInner_->sizeHint().height();
        area_->setMinimumHeight(area_->minimumHeight() + grown_);
    }
}

void FileAttachments::closePreviewArea()
{
    if (!area_ || !areaInner_)
        return;
    if (grown_ > 0 && area_->minimumHeight() >= grown_)
        area_->setMinimumHeight(area_->minimumHeight() - grown_);
    // A second close then takes nothing off the panel.
    grown_ = 0;
    areaInner_->hide();
}

// Builds the controls and fills `c` but connects nothing; the FileAttachments constructor does
// that with the same `c`. The list starts hidden and appears once show() finds entries or store()
// adds one.
QWidget* buildAttachmentSet(QWidget* parent, const AttachmentNames& n, TRadioGroup* secrecy, AttachmentControls& c)
{
    auto* box = new QWidget(parent);
    auto* bl = new QVBoxLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    c.label = makeLabel(box, QLatin1String(n.label), QLatin1String(n.caption), n.labelTag);
    c.add = makeButton(box, QLatin1String(n.add), QStringLiteral("+"));
    bl->addWidget(buttonBar(box, {c.label, c.add}));
    c.list = named(new QListWidget(box), QLatin1String(n.list));
    c.list->setFixedHeight(70);
    c.list->hide();
    bl->addWidget(c.list);
    auto* P = named(new QFrame(box), QLatin1String(n.preview));
    c.preview = P;
    auto* f = new QFormLayout(P);
    c.shortName = makeEdit(P, n.shortName, 0);
    c.shortName->setMaxLength(20);
    f->addRow(QStringLiteral("Short name"), c.shortName);
    c.remark = makeMemo(P, QLatin1String(n.remark), 0, 40);
    f->addRow(QStringLiteral("Remark"), c.remark);
    if (secrecy)
        secrecy->setParent(P);
    else
        secrecy = control<TRadioGroup>(P, QLatin1String(n.secrecy), 0);
    c.secrecy = secrecy;
    f->addRow(secrecy);
    const char* captions[4] = {"Save", "Delete", "Close", "Open"};
    // Pointers to the members of `c`, in the order of the captions, so the loop can fill them.
    // With `buttons` as "Btn", Save is named "Btn1" and Open "Btn4".
    QToolButton** buttons[4] = {&c.save, &c.remove, &c.close, &c.open};
    QList<QWidget*> row;
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = makeButton(P, QLatin1String(n.buttons) + QString::number(i + 1), QLatin1String(captions[i]));
        row << *buttons[i];
    }
    f->addRow(buttonBar(P, row));
    P->hide();
    bl->addWidget(P);
    // The list and the preview keep their room while hidden: the next set
    // beside this one stays where it is when they open or close.
    keepRoomWhenHidden({c.list, P});
    return box;
}

} // namespace kelpo
