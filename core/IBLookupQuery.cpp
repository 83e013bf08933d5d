/*
 * Runs a modal look-up: opens a query, shows its rows in a dialog and leaves the chosen rows or
 * the typed ranges in Values. A dialog factory must be installed before execute is called. The
 * rows can come from the object itself, from favQuery_ with a stored favourite condition, or from
 * textQuery_ with search conditions added; ShownDataSet chooses by flags that the dialog's calls
 * change while it is open. altSql_ keeps the statement as it was at the start, as the base for
 * those two queries and for putting the object back afterwards. The static functions check and
 * rewrite statement text and find its clauses through scanWords.
 */
#include "core/IBLookupQuery.h"

#include "core/LookupTexts.h"

#include "platform/FbError.h"
#include "platform/FormatSettings.h"
#include "platform/Messenger.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <stdexcept>
#include <vector>

ILookupDialog::~ILookupDialog() = default;

namespace {

TIBLookupQuery::DialogFactory& factoryRef()
{
    // A static inside the function is built at the first call, so the factory can be set while
    // other static objects are still being initialised. All look-up queries share it.
    static TIBLookupQuery::DialogFactory f;
    return f;
}

// Hourglass while the object lives (or until released).
class BusyCursor {
public:
    BusyCursor()
    {
        // Without an application object there is no cursor to change, and on_ then stays false so
        // that release does nothing.
        if (QGuiApplication::instance()) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            on_ = true;
        }
    }
    ~BusyCursor() { release(); }
    void release()
    {
        // Qt stacks override cursors, so every set needs exactly one restore. Clearing on_ makes
        // an early release followed by the destructor restore just once.
        if (on_)
            QGuiApplication::restoreOverrideCursor();
        on_ = false;
    }

private:
    bool on_ = false;
};

// A word of a statement outside strings, quoted names and comments, with the
// bracket depth it stands at.
struct SqlWord {
    int pos;
    int len;
    QString upper;
    int depth;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Position of the quote that closes the one at `open` (a doubled quote
// stays inside); the text's length when it is not closed.
int closingQuote(const QString& t, int open)
{
    // For 'it''s' with open = 0, the pair at 3 and 4 is stepped over and 6 is returned.
    const QChar q = t[open];
    const int n = int(t.size());
    int j = open + 1;
    while (j < n) {
        if (t[j] == q) {
            if (j + 1 < n && t[j + 1] == q) {
                j += 2;
                continue;
            }
            break;
        }
        ++j;
    }
    return std::min(j, n);
}

std::vector<SqlWord> scanWords(const QString& t)
{
    // The words come out in text order, with positions that index t itself, so callers can cut and
    // insert there. They hold only until the text changes; after that it must be scanned again.
    std::vector<SqlWord> words;
    int depth = 0;
    const int n = int(t.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // In the skipping branches i is left on the last character of the skipped stretch,
            // since the loop's ++i moves on from there. An unclosed quote or comment sets i to n
            // and ends the scan.
            i = closingQuote(t, i);
        } else if (c == QLatin1Char('-') && i + 1 < n && t[i + 1] == QLatin1Char('-')) {
            const int j = int(t.indexOf(QLatin1Char('\n'), i));
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && t[i + 1] == QLatin1Char('*')) {
            const int j = int(t.indexOf(QLatin1String("*/"), i + 2));
            i = j < 0 ? n : j + 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // A surplus ")" must not take the depth below 0, or findKeyword, which asks for depth
            // 0, would miss the keywords behind it.
            depth = std::max(0, depth - 1);
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(t[j]))
                ++j;
            words.push_back({i, j - i, t.mid(i, j - i).toUpper(), depth});
            i = j - 1;
        }
    }
    return words;
}

// Position of the first top-level keyword at or after from, else -1.
int findKeyword(const std::vector<SqlWord>& words, const QString& kw, int from = 0)
{
    // The depth test passes over the FROM or ORDER of a subquery in brackets.
    for (const SqlWord& w : words)
        if (w.depth == 0 && w.pos >= from && w.upper == kw)
            return w.pos;
    return -1;
}

// The clause starts of a statement in their order of appearance.
struct Clauses {
    int from = -1;
    int where = -1;
    int group = -1;
    int order = -1;
};

Clauses findClauses(const std::vector<SqlWord>& words)
{
    Clauses c;
    // Each search starts at the last clause found, so a keyword ahead of it is not taken. A
    // missing clause stays -1 and leaves the cursor where it was.
    int cursor = 0;
    c.from = findKeyword(words, QStringLiteral("FROM"), cursor);
    if (c.from >= 0)
        cursor = c.from;
    c.where = findKeyword(words, QStringLiteral("WHERE"), cursor);
    if (c.where >= 0)
        cursor = c.where;
    c.group = findKeyword(words, QStringLiteral("GROUP"), cursor);
    if (c.group >= 0)
        cursor = c.group;
    c.order = findKeyword(words, QStringLiteral("ORDER"), cursor);
    return c;
}

bool onlyBlanksBefore(const QString& t, int pos)
{
    for (int i = pos - 1; i >= 0 && t[i] != QLatin1Char('\n'); --i)
        if (!t[i].isSpace())
            return false;
    return true;
}

