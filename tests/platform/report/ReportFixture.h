/*
 * Gives each test scripted dialogs, fills the RvSales table, opens it sorted for grouping and
 * builds a two-level sales report on it. SetUp installs ui::ScriptedDialogs and keeps a raw
 * pointer to them while the application owns them. TearDown fails the test on any recorded fault
 * or unused answer, then gives the previous dialogs back before the database fixture is torn down.
 * rows and pageRows flatten laid-out pages into "band:text|text" strings, for comparing with lists
 * such as standardRows.
 */
#pragma once

#include "platform/db/DbFixture.h"
#include "platform/report/Layout.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/PdfText.h"

#include <QProcess>
#include <QStandardPaths>

namespace test {

// Sales in customer and type order for the report tests, scripted dialogs, and readers of
// what a layout produced.
class ReportFixture : public DbFixture
{
protected:
    struct Sale
    {
        QString custNo, type, transNo;
        double net;
    };

    void SetUp() override
    {
        DbFixture::SetUp();
        // The application takes ownership, while dialogs keeps a raw pointer for the test to
        // script; the dialogs it replaced are kept so they can be put back.
        auto scripted = std::make_unique<ui::ScriptedDialogs>();
        dialogs = scripted.get();
        m_previousDialogs = ui::Application::instance()->setDialogs(std::move(scripted));
    }

    void TearDown() override
    {
        EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
        EXPECT_EQ(dialogs->pendingAnswers(), 0) << "scripted answers left unused";
        // The old dialogs are put back before DbFixture::TearDown, undoing SetUp in reverse order.
        ui::Application::instance()->setDialogs(std::move(m_previousDialogs));
        DbFixture::TearDown();
    }

    // Two customers, two document types each; every sale has its own line number.
    void addSales(const std::vector<Sale> &sales)
    {
        db::Table t(&conn, "RvSales");
        t.open();
        for (const Sale &s : sales)
            t.appendRecord({s.type, s.transNo, ++m_lineNo, QDate(2026, 3, 2), s.custNo, s.net});
    }
    void addStandardSales()
    {
        // C1 sums to 350 over three sales and C2 to 60.50 over three, 410.50 in all, as
        // standardRows expects.
        addSales({{"C1", "CSL", "1", 100}, {"C1", "CSL", "2", 50}, {"C1", "INV", "3", 200},
            {"C2", "CSL", "4", 10}, {"C2", "INV", "5", 20}, {"C2", "INV", "6", 30.5}});
    }
    // n sales of one customer, numbered from 1.
    void addManySales(int n)
    {
        std::vector<Sale> sales;
        for (int i = 1; i <= n; ++i)
            sales.push_back({"C1", "CSL", QString::number(i), double(i)});
        addSales(sales);
    }

    std::unique_ptr<db::Query> salesQuery()
    {
        auto q = std::make_unique<db::Query>(&conn);
        q->name = "qSales";
        // The rows come ordered by customer, then type, then number, so each customer and each
        // type arrive as one run for the two groups.
        q->setSql("Select * from RvSales order by CUSTNO, TRANSTYPE, TRANSNO");
        q->open();
        return q;
    }

