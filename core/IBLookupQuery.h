#pragma once
// The lookup query: a query whose execute shows a modal selection dialog over
// its result and hands back the values of the chosen row or rows.
//
// The query side lives here (SQL-text rules, the sort, the text search, the
// taking of values, the range input); the dialog is a window of the control
// library that the program installs once at start-up through
// setDialogFactory, so that the database module can own the query without
// depending on widgets.
#include "core/IBQuery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TIBLookupQuery;

// What the query needs of its dialog.
class ILookupDialog {
public:
    virtual ~ILookupDialog();
    // The shown dataset was opened or changed: show its rows, captions,
    // widths and the status text.
    virtual void FieldSettingsApplied() = 0;
    // Shows the dialog modally; true when it was closed with OK.
    virtual bool ShowModal() = 0;
    // Selected rows of the shown dataset, in dataset order.
    virtual QList<int> SelectedRows() const = 0;
    // The typed range, group or comparison input (empty without one).
    virtual QString RangeInput() const = 0;
};

class TIBLookupQuery : public TIBQuery {
public:
    explicit TIBLookupQuery(fb::Transaction& tr);
    ~TIBLookupQuery() override;

    // Settings of the dialog.
    QString Caption;
    QString Status;
    QStringList Titles;      // column captions by field position; empty keeps the label
    QStringList DispWidth;   // display widths in characters by field position
    bool KeepOpen = false;
    bool MemoGrid = false;   // kept for callers that set it; no effect
    bool MultiSelect = false;
    bool EnableTextsuche = true;
    bool EnableMessage = true;
    bool UseCheckBox = false;
    bool NurZurueck = false;
    int MaxWidth = 0;
    int MaxHeight = 0;
    int MinRowHeight = 0;
    QString Hinweis;
    const QStringList& NichtSuchenIn() const { return nichtSuchenIn_; }
    void setNichtSuchenIn(const QStringList& names);      // kept upper-cased
    const QStringList& OrgTextFelder() const { return orgTextFelder_; }
    void setOrgTextFelder(const QStringList& exprs);      // kept upper-cased

    // Favourites: a condition stored for the query's table in FAVORITEN
    // (FAVORITENLAERM with FavLaerm) narrows the rows first; "A&ndere"
    // shows the rest.
    bool Favoriten = false;
    bool FavLaerm = false;
    bool FavSchweissen = false;   // the table name gets "_SCH"
    QString FavEinschr;           // a further condition of the caller
    QString FavZusFeld;           // FAV_ZUS_EIN_SVZ_SCHL_FELD
    QString FavZusEinschr;        // FAV_ZUS_EIN_SCHL; empty: rows without one
    bool FavZusNumeric = false;   // FavZusEinschr compared as a number
    bool IsFavorit() const { return isFavorit_; }

    // The result and the optional modes.
    QStringList Values;
    bool SetTag9999 = false;
    bool GetBereich = false;
    bool GetGruppe = false;
    bool GetSchweissen = false;
    bool IsBereich = false;

    // Shows the dialog and returns true when the user closed it with a
    // choice and Values holds at least one entry. The handle names the
    // window that owns the dialog (0: the active window).
    bool execute(quintptr appHandle = 0);

    using DialogFactory = std::function<std::unique_ptr<ILookupDialog>(TIBLookupQuery&)>;
    static void setDialogFactory(DialogFactory factory);
    static bool hasDialogFactory();

    // ---- What the dialog works with ----
    quintptr AppHandle() const { return appHandle_; }
    // The query itself, the favourites or the text-search result.
    TIBQuery& ShownDataSet();
    // A text-search result is shown and not yet reset by the reset button.
    bool SearchShown() const { return resetVisible_; }
    // The status line for the shown dataset; without a dataset, the text the
    // dialog starts with.
    QString StatusText(bool withFields = true);
    // Labels and widths from Titles and DispWidth (memo fields 150).
    void ApplyFieldSettings(TIBQuery& ds) const;

    // Shows the rows the stored favourite condition leaves; IsFavorit()
    // tells whether it did. A stored condition that could do more than
    // narrow the rows is not used.
    void ApplyFavourites();
    // The other-rows action: the query itself again; false without rows.
    bool OtherRows();

