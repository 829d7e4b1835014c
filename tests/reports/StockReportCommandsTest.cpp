#include "reports/StockReportCommands.h"

#include "ReportCommandFixture.h"
#include "StockFixture.h"

#include "platform/db/Passwords.h"
#include "pos/EdPassWord.h"
#include "pos/PrintDlg.h"
#include "reports/EdReports.h"
#include "reports/ReportCommand.h"
#include "reports/RptCStockTake.h"
#include "reports/RptProductLbl.h"
#include "reports/RptProducts.h"
#include "reports/RptReorder.h"
#include "reports/RptSerialno.h"
#include "reports/RptSpecial.h"
#include "reports/RptStockHist.h"
#include "reports/RptStockStatus.h"
#include "reports/RptStockTake.h"
#include "reports/RptStockVar.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <optional>

#include <set>

namespace {

// Two warehouses' stock: A in the station's "0001" (4 on hand, below its re-order level, on
// offer, counted 6, two serial numbers of which one sold, a movement line on 1 January 2001 and
// one the day before), B in "0002" (the same kinds of rows), and L in warehouse "0000", the
// labels' warehouse, which has no warehouse row.
class StockReportCommandsTest : public test::ReportCommandFixture<test::StockFixture>
{
protected:
    void SetUp() override
    {
        ReportCommandFixture::SetUp();
        fmPassword = new TfmPassword;
        fmStockStatus = new TfmStockStatus;
        fmReorderrpt = new TfmReorderrpt;
        fmStockHist = new TfmStockHist;
        fmProducts = new TfmProducts;
        fmStockSheets = new TfmStockSheets;
        fmStockVar = new TfmStockVar;
        fmProductLblRpt = new TfmProductLblRpt;
        fmSpecialRpt = new TfmSpecialRpt;
        fmCStockTake = new TfmCStockTake;
        fmSerialnorpt = new TfmSerialnorpt;
        const QDate today = QDate::currentDate();
        const QVariantMap stocked {{"REODER_LVL", 5.0}, {"AVG_COST", 2.0}, {"SALE_PRICE", 1.0},
            {"SALEFROM", today.addDays(-1)}, {"SALETO", today.addDays(1)}};
        QVariantMap a = stocked, b = stocked;
        a["ON_HAND"] = 4.0;
        b["ON_HAND"] = 3.0;
        product("A", a);
        product("B", b, "0002");
        product("L", {}, "0000");
        count("1", "A", 6);
        count("2", "B", 3, "0002");
        serial("A", 11, "A", "0001");
        serial("A", 12, "S", "0001");
        serial("B", 21, "A", "0002");
        movement(1, "A", QDate(2001, 1, 1), "0001");
        movement(2, "A", QDate(2000, 12, 31), "0001");
        movement(3, "B", QDate(2024, 5, 1), "0002");
        test::setShift(*dmRivex, 8);
        gUserLevel = 5;
    }
    void TearDown() override
    {
        test::dropGlobals(fmSerialnorpt, fmCStockTake, fmSpecialRpt, fmProductLblRpt, fmStockVar,
            fmStockSheets, fmProducts, fmStockHist, fmReorderrpt, fmStockStatus, fmPassword);
        ReportCommandFixture::TearDown();
    }
    static void serial(const char *code, double number, const char *status, const char *whouse)
    {
        insert("RvBatch",
            {{"Prod_Code", code}, {"Serialno", number}, {"Status", status}, {"WHOUSE", whouse},
                {"Transtype", "GRA"}});
    }
    static void movement(int lineNo, const char *code, const QDate &date, const char *whouse)
    {
        insert("Rvitems",
            {{"TRANSTYPE", "GRN"}, {"INV_NO", QString::number(lineNo)}, {"LINENO", lineNo},
                {"INV_DATE", date}, {"WHOUSE", whouse}, {"PROD_CODE", code}, {"QUANTITY", 1.0}});
    }
    // The values of one field over the rows of a report's main query.
    static std::set<QString> values(db::Query &q, const char16_t *field)
    {
        std::set<QString> out;
        for (q.first(); !q.eof(); q.next())
            out.insert(q.fieldByName(field)->asString());
        return out;
    }
    static void companyPasswords(const QString &password, const QString &manager)
    {
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"PASSWORD")->setValue(db::hashPassword(password));
        dmRivex->taSystemId.fieldByName(u"MPASSWORD")->setValue(db::hashPassword(manager));
        dmRivex->taSystemId.post();
    }
    void typed(const QString &password)
    {
        dialogs->answerModal(
            ui::mrOk, [password](QDialog &) { fmPassword->Password->setText(password); });
    }
    static int rowsOf(const QString &table)
    {
        return value("Select Count(*) From " + table).toInt();
    }
};

