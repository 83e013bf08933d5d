#include "platform/SqlWrites.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace fb {

namespace {

struct Token {
    enum Kind { Word, Quoted, Var, Param, Number, Text, Symbol } kind;
    QString text;   // a word and a variable upper case, a quoted name as written
    int param = -1; // the parameter's number, for Param
};

bool wordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The engine's lexer, as far as writes are concerned.
std::vector<Token> tokens(const QString& sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    int params = 0;
    // A quoted name as the engine takes it: without its trailing blanks.
    auto quotedName = [](QString text) {
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    };
    // Up to the closing `quote` (doubled inside) from i; the index past it.
    auto quoted = [&](qsizetype i, QChar quote, QString& text) {
        for (++i; i < n; ++i) {
            if (sql[i] == quote) {
                if (i + 1 < n && sql[i + 1] == quote) {
                    text += quote;
                    ++i;
                    continue;
                }
                return i + 1;
            }
            text += sql[i];
        }
        return n;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment ends at a CR as well as at a LF.
            qsizetype end = i + 2;
            while (end < n && sql[end] != QLatin1Char('\n') && sql[end] != QLatin1Char('\r'))
                ++end;
            i = std::min(n, end + 1);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && sql[i + 1] == QLatin1Char('\'')) {
            // q'<...>': the text ends at the closing twin of its delimiter.
            const QChar open = sql[i + 2];
            static const QHash<QChar, QChar> twins{{'(', ')'}, {'[', ']'}, {'{', '}'}, {'<', '>'}};
            const QChar close = twins.value(open, open);
            qsizetype end = i + 3;
            while (end + 1 < n && !(sql[end] == close && sql[end + 1] == QLatin1Char('\'')))
                ++end;
            out.push_back({Token::Text, sql.mid(i + 3, end - i - 3)});
            i = std::min(n, end + 2);
        } else if (c == QLatin1Char('\'')) {
            QString text;
            i = quoted(i, c, text);
            out.push_back({Token::Text, text});
        } else if (c == QLatin1Char('"')) {
            QString text;
            i = quoted(i, c, text);
            out.push_back({Token::Quoted, quotedName(text)});
        } else if (c == QLatin1Char(':') && i + 1 < n && (wordStart(sql[i + 1]) || sql[i + 1] == QLatin1Char('"'))) {
            QString name;
            if (sql[i + 1] == QLatin1Char('"')) {
                i = quoted(i + 1, QLatin1Char('"'), name);
                name = quotedName(name);
            } else {
                qsizetype j = i + 1;
                while (j < n && wordChar(sql[j]))
                    ++j;
                name = sql.mid(i + 1, j - i - 1).toUpper();
                i = j;
            }
            out.push_back({Token::Var, name});
        } else if (wordStart(c)) {
            qsizetype j = i;
            while (j < n && wordChar(sql[j]))
                ++j;
            out.push_back({Token::Word, sql.mid(i, j - i).toUpper()});
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('.')))
                ++j;
            out.push_back({Token::Number, sql.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('?')) {
            out.push_back({Token::Param, QStringLiteral("?"), params++});
            ++i;
        } else {
            // Operators of two characters are one symbol: "<=" is no "=".
            static const QStringList pairs{"<>", "!=", "^=", "~=", "<=", ">=", "!<", "^<", "~<", "!>", "^>", "~>", "||"};
            const QString two = sql.mid(i, 2);
            if (pairs.contains(two)) {
                out.push_back({Token::Symbol, two});
                i += 2;
            } else {
                out.push_back({Token::Symbol, QString(c)});
                ++i;
            }
        }
    }
    return out;
}

class Reader {
public:
    Reader(std::vector<Token> t, const SqlWrites::Tables& tables) : t_(std::move(t)), tables_(tables) {}