int lineOf(const QString& t, int pos)
{
    // The count of line breaks before pos is also the index of its line after a split at line
    // breaks, which AddSearchCondition relies on.
    return int(t.left(pos).count(QLatin1Char('\n')));
}

bool isPlainIdentifier(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(s).hasMatch();
}

QStringList upperLines(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        out << TIBLookupQuery::UpperCaseOutsideQuotes(l);
    return out;
}

bool isDecimalNumber(const QString& s, QChar sep)
{
    // With "," as the separator, "1,5", "1,", ",5" and "1,5e3" pass and "1.5" does not. The
    // separator is escaped because a bare "." in the pattern would match any character.
    const QString pattern = QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$")
                                .arg(QRegularExpression::escape(QString(sep)));
    return QRegularExpression(pattern).match(s).hasMatch();
}

} // namespace

TIBLookupQuery::TIBLookupQuery(fb::Transaction& tr) : TIBQuery(tr) {}

TIBLookupQuery::~TIBLookupQuery() = default;

void TIBLookupQuery::setDialogFactory(DialogFactory factory)
{
    factoryRef() = std::move(factory);
}

bool TIBLookupQuery::hasDialogFactory()
{
    return bool(factoryRef());
}

void TIBLookupQuery::setNichtSuchenIn(const QStringList& names)
{
    // Kept in upper case because TextSearchFields compares with the upper-cased field name.
    nichtSuchenIn_.clear();
    for (const QString& s : names)
        nichtSuchenIn_ << s.toUpper();
}

void TIBLookupQuery::setOrgTextFelder(const QStringList& exprs)
{
    // Empty entries must stay in the list: SearchExpression finds an expression by column
    // position, and an empty one means that the field's own name is used.
    orgTextFelder_.clear();
    for (const QString& s : exprs)
        orgTextFelder_ << s.toUpper();
}

// ---------------------------------------------------------------------------
// execute
// ---------------------------------------------------------------------------

bool TIBLookupQuery::execute(quintptr appHandle)
{
    IsBereich = false;
    sortStateFromSql();
    appHandle_ = appHandle;
    Tag = 0;
    // Thrown before the try block and before the query is opened, so it reaches the caller and
    // leaves nothing to close.
    if (!factoryRef())
        throw std::logic_error("no lookup dialog installed");

    // Must be saved before anything is opened or sorted, since SortByField can reopen this query
    // with another ORDER BY.
    altSql_ = SQL();
    showTextQuery_ = false;
    resetVisible_ = false;
    textFound_ = false;
    searchCount_ = 0;

    bool result = false;
    std::unique_ptr<ILookupDialog> dialog;
    // Whatever happens, the dialog goes before the text-search query it shows.
    struct Cleanup {
        TIBLookupQuery& q;
        std::unique_ptr<ILookupDialog>& d;
        ~Cleanup()
        {
            // A destructor does this so that it also happens on the early return and for
            // exceptions that the handler below does not catch. cleanup is declared after dialog
            // and so is destroyed first, while its reference still holds.
            d.reset();
            q.textQuery_.reset();
            q.favQuery_.reset();
            q.showTextQuery_ = false;
        }
    } cleanup{*this, dialog};

    BusyCursor busy;
    try {
        dialog = factoryRef()(*this);
        isFavorit_ = false;
        if (Favoriten)
            ApplyFavourites();
        // When the favourites gave rows, the query itself is not opened at all; favQuery_ supplies
        // the dialog.
        if (!isFavorit_ && !openQueryItself()) {
            busy.release();
            if (EnableMessage)
                kelpo::Messenger::instance().information(kelpo::LookupTexts::current().noData);
            if (!KeepOpen)
                restoreAndClose();
            return false;
        }
        dialog->FieldSettingsApplied();
        busy.release();

        // Cleared right before the dialog runs, because OkStep sets it during ShowModal to say
        // that Values is already filled.
        textFound_ = false;
        if (dialog->ShowModal()) {
            const QString range = dialog->RangeInput();
            // A typed range wins over selected rows. The rows are read from this query here; rows
            // picked from favourites or a text search were taken by OkStep while those queries
            // were still shown.
            if ((GetBereich || GetGruppe) && !range.isEmpty()) {
                Values = RangeValues(range);
                IsBereich = true;
            } else if (!textFound_) {
                TakeValues(*this, dialog->SelectedRows());
            }
            // Closing the dialog with OK but without any value counts as no choice.
            result = !Values.isEmpty();
        }
        // KeepOpen is overruled when a text search ran and was not taken back with the reset
        // button.
        if (!KeepOpen || resetVisible_)
            restoreAndClose();
    } catch (const fb::Error& e) {
        // Shown, so that a failure never looks like a cancel.
        busy.release();
        result = false;
        kelpo::Messenger::instance().error(e.message());
        // Puts the query back to its starting statement. The transaction is then ended by a commit
        // or, if that throws, by a rollback; an error there is swallowed, so that execute still
        // returns false after the message.
        setSQL(altSql_);
        Close();
        try {
            if (Transaction().active())
                Transaction().commit();
        } catch (...) {
            try {
                Transaction().rollback();
            } catch (...) {
            }
        }
    }
    return result;
}

