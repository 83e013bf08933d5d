#pragma once
// Choosing another premise for a series moves its locations and their
// risk-management measures to that premise at once: the locations (the
// in-memory list, written as it stands) and the measures' premise number,
// in one transaction.
#include "core/LocationData.h"

#include <QString>

namespace kelpo {

// Every location of the list and every stored measure of those locations
// takes premise PID, and the list is written for series MID. On a database
// error everything rolls back, the error box shows, the list keeps its old
// premise ids, and false is returned.
bool movePremise(const QString& MID, const QString& PID, TLocationList& locations);

} // namespace kelpo
