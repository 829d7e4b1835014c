#include "data/VarGlobal.h"

#include <gtest/gtest.h>

namespace {

// A report run before any command set a currency prints the local currency's name, not an
// empty "***  ***".
TEST(VarGlobalTest, ReportsStartInTheLocalCurrency)
{
    EXPECT_EQ(gReportCurrency, "LOC");
}

} // namespace