void TIBLookupQuery::restoreAndClose()
{
    setSQL(altSql_);
    Close();
    // The transaction was handed in by the caller, so this commit covers any other work done in it
    // too.
    if (Transaction().active())
        Transaction().commit();
}

// ---------------------------------------------------------------------------
// Dialog side
// ---------------------------------------------------------------------------

TIBQuery& TIBLookupQuery::ShownDataSet()
{
    // The order matters: a text search within the favourites has both flags set, and its narrower
    // rows must win. textQuery_ may still exist after a reset, so the flag is tested as well as
    // the pointer.
    if (showTextQuery_ && textQuery_)
        return *textQuery_;
    if (isFavorit_ && favQuery_)
        return *favQuery_;
    return *this;
}

TIBQuery& TIBLookupQuery::textQuery()
{
    if (!textQuery_) {
        textQuery_ = std::make_unique<TIBQuery>(Transaction());
        // Built at the first search. It starts from the favourites' statement while those are
        // shown, so that the search stays within them, and takes its parameter values from the
        // same source.
        textQuery_->setSQL(isFavorit_ && favQuery_ ? favQuery_->SQL() : upperLines(altSql_));
        textQuery_->assignParamValues(isFavorit_ && favQuery_ ? *favQuery_ : static_cast<TIBQuery&>(*this));
    }
    return *textQuery_;
}

bool TIBLookupQuery::openQueryItself()
{
    // With favourites switched on, this point is reached only after they gave no rows, and
    // OtherRows clears their state first.
    return Favoriten ? OtherRows() : openAndApply();
}

bool TIBLookupQuery::openAndApply()
{
    if (!Active())
        Open();
    // No rows means false with the query left open; execute then decides by KeepOpen whether to
    // close it.
    if (IsEmpty())
        return false;
    ApplyFieldSettings(*this);
    return true;
}

void TIBLookupQuery::sortStateFromSql()
{
    // "ORDER BY 2" comes back as "INDEX 2", which names no column. The sort state is then empty,
    // and the first SortByField call sorts ascending.
    feldname_ = FirstOrderByField(SQLText().toUpper());
    if (feldname_.contains(QLatin1String("INDEX")))
        feldname_.clear();
    asc_ = !feldname_.isEmpty();
}

// ---------------------------------------------------------------------------
// Favourites
// ---------------------------------------------------------------------------

QString TIBLookupQuery::storedFavourite(const QString& table)
{
    TIBQuery read(Transaction());
    QStringList lines{
        FavLaerm ? QStringLiteral("SELECT FAV_SQL FROM FAVORITENLAERM") : QStringLiteral("SELECT FAV_SQL FROM FAVORITEN"),
        QStringLiteral("WHERE FAV_TABNAME = :FAV_TABNAME")};
    // Without a key, only favourites stored without one are wanted, hence the IS NULL condition
    // further down.
    const bool withKey = !FavZusEinschr.isEmpty();
    QVariant key = FavZusEinschr;
    if (withKey) {
        lines << QStringLiteral("AND FAV_ZUS_EIN_SVZ_SCHL_FELD = :FAV_ZUS_FELD");
        if (FavZusNumeric) {
            lines << QStringLiteral("AND CAST(FAV_ZUS_EIN_SCHL AS DOUBLE PRECISION) = :FAV_ZUS_SCHL");
            QString n = FavZusEinschr.trimmed();
            n.replace(kelpo::formatSettings().decimalSeparator, QLatin1Char('.'));
            bool ok = false;
            const double d = n.toDouble(&ok);
            if (ok)
                key = d;
        } else {
            lines << QStringLiteral("AND FAV_ZUS_EIN_SCHL = :FAV_ZUS_SCHL");
        }
    } else {
        lines << QStringLiteral("AND FAV_ZUS_EIN_SCHL IS NULL");
    }
    auto bindValues = [&](TIBQuery& q) {
        q.setParam(QStringLiteral("FAV_TABNAME"), table);
        if (withKey) {
            q.setParam(QStringLiteral("FAV_ZUS_FELD"), FavZusFeld);
            // The second attempt has dropped the line with this parameter, so the statement is
            // asked for the name before it is bound.
            if (sqlParameterNames(q.SQLText()).contains(QLatin1String("FAV_ZUS_SCHL")))
                q.setParam(QStringLiteral("FAV_ZUS_SCHL"), key);
        }
    };
    try {
        read.ReopenWith(lines, bindValues);
    } catch (const fb::Error&) {
        // Stored keys that are no numbers: then without the key condition.
        lines.removeLast();
        read.ReopenWith(lines, bindValues);
    }
    return read.IsEmpty() ? QString() : read.AsString(0, 0);
}

