// The raw printer component, printing through a real CUPS server of the test's own (see
// tests/platform/devices/CupsTestServer.h).
#include "data/RAWPrinter.h"
#include "platform/devices/CupsTestServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using test::CupsTestServer;

// The test server's two queues: one that prints, and one that refuses jobs until it is set to
// accept them.
const QString printer = QString::fromLatin1(CupsTestServer::printer);
const QString refuser = QString::fromLatin1(CupsTestServer::refuser);

TEST(FirstCommaFieldTest, TakesTheLeftTrimmedTextBeforeTheFirstComma)
{
    // Leading blanks and control characters are trimmed, trailing ones are kept, and an empty or
    // all-blank text gives an empty name.
    const struct
    {
        QString text, expected;
    } cases[] = {
        {"EPSON TM-T88,winspool,Ne01:", "EPSON TM-T88"},
        {"POS80", "POS80"},
        {"  \t\r\n\x01POS80 ,winspool", "POS80 "}, // only the left side is trimmed
        {",winspool,LPT1:", ""},
        {"", ""},
        {" \t ", ""},
        {"A,B,C", "A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FirstCommaField(c.text), c.expected);
    }
}

class RAWPrinterTest : public test::CupsSuite
{
protected:
    // The newest job of the queue after it has finished, and what reached the printer.
    static CupsTestServer::Job finishedJob(const QString &queue = printer)
    {
        // Takes the highest job id the server reports for the queue at the time of the call, so it
        // belongs after the job has been ended.
        return server->waitForJob(queue, server->lastJobId(queue));
    }
};

TEST_F(RAWPrinterTest, StartsEmptyAndClosed)
{
    TRAWPrinter p;
    EXPECT_EQ(p.PrinterName, QString());
    EXPECT_EQ(p.DocumentTitle, QString());
    // State 0 is the closed state. The other tests see 1 after a refused start, 2 after a refused
    // job and 3 while a document is open.
    EXPECT_EQ(p.State(), 0);
    // The owner frees the component with itself.
    auto *owner = new QObject;
    // With an owner, the component is parented to it, so deleting the owner frees the component
    // too.
    auto *owned = new TRAWPrinter(owner);
    EXPECT_EQ(owned->parent(), owner);
    delete owner;
}

TEST_F(RAWPrinterTest, AReceiptReachesThePrinterWithLineFeedThenCarriageReturn)
{
    TRAWPrinter dosprinter;
    dosprinter.DocumentTitle = QStringLiteral("POS Printer");
    dosprinter.PrinterName = printer;
    // The highest job id before printing, so the finished job can be shown to be a new one.
    const int before = server->lastJobId(printer);

    ASSERT_TRUE(dosprinter.BeginDoc()) << dosprinter.LastError().toStdString();
    EXPECT_EQ(dosprinter.State(), 3);
    EXPECT_TRUE(dosprinter.BeginDoc()); // a page already started: nothing changes
    EXPECT_EQ(dosprinter.State(), 3);
    EXPECT_TRUE(dosprinter.WriteText(QStringLiteral("\x1b@")));
    EXPECT_TRUE(dosprinter.WriteLine(QStringLiteral("ABC")));
    EXPECT_TRUE(dosprinter.WriteLine(QString()));
    // Writing nothing is accepted, just as WriteBuffer with a count of 0 returns 0.
    EXPECT_TRUE(dosprinter.WriteText(QString()));
    EXPECT_TRUE(dosprinter.WriteLine(QStringLiteral("TOTAL \u00a3 5.00")));
    const char cut[] = {0x1d, 0x56, 0x00};
    // WriteBuffer returns the number of bytes taken, here all 3.
    EXPECT_EQ(dosprinter.WriteBuffer(cut, 3), 3);
    EXPECT_EQ(dosprinter.WriteBuffer(cut, 0), 0);
    EXPECT_TRUE(dosprinter.FormFeed());
    // EndDoc submits the document and brings the state back to 0.
    EXPECT_TRUE(dosprinter.EndDoc()) << dosprinter.LastError().toStdString();
    EXPECT_EQ(dosprinter.State(), 0);

    const CupsTestServer::Job job = finishedJob();
    EXPECT_GT(job.id, before);
    EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
    EXPECT_EQ(job.title, QStringLiteral("POS Printer"));
    // A job with no output shows as a readable marker, so a mismatch prints something meaningful.
    EXPECT_EQ(server->output(job.id).value_or("<not printed>").toHex(' '),
        QByteArray("1b 40 41 42 43 0a 0d 0a 0d 54 4f 54 41 4c 20 a3 20 35 2e 30 30 0a 0d "
                   "1d 56 00 0c"));
}

TEST_F(RAWPrinterTest, EmptyPrinterNameTakesTheDefaultPrinter)
{
    TRAWPrinter p;
    // GetDefaultPrinter fills PrinterName with the server's default queue.
    EXPECT_TRUE(p.GetDefaultPrinter());
    EXPECT_EQ(p.PrinterName, printer);

    p.PrinterName.clear();
    // With PrinterName empty, BeginDoc looks up the default itself and keeps the name it finds.
    ASSERT_TRUE(p.BeginDoc()) << p.LastError().toStdString();
    EXPECT_EQ(p.PrinterName, printer); // the name found stays
    EXPECT_TRUE(p.WriteLine(QStringLiteral("X")));
    EXPECT_TRUE(p.EndDoc());
    const CupsTestServer::Job job = finishedJob();
    EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
    EXPECT_EQ(server->output(job.id), QByteArray("X\n\r"));
}

TEST_F(RAWPrinterTest, WithoutADefaultPrinterNothingStartsAndNothingIsWritten)
{
    // Every result is stored first and checked only after the default is restored at the end of
    // this block.
    ASSERT_TRUE(server->clearDefault()) << server->lastAdminError().toStdString();
    TRAWPrinter p;
    p.PrinterName = QStringLiteral("stale name");
    // A failed lookup also empties the stale name.
    const bool found = p.GetDefaultPrinter();
    const QString emptied = p.PrinterName;
    p.PrinterName.clear();
    const bool began = p.BeginDoc();
    const int state = p.State();
    const QString why = p.LastError();
    const bool wroteText = p.WriteText(QStringLiteral("x"));
    const bool wroteLine = p.WriteLine(QString());
    const qint32 wroteBytes = p.WriteBuffer("x", 1);
    const bool wroteNothing = p.WriteText(QString());
    const bool ended = p.EndDoc();
    const bool aborted = p.AbortDoc();
    ASSERT_TRUE(server->setDefault(printer)) << server->lastAdminError().toStdString();

    EXPECT_FALSE(found);
    EXPECT_EQ(emptied, QString());
    EXPECT_FALSE(began);
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(why.startsWith(QLatin1String("No default printer"))) << why.toStdString();
    EXPECT_FALSE(wroteText);
    EXPECT_FALSE(wroteLine);
    EXPECT_EQ(wroteBytes, 0);
    EXPECT_TRUE(wroteNothing); // 0 bytes asked, 0 written
    EXPECT_TRUE(ended); // nothing to end in state 0
    EXPECT_TRUE(aborted);
}

TEST_F(RAWPrinterTest, RefusalsLeaveTheStateWhereItStood)
{
    // An unknown printer: nothing opens.
    TRAWPrinter unknown;
    unknown.PrinterName = QStringLiteral("NoSuchPrinter");
    // An unknown name opens nothing and leaves the state at 0, and the error quotes the name.
    EXPECT_FALSE(unknown.BeginDoc());
    EXPECT_EQ(unknown.State(), 0);
    EXPECT_TRUE(unknown.LastError().contains(QLatin1String("\"NoSuchPrinter\"")))
        << unknown.LastError().toStdString();

    // A queue that refuses jobs: the printer stays open, and the next BeginDoc goes on from
    // there once the queue takes jobs again.
    TRAWPrinter p;
    p.PrinterName = refuser;
    p.DocumentTitle = QStringLiteral("POS Printer");
    // State 1 after the refusal: the printer is open but no document began, so only empty writes
    // succeed.
    EXPECT_FALSE(p.BeginDoc());
    EXPECT_EQ(p.State(), 1);
    EXPECT_TRUE(p.LastError().contains(QLatin1String("not accepting jobs")))
        << p.LastError().toStdString();
    EXPECT_TRUE(p.WriteText(QString()));
    EXPECT_FALSE(p.WriteText(QStringLiteral("lost")));
    EXPECT_FALSE(p.FormFeed());
    EXPECT_TRUE(server->jobs(refuser).empty());

    ASSERT_TRUE(server->setAccepting(refuser, true)) << server->lastAdminError().toStdString();
    // This name is not used: the job still goes to the refuser queue opened earlier.
    p.PrinterName = QStringLiteral("ignored while the printer is open");
    const bool began = p.BeginDoc();
    const int state = p.State();
    const bool wrote = p.WriteLine(QStringLiteral("late"));
    const bool ended = p.EndDoc();
    // The queue goes back to refusing before the checks, so later tests find it as they expect.
    ASSERT_TRUE(server->setAccepting(refuser, false)) << server->lastAdminError().toStdString();
    EXPECT_TRUE(began) << p.LastError().toStdString();
    EXPECT_EQ(state, 3);
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(ended);
    const CupsTestServer::Job job = finishedJob(refuser);
    EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
    EXPECT_EQ(server->output(job.id), QByteArray("late\n\r"));
}

TEST_F(RAWPrinterTest, AbortingOrDestroyingDuringAJobCancelsIt)
{
    const struct
    {
        const char *name;
        // Takes the pointer by reference so the destroying case can set it to null, which makes
        // the delete after it do nothing.
        std::function<void(TRAWPrinter *&)> leave;
    } cases[] = {
        {"AbortDoc",
            [](TRAWPrinter *&p) {
                EXPECT_TRUE(p->AbortDoc());
                EXPECT_EQ(p->State(), 0);
                EXPECT_FALSE(p->WriteText(QStringLiteral("after")));
                EXPECT_TRUE(p->AbortDoc()); // nothing left to abort
            }},
        {"destroyed in state 3",
            [](TRAWPrinter *&p) {
                delete p;
                p = nullptr;
            }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *p = new TRAWPrinter;
        p->PrinterName = printer;
        p->DocumentTitle = QStringLiteral("POS Printer");
        ASSERT_TRUE(p->BeginDoc()) << p->LastError().toStdString();
        const int id = server->lastJobId(printer);
        EXPECT_TRUE(p->WriteLine(QStringLiteral("half a receipt")));
        c.leave(p);
        // Deletes nothing in the destroy case; in the abort case it frees the printer after the
        // abort.
        delete p;
        // Either way, the job the server opened ends cancelled and leaves no output.
        EXPECT_EQ(server->waitForJob(printer, id).state, IPP_JSTATE_CANCELED);
        EXPECT_FALSE(server->output(id).has_value());
    }
}

TEST_F(RAWPrinterTest, AJobTheServerRefusesIsReportedAndNotPrinted)
{
    TRAWPrinter p;
    p.PrinterName = printer;
    ASSERT_TRUE(p.BeginDoc()) << p.LastError().toStdString();
    const int id = server->lastJobId(printer);
    // More than the server takes in one request: it refuses the stream part way.
    const QString line(1023, QLatin1Char('x'));
    bool allWritten = true;
    // Each round sends 1023 characters plus a two-byte line end, 1025 bytes, until twice the
    // server's request limit has gone out.
    for (qint64 sent = 0; sent < 2 * CupsTestServer::maxRequestBytes; sent += 1025)
        allWritten = p.WriteLine(line) && allWritten;
    const bool ended = allWritten && p.EndDoc();
    EXPECT_FALSE(ended);
    EXPECT_NE(p.State(), 0);
    EXPECT_TRUE(p.LastError().contains(QLatin1String("\"VendraTest\"")))
        << p.LastError().toStdString();
    // After the refusal the state stays at 2, and only AbortDoc brings it back to 0.
    EXPECT_FALSE(p.EndDoc()); // still refused: the job is gone
    EXPECT_EQ(p.State(), 2);
    EXPECT_TRUE(p.AbortDoc()) << p.LastError().toStdString();
    EXPECT_EQ(p.State(), 0);
    const ipp_jstate_t state = server->waitForJob(printer, id).state;
    // The server may mark the dropped job as either cancelled or aborted.
    EXPECT_TRUE(state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) << state;
    EXPECT_FALSE(server->output(id).has_value());
}

TEST_F(RAWPrinterTest, BeginAndEndWithoutWritingPrintsNothingAndSucceeds)
{
    TRAWPrinter p;
    p.PrinterName = printer;
    ASSERT_TRUE(p.BeginDoc()) << p.LastError().toStdString();
    const int id = server->lastJobId(printer);
    EXPECT_TRUE(p.WriteText(QString()));
    EXPECT_TRUE(p.EndDoc()) << p.LastError().toStdString();
    EXPECT_EQ(p.State(), 0);
    // A document with no bytes is cancelled on the server rather than printed, yet EndDoc reports
    // success.
    EXPECT_EQ(server->waitForJob(printer, id).state, IPP_JSTATE_CANCELED);
    EXPECT_FALSE(server->output(id).has_value());
}

} // namespace
