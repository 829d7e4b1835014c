#include "data/DailySales.h"
#include "support/EnteredDocument.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Error.h"
#include "platform/devices/Mail.h"
#include "support/GlobalWindows.h"
#include "support/StationRow.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

// A data module with a day's lines of a cash sale, a credit note and a purchase.
class DailySalesTest : public test::DbFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dataDir = test::enterStation(tmp.path(), oldDir);
        // The folder is shared by tests running side by side: each test has a day of its own.
        uploads = QCoreApplication::applicationDirPath() + "/Uploads";
        QDir().mkpath(uploads);
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        day = QDate(2026, 3, 5).addDays(int(qHash(QString::fromUtf8(info->name())) % 300));
        QFile::remove(SalesUploadFile(day));
        dmRivex = new TdmRivex;
        dmRivex->DataModuleCreate();
        db::Table &items = dmRivex->taItems;
        items.setMasterSource(nullptr, {});
        // Only the lines matter here: each is typed into its document, which is never posted,
        // so none is booked.
        for (auto [type, code, qty, vat, price] : {std::tuple {"CSL", "BREAD", 2.0, 16.0, 116.0},
                 {"CRN", "MILK", 1.0, 0.0, 50.0}, {"GRN", "FLOUR", 10.0, 16.0, 80.0}}) {
            test::entered().enter(test::officeDocument(type));
            items.append();
            items.fieldByName(u"TRANSTYPE")->setValue(type);
            items.fieldByName(u"LINENO")->setValue(7);
            items.fieldByName(u"PROD_CODE")->setValue(code);
            items.fieldByName(u"QUANTITY")->setValue(qty);
            items.fieldByName(u"VAT")->setValue(vat);
            items.fieldByName(u"UNIT_PRICE")->setValue(price);
            items.fieldByName(u"INV_DATE")->setValue(day);
            items.post();
        }
        test::entered().leave();
        test::setCompanyValues(*dmRivex, {{"EMAIL2", "head@office.example"}});
        test::setStationValues(*dmRivex, {{"BRANCH", "07"}});
    }
    void TearDown() override
    {
        devices::setMailer(std::make_unique<devices::SendmailMailer>());
        test::dropGlobal(dmRivex);
        QFile::remove(SalesUploadFile(day));
        QDir::setCurrent(oldDir);
    }
    QStringList fileLines()
    {
        QFile f(SalesUploadFile(day));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    struct FakeMailer : devices::Mailer
    {
        std::vector<devices::MailMessage> *sent;
        void send(const devices::MailMessage &m) override { sent->push_back(m); }
    };

    QDate day;
    QString stationDir, oldDir, uploads;
};

TEST_F(DailySalesTest, OneLinePerSoldItemAndTheFileIsMailed)
{
    std::vector<devices::MailMessage> sent;
    auto fake = std::make_unique<FakeMailer>();
    fake->sent = &sent;
    devices::setMailer(std::move(fake));
    ExportDailySales(day);
    ExportDailySales(day); // a second export rebuilds the file
    EXPECT_TRUE(SalesUploadFile(day).endsWith("/Uploads/SC" + day.toString("ddMMyyyy") + ".csv"));
    EXPECT_TRUE(SalesUploadFile(QDate(2026, 3, 5)).endsWith("/Uploads/SC05032026.csv"));
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 2); // the purchase's line is no sale
    // In type order: the credit note, then the cash sale.
    EXPECT_TRUE(lines[0].startsWith("CRN, "));
    EXPECT_TRUE(lines[0].contains(",50             , 0.5  ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("CSL, "));
    EXPECT_TRUE(lines[1].contains(", 2         , 0         ,16        ,116            , 1   "))
        << lines[1].toStdString();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].subject, "Daily Branch Transactions - 07");
    EXPECT_EQ(sent[0].attachment, SalesUploadFile(day));
}

TEST_F(DailySalesTest, SendmailGetsTheAttachmentIntact)
{
    // A stand-in for the mail transfer agent that keeps what it is handed.
    const QString bin = tmp.path() + "/bin";
    QDir().mkpath(bin);
    QFile script(bin + "/sendmail");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ncat > %1/mail.eml\n").arg(tmp.path()).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);
    ExportDailySales(day);
    qputenv("PATH", oldPath);
    QFile mail(tmp.path() + "/mail.eml");
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QByteArray text = mail.readAll();
    EXPECT_TRUE(text.contains("To: head@office.example\r\n"));
    const QByteArray name = "filename=\"SC" + day.toString("ddMMyyyy").toUtf8() + ".csv\"\r\n\r\n";
    const int start = text.indexOf(name) + name.size();
    const int end = text.indexOf("\r\n--", start);
    QFile csv(SalesUploadFile(day));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QByteArray::fromBase64(text.mid(start, end - start).replace("\r\n", "")), csv.readAll());
}

TEST_F(DailySalesTest, HeaderValuesWithLineBreaksAreRefused)
{
    // As wide as the field: nothing of it is cut.
    test::setCompanyValues(*dmRivex, {{"EMAIL2", "head@office.example\r\nBcc: x@y"}});
    EXPECT_THROW(ExportDailySales(day), db::Error);
}

} // namespace