using Codes = std::set<QString>;

struct StockCommand
{
    const char *name;
    void (*command)();
    ReportWindow *(*window)();
    const char *warehouseLine; // added away from till "Z"; null: never
    Codes atStation; // the products listed at till "02"
    Codes atHeadOffice; // at till "Z"
    bool updateQuestion = false;
};
const StockCommand stockCommands[] = {
    {"status", sbPR1Click, []() -> ReportWindow * { return fmStockStatus; },
        "And a.Whouse = :mwhouse", {"A"}, {"A", "B"}},
    {"re-order", sbPR2Click, []() -> ReportWindow * { return fmReorderrpt; }, nullptr, {"A", "B"},
        {"A", "B"}},
    {"movement", sbPR4Click, []() -> ReportWindow * { return fmStockHist; },
        "And a.Whouse = :mwhouse", {"A"}, {"A", "B"}},
    {"listing", sbPR5Click, []() -> ReportWindow * { return fmProducts; },
        "Where a.Whouse = :mwhouse", {"A"}, {"A", "B"}},
    {"sheets", sbPR6Click, []() -> ReportWindow * { return fmStockSheets; },
        "And a.Whouse = :mwhouse", {"A"}, {"A", "B"}},
    {"variances", sbPR7Click, []() -> ReportWindow * { return fmStockVar; }, nullptr, {"A"}, {"A"},
        true},
    {"item labels", sbPR9Click, []() -> ReportWindow * { return fmProductLblRpt; }, nullptr, {"L"},
        {"L"}},
    {"offers", sbPR10Click, []() -> ReportWindow * { return fmSpecialRpt; },
        "And a.Whouse = :mwhouse", {"A"}, {"A", "B"}},
    {"counts", sbPR11Click, []() -> ReportWindow * { return fmCStockTake; },
        "Where a.Whouse = :mwhouse", {"A"}, {"A", "B"}},
    {"serials", sbPR13Click, []() -> ReportWindow * { return fmSerialnorpt; },
        "And a.whouse = :mwhouse", {"A"}, {"A", "B"}},
};

// Every command at a till and at the head office: the warehouse line and its parameter only
// away from "Z" ("Stock Variances" always the station's warehouse, the re-order report every
// warehouse, the labels warehouse "0000"), the products listed, the launcher's current report,
// the preview after No, and the shift untouched.
TEST_F(StockReportCommandsTest, EveryStockCommandCoversItsWarehouses)
{
    for (const StockCommand &c : stockCommands)
        for (const char *till : {"02", "Z"}) {
            SCOPED_TRACE(std::string(c.name) + " till " + till);
            test::setTill(*dmRivex, till);
            const bool headOffice = dmRivex->Station.tillNo == "Z";
            if (c.updateQuestion)
                dialogs->answerNo();
            QStringList shown {"TfmPrintDlg", "report::PreviewWindow"};
            if (c.updateQuestion)
                shown.prepend("Do you wish to update Stock with Physical Value ?");
            EXPECT_EQ(runPreviewing(c.command), shown);
            ReportWindow &w = *c.window();
            EXPECT_EQ(fmRepForm->CurrentReport(), &w.Report);
            ASSERT_TRUE(w.Query1.active());
            EXPECT_EQ(values(w.Query1, u"PROD_CODE"), headOffice ? c.atHeadOffice : c.atStation);
            if (c.warehouseLine) {
                EXPECT_EQ(w.Query1.sql().contains(c.warehouseLine), !headOffice);
                EXPECT_EQ(w.Query1.paramNames().contains("mwhouse"), !headOffice);
            }
            if (w.Query1.paramNames().contains("mwhouse")) {
                EXPECT_EQ(
                    w.Query1.param("mwhouse").toString(), &w == fmProductLblRpt ? "0000" : "0001");
            }
            EXPECT_TRUE(printed.empty());
            EXPECT_EQ(dmRivex->Station.shiftNo, 8);
        }
}