void TIBLookupQuery::ApplyFavourites()
{
    // Stays false on each early return, which makes execute fall back to the query itself. It is
    // true at the end only if the favourites have rows.
    isFavorit_ = false;
    if (!favQuery_) {
        favQuery_ = std::make_unique<TIBQuery>(Transaction());
        favQuery_->setSQL(upperLines(altSql_));
        favQuery_->assignParamValues(*this);
    }
    favQuery_->Close();
    BusyCursor busy;
    const QString table = FavouritesTable(favQuery_->SQLText(), FavSchweissen);
    const QString stored = storedFavourite(table).trimmed();
    if (stored.isEmpty())
        return;
    // Both texts become part of the statement itself and cannot be bound as parameters, so each
    // must pass the check. If one fails, no favourites are used; an empty FavEinschr just adds
    // nothing.
    if (!IsPlainCondition(stored) || (!FavEinschr.isEmpty() && !IsPlainCondition(FavEinschr))) {
        qWarning("favourite condition for %s not used: it could do more than narrow the rows",
                 qPrintable(table));
        return;
    }
    isFavorit_ = true;
    // The brackets keep an OR inside its own part: with "A = 1 OR B = 2" stored, the AND that
    // follows narrows both halves and not just B = 2.
    QString condition = QStringLiteral("WHERE (") + stored + QStringLiteral(") ");
    if (!FavEinschr.isEmpty())
        condition += QStringLiteral("AND (") + FavEinschr + QStringLiteral(") ");
    const TIBQuery& source = *this;
    // WithWhereClause puts this condition in place of the statement's own WHERE. The parameter
    // values come from this query each time.
    favQuery_->ReopenWith(WithWhereClause(favQuery_->SQL(), condition),
                          [&](TIBQuery& q) { q.assignParamValues(source); });
    // Favourites that match nothing are dropped, so that the user sees the full rows and not an
    // empty list.
    if (favQuery_->IsEmpty()) {
        isFavorit_ = false;
        return;
    }
    ApplyFieldSettings(*favQuery_);
}

bool TIBLookupQuery::OtherRows()
{
    isFavorit_ = false;
    resetVisible_ = false;
    showTextQuery_ = false;
    // The text query may be built on the favourite condition. Dropping it makes the next search
    // start again from altSql_.
    textQuery_.reset();
    sortStateFromSql();
    return openAndApply();
}

QString TIBLookupQuery::StatusText(bool withFields)
{
    // Without field information the full-text hint is shown in any case; otherwise it depends on a
    // memo or a string longer than 50, the same limit that FullTextFields uses.
    bool longText = !withFields;
    if (withFields) {
        TIBQuery& ds = ShownDataSet();
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const TField& f = ds.Field(i);
            if (f.IsMemo() || (f.IsString() && f.Size > 50))
                longText = true;
        }
    }
    QStringList parts;
    const kelpo::LookupTexts texts = kelpo::LookupTexts::current();
    if (longText)
        parts << texts.fullTextKey;
    if (SetTag9999)
        parts << texts.fullContentKey;
    if (!Status.isEmpty())
        parts << Status;
    return parts.join(QStringLiteral(" / "));
}

void TIBLookupQuery::ApplyFieldSettings(TIBQuery& ds) const
{
    // Needed after each opening of a query that is shown. Titles and widths go by column position;
    // shorter lists and empty entries leave a field as it is, and a width from DispWidth replaces
    // the 150 given to memos.
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField& f = ds.Field(i);
        if (f.IsMemo())
            f.DisplayWidth = 150;
        if (i < Titles.size() && !Titles[i].isEmpty())
            f.DisplayLabel = Titles[i];
        if (i < DispWidth.size() && !DispWidth[i].isEmpty()) {
            bool ok = false;
            const int w = DispWidth[i].trimmed().toInt(&ok);
            if (ok)
                f.DisplayWidth = w;
        }
    }
}

void TIBLookupQuery::SortByField(int position)
{
    TIBQuery& ds = ShownDataSet();
    if (position < 0 || position >= ds.FieldCount())
        return;
    const QString name = ds.Field(position).FieldName;
    // Kept so that a sort that fails altogether leaves the old column and direction in force.
    const QString oldName = feldname_;
    const bool oldAsc = asc_;
    QString item;
    // A new column starts ascending and the same column turns round: with NAME ascending, the item
    // becomes "NAME DESC" and asc_ false. From here on asc_ describes the new order.
    if (name != feldname_) {
        item = name;
        asc_ = true;
        feldname_ = name;
    } else {
        item = name + (asc_ ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        asc_ = !asc_;
    }

    BusyCursor busy;
    // Read before the first attempt, so that the second starts from the same statement and not
    // from one that was refused.
    const QString base = ds.SQLText();
    try {
        try {
            // A name the server would not take as it stands sorts by number.
            if (!isPlainIdentifier(name))
                throw fb::Error(QStringLiteral("column %1 cannot be named in ORDER BY").arg(name));
            ds.ReopenWith(WithOrderBy(base, item).split(QLatin1Char('\n')));
        } catch (const fb::Error&) {
            // SQL counts the columns from 1, position from 0. asc_ has already been switched, so
            // it gives the direction wanted now.
            const QString byNumber =
                QString::number(position + 1) + (asc_ ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
            ds.ReopenWith(WithOrderBy(base, byNumber).split(QLatin1Char('\n')));
        }
    } catch (...) {
        feldname_ = oldName;
        asc_ = oldAsc;
        throw;
    }
    ApplyFieldSettings(ds);
}

QList<int> TIBLookupQuery::TextSearchFields()
{
    // The result holds column positions in the data set shown at this moment, which
    // SearchExpression accepts. It must be asked for again when another data set is shown.
    QList<int> out;
    TIBQuery& ds = ShownDataSet();
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Field(i);
        if (f.FieldName.startsWith(QLatin1String("F_")))
            continue;
        if (nichtSuchenIn_.contains(f.FieldName.toUpper()))
            continue;
        // Strings of up to 7 characters are left out; memos are taken whatever their size.
        if ((f.IsString() && f.Size > 7) || f.IsMemo())
            out << i;
    }
    return out;
}

QList<int> TIBLookupQuery::FullTextFields()
{
    QList<int> out;
    TIBQuery& ds = ShownDataSet();
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Field(i);
        // Unlike TextSearchFields, this takes no notice of the excluded names or the "F_" prefix.
        if ((f.IsString() && f.Size > 50) || f.IsMemo())
            out << i;
    }
    return out;
}

