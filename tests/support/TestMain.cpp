// Test entry point: a real application object on Qt's offscreen platform, so windows can be
// created and driven without a display.
#include "platform/db/Passwords.h"
#include "platform/ui/Application.h"
#include "support/CaseLog.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Not a pass: run by hand this fails; the server registration in CTest counts it skipped.
    if (test::onServer() && !::testing::GTEST_FLAG(list_tests)) {
        const QString missing = test::serverMissing();
        if (!missing.isEmpty()) {
            fprintf(stderr, "VENDRA_TEST_DB=postgres, but %s\n", qPrintable(missing));
            return 77;
        }
    }
    db::useCheapHashesForTests();
    // Set by the runner that gives each case its own log (tests/support/run-cases); the
    // programs a test starts must not write over them.
    const QString caseLogs = qEnvironmentVariable("VENDRA_TEST_CASE_LOGS");
    qunsetenv("VENDRA_TEST_CASE_LOGS");
    if (!caseLogs.isEmpty() && !::testing::GTEST_FLAG(list_tests))
        ::testing::UnitTest::GetInstance()->listeners().Append(new test::CaseLog(caseLogs, 300));
    ui::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