// Yes prints the command's report; the movement runs from 1 January 2001 to today and the offers
// are today's.
TEST_F(StockReportCommandsTest, YesPrintsAndTheDatesAreFixed)
{
    dialogs->answerModal(ui::mrYes);
    const QDate before = QDate::currentDate();
    sbPR4Click();
    dialogs->answerModal(ui::mrYes);
    sbPR10Click();
    const QDate after = QDate::currentDate();
    EXPECT_EQ(
        printed, std::vector<report::Report *>({&fmStockHist->Report, &fmSpecialRpt->Report}));
    EXPECT_EQ(fmStockHist->Query1.param("mfromDate").toDate(), QDate(2001, 1, 1));
    for (const QDate d : {fmStockHist->Query1.param("mtoDate").toDate(),
             fmSpecialRpt->Query1.param("mdate").toDate()})
        EXPECT_TRUE(d == before || d == after) << d.toString().toStdString();
    EXPECT_EQ(fmStockHist->Query1.recordCount(), 1); // not the line of 31 December 2000
}

// "Stock Movement" is detailed while its button has the focus.
TEST_F(StockReportCommandsTest, StockMovementIsDetailedWhileItsButtonHasTheFocus)
{
    QWidget page;
    auto *button = new QPushButton("Stock Movement", &page);
    WatchStockMovementFocus(*button);
    gDetailedReport = false;
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(button, &in);
    EXPECT_TRUE(gDetailedReport);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(button, &out);
    EXPECT_FALSE(gDetailedReport);
}

// A click on "Stock Movement" prints the movement in detail: the print question takes the
// keyboard from the main window while the report is laid out, and that leaves the switch set.
TEST_F(StockReportCommandsTest, StockMovementClickedPrintsInDetailPastThePrintQuestion)
{
    const auto click = [](QWidget *w) {
        const QPointF at = QRectF(w->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(w, &e);
        }
    };
    QWidget page;
    auto *other = new QPushButton("Stock Status", &page);
    auto *button = new QPushButton("Stock Movement", &page);
    other->move(0, 50);
    WatchStockMovementFocus(*button);
    QObject::connect(button, &QPushButton::clicked, [] { sbPR4Click(); });
    page.show();
    QApplication::setActiveWindow(&page);
    other->setFocus(Qt::TabFocusReason);
    gDetailedReport = false;
    std::optional<bool> detailedWhenLaidOut;
    PrintReport = [&](report::Report &) { detailedWhenLaidOut = gDetailedReport; };
    // The question comes up as the real one does: shown and active over the main window.
    dialogs->answerModal(ui::mrYes, [](QDialog &question) {
        question.show();
        QApplication::setActiveWindow(&question);
    });
    button->setFocus(Qt::MouseFocusReason); // as the press gives it
    click(button);
    fmPrintDlg->hide();
    ASSERT_TRUE(detailedWhenLaidOut.has_value());
    EXPECT_TRUE(*detailedWhenLaidOut);
    // Back in the main window, leaving the button for another one clears it.
    QApplication::setActiveWindow(&page);
    EXPECT_TRUE(gDetailedReport);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(gDetailedReport);
}

// "Item Labels" prints the price the till charges, with VAT, and the offer against it.
TEST_F(StockReportCommandsTest, ItemLabelsPrintThePriceWithVat)
{
    dmRivex->dbRivex.database().exec(
        "UPDATE RvStocks SET UNIT_PRICE = 51.72, UNIT_PRICEINCL = 60, SALE_PRICE = 50"
        " WHERE PROD_CODE = 'L'");
    QStringList labels;
    PrintReport = [&](report::Report &r) { labels = bandRows(r, "detail"); };
    dialogs->answerModal(ui::mrYes);
    sbPR9Click();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels[0].contains("|60.00/=|")) << labels[0].toStdString();
    EXPECT_FALSE(labels[0].contains("51.72")) << labels[0].toStdString();
}

