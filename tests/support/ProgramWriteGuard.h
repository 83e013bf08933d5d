#pragma once
// The program checks every write of a series' rows on its connection: it
// runs only under the series' claim. The tests of the program's windows run
// them under that same check on NDM's connection; the rows a test stores
// for itself are not the program's writes and pass the check in a
// SupportWrites scope.
#include <QString>

namespace testsupport {

// Installs the program's check on NDM's connection (as the program does at
// start) until unguardProgramWrites().
void guardProgramWrites();
void unguardProgramWrites();

// The test's own rows: the check is lifted while the scope lives and put
// back at its end. Only around a test's or a fixture's own statements,
// never around the code under test.
class SupportWrites {
public:
    SupportWrites();
    ~SupportWrites();
    SupportWrites(const SupportWrites&) = delete;
    SupportWrites& operator=(const SupportWrites&) = delete;
};

// A statement of the test's own through NDM's connection, outside the check.
void supportExecute(const QString& sql);

} // namespace testsupport
