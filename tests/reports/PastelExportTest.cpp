#include "reports/PastelExport.h"

#include "PastelFixture.h"

#include "backoffice/BackOffice.h"
#include "backoffice/BackofficeTestSupport.h"
#include "pos/EdPassWord.h"
#include "pos/PrintDlg.h"
#include "pos/ReportSelector.h"
#include "pos/VendraMain.h"
#include "reports/RptPastel.h"
#include "reports/RptPastel2.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// A strict reader of the batch layout: records end with CR LF; every value opens and closes
// with a double quote, a quote inside it doubled; values are separated by single commas. Gives
// the records, or sets `error` to where the text breaks the layout.
QList<QStringList> readStrictCsv(const QByteArray &bytes, QString &error)
{
    const QString text = QString::fromLatin1(bytes);
    QList<QStringList> records;
    QStringList record;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            error = QString("value not quoted at %1").arg(i);
            return records;
        }
        QString value;
        for (++i;; ++i) {
            if (i >= text.size()) {
                error = "unterminated value";
                return records;
            }
            if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                value += '"';
                ++i;
            } else if (text[i] == '"') {
                ++i;
                break;
            } else if (text[i] == '\r' || text[i] == '\n') {
                error = QString("line break inside a value at %1").arg(i);
                return records;
            } else {
                value += text[i];
            }
        }
        record << value;
        if (text.mid(i, 2) == "\r\n") {
            records << record;
            record.clear();
            i += 2;
        } else if (i < text.size() && text[i] == ',') {
            ++i;
        } else {
            error = QString("no comma or CR LF after a value at %1").arg(i);
            return records;
        }
    }
    if (!record.isEmpty())
        error = "last line not ended by CR LF";
    return records;
}

class PastelExportTest : public test::PastelFixture
{
protected:
    void SetUp() override
    {
        PastelFixture::SetUp();
        fmPastelRpt = new TfmPastelRpt;
        fmPastelRpt2 = new TfmPastelRpt2;
        PastelExport = new TPastelExport;
        PastelExport->SaveDialog().setDirectory(tmp.path());
    }
    void TearDown() override
    {
        test::dropGlobals(PastelExport, fmPastelRpt2, fmPastelRpt);
        PastelFixture::TearDown();
    }

    // The save dialog confirmed with this file name (inside the temporary folder), after the
    // name it proposed was noted.
    void saveAs(const QString &name)
    {
        dialogs->answerModal(ui::mrOk, [this, name](QDialog &d) {
            auto &dialog = dynamic_cast<QFileDialog &>(d);
            proposed << QFileInfo(dialog.selectedFiles().value(0)).fileName();
            dialog.selectFile(tmp.filePath(name));
        });
    }
    void cancel()
    {
        dialogs->answerModal(ui::mrCancel, [this](QDialog &d) {
            proposed
                << QFileInfo(dynamic_cast<QFileDialog &>(d).selectedFiles().value(0)).fileName();
        });
    }
    void run(ShiftSelection &selector)
    {
        ui::handled([&] { PastelExport->bbPastelClick(selector); });
    }
    void run(const QString &shiftText)
    {
        ShiftSelection selector {false, shiftText};
        run(selector);
    }

    QString path(const QString &name) const { return tmp.filePath(name); }
    // A written file's lines, each checked against the layout: 18 quoted values, CR LF.
    QStringList checkedLines(const QString &name)
    {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return {"<" + name + " missing>"};
        const QByteArray bytes = f.readAll();
        QString error;
        const QList<QStringList> records = readStrictCsv(bytes, error);
        EXPECT_TRUE(error.isEmpty()) << name.toStdString() << ": " << error.toStdString();
        for (const QStringList &r : records)
            EXPECT_EQ(r.size(), 18) << r.join('|').toStdString();
        return QString::fromLatin1(bytes).split("\r\n", Qt::SkipEmptyParts);
    }

    QStringList proposed;
};

