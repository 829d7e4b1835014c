// The branch update module between a branch's and the head office's data directories: the
// upload's files and copies, the download's postings, its refusals and its single transaction.
#include "backoffice/fmTrans.h"

#include "data/DataModuleFixture.h"
#include "support/FaultVfs.h"
#include "support/LedgerCheck.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace test {
namespace {

const QString Uploaded = "Upload of data for Head Office Completed !!!";
const QString Downloaded = "Data Transfer Completed Successfully !!!";
const QString DiskQuestion = "Have you Inserted a Formated Disk in Drive A ??";

// Two sites, each a station with its own data directory: the branch (till "02", warehouse
// "0002") and the head office (till "Z"). Both know warehouse 0002 with the products P1 and the
// serialised SER (units 1001 to 1005). The branch's shift 12 holds a cash sale 7 (P1 x 2), a
// credit note 3 (SER x 2, units 1001-1002) and an invoice 9 (P1 x 1 and SER x 1, unit 1003);
// shift 11 and warehouse 0001 hold a document each that shift 12 of 0002 must not carry.
class fmTransTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        FaultVfs::install();
        DataModuleFixture::SetUp();
    }

    void TearDown() override
    {
        FaultVfs::disarm();
        w.reset();
        fmEdTrans = nullptr;
        DataModuleFixture::TearDown();
        gUserLevel = 0;
    }

    void close()
    {
        w.reset();
        fmEdTrans = nullptr;
        dm.reset();
        dmRivex = nullptr;
    }

    QString dataDir(const QString &site) const { return tmp.path() + "/" + site + "/data"; }

    // Replaces a box's text as the user does: a click, all selected, the text typed, Tab.
    static void retype(QLineEdit *box, const QString &text)
    {
        test::click(box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        test::typeInto(box, text, Qt::Key_Tab);
    }

    // Opens a site's station and data module, with its till and the window.
    void open(const QString &site, const QString &till, const QString &removable = {})
    {
        close();
        enterStation(tmp.path() + "/" + site);
        if (!removable.isEmpty()) {
            QFile ini(tmp.path() + "/" + site + "/config/vendra/client.ini");
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write(QStringLiteral("\n[Paths]\nRemovable=%1\n").arg(removable).toUtf8());
        }
        gUserLevel = 9;
        gCurrencyCode = "LOC";
        dm = std::make_unique<TdmRivex>();
        dmRivex = dm.get();
        dm->DataModuleCreate();
        test::setStationValues(*dm, {{"TILLNO", till}, {"WHOUSE", "0002"}});
        test::setShift(*dm, 12);
        if (count("RvWarehouse") == 0) {
            execute("Insert Into RvWarehouse (CODE, DESCRIPTION) Values ('0001', 'Main'), "
                    "('0002', 'Town Branch'), ('../x', 'Odd')");
            execute("Insert Into RvStocks (WHOUSE, PROD_CODE, PROD_NAME, ON_HAND, Serialised) "
                    "Values ('0002', 'P1', 'Bread', 10, 0), ('0002', 'SER', 'Phone', 10, 1), "
                    "('0001', 'P1', 'Bread', 10, 0)");
            execute("Insert Into RvClients (CUSTNO, CUSTNAME) Values ('CASH01', 'Cash Sales')");
            // The control accounts the documents of both sites book to, each in the chart.
            test::setChartedLedgerAccounts(*dm,
                {{"DEBTORS", "1100"}, {"CASHBOOK", "1200"}, {"VAT", "2200"}, {"CLEVY", "2300"},
                    {"SALES", "4000"}, {"CASHSALES", "4100"}});
            for (int n = 1001; n <= 1005; ++n)
                execute("Insert Into RvBatch (Transtype, Serialno, WHOUSE, Status, Prod_Code) "
                        "Values ('GRN', :n, '0002', :s, 'SER')",
                    {n, n <= 1002 ? "S" : "A"});
        }
        w = std::make_unique<TfmEdTrans>();
        fmEdTrans = w.get();
    }

    void addBranchSales()
    {
        const auto doc = [&](const char *type, const char *no, int lineNo, int shift) {
            execute("Insert Into RvSales (TRANSTYPE, TRANSNO, LINENO, VSP, TRANSDATE, CUSTNO, "
                    "TRANSNET, SHIFTNO, VOID, Tillno, CASHIER, TCURRENCY, PAYTYPE) Values "
                    "(:t, :n, :l, 'A', '2026-12-10', 'CASH01', 0, :s, 0, '02', 'JO', 'LOC', 1)",
                {type, no, lineNo, shift});
        };
        const auto line = [&](const char *type, const char *no, int lineNo, const char *whouse,
                              const char *prod, double qty, double from = 0, double to = 0) {
            execute("Insert Into Rvitems (TRANSTYPE, INV_NO, LINENO, WHOUSE, PROD_CODE, "
                    "QUANTITY, UNIT_PRICE, VAT, DISC, LEVY, SERIALNO, TOSERIALNO, INV_DATE, "
                    "UPDATED) Values (:t, :n, :l, :w, :p, :q, 116, 16, 0, 0, :f, :to, "
                    "'2026-12-10', 1)",
                {type, no, lineNo, whouse, prod, qty, from, to});
        };
        doc("CSL", "7", 1, 12);
        line("CSL", "7", 1, "0002", "P1", 2);
        doc("CRN", "3", 2, 12);
        line("CRN", "3", 2, "0002", "SER", 2, 1001, 1002);
        doc("INV", "9", 3, 12);
        line("INV", "9", 3, "0002", "P1", 1);
        line("INV", "9", 3, "0002", "SER", 1, 1003, 1003);
        doc("CSL", "6", 4, 11);
        line("CSL", "6", 4, "0002", "P1", 5);
        doc("CSL", "8", 5, 12);
        line("CSL", "8", 5, "0001", "P1", 4);
    }

    // The branch uploads shift 12 and the pair is carried to the head office's data directory.
    void uploadAndCarry()
    {
        open("branch", "02");
        addBranchSales();
        w->FormActivate();
        dialogs->answerConfirm(false);
        w->bbUploadClick();
        ASSERT_EQ(dialogs->messages(), QStringList {Uploaded});
        dialogs->clear();
        QDir().mkpath(dataDir("office"));
        for (const char *name : {"0002Sales12.db", "0002Items12.db"}) {
            QFile::remove(dataDir("office") + "/" + name);
            ASSERT_TRUE(QFile::copy(
                dataDir("branch") + "/ShiftFiles/" + name, dataDir("office") + "/" + name));
        }
        open("office", "Z");
        w->FormActivate();
    }

    double onHand(const QString &prod)
    {
        return value(
            "Select ON_HAND From RvStocks Where WHOUSE = '0002' And PROD_CODE = :p", {prod})
            .toDouble();
    }
    QString unit(int serial)
    {
        return value(
            "Select Status From RvBatch Where Prod_Code = 'SER' And Serialno = :n", {serial})
            .toString();
    }
    // The shift as the branch sold it, posted once at the head office: each document with its
    // lines, products as stored at the branch, its customer, stock and units moved, the invoice
    // (P1 and SER at one price) worth the cash sale (P1 twice), every reference balanced.
    void expectShiftImported()
    {
        db::Query q(&dm->dbRivex);
        q.setSql("Select s.TRANSTYPE, s.DNOTENO, s.CUSTNO, i.PROD_CODE, i.QUANTITY From RvSales s "
                 "Join Rvitems i On i.LINENO = s.LINENO And i.TRANSTYPE = s.TRANSTYPE And "
                 "i.INV_NO = s.TRANSNO Order By s.TRANSTYPE, i.PROD_CODE");
        q.open();
        QStringList lines;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (const db::Field *f : q.fields())
                cells << f->asString();
            lines << cells.join(':');
        }
        EXPECT_EQ(lines,
            (QStringList {"CRN:3:CASH01:SER:2", "CSL:7:CASH01:P1:2", "INV:9:CASH01:P1:1",
                "INV:9:CASH01:SER:1"}));
        EXPECT_EQ(count("RvSales"), 3);
        EXPECT_EQ(count("Rvitems"), 4);
        EXPECT_DOUBLE_EQ(onHand("P1"), 10 - 2 - 1);
        EXPECT_DOUBLE_EQ(onHand("SER"), 10 + 2 - 1);
        EXPECT_EQ(unit(1002), "A");
        EXPECT_EQ(unit(1003), "S");
        const auto net = [this](const char *type) {
            return value("Select TRANSNET From RvSales Where TRANSTYPE = :t", {type}).toDouble();
        };
        EXPECT_GT(net("INV"), 0);
        EXPECT_DOUBLE_EQ(net("INV"), net("CSL"));
        expectHeadersWorthTheirLines();
    }

    // Each imported header is worth the amounts its lines store, each line carries its header's
    // number in its comment, and every reference balances.
    void expectHeadersWorthTheirLines()
    {
        db::Query q(&dm->dbRivex);
        q.setSql("Select s.TRANSNET - Sum(i.AMOUNTINCL), s.TRANSVAT - Sum(i.AMOUNTVAT), "
                 "Sum(i.AMOUNTINCL), "
                 "Sum(Case When i.COMMENTS Like '% No : ' || s.TRANSNO Then 0 Else 1 End) "
                 "From RvSales s Join Rvitems i On i.LINENO = s.LINENO And i.TRANSTYPE = "
                 "s.TRANSTYPE And i.INV_NO = s.TRANSNO "
                 "Group By s.TRANSTYPE, s.TRANSNO, s.TRANSNET, s.TRANSVAT");
        q.open();
        int documents = 0;
        for (q.first(); !q.eof(); q.next(), ++documents) {
            EXPECT_NEAR(q.fields()[0]->asFloat(), 0, 0.001);
            EXPECT_NEAR(q.fields()[1]->asFloat(), 0, 0.001);
            EXPECT_GT(q.fields()[2]->asFloat(), 0);
            EXPECT_EQ(q.fields()[3]->asInteger(), 0);
        }
        EXPECT_EQ(documents, count("RvSales"));
        EXPECT_LEDGER_BALANCED(dm->dbRivex);
    }

    // The head office's data directory's files, but for the lock files the engine keeps beside
    // a file it has opened.
    QStringList dataFiles() const
    {
        QStringList files = QDir(dataDir("office")).entryList(QDir::Files);
        files.removeIf([](const QString &f) { return f.endsWith("-locks"); });
        return files;
    }

    // Runs the statements on a file of the pair carried to the head office, as another program
    // would change it; "Redeclare ..." stands for the statements redeclared() gives.
    void changePair(const char *name, const QStringList &sql)
    {
        db::Connection file;
        file.setConnectPath(dataDir("office"));
        file.setFileName(name);
        file.setEncrypted(false);
        file.open();
        for (const QString &statement : sql)
            for (const QString &one : statement.startsWith("Redeclare ")
                    ? redeclared(file, statement.split(' '))
                    : QStringList {statement})
                file.database().exec(one);
    }

    // "Redeclare <table> <column> <declaration...>": the statements that give the file's table
    // that declaration of the column, its rows kept.
    static QStringList redeclared(db::Connection &file, const QStringList &words)
    {
        const QString table = words.value(1), column = words.value(2);
        const QString declaration = words.mid(3).join(' ');
        db::Query q(&file);
        q.setSql("Select sql From sqlite_master Where type = 'table' And name = :t");
        q.setParam("t", table);
        q.open();
        QString create = q.fields().front()->asString();
        create.replace(
            QRegularExpression(QStringLiteral("\"%1\" [A-Z]+(\\(\\d+\\))?").arg(column)),
            QStringLiteral("\"%1\" %2").arg(column, declaration));
        create.replace(QRegularExpression("^CREATE TABLE [^(]*\\("), "CREATE TABLE Other (");
        return {create, QStringLiteral("Insert Into Other Select * From %1").arg(table),
            QStringLiteral("Drop Table %1").arg(table),
            QStringLiteral("Alter Table Other Rename To %1").arg(table)};
    }

    // The pair carried from the branch, one of its files changed by the statements: fault null,
    // the shift imports as the branch sold it; else the download refuses the whole pair with a
    // message naming the fault and the file, writes nothing, and the file as the branch wrote
    // it then imports whole. Both sites are removed after.
    void expectChangedPair(const char *file, const QStringList &sql, const char *fault)
    {
        uploadAndCarry();
        const QStringList before = snapshot();
        const QStringList filesBefore = dataFiles();
        const QString good = dataDir("office") + "/" + file + ".good";
        QFile::remove(good);
        ASSERT_TRUE(QFile::copy(dataDir("office") + "/" + file, good));
        changePair(file, sql);
        w->bbDownload->click();
        if (!fault) {
            EXPECT_EQ(dialogs->messages(), QStringList {Downloaded});
            expectShiftImported();
        } else {
            ASSERT_EQ(dialogs->messages().size(), 1);
            EXPECT_TRUE(dialogs->messages()[0].startsWith("Nothing was imported"))
                << dialogs->messages()[0].toStdString();
            EXPECT_TRUE(dialogs->messages()[0].contains(fault))
                << dialogs->messages()[0].toStdString();
            EXPECT_TRUE(dialogs->messages()[0].contains(QString(" of ") + file))
                << dialogs->messages()[0].toStdString();
            EXPECT_EQ(snapshot(), before);
            QStringList filesAfter = dataFiles();
            filesAfter.removeOne(QString(file) + ".good");
            EXPECT_EQ(filesAfter, filesBefore);
            dialogs->clear();

            // The file as the branch wrote it then imports whole.
            w.reset();
            fmEdTrans = nullptr;
            ASSERT_TRUE(QFile::remove(dataDir("office") + "/" + file));
            ASSERT_TRUE(QFile::rename(good, dataDir("office") + "/" + file));
            w = std::make_unique<TfmEdTrans>();
            fmEdTrans = w.get();
            w->FormActivate();
            w->bbDownload->click();
            EXPECT_EQ(dialogs->messages(), QStringList {Downloaded});
            expectShiftImported();
        }
        removeSites();
    }

    // Both sites gone, for the next case to start again from the branch's upload.
    void removeSites()
    {
        dialogs->clear();
        close();
        QDir(tmp.path() + "/office").removeRecursively();
        QDir(tmp.path() + "/branch").removeRecursively();
    }

    std::unique_ptr<TfmEdTrans> w;
};