    // Sales by customer and type: both groups' footers carry sums, the customer's a count
    // too, the summary the grand total; page header and footer carry page numbers.
    struct SalesReport
    {
        report::Report report;
        report::Group *customer = nullptr;
        report::Group *type = nullptr;
        report::Band *detail = nullptr;
        report::Aggregate *grandTotal = nullptr;
    };
    // The customer group is added before the type group, so type nests inside customer. Each
    // aggregate works over the detail band. The type sum is tied to the type header and the
    // customer ones to the customer header: standardRows shows 150.00 for C1's CSL (100 + 50),
    // then 200.00 for its INV. The grand total has no header and runs over the whole report.
    static void buildSalesReport(SalesReport &s, db::DataSet &sales)
    {
        using namespace report;
        Report &r = s.report;
        r.title = "Sales by customer";
        r.dataSet = &sales;
        const QString money = "###,###,##0.00";
        Band &head = r.band(BandType::PageHeader);
        head.height = 20;
        head.addLabel({0, 0, 200, 14}, "Sales by customer").name = "lblHead";
        head.addSystemData({300, 0, 150, 14}, SystemData::PageOfPages).alignment = Qt::AlignRight;
        Band &cols = r.band(BandType::ColumnHeader);
        cols.height = 14;
        cols.addLabel({0, 0, 60, 14}, "Type");
        cols.addLabel({60, 0, 60, 14}, "No");
        cols.addLabel({200, 0, 80, 14}, "Net").alignment = Qt::AlignRight;

        s.detail = &r.band(BandType::Detail);
        s.detail->height = 14;
        s.detail->addField({0, 0, 60, 14}, sales, "TRANSTYPE").name = "fldType";
        s.detail->addField({60, 0, 60, 14}, sales, "TRANSNO").name = "fldNo";
        s.detail->addField({200, 0, 80, 14}, sales, "TRANSNET", money).alignment = Qt::AlignRight;

        db::Field *cust = sales.fieldByName(u"CUSTNO");
        db::Field *type = sales.fieldByName(u"TRANSTYPE");
        db::Field *net = sales.fieldByName(u"TRANSNET");
        // The field pointers are looked up once but read on each call, so the lambdas see the
        // record that is current at that moment.
        auto netValue = [net] { return QVariant(net->asFloat()); };
        s.customer = &r.addGroup([cust] { return cust->asString(); });
        s.customer->header.height = 14;
        s.customer->header.addLabel({0, 0, 60, 14}, "Customer");
        s.customer->header.addField({60, 0, 60, 14}, *cust);
        s.type = &r.addGroup([type] { return type->asString(); });
        s.type->header.height = 14;
        s.type->header.addField({0, 0, 60, 14}, *type);

        Aggregate &typeSum = r.addAggregate(Aggregate::Sum, netValue, *s.detail, &s.type->header);
        s.type->footer.height = 14;
        s.type->footer.addLabel({0, 0, 100, 14}, "Type total");
        s.type->footer.addExpression(
            {200, 0, 80, 14}, [&typeSum] { return typeSum.result(); }, money);
        Aggregate &custSum
            = r.addAggregate(Aggregate::Sum, netValue, *s.detail, &s.customer->header);
        Aggregate &custCount
            = r.addAggregate(Aggregate::Count, {}, *s.detail, &s.customer->header);
        s.customer->footer.height = 14;
        s.customer->footer.addLabel({0, 0, 100, 14}, "Customer total");
        s.customer->footer.addExpression(
            {200, 0, 80, 14}, [&custSum] { return custSum.result(); }, money);
        s.customer->footer.addExpression(
            {300, 0, 40, 14}, [&custCount] { return custCount.result(); });

        s.grandTotal = &r.addAggregate(Aggregate::Sum, netValue, *s.detail);
        Band &summary = r.band(BandType::Summary);
        summary.height = 14;
        summary.addLabel({0, 0, 100, 14}, "Total");
        summary.addExpression(
            {200, 0, 80, 14}, [t = s.grandTotal] { return t->result(); }, money);

        Band &foot = r.band(BandType::PageFooter);
        foot.height = 14;
        // "Page # " is the text the preview's PDF check counts, once per page.
        foot.addSystemData({0, 0, 100, 14}, SystemData::PageNumber, "Page # ");
        foot.addLabel({300, 0, 100, 14}, "Vendra");
    }
    static QStringList standardRows()
    {
        return {"columnHeader:Type|No|Net", "groupHeader:Customer|C1", "groupHeader:CSL",
            "detail:CSL|1|100.00", "detail:CSL|2|50.00", "groupFooter:Type total|150.00",
            "groupHeader:INV", "detail:INV|3|200.00", "groupFooter:Type total|200.00",
            "groupFooter:Customer total|350.00|3", "groupHeader:Customer|C2", "groupHeader:CSL",
            "detail:CSL|4|10.00", "groupFooter:Type total|10.00", "groupHeader:INV",
            "detail:INV|5|20.00", "detail:INV|6|30.50", "groupFooter:Type total|50.50",
            "groupFooter:Customer total|60.50|3", "summary:Total|410.50"};
    }

    // Every row of every page: the band's type and its texts in reading order.
    static QStringList rows(report::PageSource &pages, bool withPageBands = false)
    {
        // finish() is called first, so pagesReady() covers every page and not only those laid out
        // so far.
        pages.finish();
        QStringList out;
        for (int p = 0; p < pages.pagesReady(); ++p)
            for (const report::Row &r : pages.page(p).rows) {
                // Page headers and footers repeat on each page and are left out unless
                // withPageBands is set, so the list matches standardRows whatever the page count.
                if (!withPageBands
                    && (r.band == report::BandType::PageHeader
                        || r.band == report::BandType::PageFooter))
                    continue;
                QStringList texts;
                for (const report::Cell &c : r.cells)
                    texts << c.text;
                out << report::bandTypeName(r.band) + ':' + texts.join('|');
            }
        return out;
    }

    // Uses the same format as rows, but for one page, keeping every band and finishing no layout.
    static QStringList pageRows(const report::Page &page)
    {
        QStringList out;
        for (const report::Row &r : page.rows) {
            QStringList texts;
            for (const report::Cell &c : r.cells)
                texts << c.text;
            out << report::bandTypeName(r.band) + ':' + texts.join('|');
        }
        return out;
    }

    // Runs a program and gives its standard output; empty when it is not installed.
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        // Returns empty when the start fails, when 30 seconds pass, or on a non-zero exit code. An
        // empty string can therefore mean either no output or a failed run.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static bool hasProgram(const QString &program)
    {
        // Only looks the program up on the search path; it does not run it.
        return !QStandardPaths::findExecutable(program).isEmpty();
    }
    static QString pdfText(const QString &path) { return test::pdfToText(path); }

    ui::ScriptedDialogs *dialogs = nullptr;

private:
    std::unique_ptr<ui::Dialogs> m_previousDialogs;
    // Counts up across every addSales call of one fixture, starting from 0, so the first line gets
    // 1.
    int m_lineNo = 0;
};

} // namespace test
