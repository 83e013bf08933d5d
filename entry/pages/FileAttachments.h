#pragma once
// One attachment list of the entry window ("M" files and "I" pictures of the
// series, "LB" pictures and "LG" documents of a location, "SG" files of a
// sample): the list box of short names, its add button and its preview with
// short name, remark, secrecy and the buttons save, delete, close and open.
// Attachments are written at once by save and delete, not by the page's save.
//
// The attachment in a preview is the series state's Filesatz while new, or
// an element of the list once chosen; its content is the state's Filebild.
// The page that owns the controls makes one object per list and tells it how
// to find the record the list belongs to (markForAdd).
#include "core/FileListData.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class QWidget;
class TSeriesState;

namespace kelpo {

class EntryServices;
class TRadioGroup;
class TXEdit;

// The file chosen in the window's open dialog (OpenDialog1): its path, or ""
// when cancelled. Tests install a chooser of their own; an empty function
// restores the dialog. Returns the chooser installed before.
using FileChooser = std::function<QString(QWidget* parent)>;
FileChooser setFileChooser(FileChooser chooser);
QString OpenDialog1(QWidget* parent);

// Short name of a new attachment: the name without its extension, its first
// 19 characters when longer than 20.
QString attachmentShortName(const QString& fileName);
// The extension of a file name with its point ("" for none).
QString attachmentExtension(const QString& fileName);

// A raw-file label "<file id> <> <file name>": both parts without the
// blanks around them. False when the file id is not a whole number (an empty
// id is none, and fine).
bool parseRawFileLabel(const QString& label, QString& fileId, QString& fileName);

// The message of a file action that stored nothing: what stayed, in words,
// then the cause (the engine's or the system's text).
QString fileActionFailed(const QString& whatStayed, const QString& cause);

// The list boxes of attachments: image 0 of the file images before each
// entry, Enter moves on, Backspace clears the choice unless `backspace` is
// false.
void setUpAttachmentList(QListWidget* list, bool backspace = true);

struct AttachmentControls {
    QString position;               // "M", "I", "LB", "LG", "SG"
    QLabel* label = nullptr;        // names the list; the delete question uses it
    QListWidget* list = nullptr;
    QToolButton* add = nullptr;
    QWidget* preview = nullptr;
    TXEdit* shortName = nullptr;
    QPlainTextEdit* remark = nullptr;
    TRadioGroup* secrecy = nullptr;
    QToolButton* save = nullptr;
    QToolButton* remove = nullptr;
    QToolButton* close = nullptr;
    QToolButton* open = nullptr;
};

// The design names of one attachment list's controls; the four preview
// buttons are `buttons` with 1 to 4 appended.
struct AttachmentNames {
    const char* label;
    int labelTag;
    const char* caption;
    const char* add;
    const char* list;
    const char* preview;
    const char* shortName;
    const char* remark;
    const char* secrecy;   // used when the page brings no secrecy group of its own
    const char* buttons;
};

// One attachment list in a box of its own: the caption with the add button,
// the list and the preview (both hidden) with short name, remark, secrecy
// and the buttons save, delete, close and open. `secrecy`, when given, is
// moved into the preview; otherwise one is made there. Fills every control of
// `c`; its position is the caller's.
QWidget* buildAttachmentSet(QWidget* parent, const AttachmentNames& names, TRadioGroup* secrecy,
                            AttachmentControls& c);

class FileAttachments : public QObject {
    Q_OBJECT
public:
    // Binds the controls; the object belongs to `owner` (the page).
    FileAttachments(QWidget* owner, TSeriesState& series, EntryServices& services, AttachmentControls controls);

    const AttachmentControls& controls() const { return c_; }
    // The list of the series state this list box shows.
    TFileList& files() const;
    // The other list of the tab, whose preview opening this one hides.
    void setPartner(FileAttachments* other) { partner_ = other; }
    // The file panel and its preview area ("SG"): opening the preview makes
    // the panel higher once, closing makes it lower again.
    void setPreviewArea(QWidget* panel, QWidget* area)
    {
        area_ = panel;
        areaInner_ = area;
    }

    // The record a new attachment belongs to, asked by the add command; no
    // value stops the command. Unset: "0" once a series is open.
    std::function<std::optional<QString>()> markForAdd;

    // The attachment in the preview (nullptr for none).
    TFileListData* current();
    // The stored attachment in the preview as it was read (its id, names,
    // remark and secrecy); "new" for one not stored yet; empty while no
    // preview is shown.
    QString shownIdentity() const;
    // The attachment in the preview as a message names it: file "its short
    // name as read" (a new one: as typed); empty while no preview is shown.
    QString shownCaption() const;
    // The short name `identity` names.
    static QString nameOf(const QString& identity);
    // The preview of the stored attachment that `identity` names by its id,
    // shown as a click on its list entry shows it; false when the list read
    // now has none of that id.
    bool showStored(const QString& identity);

    // The list read anew for that record ("" for "M" and "I") and shown.
    void refill(const QString& mark);
    // The same for the lists of one record, read together.
    static void refill(const QList<FileAttachments*>& lists, const QString& mark);
    // The preview closed and the list of a sample's files shown (the
    // analysis tab showing another sample).
    void showSample(const QString& sid);

    // The preview shows a file not added yet, or fields typed other than
    // the stored file's: input not saved.
    bool holdsInput() const;
    // The fields of the preview that hold input: those typed other than the
    // stored file's, or those of a file not added yet.
    QList<QWidget*> typedFields() const;
    // The file of the preview stored with its short name, remark and
    // secrecy (added when new); false, after the message, when nothing was
    // stored.
    bool store();

    // The commands.
    void addClick();
    void listClick();
    void saveClick();
    void deleteClick();
    void closeClick();
    void openClick();
    void secrecyClick();

    // Fills the preview from the attachment: with a path its content comes
    // from that file, else from the database.
    void show_file_preview(const QString& path);
    void openPreviewArea();
    void closePreviewArea();
    void hidePreview();

private:
    // Shows `read` (nullptr: the read failed) as the list of that record.
    void show(const QString& mark, TFileList* read);
    QString secrecyCodeChosen() const;
    int secrecyPosition(const QString& code) const;

    TSeriesState& series_;
    EntryServices& services_;
    AttachmentControls c_;
    FileAttachments* partner_ = nullptr;
    QWidget* area_ = nullptr;
    QWidget* areaInner_ = nullptr;
    int grown_ = 0;
    TFileListData* current_ = nullptr;
    // The stored code of the file shown when the list does not offer it.
    QString keptCode_;
    QString chosenPath_;
    QString mark_;
    // shownIdentity() of the stored attachment in the preview.
    QString readIdentity_;
};

} // namespace kelpo