TEST_F(fmTransTest, EachEndOffersItsOwnButtonAndProposesTheStationsValues)
{
    open("branch", "02");
    w->FormActivate();
    EXPECT_EQ(w->windowTitle(), "Branch Update Module");
    EXPECT_FALSE(w->bbUpload->isHidden());
    EXPECT_TRUE(w->bbDownload->isHidden());
    EXPECT_EQ(w->txtShiftno->text(), "12");
    EXPECT_EQ(w->txtWhouse->text(), "0002");
    EXPECT_EQ(w->txtPath->text(), QDir(dataDir("branch")).absolutePath());
    EXPECT_TRUE(w->txtPath->isReadOnly());
    EXPECT_TRUE(w->txtWhouse->isReadOnly());
    w->bbCloseClick();

    open("office", "Z");
    w->FormActivate();
    EXPECT_TRUE(w->bbUpload->isHidden());
    EXPECT_FALSE(w->bbDownload->isHidden());
    EXPECT_FALSE(w->txtWhouse->isReadOnly());
}

TEST_F(fmTransTest, UploadWritesThePairOfTheShiftAndItsNamedCopies)
{
    const QString disk = tmp.path() + "/usb";
    QDir().mkpath(disk);
    open("branch", "02", disk);
    addBranchSales();
    w->FormActivate();
    dialogs->answerConfirm(true);
    w->bbUploadClick();
    EXPECT_EQ(dialogs->messages(), QStringList {Uploaded});
    for (const QString &folder : {dataDir("branch") + "/ShiftFiles", disk})
        for (const char *name : {"0002Sales12.db", "0002Items12.db"})
            EXPECT_TRUE(QFile::exists(folder + "/" + name)) << folder.toStdString() << name;

    // The exchange files are plain: another branch reads them without the table password.
    db::Connection sales, items;
    for (auto [con, file] : {std::pair {&sales, "Tr_Sales.db"}, {&items, "Tr_Items.db"}}) {
        con->setConnectPath(dataDir("branch"));
        con->setFileName(file);
        con->setEncrypted(false);
    }
    db::Query q(&sales);
    q.setSql("Select TRANSTYPE, TRANSNO From Tr_Sales Order By TRANSTYPE, TRANSNO");
    q.open();
    QStringList docs;
    for (q.first(); !q.eof(); q.next())
        docs << q.fields()[0]->asString() + q.fields()[1]->asString();
    EXPECT_EQ(docs, (QStringList {"CRN3", "CSL7", "INV9"}));
    db::Query l(&items);
    l.setSql("Select Count(*), Sum(QUANTITY) From Tr_Items");
    l.open();
    EXPECT_EQ(l.fields()[0]->asInteger(), 4);
    EXPECT_DOUBLE_EQ(l.fields()[1]->asFloat(), 6);
}

