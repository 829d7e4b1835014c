// Raw spooler jobs through a real CUPS server of the test's own (see CupsTestServer.h).
#include "platform/devices/RawSpooler.h"
#include "platform/db/Error.h"
#include "platform/devices/CupsTestServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using devices::RawSpooler;
using test::CupsTestServer;

// The two queue names the test server offers, as QStrings; refuser is the queue that the refusal
// case expects to report that it is not accepting jobs.
const QString printer = QString::fromLatin1(CupsTestServer::printer);
const QString refuser = QString::fromLatin1(CupsTestServer::refuser);

// The message of the db::Error an action raises, or a note that it raised none.
template<typename F> QString errorOf(F &&action)
{
    // Only db::Error is caught, so any other exception escapes and fails the test on its own.
    // Tests compare against the placeholder returned below to tell "raised" from "did not raise".
    try {
        action();
    } catch (const db::Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The 256 byte values from 0 to 255 in order. char(i) wraps above 127 to negative chars, but the
// stored bits are still 0x80 to 0xFF.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// The fixture comes from CupsSuite, which supplies the server that every test below queries for
// jobs, output and logs.
class RawSpoolerTest : public test::CupsSuite
{
protected:
    // Prints the chunks as one document of the given pages and returns the job's id.
    static int print(const QString &title, const std::vector<std::vector<QByteArray>> &pages)
    {
        // The calls run in the order open, startDoc, then each page between startPage and endPage,
        // then endDoc and close. The job id is read right after startDoc, so a job exists before
        // any byte is written. Every write must report the whole chunk as taken.
        RawSpooler spooler;
        spooler.open(printer);
        spooler.startDoc(title);
        const int id = spooler.jobId();
        for (const auto &page : pages) {
            spooler.startPage();
            for (const QByteArray &chunk : page)
                EXPECT_EQ(spooler.write(chunk.constData(), chunk.size()), chunk.size());
            spooler.endPage();
        }
        spooler.endDoc();
        EXPECT_FALSE(spooler.docStarted());
        spooler.close();
        return id;
    }
};

TEST_F(RawSpoolerTest, DocumentsReachThePrinterByteForByte)
{
    // Each step appends the tail of everyByte starting at i % 256, plus two bytes, until the
    // buffer reaches 100 KiB. At i = 0 that adds 258 bytes and at i = 255 it adds 3, so the
    // content shifts from line to line.
    QByteArray big;
    for (int i = 0; big.size() < 100 * 1024; ++i)
        big.append(everyByte().mid(i % 256) + "\n\r");
    const struct
    {
        const char *name;
        std::vector<std::vector<QByteArray>> pages;
    } cases[] = {
        {"control codes and every byte value",
            {{QByteArray("\x1b@", 2), QByteArray("ABC\n\r"), QByteArray("\0\r\n\x0c", 4),
                everyByte(), QByteArray("\x1dV\x01", 3)}}},
        {"pages are one continuous stream", {{"one\n\r"}, {"two\n\r", "three"}, {"\x0c"}}},
        {"several times the connection's buffer", {{big.left(7), big.mid(7)}}},
    };
    // The expected output is the plain concatenation of every chunk of every page, so a page
    // boundary must add no byte of its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray expected;
        for (const auto &page : c.pages)
            for (const QByteArray &chunk : page)
                expected += chunk;
        const int id = print(QStringLiteral("POS Printer"), c.pages);
        ASSERT_GT(id, 0);
        // The job's final state and title come from the server, and the printed bytes are read
        // only after the job is done.
        const CupsTestServer::Job job = server->waitForJob(printer, id);
        EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED) << server->serverLog().toStdString();
        EXPECT_EQ(job.title, QStringLiteral("POS Printer"));
        const auto out = server->output(id);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->size(), expected.size());
        // The first 3000 hex characters are compared first so that a mismatch shows a readable
        // diff. The full byte comparison on the next line then covers the rest.
        EXPECT_EQ(out->toHex(' ').left(3000), expected.toHex(' ').left(3000));
        EXPECT_TRUE(*out == expected);
    }
}

