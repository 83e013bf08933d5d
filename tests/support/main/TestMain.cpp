// Default main of the test executables: a QApplication (offscreen in ctest)
// so that widget and database tests alike can run; the tests of the layers
// without widgets get a QGuiApplication and link no Qt Widgets. A test file
// that brings its own main wins, since this object is only pulled from the
// archive when main is missing. The exchange tests' main is also the child
// that the exchange window starts to open a file once.
#ifdef KELPO_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

#ifdef KELPO_TEST_ATTACH_CHECK
#include "exchange/AttachCheck.h"
#endif

int main(int argc, char** argv)
{
#ifdef KELPO_TEST_ATTACH_CHECK
    // The exchange window's check of a file runs its own program as the child.
    if (const std::optional<int> checked = exchange::attachCheckIfAsked(argc, argv))
        return *checked;
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