TEST_F(fmTransTest, DownloadPostsTheBranchDocumentsOnceAsHeadOfficeSales)
{
    uploadAndCarry();
    EXPECT_TRUE(w->salesPath().endsWith("/0002Sales12.db"));
    w->bbDownloadClick();
    EXPECT_EQ(dialogs->messages(), QStringList {Downloaded});
    dialogs->clear();

    EXPECT_EQ(count("RvSales"), 3);
    for (const char *type : {"CSL", "CRN", "INV"}) {
        SCOPED_TRACE(type);
        const QString branchNo = type == QLatin1String("CSL") ? "7"
            : type == QLatin1String("CRN")                    ? "3"
                                                              : "9";
        EXPECT_EQ(count("RvSales", "TRANSTYPE = :t And DNOTENO = :n And TRANSNO <> ''",
                      {type, branchNo}),
            1);
    }
    EXPECT_EQ(count("Rvitems", "UPDATED = 1"), 4);
    EXPECT_EQ(count("Rvitems i Join RvSales s On s.LINENO = i.LINENO And s.TRANSTYPE = "
                    "i.TRANSTYPE And s.TRANSNO = i.INV_NO"),
        4);
    EXPECT_DOUBLE_EQ(onHand("P1"), 10 - 2 - 1);
    EXPECT_DOUBLE_EQ(onHand("SER"), 10 + 2 - 1);
    EXPECT_EQ(unit(1001), "A");
    EXPECT_EQ(unit(1002), "A");
    EXPECT_EQ(unit(1003), "S");
    EXPECT_EQ(unit(1004), "A");
    expectHeadersWorthTheirLines();

    // Downloaded again, the pair imports nothing and says so.
    const QStringList before = snapshot();
    w->bbDownloadClick();
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages()[0].startsWith("Nothing was imported"))
        << dialogs->messages()[0].toStdString();
    EXPECT_EQ(snapshot(), before);
}