TEST_F(RawSpoolerTest, DocumentWithoutABytePrintsNothingAndEndsWell)
{
    // CUPS refuses an empty document, so its job is withdrawn rather than sent.
    const std::vector<std::vector<QByteArray>> cases[] = {{}, {{}}, {{}, {""}}};
    // The three cases are no page at all, one page with no chunk, and two pages whose second holds
    // one empty chunk. Their sizes 0, 1 and 2 keep the traces apart.
    for (const auto &pages : cases) {
        SCOPED_TRACE(pages.size());
        const int id = print(QStringLiteral("POS Printer"), pages);
        ASSERT_GT(id, 0);
        // A document that sent no byte ends as a cancelled job with no output file, not as a
        // completed empty one.
        EXPECT_EQ(server->waitForJob(printer, id).state, IPP_JSTATE_CANCELED);
        EXPECT_FALSE(server->output(id).has_value());
    }
}

TEST_F(RawSpoolerTest, AbandonedDocumentsAreCancelledAndNeverPrint)
{
    // Each case gives a different way to walk away from a half-written document. openAfter is the
    // isOpen() state expected right after that, checked while the spooler still exists.
    const struct
    {
        const char *name;
        std::function<void(RawSpooler &)> leave;
        bool openAfter; // the printer stays open for the next document
    } cases[] = {
        {"abort", [](RawSpooler &s) { s.abort(); }, true},
        {"abort, then close",
            [](RawSpooler &s) {
                s.abort();
                s.close();
            },
            false},
        {"close without ending", [](RawSpooler &s) { s.close(); }, false},
        {"destroyed without ending", [](RawSpooler &) {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int id = 0;
        {
            RawSpooler spooler;
            spooler.open(printer);
            spooler.startDoc(QStringLiteral("POS Printer"));
            id = spooler.jobId();
            spooler.startPage();
            // 16 is the length of "half a receipt\n\r".
            spooler.write("half a receipt\n\r", 16);
            c.leave(spooler);
            EXPECT_EQ(spooler.isOpen(), c.openAfter);
        }
        // The id was captured while the document was open, since the spooler no longer exists
        // here.
        ASSERT_GT(id, 0);
        EXPECT_EQ(server->waitForJob(printer, id).state, IPP_JSTATE_CANCELED);
        EXPECT_FALSE(server->output(id).has_value());
    }
}

TEST_F(RawSpoolerTest, AbortedPrinterTakesTheNextDocument)
{
    RawSpooler spooler;
    spooler.open(printer);
    spooler.startDoc(QStringLiteral("first"));
    const int first = spooler.jobId();
    // abort ends the document but keeps the printer open, so a new startDoc needs no new open.
    spooler.abort();
    EXPECT_FALSE(spooler.docStarted());
    EXPECT_TRUE(spooler.isOpen());
    // A second abort with no document must not throw, or the test would stop here.
    spooler.abort(); // nothing left to abort
    spooler.startDoc(QStringLiteral("second"));
    const int second = spooler.jobId();
    // Here the bytes are written straight after startDoc, with no startPage, and the test expects
    // them to print unchanged.
    spooler.write("next\n\r", 6);
    spooler.endDoc();
    EXPECT_EQ(server->waitForJob(printer, first).state, IPP_JSTATE_CANCELED);
    EXPECT_EQ(server->waitForJob(printer, second).state, IPP_JSTATE_COMPLETED);
    EXPECT_EQ(server->output(second), QByteArray("next\n\r"));
}

TEST_F(RawSpoolerTest, RefusalsRaiseNamingThePrinterAndTheServersReason)
{
    // Each action builds its own spooler, often a temporary, so no case leaves state for the next.
    // The expected parts are matched case-insensitively below.
    const struct
    {
        const char *name;
        std::function<void()> action;
        QStringList expected; // parts of the message
    } cases[] = {
        {"unknown printer", [] { RawSpooler().open("NoSuchPrinter"); },
            {"\"NoSuchPrinter\"", server->socketPath(), "does not exist"}},
        {"no printer name", [] { RawSpooler().open("  "); }, {"No printer name"}},
        {"printer not accepting jobs",
            [] {
                RawSpooler s;
                s.open(refuser);
                s.startDoc("POS Printer");
            },
            {"Cannot start a print job", "\"VendraRefuser\"", "not accepting jobs"}},
        {"write before a document",
            [] {
                RawSpooler s;
                s.open(printer);
                s.write("x", 1);
            },
            {"Cannot write to", "\"VendraTest\""}},
        {"end of a document never started",
            [] {
                RawSpooler s;
                s.open(printer);
                s.endDoc();
            },
            {"\"VendraTest\""}},
        {"document on a closed printer", [] { RawSpooler().startDoc("POS Printer"); },
            {"open printer"}},
        {"opening twice",
            [] {
                RawSpooler s;
                s.open(printer);
                s.open(printer);
            },
            {"closed printer"}},
    };
    // Every case must raise, and its message must hold each listed part.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = errorOf(c.action);
        EXPECT_NE(message, QStringLiteral("<no error>"));
        for (const QString &part : c.expected)
            EXPECT_TRUE(message.contains(part, Qt::CaseInsensitive))
                << message.toStdString() << " lacks " << part.toStdString();
    }
    // The refused document left no job behind.
    EXPECT_TRUE(server->jobs(refuser).empty());
}

TEST_F(RawSpoolerTest, DocumentTheServerRefusesRaisesAndIsNotPrinted)
{
    RawSpooler spooler;
    spooler.open(printer);
    spooler.startDoc(QStringLiteral("POS Printer"));
    const int id = spooler.jobId();
    spooler.startPage();
    // Twice the server's request limit, so the server refuses the stream part way.
    const QByteArray chunk(16 * 1024, 'x');
    // The loop writes 16 KiB at a time until twice the server's limit has been offered. Whichever
    // write, or the endDoc, raises first ends the lambda early.
    const QString message = errorOf([&] {
        for (qint64 sent = 0; sent < 2 * CupsTestServer::maxRequestBytes; sent += chunk.size())
            spooler.write(chunk.constData(), chunk.size());
        spooler.endDoc();
    });
    EXPECT_TRUE(message.contains(QLatin1String("\"VendraTest\""))) << message.toStdString();
    EXPECT_NE(message, QStringLiteral("<no error>"));
    // The document stays started until the caller gives it up, and refuses further work.
    EXPECT_TRUE(spooler.docStarted());
    EXPECT_NE(errorOf([&] { spooler.write("x", 1); }), QStringLiteral("<no error>"));
    EXPECT_NE(errorOf([&] { spooler.endDoc(); }), QStringLiteral("<no error>"));
    EXPECT_EQ(errorOf([&] { spooler.abort(); }), QStringLiteral("<no error>"));
    EXPECT_FALSE(spooler.docStarted());
    const ipp_jstate_t state = server->waitForJob(printer, id).state;
    // The server may mark the refused job either cancelled or aborted, so both are accepted.
    EXPECT_TRUE(state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) << state;
    EXPECT_FALSE(server->output(id).has_value());
}

TEST_F(RawSpoolerTest, DefaultPrinterComesFromCups)
{
    // With no LPDEST the default is the one the test server has set. LPDEST is unset again right
    // away so the steps below and later tests see the server's own default.
    EXPECT_EQ(devices::defaultRawPrinter(), printer);
    // The user's own choice comes first, as everywhere in CUPS.
    qputenv("LPDEST", refuser.toUtf8());
    EXPECT_EQ(devices::defaultRawPrinter(), refuser);
    qunsetenv("LPDEST");

    // The default is cleared, the error is captured, and the default is restored before the
    // message is checked. A failed expectation therefore cannot leave the server without a
    // default.
    ASSERT_TRUE(server->clearDefault()) << server->lastAdminError().toStdString();
    const QString message = errorOf([] { devices::defaultRawPrinter(); });
    ASSERT_TRUE(server->setDefault(printer)) << server->lastAdminError().toStdString();
    EXPECT_TRUE(message.startsWith(QLatin1String("No default printer is set on the print server")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(server->socketPath())) << message.toStdString();
    EXPECT_EQ(devices::defaultRawPrinter(), printer);
}

TEST_F(RawSpoolerTest, UnreachableServerRaisesNamingIt)
{
    // A socket path in the server's folder that nothing listens on. It is kept in a QByteArray so
    // its constData stays valid for the call below.
    const QByteArray nowhere = (server->folder() + "/nobody-listens.sock").toUtf8();
    // cupsSetServer changes the CUPS server for the whole process. It is reset to the test server
    // before any expectation, so a failure cannot strand later tests on the dead socket.
    cupsSetServer(nowhere.constData());
    const QString opening = errorOf([] { RawSpooler().open("VendraTest"); });
    const QString lookup = errorOf([] { devices::defaultRawPrinter(); });
    cupsSetServer(server->socketPath().toUtf8().constData());
    // Both the open and the default lookup must start with the same reason and name the
    // unreachable socket path. Only the open names the printer, as checked after the loop.
    for (const QString &message : {opening, lookup}) {
        EXPECT_TRUE(message.startsWith(QLatin1String("Cannot reach the print server")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(nowhere))) << message.toStdString();
    }
    EXPECT_TRUE(opening.contains(QLatin1String("\"VendraTest\""))) << opening.toStdString();
}

} // namespace