    std::optional<std::vector<SqlWrites::Owner>> owners()
    {
        readBlockHead();
        std::optional<std::vector<SqlWrites::Owner>> out;
        // A schema change that names a watched table (a trigger, a view, a
        // key's cascade, the table itself) writes its rows later, unseen.
        if (ddl()) {
            for (const Token& t : t_)
                if ((t.kind == Token::Word || t.kind == Token::Quoted) && tables_(t.text)) {
                    out.emplace(1);
                    break;
                }
        }
        for (std::size_t i = 0; i < t_.size(); ++i) {
            // A text run by the block: what it writes is not in this text.
            if (word(i, "EXECUTE") && word(i + 1, "STATEMENT")) {
                if (!out)
                    out.emplace();
                out->push_back({});
                continue;
            }
            const Kind kind = writeAt(i);
            if (kind == Kind::None)
                continue;
            std::size_t at = i + (kind == Kind::Upsert ? 4 : kind == Kind::Update ? 1 : 2);
            if (at >= t_.size() || (t_[at].kind != Token::Word && t_[at].kind != Token::Quoted))
                continue;
            const auto table = tables_(t_[at].text);
            if (!table)
                continue;
            if (!out)
                out.emplace();
            const std::size_t before = out->size();
            read(kind, at + 1, *table, *out);
            if (out->size() == before)
                out->push_back({});
        }
        return out;
    }

private:
    enum class Kind { None, Insert, Upsert, Update, Delete, Merge };

    bool word(std::size_t i, const char* w) const
    {
        return i < t_.size() && t_[i].kind == Token::Word && t_[i].text == QLatin1String(w);
    }
    bool symbol(std::size_t i, const char* s) const
    {
        return i < t_.size() && t_[i].kind == Token::Symbol && t_[i].text == QLatin1String(s);
    }

    // Whether the text changes the schema.
    bool ddl() const
    {
        return word(0, "CREATE") || word(0, "ALTER") || word(0, "RECREATE") || word(0, "DROP");
    }

    // The write that starts at token i and names its table.
    Kind writeAt(std::size_t i) const
    {
        const bool after = i > 0;
        if (word(i, "INSERT") && word(i + 1, "INTO") && !(after && word(i - 1, "OR")))
            return Kind::Insert;
        if (word(i, "UPDATE") && !(after && word(i - 1, "FOR"))) {
            if (word(i + 1, "OR") && word(i + 2, "INSERT") && word(i + 3, "INTO"))
                return Kind::Upsert;
            // A MERGE's "THEN UPDATE SET" names no table.
            if (!word(i + 1, "SET"))
                return Kind::Update;
        }
        if (word(i, "DELETE") && word(i + 1, "FROM"))
            return Kind::Delete;
        if (word(i, "MERGE") && word(i + 1, "INTO"))
            return Kind::Merge;
        return Kind::None;
    }