    // Title click on the field at this position of the shown dataset.
    void SortByField(int position);
    // Field positions of the shown dataset offered for a text search / F2.
    QList<int> TextSearchFields();
    QList<int> FullTextFields();
    QString SearchExpression(int position);
    // Narrows the shown rows by a condition on the expression.
    enum TSearchKind { skFragment = 0, skPrefix = 1, skExact = 2 };
    static QStringList SearchKindNames();
    void RunTextSearch(const QString& expression, TSearchKind kind, const QString& text);
    // The reset step; who started it decides what else happens.
    enum class ResetSender { ResetButton, OkButton, CancelButton };
    void ResetStep(ResetSender sender);
    // The OK step: -1 when the dialog may close with OK, else the caret
    // position of a fault in the range input (the dialog stays open).
    int OkStep(const QString& rangeInput, const QList<int>& selectedRows);
    // Values from the current row or the selected rows of a dataset.
    void TakeValues(TIBQuery& ds, const QList<int>& selectedRows);
    // The characters the range edit takes.
    bool AcceptRangeKey(QChar c) const;
    // -1 for valid range, group or comparison input, else the caret position.
    int CheckRangeInput(const QString& input) const;
    QStringList RangeValues(const QString& input) const;

    // ---- SQL-text rules ----
    // The first ORDER BY item ("INDEX n" for a column number), else empty.
    static QString FirstOrderByField(const QString& sql);
    // Upper case outside '...' and "..." (doubled quotes stay inside).
    static QString UpperCaseOutsideQuotes(const QString& line);
    // The lines split so that FROM, WHERE, GROUP and ORDER of the statement
    // (not of a sub-select) begin lines.
    static QStringList SplitAtKeywords(const QStringList& lines);
    // The lines with "WHERE expr cond" or "AND expr cond" before GROUP or
    // ORDER; a WHERE whose condition has a top-level OR is put in brackets.
    static QStringList AddSearchCondition(const QStringList& lines, QString expression,
                                          const QString& condition);
    // The text cut before its ORDER BY, then " ORDER BY " and the item.
    static QString WithOrderBy(const QString& sql, const QString& orderItem);
    // The condition for a search kind on a bound parameter, and the value
    // to bind for the typed text (a prefix search takes the text literally).
    static QString SearchCondition(TSearchKind kind, const QString& paramName);
    static QString SearchValue(TSearchKind kind, const QString& text);
    // The table the favourites are stored for: the word after the first FROM,
    // with "_SCH" for welding.
    static QString FavouritesTable(const QString& sql, bool schweissen);
    // True when a stored condition can only narrow a WHERE clause: closed
    // quotes and brackets, no statement separator, no comment, no clause or
    // statement of its own (a sub-select in brackets is a condition).
    static bool IsPlainCondition(const QString& condition);
    // The lines with their WHERE clause (up to GROUP or ORDER) replaced by
    // the condition, or the condition put before GROUP / ORDER or appended.
    static QStringList WithWhereClause(const QStringList& lines, const QString& condition);

    // -1 valid, else the caret position of the fault.
    static int CheckRangeGroupInput(const QString& input, bool ranges, bool groups);
    static int CheckComparisonInput(const QString& input, QChar decimalSeparator);
    static QStringList RangeGroupValues(const QString& input, bool ranges, bool groups);

private:
    void restoreAndClose();
    TIBQuery& textQuery();
    // Opens the query itself (through the other-rows action with
    // favourites); false without rows.
    bool openQueryItself();
    bool openAndApply();
    // The sort state from the statement's ORDER BY.
    void sortStateFromSql();
    // The stored condition for the table; empty when there is none.
    QString storedFavourite(const QString& table);

    QStringList nichtSuchenIn_;
    QStringList orgTextFelder_;
    QStringList altSql_;
    std::unique_ptr<TIBQuery> textQuery_;
    std::unique_ptr<TIBQuery> favQuery_;
    bool isFavorit_ = false;
    bool showTextQuery_ = false;
    bool resetVisible_ = false;
    bool textFound_ = false;
    QString feldname_;
    bool asc_ = false;
    int searchCount_ = 0;
    quintptr appHandle_ = 0;
};
