/*
 * Builds the upload/download dialog: four boxes, each with a copy button, two of them also with a
 * warehouse list that is filled from RvWarehouse when the keyboard enters the box. Choosing an
 * entry in a list stores that warehouse's code as the destination or the source. A copy button
 * sets Query1's SQL and parameters, and copyQuery then empties a diskette table in the data
 * directory and refills it from the query. finishCopy reports the result and copies the written
 * files to the removable-media folder. The Notice guard keeps the "Please wait" notice up for the
 * whole copy, even when a handler returns early or throws.
 */
#include "backoffice/EdSpecial.h"

#include "backoffice/Processing.h"
#include "backoffice/ShiftExchange.h"
#include "data/Data.h"
#include "data/Routines.h"
#include "data/SavedLines.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmSpecialdlg *fmSpecialdlg = nullptr;

namespace {

// It is appended right after a Where clause, so it starts with "And" and ends with a newline. It
// keeps only rows whose Transtype is one of the five listed codes, and the three stock-document
// queries of Copy to Branch share it.
const QString StockTypes
    = QStringLiteral("And ((Transtype = 'GRA') or (Transtype = 'GRN') or (Transtype = 'ADJ') or "
                     "(Transtype = 'ISS') or (Transtype = 'TRN'))\n");

// Only lines of saved documents leave: one a program killed during entry left was never booked.
QString savedLines()
{
    // The trailing newline keeps the next appended clause on its own line; the condition itself
    // comes from data::savedLineCondition for RvItems.
    return data::savedLineCondition(QStringLiteral("RvItems")) + QLatin1Char('\n');
}

// The data directory's file of a diskette table.
QString tableFile(const QString &table)
{
    // For example, "Tbatch" gives "Tbatch.db". The same name is opened as the exchange file in
    // copyQuery and is later copied to the disk.
    return table + QStringLiteral(".db");
}

// The "Please wait" notice while a copy runs, closed however the copy ends.
class Notice
{
public:
    // Showing the notice in the constructor and closing it in the destructor ties the notice to a
    // scope, so every return path of a click handler closes it.
    Notice() { fmProcessing()->ShowNotice(); }
    ~Notice() { fmProcessing()->CloseNotice(); }
    // Copying is deleted so that only one object ever closes the notice it opened.
    Notice(const Notice &) = delete;
    Notice &operator=(const Notice &) = delete;
};

// Whether the widget lies in the box, also inside a drop-down opened from it.
bool within(const QWidget *box, const QWidget *widget)
{
    // Walks up the parent chain from the widget. A null widget, which is what focusChanged passes
    // when the focus leaves the application, gives false.
    for (; widget; widget = widget->parentWidget())
        if (widget == box)
            return true;
    return false;
}

QGroupBox *group(QWidget *parent, const char *name)
{
    // The box gets its vertical layout at once, so the constructor can add the label, the list and
    // the button through box->layout().
    auto *g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(name));
    new QVBoxLayout(g);
    return g;
}

} // namespace