    // An EXECUTE BLOCK's inputs ("NAME type = ?"), and the variables its
    // body gives a value of its own.
    void readBlockHead()
    {
        if (!(word(0, "EXECUTE") && word(1, "BLOCK")))
            return;
        if (symbol(2, "(")) {
            int depth = 0;
            QString name;
            for (std::size_t i = 2; i < t_.size(); ++i) {
                if (symbol(i, "(")) {
                    ++depth;
                } else if (symbol(i, ")")) {
                    if (--depth == 0)
                        break;
                } else if (depth == 1 && symbol(i, ",")) {
                    name.clear();
                } else if (depth == 1 && name.isEmpty() && (t_[i].kind == Token::Word || t_[i].kind == Token::Quoted)) {
                    name = t_[i].text;
                } else if (t_[i].kind == Token::Param && !name.isEmpty()) {
                    inputs_.insert(name, t_[i].param);
                }
            }
        }
        for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
            // "NAME = ..." as a statement (also right after a block's END).
            const bool start = i == 0 || symbol(i - 1, ";") || word(i - 1, "BEGIN") || word(i - 1, "END") ||
                               word(i - 1, "DO") || word(i - 1, "THEN") || word(i - 1, "ELSE") ||
                               word(i - 1, "AS");
            if (start && name(i) && symbol(i + 1, "="))
                assigned_.insert(t_[i].text);
            // "... INTO :A, :B" of a select, a RETURNING or an EXECUTE
            // STATEMENT; a procedure's "RETURNING_VALUES :A, :B".
            if ((word(i, "INTO") && !(i > 0 && (word(i - 1, "INSERT") || word(i - 1, "MERGE")))) ||
                word(i, "RETURNING_VALUES")) {
                for (std::size_t j = i + 1; j < t_.size() && !symbol(j, ";") && !word(j, "DO"); ++j)
                    if (name(j))
                        assigned_.insert(t_[j].text);
            }
            // A variable of that name hides the input from there on.
            if (word(i, "DECLARE")) {
                const std::size_t at = word(i + 1, "VARIABLE") ? i + 2 : i + 1;
                if (name(at))
                    assigned_.insert(t_[at].text);
            }
            // A sub-routine's parameters hide the inputs within it.
            if (word(i, "DECLARE") && (word(i + 1, "PROCEDURE") || word(i + 1, "FUNCTION")))
                inputs_.clear();
        }
    }

    bool name(std::size_t i) const
    {
        return i < t_.size() &&
               (t_[i].kind == Token::Word || t_[i].kind == Token::Quoted || t_[i].kind == Token::Var);
    }

    // The owner a value of tokens [from, to) names.
    SqlWrites::Owner ownerOf(std::size_t from, std::size_t to) const
    {
        while (to > from + 1 && symbol(from, "(") && symbol(to - 1, ")")) {
            ++from;
            --to;
        }
        if (to != from + 1)
            return {};
        const Token& v = t_[from];
        if (v.kind == Token::Param)
            return {v.param, std::nullopt};
        // Only ":NAME" is surely the input: a bare name the engine takes
        // for a column of the table where it has one.
        if (v.kind == Token::Var) {
            if (inputs_.contains(v.text) && !assigned_.contains(v.text))
                return {inputs_.value(v.text), std::nullopt};
            return {};
        }
        if (v.kind == Token::Word || v.kind == Token::Quoted)
            return {};
        if (v.kind == Token::Number || v.kind == Token::Text) {
            bool ok = false;
            const qlonglong n = v.text.trimmed().toLongLong(&ok);
            if (ok)
                return {-1, n};
        }
        return {};
    }

    // Token ranges of a list split at its top-level commas, from `from`
    // (just past an opening parenthesis) to its closing one; `end` gets the
    // index past that.
    std::vector<std::pair<std::size_t, std::size_t>> list(std::size_t from, std::size_t& end) const
    {
        std::vector<std::pair<std::size_t, std::size_t>> items;
        int depth = 0;
        std::size_t start = from;
        for (std::size_t i = from; i < t_.size(); ++i) {
            if (symbol(i, "(")) {
                ++depth;
            } else if (symbol(i, ")")) {
                if (depth-- == 0) {
                    items.emplace_back(start, i);
                    end = i + 1;
                    return items;
                }
            } else if (depth == 0 && symbol(i, ",")) {
                items.emplace_back(start, i);
                start = i + 1;
            }
        }
        end = t_.size();
        return {};
    }

    // Whether tokens [from, to) are the column `column`, plain or qualified.
    bool isColumn(std::size_t from, std::size_t to, const QString& column) const
    {
        if (to == from + 3 && symbol(from + 1, "."))
            from += 2;
        return to == from + 1 && (t_[from].kind == Token::Word || t_[from].kind == Token::Quoted) &&
               t_[from].text == column;
    }

    // Where a statement's clause ends (top level): at its end, at the end
    // of a statement of a block, or at a word that starts another clause.
    std::size_t clauseEnd(std::size_t from, std::initializer_list<const char*> words) const
    {
        int depth = 0;
        for (std::size_t i = from; i < t_.size(); ++i) {
            if (symbol(i, "(")) {
                ++depth;
            } else if (symbol(i, ")")) {
                if (depth-- == 0)
                    return i;
            } else if (depth == 0) {
                if (symbol(i, ";"))
                    return i;
                for (const char* w : words)
                    if (word(i, w))
                        return i;
            }
        }
        return t_.size();
    }

    void read(Kind kind, std::size_t at, const SqlWrites::Table& table, std::vector<SqlWrites::Owner>& out) const
    {
        const QString& column = table.ownerColumn;
        if (kind == Kind::Merge)
            return;   // its rows are those its join finds
        if (kind == Kind::Insert || kind == Kind::Upsert) {
            int place = -1;
            if (symbol(at, "(")) {
                const auto columns = list(at + 1, at);
                for (std::size_t c = 0; c < columns.size(); ++c)
                    if (isColumn(columns[c].first, columns[c].second, column))
                        place = int(c);
                if (place < 0)
                    return;   // the column takes its default
            } else if (table.position) {
                place = table.position();
            }
            if (place < 0 || !word(at, "VALUES") || !symbol(at + 1, "("))
                return;   // DEFAULT VALUES, or rows of a select
            std::size_t end = 0;
            const auto values = list(at + 2, end);
            if (place < int(values.size()))
                out.push_back(ownerOf(values[std::size_t(place)].first, values[std::size_t(place)].second));
            // The row it updates is the one its match finds: without the
            // owner column among the matched ones (or with the primary key,
            // which the text does not show) that may be another owner's.
            if (kind == Kind::Upsert) {
                bool matched = false;
                if (word(end, "MATCHING") && symbol(end + 1, "(")) {
                    std::size_t after = 0;
                    for (const auto& [from, to] : list(end + 2, after))
                        matched = matched || isColumn(from, to, column);
                }
                if (!matched)
                    out.push_back({});
            }
            return;
        }
        // An alias.
        if (word(at, "AS"))
            at += 2;
        else if (at < t_.size() && (t_[at].kind == Token::Quoted ||
                                    (t_[at].kind == Token::Word && !word(at, "SET") && !word(at, "WHERE"))))
            ++at;
        if (kind == Kind::Update) {
            if (!word(at, "SET"))
                return;
            const std::size_t end = clauseEnd(at + 1, {"WHERE", "PLAN", "ORDER", "ROWS", "RETURNING"});
            std::size_t start = at + 1;
            int depth = 0;
            // A row moved to another owner is a write of that one too.
            for (std::size_t i = at + 1; i <= end; ++i) {
                if (symbol(i, "("))
                    ++depth;
                else if (symbol(i, ")"))
                    --depth;
                if (i == end || (depth == 0 && symbol(i, ","))) {
                    for (std::size_t eq = start; eq < i; ++eq)
                        if (symbol(eq, "=")) {
                            if (isColumn(start, eq, column))
                                out.push_back(ownerOf(eq + 1, i));
                            break;
                        }
                    start = i + 1;
                }
            }
            at = end;
        }
        if (!word(at, "WHERE") || word(at + 1, "CURRENT")) {
            out.push_back({});   // every row, or the row a cursor stands on
            return;
        }
        // The owner is one of the conditions all of which must hold.
        const std::size_t end = clauseEnd(at + 1, {"PLAN", "ORDER", "ROWS", "RETURNING"});
        std::size_t start = at + 1;
        int depth = 0;
        SqlWrites::Owner found;
        for (std::size_t i = at + 1; i <= end; ++i) {
            if (symbol(i, "("))
                ++depth;
            else if (symbol(i, ")"))
                --depth;
            if (depth == 0 && word(i, "OR")) {
                found = {};   // either of two conditions: no one owner
                break;
            }
            if (i == end || (depth == 0 && word(i, "AND"))) {
                for (std::size_t eq = start; eq < i; ++eq)
                    if (symbol(eq, "=")) {
                        if (isColumn(start, eq, column))
                            found = ownerOf(eq + 1, i);
                        else if (isColumn(eq + 1, i, column))
                            found = ownerOf(start, eq);
                        break;
                    }
                start = i + 1;
            }
        }
        out.push_back(found);
    }

    std::vector<Token> t_;
    const SqlWrites::Tables& tables_;
    QHash<QString, int> inputs_;
    QSet<QString> assigned_;
};

} // namespace

std::optional<std::vector<SqlWrites::Owner>> SqlWrites::owners(const QString& sql, const Tables& tables)
{
    return Reader(tokens(sql), tables).owners();
}

} // namespace fb