QString TIBLookupQuery::SearchExpression(int position)
{
    // A given expression comes first because a WHERE clause cannot use a name that the select list
    // has made up for a column.
    if (position >= 0 && position < orgTextFelder_.size() && !orgTextFelder_[position].isEmpty())
        return orgTextFelder_[position];
    const QString name = ShownDataSet().Field(position).FieldName;
    if (isPlainIdentifier(name))
        return name;
    // Quotes inside the name are doubled, so A"B is written "A""B".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QStringList TIBLookupQuery::SearchKindNames()
{
    return kelpo::LookupTexts::current().searchKinds;
}

QString TIBLookupQuery::SearchCondition(TSearchKind kind, const QString& paramName)
{
    switch (kind) {
    case skPrefix:
        // The ESCAPE character must be the backslash that SearchValue puts before wildcards.
        return QStringLiteral("LIKE :") + paramName + QStringLiteral(" ESCAPE '\\'");
    case skExact:
        return QStringLiteral("= :") + paramName;
    case skFragment:
        break;
    }
    // Firebird's CONTAINING finds a part of the text without regard to case and knows no
    // wildcards, so the value needs no escaping.
    return QStringLiteral("CONTAINING :") + paramName;
}

QString TIBLookupQuery::SearchValue(TSearchKind kind, const QString& text)
{
    if (kind != skPrefix)
        return text;
    QString s;
    // A typed wildcard must count as a plain character: 50%_a becomes 50\%\_a, and the % added at
    // the end stands for any continuation.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            s += QLatin1Char('\\');
        s += c;
    }
    return s + QLatin1Char('%');
}

void TIBLookupQuery::RunTextSearch(const QString& expression, TSearchKind kind, const QString& text)
{
    TIBQuery& tq = textQuery();
    BusyCursor busy;
    // A new parameter name for each search of this run, so that several conditions can stand in
    // one statement with their own values.
    const QString param = QStringLiteral("LU_SUCHE_%1").arg(++searchCount_);
    const QStringList lines = AddSearchCondition(tq.SQL(), expression, SearchCondition(kind, param));
    tq.ReopenWith(lines, [&](TIBQuery& q) { q.setParam(param, SearchValue(kind, text)); });
    // The flags change only after the reopening has worked. If it throws, the data set shown
    // before stays the current one.
    showTextQuery_ = true;
    resetVisible_ = true;
    ApplyFieldSettings(tq);
}

void TIBLookupQuery::ResetStep(ResetSender sender)
{
    // The text query is kept but gets its starting statement back, so the next search begins
    // without the earlier conditions. The sender decides what else is cleared: OK keeps
    // resetVisible_ and textFound_, because execute reads both once the dialog has closed.
    showTextQuery_ = false;
    if (textQuery_)
        textQuery_->setSQL(isFavorit_ && favQuery_ ? favQuery_->SQL() : upperLines(altSql_));
    if (sender == ResetSender::ResetButton)
        resetVisible_ = false;
    if (sender != ResetSender::OkButton)
        textFound_ = false;
}

int TIBLookupQuery::OkStep(const QString& rangeInput, const QList<int>& selectedRows)
{
    const bool rangeMode = GetBereich || GetGruppe;
    bool rangeAccepted = false;
    if (rangeMode && !rangeInput.isEmpty()) {
        // A position from 0 up marks the faulty place in the input and is returned before Values
        // is touched; -1 from this method means that the input was accepted.
        const int pos = CheckRangeInput(rangeInput);
        if (pos >= 0)
            return pos;
        IsBereich = true;
        rangeAccepted = true;
    }
    // A plain choice from the query's own rows is not taken here; execute does that after the
    // dialog has closed.
    if (rangeAccepted || resetVisible_ || isFavorit_) {
        if (rangeAccepted) {
            Values = RangeValues(rangeInput);
            IsBereich = true;
        } else {
            // Must come before ResetStep, which clears showTextQuery_ and so changes what
            // ShownDataSet returns. textFound_ then keeps execute from overwriting these values.
            TakeValues(ShownDataSet(), selectedRows);
            textFound_ = true;
        }
        if (EnableTextsuche)
            ResetStep(ResetSender::OkButton);
    }
    return -1;
}