TfmSpecialdlg::TfmSpecialdlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmSpecialdlg"));
    setWindowTitle(QStringLiteral("Upload/Download Data"));
    // Query1 always reads from the main database; each click replaces its SQL before opening it.
    Query1.setConnection(&dmRivex->dbRivex);

    gbtoBranch = group(this, "gbtoBranch");
    cbto = new QComboBox(gbtoBranch);
    cbto->setObjectName(QStringLiteral("cbto"));
    bbCopytoBranch = ui::button(gbtoBranch, "bbCopytoBranch", QStringLiteral("Copy to Branch"));
    gbtoHeadoffice = group(this, "gbtoHeadoffice");
    bbcopytoHO = ui::button(gbtoHeadoffice, "bbcopytoHO", QStringLiteral("Copy to Head Office"));
    gbfromHeadoffice = group(this, "gbfromHeadoffice");
    bbBranch = ui::button(gbfromHeadoffice, "bbBranch", QStringLiteral("Copy from Head Office"));
    gbfromBranch = group(this, "gbfromBranch");
    cbfrom = new QComboBox(gbfromBranch);
    cbfrom->setObjectName(QStringLiteral("cbfrom"));
    bbDownload = ui::button(gbfromBranch, "bbDownload", QStringLiteral("Copy from Branch"));
    // Each tuple is a box, its list or null, and its button. The two head-office boxes pass a null
    // list and so get only their button; the others get a "Warehouse" label and the list above the
    // button.
    for (auto [box, combo, button] : {std::tuple {gbtoBranch, cbto, bbCopytoBranch},
             {gbtoHeadoffice, (QComboBox *)nullptr, bbcopytoHO},
             {gbfromHeadoffice, (QComboBox *)nullptr, bbBranch},
             {gbfromBranch, cbfrom, bbDownload}}) {
        if (combo) {
            box->layout()->addWidget(new QLabel(QStringLiteral("Warehouse"), box));
            box->layout()->addWidget(combo);
        }
        box->layout()->addWidget(button);
    }
    lblShiftno = new QLabel(QStringLiteral("Shift Number"), this);
    txtShiftno = new QLineEdit(this);
    txtShiftno->setObjectName(QStringLiteral("txtShiftno"));
    // The shift number label and box are created hidden and are not put into any layout.
    lblShiftno->hide();
    txtShiftno->hide();
    bbClose = ui::button(this, "bbClose", QStringLiteral("Close"));

    // The four boxes side by side: stacked on one spot, only the top one could be reached.
    auto *boxes = new QGridLayout;
    boxes->addWidget(gbtoBranch, 0, 0);
    boxes->addWidget(gbtoHeadoffice, 0, 1);
    boxes->addWidget(gbfromHeadoffice, 1, 0);
    boxes->addWidget(gbfromBranch, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(bbClose);

    ui::onClick(bbCopytoBranch, [this] { bbCopytoBranchClick(); });
    ui::onClick(bbcopytoHO, [this] { bbcopytoHOClick(); });
    ui::onClick(bbDownload, [this] { bbDownloadClick(); });
    // Close goes through close(), so closeEvent runs and shuts Query1.
    ui::onClick(bbClose, [this] { close(); });
    // A box's list of warehouses is read when the keyboard comes into the box from outside it
    // (not when it comes back from the box's own drop-down).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Each pair binds a box to the member that refills its list, and that member is called on
        // this through the member pointer.
        for (auto [box, enter] : {std::pair {gbtoBranch, &TfmSpecialdlg::gbtoBranchEnter},
                 {gbfromBranch, &TfmSpecialdlg::gbfromBranchEnter}})
            if (within(box, now) && !within(box, old))
                ui::handled([this, enter] { (this->*enter)(); });
    });
    // activated fires only on a user's choice, not on a change of index made by code, so a code is
    // stored only when the user picks a warehouse.
    connect(cbto, &QComboBox::activated, this, [this] { ui::handled([this] { cbtoExit(); }); });
    connect(
        cbfrom, &QComboBox::activated, this, [this] { ui::handled([this] { cbfromExit(); }); });
}

TfmSpecialdlg::~TfmSpecialdlg() = default;

void TfmSpecialdlg::closeEvent(QCloseEvent *event)
{
    // Shutting the query here means the next copy opens it afresh with its own SQL.
    Query1.close();
    QDialog::closeEvent(event);
}

namespace {

void fillWithWarehouses(QComboBox *combo)
{
    // The list is cleared first so that each entry into the box rebuilds it without duplicates.
    // The choice made earlier stays in m_destination or m_source until a new pick.
    combo->clear();
    db::Query q(&dmRivex->dbRivex);
    q.setSql(QStringLiteral("Select DESCRIPTION From RvWarehouse Order By CODE"));
    q.open();
    // The single selected column, DESCRIPTION, fills the list in CODE order; the code is recovered
    // from the description when the user chooses.
    for (q.first(); !q.eof(); q.next())
        combo->addItem(q.fields().front()->asString());
}

} // namespace

void TfmSpecialdlg::gbtoBranchEnter()
{
    fillWithWarehouses(cbto);
}

void TfmSpecialdlg::gbfromBranchEnter()
{
    fillWithWarehouses(cbfrom);
}

