#pragma once
// The run machinery of TAustausch, shared by its sources: what a run over
// many series prepares once, the transactions of one series, and the
// cursors over the rows of its source.
#include "core/BulkWriteMark.h"
#include "core/SharedStatements.h"
#include "exchange/Austausch.h"
#include "exchange/ClientDataModule.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace exchange {

// The whole number a text of the series holds; `what` names it in the error.
int wholeNumber(const QString& text, const char* what);

} // namespace exchange

// What a run over many series prepares once: the statements of each
// attachment, the row copiers into each, and the idle cursors of the reads.
struct TAustausch::Prepared {
    // Looks that last the run (read committed, so each sees the series the
    // run and others committed): the comparison before each series, and the
    // import's reads of the working copy, which nothing writes meanwhile.
    std::unique_ptr<fb::Transaction> lookMain, lookFile;
    kelpo::SharedStatements writesToMain, writesToFile;
    std::unique_ptr<exchange::RowCopier> toMain, toFile;
    // Cursors not in use, by attachment and text: a read within a read of
    // the same text takes a second one.
    using ReadKey = std::pair<const fb::Attachment*, QString>;
    struct ReadKeyHash {
        size_t operator()(const ReadKey& k) const { return qHash(k.second, size_t(quintptr(k.first))); }
    };
    std::unordered_map<ReadKey, std::vector<std::unique_ptr<fb::Statement>>, ReadKeyHash> idleReads;
    // The institutes of one series in the working copy as the comparison
    // read them in lookFile.
    std::pair<QString, QStringList> lookedAtFile;
    // And their makers (ST_0003_USERID, empty: none), in the same order.
    QStringList lookedAtFileUsers;
    // The series deletes, by their form (see deleteSeriesRows): one
    // statement for the tables, and whether the readings go first in blocks.
    struct SeriesDelete {
        QString sql;
        bool readings = false;
    };
    std::map<int, SeriesDelete> deleteBlocks;
    // The mark of the run's bulk writes into the main database, made before
    // its first series and removed after its last.
    std::unique_ptr<kelpo::BulkWriteMark> mark;

    static ReadKey readKey(const fb::Transaction& tr, const QString& sql) { return {&tr.attachment(), sql}; }
    static fb::Transaction& look(std::unique_ptr<fb::Transaction>& kept, fb::Attachment& att)
    {
        if (!kept || &kept->attachment() != &att || !kept->active()) {
            kept = std::make_unique<fb::Transaction>(att, fb::Transaction::Mode::ReadCommitted);
            kept->start();
        }
        return *kept;
    }
    ~Prepared()
    {
        // The statements and cursors go before the looks they read in.
        idleReads.clear();
        toMain.reset();
        toFile.reset();
        for (auto* t : {&lookMain, &lookFile})
            if (*t)
                TClientDataModule::rollbackQuietly(**t);
    }
};

// One series: a read transaction on the source and the write scope of the target.
struct TAustausch::Run {
    // An import reads the working copy in the run's look at it: nothing
    // else writes that file. An export reads the main database in a
    // snapshot of each series' own.
    Run(TAustausch& x, fb::Attachment& source, fb::Attachment& target, bool reads)
        : ownRead(source, fb::Transaction::Mode::ReadOnly), prepared(x.prepared()),
          read(reads && &source == &x.dm_.IBDatenaustausch ? Prepared::look(prepared.lookFile, source) : ownRead),
          scope(target), copier(copierIn(&target == &x.dm_.IBOriginal ? prepared.toMain : prepared.toFile))
    {
        scope.share(&target == &x.dm_.IBOriginal ? prepared.writesToMain : prepared.writesToFile);
        copier.onRow = nullptr;
        if (reads && &read == &ownRead)
            ownRead.start();
    }
    ~Run()
    {
        if (ownRead.active())
            TClientDataModule::rollbackQuietly(ownRead);
    }
    exchange::RowCopier& copierIn(std::unique_ptr<exchange::RowCopier>& kept)
    {
        if (kept)
            kept->rebind(read, scope);
        else
            kept = std::make_unique<exchange::RowCopier>(read, scope);
        return *kept;
    }
    fb::Transaction ownRead;
    Prepared& prepared;
    fb::Transaction& read;
    kelpo::WriteScope scope;
    exchange::RowCopier& copier;
    int steps = 0;
    // The devices and premises the series' rows name, gathered while
    // ST_3000 and ST_1000 are copied (read in the same look as a query
    // of them would be).
    std::optional<std::set<qint64>> devices, premises;
};

// A cursor over rows of the source of the running series, given back to the
// run when done.
struct TAustausch::SourceRows {
    SourceRows(Prepared& p, fb::Transaction& tr, const QString& sql) : prepared(p), key(Prepared::readKey(tr, sql))
    {
        auto& idle = prepared.idleReads[key];
        if (idle.empty()) {
            own = std::make_unique<fb::Statement>(tr);
            own->setSql(sql);
        } else {
            own = std::move(idle.back());
            idle.pop_back();
        }
        own->setTransaction(tr);
        own->prepare();
    }
    ~SourceRows()
    {
        own->close();
        prepared.idleReads[key].push_back(std::move(own));
    }
    Prepared& prepared;
    Prepared::ReadKey key;
    std::unique_ptr<fb::Statement> own;
    fb::Statement& st() { return *own; }
    bool next() { return own->fetch(); }
    QString text(int i) const { return own->text(i); }
    QVariant value(int i) const { return own->value(i); }
};