void TIBLookupQuery::TakeValues(TIBQuery& ds, const QList<int>& selectedRows)
{
    // Values is one flat list: two rows of three columns give six entries, row by row. Without
    // rows it stays empty, which execute reports as false.
    Values.clear();
    if (ds.IsEmpty())
        return;
    auto addRow = [&](int row) {
        for (int c = 0; c < ds.FieldCount(); ++c)
            Values << ds.AsString(row, c);
    };
    // Check boxes choose by their ticks alone; otherwise a single selected
    // row (or none) means the current row.
    const bool currentOnly = !MultiSelect || (!UseCheckBox && selectedRows.size() <= 1);
    if (currentOnly) {
        addRow(ds.RecNo());
        return;
    }
    // Sorted so that the values follow the order of the rows and not that of the clicks. Positions
    // outside the data set are skipped.
    QList<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end());
    for (int r : rows)
        if (r >= 0 && r < ds.RecordCount())
            addRow(r);
}

bool TIBLookupQuery::AcceptRangeKey(QChar c) const
{
    const char16_t u = c.unicode();
    if (u == 3 || u == 8 || u == 22 || (u >= '0' && u <= '9') || u == ';')
        return true;
    // Some characters depend on the mode: "*" belongs to groups, the comparison signs and the
    // comma to GetSchweissen, and letters to the modes without it.
    if (u == '*')
        return GetGruppe;
    if (u == ',' || u == '<' || u == '=' || u == '>')
        return GetSchweissen;
    if (u >= 'A' && u <= 'z')
        return !GetSchweissen;
    // Other characters above the blank pass in every mode, among them the "-" of a range; the
    // blank itself does not.
    return u > 32;
}

int TIBLookupQuery::CheckRangeInput(const QString& input) const
{
    // The two kinds of input have different rules but report in the same way: -1 for accepted
    // input, else a position in the text.
    if (GetSchweissen)
        return CheckComparisonInput(input, kelpo::formatSettings().decimalSeparator);
    return CheckRangeGroupInput(input, GetBereich, GetGruppe);
}

QStringList TIBLookupQuery::RangeValues(const QString& input) const
{
    return RangeGroupValues(input, GetBereich, GetGruppe);
}

// ---------------------------------------------------------------------------
// SQL-text rules
// ---------------------------------------------------------------------------

QString TIBLookupQuery::FirstOrderByField(const QString& sql)
{
    const auto words = scanWords(sql);
    const int order = findKeyword(words, QStringLiteral("ORDER"));
    if (order < 0)
        return QString();
    int by = -1;
    // Looks at the very next word after ORDER; if that is not BY, there is no sort item.
    for (const SqlWord& w : words)
        if (w.pos > order) {
            if (w.upper == QLatin1String("BY"))
                by = w.pos + w.len;
            break;
        }
    if (by < 0)
        return QString();
    // Up to the first comma between the items (not one inside brackets).
    int depth = 0;
    int end = int(sql.size());
    // "ORDER BY COALESCE(A, B), C" gives "COALESCE(A, B)", since the first comma stands at depth
    // 1.
    for (int i = by; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth <= 0) {
            end = i;
            break;
        }
    }
    const QString item = sql.mid(by, end - by).trimmed();
    bool isNumber = false;
    const int n = item.toInt(&isNumber);
    // A column number is marked with "INDEX " so that sortStateFromSql can tell it from a name.
    if (isNumber)
        return QStringLiteral("INDEX ") + QString::number(n);
    return item;
}

QString TIBLookupQuery::UpperCaseOutsideQuotes(const QString& line)
{
    QString out = line;
    QChar quote;          // the open quote, null outside
    int openedAt = -1;
    // A doubled quote closes the text and opens it again at once, so it needs no case of its own.
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (quote.isNull()) {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                openedAt = i;
            } else {
                out[i] = c.toUpper();
            }
        } else if (c == quote) {
            quote = QChar();
        }
    }
    // An unclosed quote: the part after it is upper-cased as well.
    if (!quote.isNull())
        for (int i = openedAt + 1; i < out.size(); ++i)
            out[i] = out[i].toUpper();
    return out;
}

