#include "reports/PastelExport.h"

#include "PastelFixture.h"

#include "reports/RptPastel.h"
#include "reports/RptPastel2.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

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
        delete PastelExport;
        PastelExport = nullptr;
        delete fmPastelRpt2;
        fmPastelRpt2 = nullptr;
        delete fmPastelRpt;
        fmPastelRpt = nullptr;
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

TEST_F(PastelExportTest, TheThreeFilesOfAShift)
{
    saveAs("PLSales7.csv");
    saveAs("PLPurchases7.csv");
    saveAs("PLCashbook7.csv");
    run("7");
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

TEST_F(PastelExportTest, AShiftWithoutRowsWritesNoFile)
{
    saveAs("PLSales99.csv");
    saveAs("PLPurchases99.csv");
    saveAs("PLCashbook99.csv");
    run("99");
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
        EXPECT_EQ(gShiftNo, 7);
    }
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('\n').toStdString();
}

// A shift text that is no whole number offers nothing; a file that cannot be written ends the
// export with its error. gShiftNo is as before either way.
TEST_F(PastelExportTest, FailuresStopTheExportAndKeepTheShift)
{
    run("7a");
    EXPECT_EQ(dialogs->messages(), QStringList({"'7a' is not a valid integer value"}));
    EXPECT_EQ(gShiftNo, 7);

    dialogs->clear();
    saveAs("no-such-folder/PLSales7.csv");
    run("7");
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->lastMessage().contains("could not be written"))
        << dialogs->lastMessage().toStdString();
    EXPECT_EQ(gShiftNo, 7);
}

} // namespace
