#include "data/SavedLines.h"
#include "support/EnteredDocument.h"

#include "data/Data.h"
#include "data/StartingRows.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <csignal>

namespace {

// A data directory and a station working directory, the data module created on them.
class SavedLinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_ON_SERVER("which workstations have the data files open");
        ASSERT_TRUE(tmp.isValid());
        test::enterStation(tmp.path(), oldDir);
        dm = std::make_unique<TdmRivex>();
        test::entered().bind(*dm);
        dm->DataModuleCreate();
        // A shop as its first start makes it: its chart holds every account a posting books to.
        data::WriteStartingRows(*dm, "Corner Shop", "OWNER");
    }
    void TearDown() override
    {
        test::entered().leave();
        dm.reset();
        if (!oldDir.isEmpty())
            QDir::setCurrent(oldDir);
    }

    int count(const QString &where)
    {
        db::Query q(&dm->dbRivex);
        q.setSql("Select Count(*) As N From Rvitems a Where " + where);
        q.open();
        return q.fieldByName(u"N")->asInteger();
    }
    void start(QProcess &p, const char *worker)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_WORKER_HOME", tmp.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=UnsavedLinesWorker.DISABLED_%1").arg(worker),
                "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(p.waitForStarted());
    }
    // Starts the program again on the same files.
    void restart()
    {
        test::entered().leave();
        dm.reset();
        dm = std::make_unique<TdmRivex>();
        test::entered().bind(*dm);
        dm->DataModuleCreate();
    }

    QTemporaryDir tmp;
    QString oldDir;
    std::unique_ptr<TdmRivex> dm;
};

// An invoice being entered: its header inserted, two lines posted, the header not yet saved.
void enterInvoice(TdmRivex &dm, int lineNo)
{
    test::entered().bind(dm);
    test::enterType("INV");
    dm.taSales.append();
    dm.taSales.fieldByName(u"TRANSTYPE")->setValue("INV");
    dm.taSales.fieldByName(u"LINENO")->setValue(lineNo);
    for (int n = 0; n < 2; ++n) {
        dm.taItems.append();
        dm.taItems.fieldByName(u"PROD_CODE")->setValue("P1");
        dm.taItems.fieldByName(u"QUANTITY")->setValue(5);
        dm.taItems.post();
    }
}

void touch(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
}

// A program killed while a document was being entered left its lines without a header. They
// count nowhere; the next start removes them, unless another workstation has the directory
// open (it may be entering that document right now).
TEST_F(SavedLinesTest, LinesOfADocumentNeverSavedCountNowhereAndGoAtTheNextStart)
{
    enterInvoice(*dm, 7);
    dm->PostDocument(dm->taSales, dm->Posting()); // a saved invoice
    QProcess killed;
    start(killed, "EnterAndDie");
    ASSERT_TRUE(killed.waitForFinished(120000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);
    dm->taItems.refresh();
    const QString saved = data::savedLineCondition("a");
    ASSERT_EQ(count("1 = 1"), 4);
    EXPECT_EQ(count(saved), 2);
    EXPECT_EQ(count("a.LINENO = 8 And " + saved), 0);

    QProcess other;
    start(other, "HoldOpen");
    const QString ready = tmp.path() + "/ready";
    for (int i = 0; i < 6000 && !QFile::exists(ready) && other.state() == QProcess::Running; ++i)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(ready));
    restart();
    EXPECT_EQ(count("1 = 1"), 4);
    touch(tmp.path() + "/release");
    ASSERT_TRUE(other.waitForFinished(120000));

    restart();
    EXPECT_EQ(count("1 = 1"), 2);
    EXPECT_EQ(count("a.LINENO = 7 And " + saved), 2);
}

TEST(UnsavedLinesWorker, DISABLED_EnterAndDie)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    // Another workstation: one station runs in one program at a time.
    QDir().mkpath(home + "/other-station");
    QDir::setCurrent(home + "/other-station");
    TdmRivex dm;
    dm.DataModuleCreate();
    enterInvoice(dm, 8);
    ::raise(SIGKILL);
}

// Keeps the data directory open until told to let go.
TEST(UnsavedLinesWorker, DISABLED_HoldOpen)
{
    const QString home = qEnvironmentVariable("VENDRA_WORKER_HOME");
    ASSERT_FALSE(home.isEmpty());
    // Another workstation: one station runs in one program at a time.
    QDir().mkpath(home + "/other-station");
    QDir::setCurrent(home + "/other-station");
    TdmRivex dm;
    dm.DataModuleCreate();
    touch(home + "/ready");
    for (int i = 0; i < 6000 && !QFile::exists(home + "/release"); ++i)
        QThread::msleep(20);
}

} // namespace