// A downloaded document is dated as its branch row is, with the date and time the branch gave
// it or none, never with the head office's clock as it posts.
TEST_F(fmTransTest, ADownloadedDocumentKeepsItsBranchDateAndTime)
{
    uploadAndCarry();
    changePair(
        "0002Sales12.db", {"Update Tr_Sales Set TRANSTIME = '08:15:00' Where TRANSNO = '7'"});
    w->bbDownloadClick();
    EXPECT_EQ(dialogs->messages(), QStringList {Downloaded});
    EXPECT_EQ(count("RvSales", "TRANSDATE = '2026-12-10'"), 3);
    EXPECT_EQ(count("RvSales", "TRANSTYPE = 'CSL' And TRANSTIME = '08:15:00'"), 1);
    EXPECT_EQ(count("RvSales", "TRANSTYPE <> 'CSL' And IfNull(TRANSTIME, '') = ''"), 2);
}

// A document of another shift in the pair is not imported and is named in the result, whether
// the shift's own documents are imported with it or not.
TEST_F(fmTransTest, ADocumentOfAnotherShiftIsNamedNeverDroppedInSilence)
{
    uploadAndCarry();
    // The cash sale 7 again as sale 6 of shift 11, with its line.
    changePair("0002Sales12.db",
        {"Insert Into Tr_Sales Select * From Tr_Sales Where TRANSNO = '7'",
            "Update Tr_Sales Set TRANSNO = '6', SHIFTNO = 11 Where rowid = (Select Max(rowid) "
            "From Tr_Sales)"});
    changePair("0002Items12.db",
        {"Insert Into Tr_Items Select * From Tr_Items Where INV_NO = '7'",
            "Update Tr_Items Set INV_NO = '6' Where rowid = (Select Max(rowid) From Tr_Items)"});
    const QString named = "\r1 document(s) of another shift were not imported: CSL 6 of shift 11.";
    // The download shows how many of the shift's documents are posted, then hides its bar.
    QList<int> shown;
    QObject::connect(w->pbDownload, &QProgressBar::valueChanged, [&](int v) { shown << v; });
    w->bbDownloadClick();
    EXPECT_EQ(dialogs->messages(), QStringList {Downloaded + named});
    EXPECT_EQ(shown, (QList<int> {0, 1, 2, 3}));
    EXPECT_EQ(w->pbDownload->maximum(), 3);
    EXPECT_TRUE(w->pbDownload->isHidden());
    expectShiftImported();
    dialogs->clear();
    w->bbDownloadClick();
    EXPECT_EQ(dialogs->messages(),
        QStringList {"Nothing was imported: the 3 document(s) of shift 12 had been imported "
                     "before."
            + named});
}