QStringList TIBLookupQuery::SplitAtKeywords(const QStringList& lines)
{
    // "SELECT A FROM T WHERE B = 1" becomes three lines, beginning with SELECT, FROM and WHERE.
    // Keywords that already begin a line, apart from blanks, get no further break, so a second
    // pass changes nothing.
    QString text = lines.join(QLatin1Char('\n'));
    const Clauses c = findClauses(scanWords(text));
    // From the back, so that the earlier positions stay valid.
    for (int pos : {c.order, c.group, c.where, c.from})
        if (pos > 0 && !onlyBlanksBefore(text, pos))
            text.insert(pos, QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

QStringList TIBLookupQuery::AddSearchCondition(const QStringList& lines, QString expression,
                                               const QString& condition)
{
    // The first "$" stands for the point between table and column: "T$NAME" is searched as
    // "T.NAME".
    const int dollar = int(expression.indexOf(QLatin1Char('$')));
    if (dollar >= 0)
        expression[dollar] = QLatin1Char('.');

    // Puts each clause on a line of its own, so that the new condition can go in as a whole line
    // before GROUP or ORDER.
    QString text = SplitAtKeywords(lines).join(QLatin1Char('\n'));
    auto words = scanWords(text);
    Clauses c = findClauses(words);
    auto tailStart = [](const Clauses& cl) {
        // The condition ends where GROUP begins or, without one, at ORDER; -1 means that it runs
        // to the end of the text.
        return cl.group >= 0 ? cl.group : cl.order;
    };

    if (c.where >= 0) {
        // "AND" binds tighter than "OR": a condition with a top-level OR is
        // bracketed first, so the new condition narrows all of it.
        const int end = tailStart(c) >= 0 ? tailStart(c) : int(text.size());
        bool hasOr = false;
        for (const SqlWord& w : words)
            if (w.depth == 0 && w.pos > c.where && w.pos < end && w.upper == QLatin1String("OR"))
                hasOr = true;
        if (hasOr) {
            // "WHERE A = 1 OR B = 2" becomes "WHERE ( A = 1 OR B = 2)". Trailing blanks and line
            // breaks are passed over, so that the bracket closes right behind the condition.
            int last = end - 1;
            while (last > c.where && text[last].isSpace())
                --last;
            // The closing bracket goes in first: it stands further back, so c.where is still right
            // for the opening one. The 5 is the length of WHERE.
            text.insert(last + 1, QLatin1Char(')'));
            text.insert(c.where + 5, QStringLiteral(" ("));
            // The brackets have moved all that follows by three characters, so the old positions
            // of GROUP and ORDER no longer fit.
            words = scanWords(text);
            c = findClauses(words);
        }
    }

    const QString line = (c.where >= 0 ? QStringLiteral("AND ") : QStringLiteral("WHERE ")) + expression +
                         QLatin1Char(' ') + condition;
    QStringList out = text.split(QLatin1Char('\n'));
    const int tail = tailStart(c);
    // Inserting at the tail's line index pushes GROUP or ORDER down by one line and leaves the new
    // condition directly above it.
    if (tail >= 0)
        out.insert(lineOf(text, tail), line);
    else
        out << line;
    return out;
}

QString TIBLookupQuery::WithOrderBy(const QString& sql, const QString& orderItem)
{
    const int order = findKeyword(scanWords(sql), QStringLiteral("ORDER"));
    // Everything from the old top-level ORDER on is cut, so repeated sorting does not pile up
    // items. An ORDER inside brackets stays.
    const QString base = order >= 0 ? sql.left(order) : sql;
    return base + QStringLiteral(" ORDER BY ") + orderItem;
}

QString TIBLookupQuery::FavouritesTable(const QString& sql, bool schweissen)
{
    const int from = findKeyword(scanWords(sql), QStringLiteral("FROM"));
    if (from < 0)
        return QString();
    // Takes the first word after FROM: "SELECT * FROM T1 A" gives "T1", or "T1_SCH" with
    // schweissen. This is the key that storedFavourite looks up, in the case in which the
    // statement has it.
    int i = from + 4;
    while (i < sql.size() && (sql[i] == QLatin1Char(' ') || sql[i] == QLatin1Char('\n') || sql[i] == QLatin1Char('\t')))
        ++i;
    int j = i;
    while (j < sql.size() && sql[j] != QLatin1Char(' ') && sql[j] != QLatin1Char('\n') && sql[j] != QLatin1Char('\r'))
        ++j;
    QString table = sql.mid(i, j - i);
    if (schweissen)
        table += QStringLiteral("_SCH");
    return table;
}

bool TIBLookupQuery::IsPlainCondition(const QString& condition)
{
    if (condition.trimmed().isEmpty())
        return false;
    // Quotes, brackets, separators and comments first.
    int depth = 0;
    const int n = int(condition.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = condition[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text is jumped over as a whole, so a ";" or "--" inside a string does not
            // refuse the condition.
            i = closingQuote(condition, i);
            if (i >= n)
                return false;   // an unclosed quote
        } else if (c == QLatin1Char(';')) {
            return false;
        } else if ((c == QLatin1Char('-') && i + 1 < n && condition[i + 1] == QLatin1Char('-')) ||
                   (c == QLatin1Char('/') && i + 1 < n && condition[i + 1] == QLatin1Char('*'))) {
            return false;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Counting at the end would not be enough: "A = 1) OR (B = 2" is balanced, yet it
            // would close the bracket that ApplyFavourites puts around it.
            if (--depth < 0)
                return false;
        }
    }
    if (depth != 0)
        return false;
    // Words that begin another statement anywhere, and words that would end
    // the condition and begin another clause outside brackets.
    static const QStringList statementWords{
        QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),    QStringLiteral("EXECUTE"), QStringLiteral("DROP"),
        QStringLiteral("ALTER"),    QStringLiteral("CREATE"),  QStringLiteral("RECREATE"),
        QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),  QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"), QStringLiteral("SET"),     QStringLiteral("SAVEPOINT"),
        QStringLiteral("DECLARE"),  QStringLiteral("INTO"),    QStringLiteral("RETURNING")};
    static const QStringList clauseWords{
        QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("WHERE"),
        QStringLiteral("UNION"),  QStringLiteral("ORDER"),  QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("PLAN"),   QStringLiteral("ROWS"),
        QStringLiteral("FETCH"),  QStringLiteral("OFFSET"), QStringLiteral("FOR"),
        QStringLiteral("WITH"),   QStringLiteral("JOIN")};
    // Statement words are refused at any depth, clause words only outside brackets: "A IN (SELECT
    // B FROM T)" passes, "A = 1 UNION SELECT B FROM T" does not. scanWords leaves out quoted text,
    // so the string 'SET' does no harm to a condition.
    for (const SqlWord& w : scanWords(condition)) {
        if (statementWords.contains(w.upper))
            return false;
        if (w.depth == 0 && clauseWords.contains(w.upper))
            return false;
    }
    return true;
}

