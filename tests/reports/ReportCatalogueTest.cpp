// Every report query text of the report windows, prepared against the schema: each opens on an
// empty data directory and gives the columns its report reads, by the names the report uses
// (a second column of one name answers to NAME_1, NAME_2, ...). Each report window adds its
// queries here.
#include "pos/PosFixture.h"

#include "reports/RptDShiftRec.h"
#include "reports/RptSSales.h"
#include "reports/RptShift.h"
#include "till/RptPayout.h"

namespace {

class ReportCatalogueTest : public test::PosFixture
{
protected:
    void SetUp() override
    {
        PosFixture::SetUp();
        shift = std::make_unique<TfmShiftRpt>();
        reconciliation = std::make_unique<TfmDShiftRecRpt>();
        summary = std::make_unique<TfmSSales>();
        voucher = std::make_unique<TfmPayoutRpt>();
    }
    void TearDown() override
    {
        shift.reset();
        reconciliation.reset();
        summary.reset();
        voucher.reset();
        PosFixture::TearDown();
    }
    std::unique_ptr<TfmShiftRpt> shift;
    std::unique_ptr<TfmDShiftRecRpt> reconciliation;
    std::unique_ptr<TfmSSales> summary;
    std::unique_ptr<TfmPayoutRpt> voucher;
};

TEST_F(ReportCatalogueTest, EveryQueryOpensWithTheColumnsItsReportReads)
{
    using T = db::FieldType;
    const struct
    {
        const char *name;
        db::Query *query;
        QStringList fields;
        // Columns whose type tells which table they come from.
        std::vector<std::pair<const char *, T>> types;
    } cases[] = {
        {"TfmShiftRpt.Query1", &shift->Query1,
            {"SHIFTNO", "WHOUSE", "TRANSTYPE", "LINENO", "TRANSNO", "CUSTNAME", "PROD_CODE",
                "PROD_NAME", "QUANTITY", "UNIT_PRICE", "VAT", "DISC", "LEVY", "Total",
                "TRANSTYPE_1", "LINENO_1", "CUSTNO_1", "CUSTNO_2", "PROD_CODE_1", "WHOUSE_1",
                "UNIT_PRICE_1", "LEVY_1", "DESCRIPTION", "NAME"},
            // The line's levy percent, not the product's levy switch.
            {{"LEVY", T::Double}, {"LEVY_1", T::Boolean}, {"Total", T::Double}}},
        {"TfmDShiftRecRpt.Query1", &reconciliation->Query1,
            {"SHIFTNO", "Tillno", "Till", "CASHIER", "TRANSDATE", "TRANSNET", "PAYTYPE", "VOID",
                "SHIFTNO_1", "CASHIER_1"},
            {{"PAYTYPE", T::SmallInt}, {"VOID", T::Boolean}}},
        {"TfmDShiftRecRpt.Query2", &reconciliation->Query2, {"Amount", "Date", "Time"}, {}},
        {"TfmSSales.Query1", &summary->Query1,
            {"SHIFTNO", "PAYTYPE", "DESCRIPTION", "Tillno", "CASHIER", "NAME", "TRANSNO",
                "TRANSTIME", "CUSTNO", "TRNSAMOUNT", "TRANSVAT", "TRANSNET", "CUSTNO_1"},
            {{"CUSTNO", T::String}}},
        {"TfmPayoutRpt.Query1", &voucher->Query1,
            {"Payoutno", "Date", "Time", "Document", "Description", "Amount", "Tillno", "NAME",
                "Shiftno", "Transtype"},
            {{"Transtype", T::Boolean}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_THROW(c.query->open()) << c.query->sql().toStdString();
        for (const QString &field : c.fields)
            EXPECT_NE(c.query->findField(field), nullptr) << field.toStdString();
        for (const auto &[field, type] : c.types) {
            const db::Field *f = c.query->findField(QString::fromLatin1(field));
            ASSERT_NE(f, nullptr) << field;
            EXPECT_EQ(f->dataType(), type) << field;
        }
        c.query->close();
    }
}

} // namespace