// The stock update asks, then the manager's password (the company password is refused); only
// an accepted password is logged and makes the report post the variances, once. The report
// runs in every case.
TEST_F(StockReportCommandsTest, StockVariancesAskForTheManagersPasswordToUpdate)
{
    companyPasswords("SECRET", "BOSS");
    const struct
    {
        bool yes;
        const char *password; // null: not asked
        bool update;
        const char *message; // null: none
    } cases[] = {
        {false, nullptr, false, nullptr},
        {true, "SECRET", false, "You do not have Enough Access Rights for this Option !!"},
        {true, "BOSS", true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password ? c.password : "no");
        const int logRows = rowsOf("RvLogFile");
        const QStringList before = dialogs->messages();
        dialogs->answerConfirm(c.yes);
        if (c.password)
            typed(c.password);
        dialogs->answerModal(ui::mrYes);
        sbPR7Click();
        ASSERT_EQ(printed.back(), &fmStockVar->Report);
        EXPECT_EQ(gStockTakeUpdate, c.update);
        EXPECT_EQ(rowsOf("RvLogFile"), logRows + (c.update ? 1 : 0));
        EXPECT_EQ(dialogs->messages().mid(before.size()),
            c.message ? QStringList {c.message} : QStringList {});
        rows(fmStockVar->Report); // the print lays the report out
        EXPECT_EQ(onHand("A"), c.update ? 6 : 4);
        // Posting empties the counts of "0001" only; B's count in "0002" stays.
        EXPECT_EQ(rowsOf("RvStockTake"), c.update ? 1 : 2);
    }
    // A second run without a new confirmation posts nothing more.
    const int adjustments = rowsOf("RvTrans");
    dialogs->answerNo();
    dialogs->answerModal(ui::mrYes);
    sbPR7Click();
    rows(fmStockVar->Report);
    EXPECT_EQ(rowsOf("RvTrans"), adjustments);
    EXPECT_EQ(onHand("A"), 6);
}

// Units in stock, unless a level-9 user at till "Z" answers No to "Available Stocks Only ?".
TEST_F(StockReportCommandsTest, SerialNumbersOfEveryStatusOnlyOnRequestAtTheHeadOffice)
{
    const struct
    {
        const char *till;
        int level;
        std::optional<bool> answer; // none: not asked
        Codes serials;
    } cases[] = {
        {"02", 9, {}, {"11"}}, {"02", 5, {}, {"11"}}, {"Z", 9, true, {"11", "21"}},
        {"Z", 9, false, {"11", "12", "21"}}, {"Z", 10, {}, {"11", "21"}},
        {"Z", 5, {}, {"11", "21"}},
        {"Z", 9, true, {"11", "21"}}, // after an answer No, the status again
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.till) + " level " + std::to_string(c.level));
        test::setTill(*dmRivex, c.till);
        gUserLevel = c.level;
        if (c.answer)
            dialogs->answerConfirm(*c.answer);
        const size_t before = dialogs->shown().size();
        runPreviewing(sbPR13Click);
        const bool asked = dialogs->shown()[before].text == "Available Stocks Only ?";
        EXPECT_EQ(asked, c.answer.has_value());
        EXPECT_EQ(values(fmSerialnorpt->Query1, u"SERIALNO"), c.serials);
    }
}

// Every command's report at the station, read back from its PDF: the products of its
// warehouses and none of the others.
TEST_F(StockReportCommandsTest, EveryCommandsReportReadsBackFromPdf)
{
    if (!test::hasPdfToText())
        GTEST_SKIP() << "pdftotext is not installed";
    for (const StockCommand &c : stockCommands) {
        SCOPED_TRACE(c.name);
        const QString path = pdfPath(c.name);
        PrintReport = [&path](report::Report &r) { r.exportTo(path); };
        if (c.updateQuestion)
            dialogs->answerNo();
        dialogs->answerModal(ui::mrYes);
        c.command();
        const QString text = test::pdfLines(path).join('\n');
        for (const QString code : {"A", "B", "L"}) {
            const bool listed = c.atStation.count(code) > 0;
            EXPECT_EQ(text.contains("Item " + code), listed) << text.toStdString();
        }
    }
}

} // namespace