// A file of the pair holding a view in its table's place (a few bytes standing for millions of
// rows) or a trigger is refused before a row is read; nothing is written.
TEST_F(fmTransTest, AViewOrATriggerInThePairIsRefusedBeforeARowIsRead)
{
    struct Case
    {
        const char *file;
        QStringList sql;
        QString fault;
    };
    const Case cases[] = {
        {"0002Items12.db",
            {"Alter Table Tr_Items Rename To Kept",
                "Create View Tr_Items As With Recursive n(i) As (Select 1 Union All Select i + 1 "
                "From n Where i < 3000000) Select Kept.* From Kept, n"},
            "holds the view Tr_Items, which no exchange file has."},
        {"0002Sales12.db",
            {"Create Trigger Wipe After Update On Tr_Sales Begin Delete From Tr_Sales; End"},
            "holds the trigger Wipe, which no exchange file has."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        uploadAndCarry();
        const QStringList before = snapshot();
        {
            db::Connection file;
            file.setConnectPath(dataDir("office"));
            file.setFileName(c.file);
            file.setEncrypted(false);
            file.open();
            for (const QString &sql : c.sql)
                file.database().exec(sql);
        }
        w->bbDownload->click();
        ASSERT_EQ(dialogs->messages().size(), 1);
        EXPECT_EQ(dialogs->messages()[0],
            dataDir("office") + "/" + c.file + " is not a shift exchange file: it " + c.fault);
        EXPECT_EQ(snapshot(), before);
        dialogs->clear();
        close();
        QDir(tmp.path() + "/office").removeRecursively();
        QDir(tmp.path() + "/branch").removeRecursively();
    }
}

// Both ends driven as a user does: the shift and warehouse typed over what the window
// proposes, Upload clicked at the branch (no disk), Download clicked at the head office; the
// head office's stock moves by the branch's sales and each posting's ledger balances.
TEST_F(fmTransTest, UploadAndDownloadAreTypedAndClicked)
{
    open("branch", "02");
    addBranchSales();
    test::showActive(*w);
    retype(w->txtShiftno, "12");
    dialogs->answerNo(); // "Have you Inserted a Formated Disk in Drive A ??"
    test::click(w->bbUpload);
    ASSERT_EQ(dialogs->messages(), QStringList {Uploaded});
    dialogs->clear();
    QDir().mkpath(dataDir("office"));
    for (const char *name : {"0002Sales12.db", "0002Items12.db"})
        ASSERT_TRUE(QFile::copy(
            dataDir("branch") + "/ShiftFiles/" + name, dataDir("office") + "/" + name));

    open("office", "Z");
    test::setShift(*dmRivex, 3);
    test::showActive(*w);
    retype(w->txtWhouse, "0002");
    retype(w->txtShiftno, "12");
    test::click(w->bbDownload);
    EXPECT_EQ(dialogs->messages(), QStringList {Downloaded});
    EXPECT_EQ(count("RvSales"), 3);
    EXPECT_DOUBLE_EQ(onHand("P1"), 10 - 2 - 1);
    EXPECT_DOUBLE_EQ(onHand("SER"), 10 + 2 - 1);
    EXPECT_EQ(unit(1003), "S");
    EXPECT_LEDGER_BALANCED(dm->dbRivex);
}

// Drive "A:" with no folder standing for it: the upload's copy to it and a download from it are
// refused alike, with one message, and the download reads and writes nothing. With a removable
// folder, "A:" typed as the path is that folder.
TEST_F(fmTransTest, ADriveThatNoFolderStandsForIsRefusedAlike)
{
    const QString noFolder = "No folder stands for Drive A: the files were not copied !!!";
    open("branch", "02");
    addBranchSales();
    test::showActive(*w);
    dialogs->answerYes(); // "Have you Inserted a Formated Disk in Drive A ??"
    test::click(w->bbUpload);
    EXPECT_EQ(dialogs->messages(), QStringList {noFolder});
    dialogs->clear();
    const QString disk = tmp.path() + "/usb";
    QDir().mkpath(disk);
    for (const char *name : {"0002Sales12.db", "0002Items12.db"})
        ASSERT_TRUE(QFile::copy(dataDir("branch") + "/ShiftFiles/" + name, disk + "/" + name));

    open("office", "Z");
    test::setShift(*dmRivex, 3);
    test::showActive(*w);
    retype(w->txtWhouse, "0002");
    retype(w->txtShiftno, "12");
    const QStringList before = snapshot();
    const QStringList files = QDir(tmp.path() + "/office").entryList(QDir::AllEntries);
    dialogs->clear();
    retype(w->txtPath, "A:\\");
    test::click(w->bbDownload);
    QStringList said = dialogs->messages();
    EXPECT_FALSE(said.isEmpty());
    said.removeDuplicates();
    EXPECT_EQ(said, QStringList {noFolder});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(QDir(tmp.path() + "/office").entryList(QDir::AllEntries), files);
    EXPECT_EQ(
        QDir(tmp.path() + "/office/station").entryList({"A:*"}, QDir::AllEntries), QStringList());

    open("office", "Z", disk);
    test::setShift(*dmRivex, 3);
    test::showActive(*w);
    retype(w->txtWhouse, "0002");
    retype(w->txtShiftno, "12");
    retype(w->txtPath, "a:");
    dialogs->clear();
    test::click(w->bbDownload);
    EXPECT_EQ(dialogs->messages(), QStringList {Downloaded});
    EXPECT_EQ(count("RvSales"), 3);
    EXPECT_LEDGER_BALANCED(dm->dbRivex);
}

TEST_F(fmTransTest, AFailureDuringTheDownloadLeavesTheHeadOfficeAsItWas)
{
    uploadAndCarry();
    const QStringList before = snapshot();
    FaultVfs::arm(dataDir("office"), 2, 13 /* the disk is full */);
    ui::handled([&] { w->bbDownloadClick(); });
    FaultVfs::disarm();
    EXPECT_TRUE(FaultVfs::fired());
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_NE(dialogs->messages()[0], Downloaded);
    EXPECT_EQ(snapshot(), before);
    dialogs->clear();
    // Nothing half done stands in the way of the next try.
    w->bbDownloadClick();
    EXPECT_EQ(dialogs->messages(), QStringList {Downloaded});
    EXPECT_EQ(count("RvSales"), 3);
}

// Typed values that are no warehouse or no whole number never reach a file name.
TEST_F(fmTransTest, InputsAreCheckedBeforeAnyFileIsTouched)
{
    struct Case
    {
        const char *till, *warehouse, *shift, *message;
    };
    const Case cases[] = {
        {"02", "0002", "", "Some information is missing in the Text Boxes Above !!!"},
        {"Z", "", "12", "Some information is missing in the Text Boxes Above !!!"},
        {"02", "../x", "12", "The warehouse ../X is not on file."},
        {"Z", "../x", "12", "The warehouse ../X is not on file."},
        {"02", "0002", "12;x", "The shift number 12;x is not a whole number."},
        {"Z", "0002", "12;x", "The shift number 12;x is not a whole number."},
        {"Z", "0009", "12", "The warehouse 0009 is not on file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.till) + " " + c.warehouse + " " + c.shift);
        open(c.till == QLatin1String("Z") ? "office" : "branch", c.till);
        w->FormActivate();
        dialogs->clear();
        w->txtWhouse->setText(c.warehouse);
        w->txtShiftno->setText(c.shift);
        if (c.till == QLatin1String("Z"))
            w->bbDownloadClick();
        else
            w->bbUploadClick();
        EXPECT_EQ(dialogs->messages(), QStringList {c.message});
        const QDir data(dataDir(c.till == QLatin1String("Z") ? "office" : "branch"));
        EXPECT_EQ(data.entryList({"Tr_*", "*Sales*", "*Items*"}, QDir::Files), QStringList());
        EXPECT_FALSE(data.exists("ShiftFiles"));
        EXPECT_FALSE(QDir(tmp.path() + "/branch/x").exists());
    }
}

TEST_F(fmTransTest, AFailedCopyIsReportedAndNeverCalledAnUpload)
{
    // The removable-media folder names a file, so nothing can be copied into it.
    const QString notAFolder = tmp.path() + "/usb";
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    open("branch", "02", notAFolder);
    addBranchSales();
    w->FormActivate();
    dialogs->answerConfirm(true);
    w->bbUploadClick();
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages()[0].startsWith("Cannot copy "))
        << dialogs->messages()[0].toStdString();
}

TEST_F(fmTransTest, AFileThatIsNotADatabaseOrARowThatFailsItsCheckImportsNothing)
{
    uploadAndCarry();
    const QStringList before = snapshot();
    // A line of a product the head office does not have in the branch's warehouse.
    {
        db::Connection items;
        items.setConnectPath(dataDir("office"));
        items.setFileName("0002Items12.db");
        items.setEncrypted(false);
        db::Query q(&items);
        q.setSql(
            "Update Tr_Items Set PROD_CODE = 'GHOST' Where INV_NO = '9' And PROD_CODE = 'P1'");
        q.execSql();
    }
    ui::handled([&] { w->bbDownloadClick(); });
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages()[0].contains("product GHOST is not in warehouse 0002"))
        << dialogs->messages()[0].toStdString();
    EXPECT_EQ(snapshot(), before);
    dialogs->clear();

    QFile junk(dataDir("office") + "/0002Sales12.db");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    ui::handled([&] { w->bbDownloadClick(); });
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages()[0].contains("is not a shift exchange file"))
        << dialogs->messages()[0].toStdString();
    EXPECT_EQ(snapshot(), before);
}