// The export as its user reaches it: the main window of a manager (level 9, every menu right),
// its Back Office page, the manager's menu behind its password "BOSS", and there "Reports" with
// the selector and "Pastel Link". Shift 7 is the current shift.
class PastelLinkTest : public PastelExportTest
{
protected:
    void SetUp() override
    {
        PastelExportTest::SetUp();
        windows.make(fmPassword);
        windows.make(fmPrintDlg);
        dmRivex->taSystemId.edit();
        dmRivex->taSystemId.fieldByName(u"SHIFTNO")->setValue(7);
        dmRivex->taSystemId.fieldByName(u"MPASSWORD")->setValue(test::hashOf("BOSS"));
        dmRivex->taSystemId.post();
        QList<int> every;
        for (int n = 1; n <= 50; ++n)
            every << n;
        test::addUser("MGR", "MINE", "The Manager", every);
        gUserCode = "MGR";
        gUserLevel = 9;
        dialogs->answerNo(); // "Maximise Screen ?"
        main = std::make_unique<TVendraMain>();
        VendraMain = main.get();
        AttachBackOffice();
        // As the program wires it.
        BackOffice->setCommand(&TBackOffice::bbPastel, [] { PastelExport->bbPastelClick(); });
        BackOffice->ApplyMenuRights();
        main->FormActivate();
    }
    void TearDown() override
    {
        DetachBackOffice();
        VendraMain = nullptr;
        main.reset();
        windows.dropAll();
        gBackOfficeActive = false;
        PastelExportTest::TearDown();
    }

