#pragma once
// The plumbing of the tests that work on a real database through NDM.
#include "platform/Messenger.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

// The rows of a query as texts ("<null>" for NULL), columns joined by "|",
// read in a transaction of their own.
QStringList queryRows(const QString& sql);

// A fresh database from the schema, connected to NDM, with message boxes caught.
class NdmDbTest : public ::testing::Test {
protected:
    void SetUp() override { connectNdm(db.path()); }
    void TearDown() override { disconnectNdm(); }

    static QStringList rows(const QString& sql) { return queryRows(sql); }

    TestDatabase db;
    kelpo::ScriptedMessenger msgs;
};

} // namespace testsupport
