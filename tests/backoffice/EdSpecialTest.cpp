// The diskette exchange window as a caller would show it: the copies by field name into the
// branch's set and the head office's table, and the check of the files put on the disk.
#include "backoffice/EdSpecial.h"

#include "data/DataModuleFixture.h"
#include "support/StationRow.h"
#include "support/WidgetDriving.h"

#include <QComboBox>
#include <QPushButton>

namespace test {
namespace {

const QString ToBranch = "Copy to Branch Completed Successfully !!!\rPlease Insert a blank "
                         "diskette in the Disk Drive !.\rThe Branch Transfer will then be "
                         "completed.";
const QString ToOffice = "Copy to Head Office Completed Successfully !!!\rPlease Insert a blank "
                         "diskette in the Disk Drive !.\rThe Head Office Transfer will then be "
                         "completed.";

// Warehouses 0001 "Main" and 0002 "Town Branch" with products, serial units and stock and
// sales lines in each; the removable-media folder tmp/usb.
class EdSpecialTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        disk = tmp.path() + "/usb";
        QFile ini(tmp.path() + "/config/vendra/client.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("\n[Paths]\nRemovable=%1\n").arg(disk).toUtf8());
        ini.close();
        execute("Insert Into RvWarehouse (CODE, DESCRIPTION) Values ('0001', 'Main'), "
                "('0002', 'Town Branch')");
        execute("Insert Into RvStocks (WHOUSE, PROD_CODE, PROD_NAME, ON_HAND, UNIT_PRICE) "
                "Values ('0002', 'P1', 'Bread', 7, 1.5), ('0002', 'P2', 'Milk', 3, 2), "
                "('0001', 'P1', 'Bread', 9, 1.5)");
        execute("Insert Into RvBatch (Transtype, Serialno, WHOUSE, Status, Prod_Code) Values "
                "('GRN', 1001, '0002', 'A', 'P1'), ('INV', 1002, '0002', 'S', 'P1'), "
                "('GRN', 2001, '0001', 'A', 'P1')");
        execute("Insert Into Rvitems (TRANSTYPE, INV_NO, LINENO, WHOUSE, PROD_CODE, QUANTITY, "
                "UPDATED) Values ('TRN', '5', 1, '0002', 'P1', -4, 1), "
                "('CSL', '6', 2, '0002', 'P2', 1, 0), ('INV', '7', 3, '0002', 'P1', 2, 1), "
                "('CSL', '8', 4, '0001', 'P1', 1, 0)");
        w = std::make_unique<TfmSpecialdlg>();
    }
    void TearDown() override
    {
        w.reset();
        DataModuleFixture::TearDown();
    }
    // The rows of a table file of a folder, each its fields joined.
    QStringList rows(const QString &folder, const QString &table, const QString &fields)
    {
        db::Connection c;
        c.setConnectPath(folder);
        c.setFileName(table + ".db");
        c.setEncrypted(false);
        db::Query q(&c);
        q.setSql(QString("Select %1 From %2 Order By 1, 2").arg(fields, table));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (db::Field *f : q.fields())
                cells << f->asString();
            out << cells.join('|');
        }
        return out;
    }

    QString disk;
    std::unique_ptr<TfmSpecialdlg> w;
};

TEST_F(EdSpecialTest, CopyToBranchCopiesTheWarehousesRowsByFieldNameOntoTheDisk)
{
    EXPECT_EQ(w->windowTitle(), "Upload/Download Data");
    w->gbtoBranchEnter();
    ASSERT_EQ(w->cbto->count(), 2);
    w->cbto->setCurrentIndex(1);
    w->cbtoExit();
    EXPECT_EQ(w->destination(), "0002");
    QDir().mkpath(disk);
    w->bbCopytoBranchClick();
    EXPECT_EQ(dialogs->messages(), (QStringList {ToBranch, "File copied Successfully !!!"}));
    for (const QString &folder : {dm->dbRivex.directory(), disk}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(rows(folder, "TStocks", "PROD_CODE, PROD_NAME, ON_HAND, UNIT_PRICE, WHOUSE"),
            (QStringList {"P1|Bread|7|1.5|0002", "P2|Milk|3|2|0002"}));
        EXPECT_EQ(rows(folder, "Tbatch", "Serialno, Transtype"), QStringList {"1001|GRN"});
        EXPECT_EQ(rows(folder, "TItems", "INV_NO, QUANTITY"), QStringList {"5|-4"});
    }
    // No order lines: nothing was written for them, and nothing put on the disk.
    EXPECT_FALSE(QFile::exists(disk + "/TOrders.db"));
}

// Shown as a caller shows it, each box can be reached with the mouse: the warehouse is picked
// from the drop-down (its list read as the box is entered, the choice kept when the drop-down
// closes) and the copy clicked.
TEST_F(EdSpecialTest, TheWarehouseIsPickedAndTheCopyClickedWithTheMouse)
{
    QDir().mkpath(disk);
    test::showActive(*w);
    for (QPushButton *b : {w->bbCopytoBranch, w->bbcopytoHO, w->bbDownload})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    test::chooseByClick(w->cbto, "Town Branch");
    EXPECT_EQ(w->cbto->currentText(), "Town Branch");
    EXPECT_EQ(w->destination(), "0002");
    test::click(w->bbCopytoBranch);
    EXPECT_EQ(dialogs->messages(), (QStringList {ToBranch, "File copied Successfully !!!"}));
    EXPECT_EQ(rows(disk, "TStocks", "PROD_CODE, ON_HAND, WHOUSE"),
        (QStringList {"P1|7|0002", "P2|3|0002"}));
}

TEST_F(EdSpecialTest, CopyToHeadOfficeChecksTheFileItCopied)
{
    test::setWarehouse(*dmRivex, "0002");
    w->bbcopytoHOClick(); // no removable folder yet
    EXPECT_EQ(dialogs->messages(), (QStringList {ToOffice, "File NOT copied !!!"}));
    dialogs->clear();
    QDir().mkpath(disk);
    w->bbcopytoHOClick();
    EXPECT_EQ(dialogs->messages(), (QStringList {ToOffice, "File copied Successfully !!!"}));
    EXPECT_EQ(rows(disk, "RvBatchmove", "INV_NO, PROD_CODE"), QStringList {"6|P2"});
}

// Lines of a sale never saved (its program killed during entry) were never booked: they do
// not go to head office.
TEST_F(EdSpecialTest, CopyToHeadOfficeLeavesOutLinesOfADocumentNeverSaved)
{
    execute("Insert Into RvSales (TRANSTYPE, TRANSNO, LINENO) Values ('CSL', '6', 2)");
    execute("Insert Into Rvitems (TRANSTYPE, INV_NO, LINENO, WHOUSE, PROD_CODE, QUANTITY, "
            "UPDATED) Values ('CSL', '', 9, '0002', 'P1', 5, 0)");
    test::setWarehouse(*dmRivex, "0002");
    QDir().mkpath(disk);
    w->bbcopytoHOClick();
    EXPECT_EQ(dialogs->messages(), (QStringList {ToOffice, "File copied Successfully !!!"}));
    EXPECT_EQ(rows(disk, "RvBatchmove", "INV_NO, PROD_CODE"), QStringList {"6|P2"});
}

} // namespace
} // namespace test