    // The Back Office tab clicked, the manager's menu opened with its password typed, and
    // "Reports" clicked: the selector stands on the current shift.
    void openManagerReports()
    {
        test::showActive(*main);
        QTabBar *tabs = main->MPages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(main->MPages->currentIndex(), 1);
        dialogs->answerModal(ui::mrOk,
            [](QDialog &) { test::typeInto(fmPassword->Password, "boss", Qt::Key_Return); });
        test::click(BackOffice->sbManager);
        test::click(BackOffice->sbM10);
        ASSERT_TRUE(ReportSelector->pnSelector->isVisible());
        ASSERT_TRUE(BackOffice->bbPastel->isVisible());
        ASSERT_TRUE(BackOffice->bbPastel->isEnabled());
    }
    // A shift number typed over the selector's text.
    static void typeShift(const QString &shift)
    {
        QLineEdit *edit = ReportSelector->txtFromDate;
        test::click(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        test::typeInto(edit, shift);
    }
    static void clickPastelLink() { test::click(BackOffice->bbPastel); }

    std::unique_ptr<TVendraMain> main;
    test::GlobalWindows windows; // dropped by TearDown
};

TEST_F(PastelLinkTest, TheThreeFilesOfAShift)
{
    openManagerReports();
    EXPECT_EQ(ReportSelector->txtFromDate->text(), "7");
    saveAs("PLSales7.csv");
    saveAs("PLPurchases7.csv");
    saveAs("PLCashbook7.csv");
    clickPastelLink();
    EXPECT_EQ(proposed, QStringList({"PLSales7.csv", "PLPurchases7.csv", "PLCashbook7.csv"}));
    test::expectGoldenLines(checkedLines("PLSales7.csv"), "pastel", "PLSales7.csv");
    test::expectGoldenLines(checkedLines("PLPurchases7.csv"), "pastel", "PLPurchases7.csv");
    test::expectGoldenLines(checkedLines("PLCashbook7.csv"), "pastel", "PLCashbook7.csv");
    EXPECT_EQ(dialogs->messages(),
        QStringList({"Sales File Created Successfully !!\n3 line(s) of the shift were left out: "
                     "their cashier, product, group, sub-group, warehouse or customer is not on "
                     "file.",
            "Purchases File Created Successfully !!\n1 line(s) of the shift were left out: "
            "their cashier, product, group, sub-group, warehouse or supplier is not on file.",
            "Cashbook File Created Successfully !!\n1 receipt(s) of the shift were left out: "
            "their customer is not on file."}));
    EXPECT_EQ(gExportPurchases, 1);
}

TEST_F(PastelLinkTest, AShiftWithoutRowsWritesNoFile)
{
    openManagerReports();
    typeShift("99");
    saveAs("PLSales99.csv");
    saveAs("PLPurchases99.csv");
    saveAs("PLCashbook99.csv");
    clickPastelLink();
    EXPECT_EQ(proposed, QStringList({"PLSales99.csv", "PLPurchases99.csv", "PLCashbook99.csv"}));
    EXPECT_EQ(dialogs->messages(),
        QStringList({"Sales File Not Created!! No Records Found !!",
            "Purchases File Not Created!! No Records Found !!",
            "Cashbook File Not Created!! No Records Found !!"}));
    for (const char *name : {"PLSales99.csv", "PLPurchases99.csv", "PLCashbook99.csv"})
        EXPECT_FALSE(QFile::exists(path(name))) << name;
}

// A cancelled dialog skips its file only; a name typed without extension gets ".csv"; an
// existing file is replaced.
TEST_F(PastelExportTest, CancelSkipsOneFileTheDialogAddsCsv)
{
    {
        QFile old(path("cash.csv"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    cancel();
    saveAs("purchases");
    saveAs("cash.csv");
    run("7");
    EXPECT_FALSE(QFile::exists(path("PLSales7.csv")));
    EXPECT_EQ(checkedLines("purchases.csv").size(), 2);
    EXPECT_EQ(checkedLines("cash.csv").size(), 2);
    EXPECT_EQ(dialogs->messages().size(), 2);
}

// "Date" chosen on the selector: the current shift goes out, and the selector keeps its period.
// Then "Shift" again with the edit emptied: the current shift, written back into the edit.
TEST_F(PastelLinkTest, DateModeOrAnEmptyShiftExportsTheCurrentShift)
{
    openManagerReports();
    test::click(ReportSelector->rbDate);
    ASSERT_TRUE(ReportSelector->txttoDate->isVisible());
    const QString from = ReportSelector->txtFromDate->text();
    cancel();
    cancel();
    cancel();
    clickPastelLink();
    EXPECT_EQ(proposed, QStringList({"PLSales7.csv", "PLPurchases7.csv", "PLCashbook7.csv"}));
    EXPECT_EQ(ReportSelector->txtFromDate->text(), from);

    proposed.clear();
    test::click(ReportSelector->rbShift);
    typeShift("");
    ASSERT_TRUE(ReportSelector->txtFromDate->text().isEmpty());
    saveAs("PLSales7.csv");
    cancel();
    cancel();
    clickPastelLink();
    EXPECT_EQ(proposed, QStringList({"PLSales7.csv", "PLPurchases7.csv", "PLCashbook7.csv"}));
    EXPECT_EQ(ReportSelector->txtFromDate->text(), "7");
    test::expectGoldenLines(checkedLines("PLSales7.csv"), "pastel", "PLSales7.csv");
    EXPECT_EQ(dmRivex->Station.shiftNo, 7);
}

// The shift: the typed number in shift mode, whatever the user's level; the current shift in
// date mode or when nothing is typed (which fills the edit).
TEST_F(PastelExportTest, TheShiftComesFromTheSelector)
{
    gUserLevel = 5;
    const struct
    {
        bool byDate;
        const char *typed, *after, *proposed;
    } cases[] = {{false, "99", "99", "PLSales99.csv"}, {false, "", "7", "PLSales7.csv"},
        {true, "01/01/2024", "01/01/2024", "PLSales7.csv"}, {false, " 6", " 6", "PLSales6.csv"}};
    for (const auto &c : cases) {
        proposed.clear();
        cancel();
        cancel();
        cancel();
        ShiftSelection selector {c.byDate, c.typed};
        run(selector);
        EXPECT_EQ(selector.fromText, c.after);
        EXPECT_EQ(proposed.value(0), c.proposed) << c.typed;
        EXPECT_EQ(dmRivex->Station.shiftNo, 7);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('\n').toStdString();
}

// A shift text that is no whole number offers nothing; a file that cannot be written ends the
// export with its error. dmRivex->Station.shiftNo is as before either way.
TEST_F(PastelExportTest, FailuresStopTheExportAndKeepTheShift)
{
    run("7a");
    EXPECT_EQ(dialogs->messages(), QStringList({"'7a' is not a valid integer value"}));
    EXPECT_EQ(dmRivex->Station.shiftNo, 7);

    dialogs->clear();
    saveAs("no-such-folder/PLSales7.csv");
    run("7");
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->lastMessage().contains("could not be written"))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(dmRivex->Station.shiftNo, 7);
}

} // namespace
