#pragma once
// A query whose result rows are held in memory, for the windows that show a
// result and move about in it (the lookup dialog and its grid). It keeps its
// statement text by lines, named (":NAME") and positional ("?") parameters
// whose values survive a change of the text, and one field description per
// result column (name, label, display width, kind and size). Given an update
// table, its rows can be changed and new ones added, one row at a time.
#include "platform/FbStatement.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

enum class TFieldKind { String, Integer, LargeInt, Float, Boolean, Date, Time, DateTime, Memo, Blob, Unknown };

// Browsing, or changing the current row, or filling a new row that is not
// yet stored.
enum class TDataSetState { Browse, Edit, Insert };

struct TField {
    QString FieldName;      // the result column's name as the server gives it
    QString DisplayLabel;   // the column caption; the field name after opening
    int DisplayWidth = 10;  // in characters
    int Size = 0;           // characters of a text field
    TFieldKind Kind = TFieldKind::Unknown;

    bool IsBlob() const { return Kind == TFieldKind::Memo || Kind == TFieldKind::Blob; }
    bool IsMemo() const { return Kind == TFieldKind::Memo; }
    bool IsString() const { return Kind == TFieldKind::String; }
    bool IsNumeric() const
    {
        return Kind == TFieldKind::Integer || Kind == TFieldKind::LargeInt || Kind == TFieldKind::Float;
    }
};

class TIBQuery {
public:
    explicit TIBQuery(fb::Transaction& tr);
    virtual ~TIBQuery();
    TIBQuery(const TIBQuery&) = delete;
    TIBQuery& operator=(const TIBQuery&) = delete;

    fb::Transaction& Transaction() const { return *tr_; }

    // Statement text. Setting it closes the query and rebuilds the parameter
    // list; parameters whose name stays keep their values.
    const QStringList& SQL() const { return sql_; }
    void setSQL(const QStringList& lines);
    void setSQL(const QString& text);
    void addSQL(const QString& line);
    QString SQLText() const { return sql_.join(QLatin1Char('\n')); }

    // Parameters in order of first appearance; a positional "?" is an entry
    // without a name.
    int ParamCount() const { return int(params_.size()); }
    QString ParamName(int i) const;
    QVariant ParamValue(int i) const;
    QVariant ParamValue(const QString& name) const;
    void setParam(int i, const QVariant& v);
    void setParam(const QString& name, const QVariant& v);   // raises fb::Error when absent
    void clearParams();
    // Values of the other query's parameters for the names this one has.
    void assignParamValues(const TIBQuery& other);

    // Runs the statement and reads every row. A transaction that is not
    // active is started. On failure the query keeps what it held before and
    // the error (fb::Error) propagates.
    void Open();
    void Close();
    bool Active() const { return active_; }
    // Sets the text and opens; on failure the query keeps its former text,
    // parameters and rows, and the error propagates.
    // beforeOpen may set parameters of the new text.
    void ReopenWith(const QStringList& lines, const std::function<void(TIBQuery&)>& beforeOpen = {});

    int FieldCount() const { return int(fields_.size()); }
    TField& Field(int i) { return fields_.at(size_t(i)); }
    const TField& Field(int i) const { return fields_.at(size_t(i)); }
    int FieldIndex(const QString& name) const;   // -1 when absent

    int RecordCount() const { return int(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }
    // The current row (0-based); -1 for an empty result.
    int RecNo() const { return recNo_; }
    void setRecNo(int row);
    QVariant Value(int row, int col) const;
    // The value as text the way a field gives it: numbers with the
    // process-wide decimal separator, dates and times in the process-wide
    // formats, memo text whole, an empty text for NULL.
    QString AsString(int row, int col) const;

    // ---- Editing ----
    // Rows change through this table of the database: the fields whose names
    // are in keyFields find the stored row again; every other field is
    // stored in the column of its name. Without a table the rows cannot
    // change.
    void setUpdateTable(const QString& table, const QStringList& keyFields);
    bool CanModify() const { return !updateTable_.isEmpty(); }
    TDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }
    // The current row starts changing.
    void Edit();
    // A new empty row before `row` (RecordCount(): at the end) becomes the
    // current row.
    void Insert(int row);
    // A value of the current row; a browsing query starts editing first.
    void setFieldValue(int col, const QVariant& v);
    // The same from a typed text: numbers with the process-wide decimal
    // separator, an empty text as NULL; a text that is no number raises
    // kelpo::ValueError and changes nothing.
    void setFieldText(int col, const QString& text);
    // Stores the changed or new row in one transaction of its own; on
    // failure the row stays as typed, still being edited, and the error
    // propagates.
    void Post();
    // Drops the changes: the row as it was, a new row gone.
    void Cancel();

    int Tag = 0;

    // Default display width of a field of this kind and size.
    static int DefaultDisplayWidth(TFieldKind kind, int size);

private:
    struct Param {
        QString name;   // upper case; empty for "?"
        QVariant value;
    };
    void rebuildParams();
    void bind(fb::Statement& st) const;
    void endEditing();

    fb::Transaction* tr_;
    QStringList sql_;
    std::vector<Param> params_;
    std::vector<TField> fields_;
    std::vector<std::vector<QVariant>> rows_;
    int recNo_ = -1;
    bool active_ = false;
    std::unique_ptr<fb::Statement> st_;

    QString updateTable_;
    QStringList keyFields_;
    TDataSetState state_ = TDataSetState::Browse;
    bool modified_ = false;
    std::vector<QVariant> oldRow_;   // the current row before editing began
};

// Parameter names of a statement text in order of appearance (":NAME" upper
// cased; an empty entry for "?"), outside strings, quoted names and comments.
QStringList sqlParameterNames(const QString& sql);
