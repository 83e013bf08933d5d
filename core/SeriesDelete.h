#pragma once
// Deleting a whole measurement series: every per-series table (raw-data
// imports and evaluation rows included) in one transaction. The premises
// master and the product master are not series data and stay.
#include <QtGlobal>

namespace kelpo {

class WriteScope;

// Joins the caller's scope and never commits. The header goes by series and
// institute, every other table by the series id. False, with nothing
// deleted, when the header of that series is not stored in that institute.
// Database errors propagate; the caller's scope rolls them back.
bool deleteSeries(WriteScope& scope, qlonglong mid, int institute);

// The same in a scope of its own, committed. A database error rolls all of
// it back, shows the database-error box and gives false.
bool deleteSeries(qlonglong mid, int institute);

} // namespace kelpo