QString TfmSpecialdlg::warehouseCode(const QString &description) const
{
    // The list holds only descriptions, so the code is found by looking the description up in
    // taWhouse's DESCRIPTION field and taking CODE.
    return dmRivex->taWhouse
        .lookup(QStringLiteral("DESCRIPTION"), {description}, QStringLiteral("CODE"))
        .toString();
}

void TfmSpecialdlg::cbtoExit()
{
    // bbCopytoBranchClick checks m_destination: until a warehouse is chosen here it stays empty
    // and the copy does nothing.
    m_destination = warehouseCode(cbto->currentText());
}

void TfmSpecialdlg::cbfromExit()
{
    m_source = warehouseCode(cbfrom->currentText());
}

bool TfmSpecialdlg::copyQuery(const QString &table)
{
    // Opens with whatever SQL and parameters the caller set. An empty result returns false before
    // the target file is touched, so an existing file keeps its old rows.
    Query1.open();
    if (Query1.isEmpty())
        return false;
    TfmProcessing &notice = *fmProcessing();
    db::Connection con;
    // The connection opens the table's own .db file in the data directory rather than the main
    // database. createMissingTables builds the table from its diskette schema when the file does
    // not have it yet.
    exchange::openExchangeFile(con, dmRivex->dbRivex.directory(), tableFile(table));
    con.createMissingTables({*data::disketteTable(table)});
    db::Table target(&con, table);
    target.open();
    // Emptying and refilling run in one transaction, so a failure part way through leaves the old
    // contents instead of a half-filled table.
    con.database().atomically([&] {
        notice.ShowNotice(QStringLiteral("Deleting old data........"));
        target.emptyTable();
        notice.ShowNotice(QStringLiteral("Starting the Copy Process........"));
        for (Query1.first(); !Query1.eof(); Query1.next()) {
            // The per-row notice names the product, so every query passed to this method must
            // yield a Prod_code field.
            notice.ShowNotice(QStringLiteral("Copying ")
                + Query1.fieldByName(u"Prod_code")->asString() + QStringLiteral("........"));
            target.append();
            // Only fields that exist on both sides are matched, by name.
            exchange::copyByName(Query1, target);
            target.post();
        }
    });
    target.close();
    return true;
}

bool TfmSpecialdlg::copyToDisk(const QStringList &files)
{
    // An unset or missing folder fails the whole disk copy, and finishCopy then reports "File NOT
    // copied !!!".
    const QString removable = db::ClientConfig::removableFolder();
    if (removable.isEmpty() || !QDir(removable).exists())
        return false;
    const QDir data(dmRivex->dbRivex.directory());
    // The loop stops at the first failed copy; files copied before it stay on the disk.
    for (const QString &file : files)
        if (!CopyFileChecked(data.filePath(file), QDir(removable).filePath(file)))
            return false;
    return true;
}

void TfmSpecialdlg::bbCopytoBranchClick()
{
    // With no destination chosen the click does nothing and shows no message.
    if (m_destination.isEmpty())
        return;
    const Notice notice;
    // Each query is closed before it gets new SQL, and every one of the four copies filters on
    // :mwhouse with the chosen destination.
    const auto read = [this](const QString &sql) {
        Query1.close();
        Query1.setSql(sql);
        Query1.setParam(QStringLiteral("mwhouse"), m_destination);
    };
    // Only the tables written now go on the disk.
    QStringList written;
    // A table whose query has no rows is left unwritten and is kept off the list of files for the
    // disk.
    const auto copy = [&](const QString &table, const QString &sql) {
        read(sql);
        if (!copyQuery(table))
            return false;
        written << tableFile(table);
        return true;
    };
    // Only an empty Tbatch query stops the sequence. The later three are tried regardless, and
    // their results only decide which files go on the disk.
    if (!copy(QStringLiteral("Tbatch"),
            QStringLiteral("Select * from RvBatch\nWhere whouse = :mwhouse\n") + StockTypes
                + QStringLiteral("Order by Transtype, Serialno")))
        return;
    copy(QStringLiteral("TItems"),
        QStringLiteral("Select * from RvItems\nWhere whouse = :mwhouse\nAnd ") + savedLines()
            + StockTypes + QStringLiteral("Order by Inv_no, Lineno"));
    copy(QStringLiteral("TOrders"),
        QStringLiteral("Select * from RvOrders\nWhere whouse = :mwhouse\n") + StockTypes
            + QStringLiteral("Order by Inv_no, Lineno"));
    copy(QStringLiteral("TStocks"),
        QStringLiteral("Select * from RvStocks\nWhere whouse = :mwhouse\nOrder by prod_code"));
    // The \r characters split the message into lines.
    finishCopy(QStringLiteral("Copy to Branch Completed Successfully !!!\rPlease Insert a blank "
                              "diskette in the Disk Drive !.\rThe Branch Transfer will then be "
                              "completed."),
        written);
}