// A branch file changed as a damaged or hostile source would change it: the check reads the
// rows the import posts, in this program's terms (its types and comparisons, text trimmed as
// stored), whatever types or collations the file declares. A row it cannot take refuses the
// file, naming it and the row, and changes nothing; a file it takes posts exactly the shift.
TEST_F(fmTransTest, AValueThatIsNotWhatItsColumnHoldsRefusesTheWholeFile)
{
    // The file's own declaration of a column replaced, its rows kept.
    const auto redeclare
        = [](const char *table, const char *column, const char *declaration, const char *update) {
              return QStringList {
                  QStringLiteral("Redeclare %1 %2 %3").arg(table, column, declaration), update};
          };
    struct Case
    {
        const char *file;
        QStringList sql;
        const char *fault; // null: the file imports
    };
    const Case cases[] = {
        {"0002Items12.db", {"Update Tr_Items Set QUANTITY = 'abc' Where INV_NO = '7'"},
            "QUANTITY is not a number"},
        {"0002Items12.db", {"Update Tr_Items Set UNIT_PRICE = x'01' Where INV_NO = '9'"},
            "UNIT_PRICE is not a number"},
        {"0002Sales12.db", {"Update Tr_Sales Set TRANSDATE = 'soon' Where TRANSNO = '3'"},
            "TRANSDATE is not a date or time"},
        {"0002Items12.db",
            {"Update Tr_Items Set WHOUSE = '9999' Where INV_NO = '9' And PROD_CODE = 'SER'"},
            "the line is in warehouse 9999, not in 0002"},
        {"0002Sales12.db", {"Insert Into Tr_Sales Select * From Tr_Sales Where TRANSNO = '9'"},
            "(document 9): INV 9 appears twice in the file"},
        {"0002Items12.db", {"Update Tr_Items Set QUANTITY = NULL Where INV_NO = '7'"},
            "(document 7): QUANTITY is missing"},
        {"0002Items12.db",
            {"Update Tr_Items Set QUANTITY = -3 Where INV_NO = '9' And PROD_CODE = 'P1'"},
            "(document 9): QUANTITY -3 is negative"},
        {"0002Items12.db",
            {"Update Tr_Items Set UNIT_PRICE = 1e300 Where INV_NO = '9' And PROD_CODE = 'P1'"},
            "(document 9): UNIT_PRICE 1e+300 is beyond 1e+12"},
        {"0002Sales12.db", {"Update Tr_Sales Set CUSTNO = '../../x' Where TRANSNO = '9'"},
            "(document 9): CUSTNO is longer than 6 characters"},
        {"0002Sales12.db", {"Update Tr_Sales Set CUSTNO = 'NOBODY' Where TRANSNO = '9'"},
            "(document 9): customer NOBODY is not on file"},
        // Amounts in another currency are divided by its rate.
        {"0002Sales12.db", {"Update Tr_Sales Set TCURRENCY = 'XYZ' Where TRANSNO = '9'"},
            "(document 9): currency XYZ is not on file"},
        {"0002Sales12.db", {"Update Tr_Sales Set TCURR_RATE = -1 Where TRANSNO = '9'"},
            "(document 9): TCURR_RATE -1 is no exchange rate"},
        {"0002Sales12.db", {"Update Tr_Sales Set TCURR_RATE = 0 Where TRANSNO = '9'"}, nullptr},
        // A line's number with a blank after it is the document's number as stored; one held
        // as bytes is no number at all.
        {"0002Items12.db",
            {"Update Tr_Items Set INV_NO = '9 ' Where INV_NO = '9' And PROD_CODE = 'SER'"},
            nullptr},
        {"0002Items12.db",
            {"Update Tr_Items Set INV_NO = Cast('9' As Blob) Where INV_NO = '9' And PROD_CODE = "
             "'SER'"},
            "row 4 of 0002Items12.db (document 9): INV_NO is not text"},
        // A line break after a code is trimmed away as the code is stored; one inside refuses.
        {"0002Items12.db",
            {"Update Tr_Items Set PROD_CODE = PROD_CODE || char(13, 10) Where INV_NO = '9'"},
            nullptr},
        {"0002Sales12.db",
            {"Update Tr_Sales Set CUSTNO = CUSTNO || char(13, 10) Where TRANSNO = '9'"}, nullptr},
        {"0002Items12.db",
            {"Update Tr_Items Set PROD_CODE = 'P' || char(13) || '1' Where INV_NO = '7'"},
            "(document 7): PROD_CODE holds a control character"},
        // Types compared as this program compares them, not under the file's collation.
        {"0002Items12.db",
            redeclare("Tr_Items", "TRANSTYPE", "TEXT COLLATE NOCASE",
                "Update Tr_Items Set TRANSTYPE = 'inv', QUANTITY = -3 Where INV_NO = '9' And "
                "PROD_CODE = 'P1'"),
            "(document 9): TRANSTYPE 'inv' is not a cash sale, invoice or credit note"},
        {"0002Sales12.db",
            redeclare("Tr_Sales", "TRANSTYPE", "TEXT COLLATE NOCASE",
                "Update Tr_Sales Set TRANSTYPE = 'inv' Where TRANSNO = '9'"),
            "row 3 of 0002Sales12.db (document 9): TRANSTYPE 'inv' is not a cash sale"},
        {"0002Sales12.db", {"Update Tr_Sales Set TRANSTYPE = 'inv' Where TRANSNO = '9'"},
            "(document 9): TRANSTYPE 'inv' is not a cash sale"},
        // A line number the file keeps as text still links the line, which is then checked.
        {"0002Items12.db",
            redeclare("Tr_Items", "LINENO", "",
                "Update Tr_Items Set LINENO = LINENO || '.0', DISC = 250 Where INV_NO = '9' And "
                "PROD_CODE = 'P1'"),
            "(document 9): DISC 250 is not a percentage"},
        // Every line belongs to a document of the file, every document of the shift has lines.
        {"0002Items12.db",
            {"Update Tr_Items Set INV_NO = '99' Where INV_NO = '9' And PROD_CODE = 'SER'"},
            "(document 99): the line belongs to no document of 0002Sales12.db"},
        {"0002Items12.db", {"Delete From Tr_Items Where INV_NO = '7'"},
            "of 0002Sales12.db (document 7): no line of 0002Items12.db belongs to the document"},
        // The rows are read again by their row numbers when they are posted: a column that
        // would stand in for those numbers refuses the file.
        {"0002Items12.db", {"Alter Table Tr_Items Add Column OID Integer"},
            "a column of 0002Items12.db is named OID"},
        {"0002Sales12.db", {"Alter Table Tr_Sales Add Column _rowid_ Integer Default 1"},
            "a column of 0002Sales12.db is named _rowid_"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.join("; ").toStdString());
        expectChangedPair(c.file, c.sql, c.fault);
    }
}