QStringList TIBLookupQuery::WithWhereClause(const QStringList& lines, const QString& condition)
{
    // The condition must bring its own WHERE and end in a blank, as ApplyFavourites builds it; the
    // blank separates it from a GROUP or ORDER behind it.
    QString text = lines.join(QLatin1Char('\n'));
    const Clauses c = findClauses(scanWords(text));
    const int tail = c.group >= 0 ? c.group : c.order;
    const QString clause = QLatin1Char(' ') + condition;
    // The old condition is replaced whole, from WHERE up to GROUP, ORDER or the end, and not
    // joined with the new one.
    if (c.where >= 0)
        text.replace(c.where, (tail >= 0 ? tail : int(text.size())) - c.where, clause.mid(1));
    else if (tail >= 0)
        text.insert(tail, clause.mid(1));
    else
        text += clause;
    return text.split(QLatin1Char('\n'));
}

int TIBLookupQuery::CheckRangeGroupInput(const QString& input, bool ranges, bool groups)
{
    Q_UNUSED(groups);
    // "/" stands right before "0", so digits and letters are value characters. A "-" is one too
    // while ranges are off; otherwise it ends the lower bound.
    auto isValueChar = [&](QChar ch) {
        return (ch >= QLatin1Char('/') && ch != QLatin1Char(';')) || (!ranges && ch == QLatin1Char('-'));
    };
    const int n = int(input.size());
    int start = 0;
    bool first = true;
    while (true) {
        int i = start;
        while (i < n && isValueChar(input[i]))
            ++i;
        if (i >= n)
            return -1;
        const QChar c = input[i];
        if (c == QLatin1Char(';')) {
            start = i + 1;
        } else if (c == QLatin1Char('*')) {
            // "*" must end its item: in "12*3" it stands at 2 and the result is 3, the place of
            // the character too many. "12*;5" goes on behind the semicolon.
            if (i + 1 < n && input[i + 1] != QLatin1Char(';'))
                return first ? i - start + 1 : start;
            if (i + 1 >= n)
                return -1;
            start = i + 2;
        } else {
            const int sep = i;
            int j = sep + 1;
            while (j < n && input[j] != QLatin1Char(';')) {
                if (input[j] < QLatin1Char('0'))
                    return sep + 1;
                ++j;
            }
            const QString upper = input.mid(sep + 1, j - sep - 1);
            // The bounds are compared as text, so a shorter lower bound is filled up with blanks:
            // "9-10" compares " 9" with "10" and passes, as a blank sorts before digits. "20-10"
            // fails and returns 3, where the upper bound begins.
            const QString lower = input.mid(start, sep - start).rightJustified(upper.size(), QLatin1Char(' '));
            if (lower > upper)
                return sep + 1;
            if (j >= n)
                return -1;
            start = j + 1;
        }
        first = false;
    }
}

int TIBLookupQuery::CheckComparisonInput(const QString& input, QChar decimalSeparator)
{
    int start = 0;
    for (const QString& item : input.split(QLatin1Char(';'))) {
        // An item with "-" is read as a range of two numbers; without it, it must be a comparison
        // sign followed by a number.
        const int dash = int(item.indexOf(QLatin1Char('-')));
        if (dash >= 0) {
            if (!isDecimalNumber(item.left(dash), decimalSeparator) ||
                !isDecimalNumber(item.mid(dash + 1), decimalSeparator))
                return start + dash + 1;
        } else {
            // The signs "<", "=" and ">" sort after "9", so this stops at the first digit: "<=5"
            // gives k = 2, the sign "<=" and the number "5". A bare "5" has k = 0 and is refused,
            // as is an empty item.
            int k = 0;
            while (k < item.size() && item[k] > QLatin1Char('9'))
                ++k;
            static const QStringList ops{QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("="),
                                         QStringLiteral(">"), QStringLiteral(">=")};
            if (k >= item.size() || !ops.contains(item.left(k)))
                return start;
            if (!isDecimalNumber(item.mid(k), decimalSeparator))
                return start + k + 1;
        }
        // The 1 is for the ";" that split has removed, so start stays a position in the whole
        // input.
        start += int(item.size()) + 1;
    }
    return -1;
}

QStringList TIBLookupQuery::RangeGroupValues(const QString& input, bool ranges, bool groups)
{
    QStringList out;
    // Each item gives two entries, the item and its kind: "1-5;7" with ranges on gives "1-5",
    // "Bereich von ", "7" and an empty text. Readers of Values must go through it in pairs.
    for (const QString& item : input.split(QLatin1Char(';'))) {
        out << item;
        if (ranges && item.contains(QLatin1Char('-')))
            out << QStringLiteral("Bereich von ");
        else if (groups && item.contains(QLatin1Char('*')))
            out << QStringLiteral("Gruppe von ");
        else
            out << QString();
    }
    return out;
}