void TfmSpecialdlg::finishCopy(const QString &done, const QStringList &files)
{
    // The notice is closed before the two messages so that it does not cover them.
    fmProcessing()->ShowNotice(QStringLiteral("Copying of Files Complete !!!."));
    fmProcessing()->CloseNotice();
    ui::dialogs().showMessage(done);
    ui::dialogs().showMessage(copyToDisk(files) ? QStringLiteral("File copied Successfully !!!")
                                                : QStringLiteral("File NOT copied !!!"));
}

void TfmSpecialdlg::bbcopytoHOClick()
{
    // The station's own warehouse is used; a station without one does nothing.
    if (dmRivex->Station.warehouse.isEmpty())
        return;
    const Notice notice;
    Query1.close();
    // Only lines not yet marked updated are sent, with a null flag counting as 0, and only of the
    // three sales transaction types.
    Query1.setSql(
        QStringLiteral(
            "Select * from RvItems\nWhere whouse = :mwhouse\nAnd Coalesce(updated, 0) = 0\n"
            "And ((Transtype = 'INV') or (Transtype = 'CSL') or (Transtype = 'CRN'))\nAnd ")
        + savedLines() + QStringLiteral("Order by Inv_no, Lineno"));
    Query1.setParam(QStringLiteral("mwhouse"), dmRivex->Station.warehouse);
    // An empty result shows the message, and nothing is written to the disk.
    if (!copyQuery(QStringLiteral("RvBatchmove"))) {
        ui::dialogs().showMessage(QStringLiteral("No sales lines to copy !!!"));
        return;
    }
    // The file this copy wrote is the one put on the disk and checked.
    finishCopy(QStringLiteral("Copy to Head Office Completed Successfully !!!\rPlease Insert a "
                              "blank diskette in the Disk Drive !.\rThe Head Office Transfer "
                              "will then be completed."),
        {tableFile(QStringLiteral("RvBatchmove"))});
}

void TfmSpecialdlg::bbDownloadClick()
{
    // Reads this shift's non-void cash sales and invoices joined to their lines, ordered by type,
    // number and line.
    Query1.close();
    QString sql = QStringLiteral(
        "Select * From RvSales a Join Rvitems c On c.LINENO = a.LINENO And c.TRANSTYPE = "
        "a.TRANSTYPE\nWhere a.SHIFTNO = :mshiftno And Coalesce(a.VOID, 0) = 0\n"
        "And ((a.TRANSTYPE = 'CSL') or (a.TRANSTYPE = 'INV'))\n");
    // Outside till "Z", only lines of the station's warehouse are read.
    if (dmRivex->Station.tillNo != QLatin1String("Z"))
        sql += QStringLiteral("And c.WHOUSE = :mwhouse\n");
    Query1.setSql(sql + QStringLiteral("Order by a.TRANSTYPE, a.TRANSNO, c.LINENO"));
    Query1.setParam(QStringLiteral("mshiftno"), dmRivex->Station.shiftNo);
    // This is the same test as above, so the parameter is set only when the clause naming it was
    // added.
    if (dmRivex->Station.tillNo != QLatin1String("Z"))
        Query1.setParam(QStringLiteral("mwhouse"), dmRivex->Station.warehouse);
    // The query is only opened here; no table or file is written from it.
    Query1.open();
}