// A serialised product's line moves exactly its quantity of named units, each in the state the
// move starts from: in stock in the branch's warehouse to be sold, sold to come back. The head
// office holds units 1001 and 1002 sold, 1003 to 1005 in stock.
TEST_F(fmTransTest, ASerialisedLineMovesItsQuantityOfUnitsEachInTheStateItLeaves)
{
    struct Case
    {
        const char *sql;
        const char *fault;
    };
    const Case cases[] = {
        {"Update Tr_Items Set TOSERIALNO = 1001 Where INV_NO = '3'",
            "row 1 of 0002Items12.db (document 3): the serial numbers 1001 to 1001 of the "
            "serialised product SER are 1 unit(s), not its quantity 2"},
        {"Update Tr_Items Set SERIALNO = 0, TOSERIALNO = 0 Where INV_NO = '9' And PROD_CODE = "
         "'SER'",
            "(document 9): the serial numbers 0 to 0 of the serialised product SER are 0 "
            "unit(s), not its quantity 1"},
        {"Update Tr_Items Set SERIALNO = 5555, TOSERIALNO = 5555 Where INV_NO = '9' And "
         "PROD_CODE = 'SER'",
            "(document 9): the serial numbers 5555 to 5555 of SER are not all in stock in "
            "warehouse 0002"},
        {"Update Tr_Items Set SERIALNO = 1003, TOSERIALNO = 1004 Where INV_NO = '3'",
            "row 1 of 0002Items12.db (document 3): the serial numbers 1003 to 1004 of SER are "
            "not all sold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        expectChangedPair("0002Items12.db", {c.sql}, c.fault);
    }
}

// A line added to a document or taken out of it while the download posts the shift (here as
// soon as the first document is posted) refuses the pair as a changed value does: nothing of it
// is imported, and the pair imports whole once it stands still.
TEST_F(fmTransTest, ALineAddedOrRemovedWhileTheDownloadPostsRefusesThePair)
{
    struct Case
    {
        const char *sql;
        QString message;
    };
    const Case cases[] = {
        {"Insert Into Tr_Items Select * From Tr_Items Where INV_NO = '9' And PROD_CODE = 'P1'",
            "Nothing was imported: 0002Items12.db changed while it was read: INV 9 has 3 "
            "line(s), 2 when it was checked."},
        {"Delete From Tr_Items Where INV_NO = '9' And PROD_CODE = 'SER'",
            "Nothing was imported: row 4 of 0002Items12.db (document 9): the file changed while "
            "it was read."},
        {"Insert Into Tr_Items Select * From Tr_Items Where INV_NO = '7'",
            "Nothing was imported: 0002Items12.db changed while it was read: CSL 7 has 2 "
            "line(s), 1 when it was checked."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        uploadAndCarry();
        const QStringList before = snapshot();
        bool changed = false;
        const QMetaObject::Connection hook
            = QObject::connect(w->pbDownload, &QProgressBar::valueChanged, [&](int done) {
                  if (done == 1 && !changed) {
                      changed = true;
                      changePair("0002Items12.db", {c.sql});
                  }
              });
        test::click(w->bbDownload);
        QObject::disconnect(hook);
        EXPECT_TRUE(changed);
        EXPECT_EQ(dialogs->messages(), QStringList {c.message});
        EXPECT_EQ(snapshot(), before);
        dialogs->clear();
        test::click(w->bbDownload);
        EXPECT_EQ(dialogs->messages(), QStringList {Downloaded});
        expectShiftImported();
        removeSites();
    }
}

// A document the posting refuses (its sales account taken out of the head office's chart) is
// named as the branch numbered it, never by the number the head office would have given it,
// and the message says that nothing was imported.
TEST_F(fmTransTest, ADocumentThePostingRefusesIsNamedAsTheBranchNumberedIt)
{
    uploadAndCarry();
    ASSERT_TRUE(dm->taAccCharts.locate("ACCOUNTNO", {"4000"}));
    dm->taAccCharts.remove();
    const QStringList before = snapshot();
    test::click(w->bbDownload);
    EXPECT_EQ(dialogs->messages(),
        QStringList {"Nothing was imported: CRN 3 (row 1 of 0002Sales12.db) was not posted: its "
                     "ledger account 4000 is not in the chart of accounts."});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count("RvSales"), 0);
}

// A branch's line is rounded to the cash step, as the head office's till setup asks, only in the
// local currency; either way its document is worth what its lines store.
TEST_F(fmTransTest, ABranchLineIsRoundedToTheCashStepInTheLocalCurrencyOnly)
{
    const struct
    {
        const char *currency;
        double total; // cash sale 7: two of P1 at 1.02
    } cases[] = {{"LOC", 2.05}, {"USD", 2.04}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.currency);
        uploadAndCarry();
        test::setStationValues(*dm, {{"CLOCKPRN", true}});
        ASSERT_TRUE(dm->Station.roundsCash);
        if (!dm->taCurrency.locate("CODE", {"USD"})) {
            dm->taCurrency.append();
            dm->taCurrency.fieldByName(u"CODE")->setValue("USD");
            dm->taCurrency.fieldByName(u"CUR_RATE")->setValue(100.0);
            dm->taCurrency.post();
        }
        changePair("0002Items12.db", {"Update Tr_Items Set UNIT_PRICE = 1.02 Where INV_NO = '7'"});
        changePair("0002Sales12.db",
            {QStringLiteral("Update Tr_Sales Set TCURRENCY = '%1', TCURR_RATE = 100 Where "
                            "TRANSNO = '7'")
                    .arg(c.currency)});
        w->bbDownload->click();
        EXPECT_EQ(dialogs->messages(), QStringList {Downloaded});
        dialogs->clear();
        EXPECT_NEAR(value("Select i.AMOUNTINCL From Rvitems i Join RvSales s On s.LINENO = "
                          "i.LINENO And s.TRANSTYPE = i.TRANSTYPE Where s.DNOTENO = '7' And "
                          "s.TRANSTYPE = 'CSL'")
                        .toDouble(),
            c.total, 0.001);
        EXPECT_NEAR(value("Select TRANSNET From RvSales Where DNOTENO = '7' And TRANSTYPE = 'CSL'")
                        .toDouble(),
            c.total, 0.001);
        expectHeadersWorthTheirLines();
        close();
        QDir(tmp.path() + "/office").removeRecursively();
        QDir(tmp.path() + "/branch").removeRecursively();
    }
}

} // namespace
} // namespace test
