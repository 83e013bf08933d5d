#pragma once
// A program folder of its own (KELPO_HOME) for each test, a fixed local
// address, and documents "opened" only into a list; all put back afterwards.
#include "platform/DesktopServices.h"
#include "platform/HostInfo.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

class HomeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldHome = qgetenv("KELPO_HOME");
        qputenv("KELPO_HOME", home.path().toUtf8());
        kelpo::setLocalAddressProvider([] { return QStringLiteral("127.0.0.1"); });
        kelpo::setOpenDocumentHandler([this](const QString& p) {
            opened << p;
            return openResult;
        });
    }
    void TearDown() override
    {
        kelpo::setLocalAddressProvider({});
        kelpo::setOpenDocumentHandler({});
        qputenv("KELPO_HOME", oldHome);
    }

    QByteArray oldHome;
    QTemporaryDir home;
    QStringList opened;
    bool openResult = true;  // what opening a document answers
};

} // namespace testsupport
