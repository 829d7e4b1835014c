// Requisitions and issues: the events of the requisition headers (RvRequests) and the issue
// headers (RvIssues) and of their lines (Rvitems). A requisition lists what a department asks
// for; an issue hands items out against requisition lines, takes them out of stock and records
// on each requisition line how much of it has been issued. No window opens these documents:
// a caller drives them through the tables and posts the header through PostDocument.
//
// Invariants: an issue is posted in one transaction, all of it or nothing; its number is drawn
// once, when it is first posted, and only that posting moves stock and requisition lines, so
// posting it again changes nothing. Every issue line's requisition number is a whole number
// before anything is written. A stock row is found by the line's warehouse and product code;
// one that is not there is reported ("Error updating Product Code: %S") and the posting goes
// on; any other error passes on and ends the posting. The line filter a pass puts on its line
// table is taken off again, whatever happens.
#include "data/Codes.h"
#include "data/Data.h"
#include "data/PostingHelpers.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"

#include <QDate>
#include <cmath>
#include <utility>

using namespace posting;

void TdmRivex::bindIssueEvents()
{
    taRequisition.onNewRecord = [this](db::DataSet &ds) { taRequisitionNewRecord(ds); };
    taRequisition.afterPost = [this](db::DataSet &ds) { taRequisitionAfterPost(ds); };
    taRequisition.beforeCancel
        = [this](db::DataSet &ds) { stockDocumentBeforeCancel(ds, taReqItems); };
    taRequisition.afterCancel = [this](db::DataSet &) {
        for (db::Table *t : {&taReqItems, &taStocks, &taRequisition})
            t->cancel();
    };
    taReqItems.onNewRecord = [this](db::DataSet &ds) { taReqItemsNewRecord(ds); };
    taReqItems.beforeEdit = [this](db::DataSet &ds) { LineSnapshot.fill(ds); };
    taReqItems.afterPost = [this](db::DataSet &ds) { taReqItemsAfterPost(ds); };

    taIssues.onNewRecord = [this](db::DataSet &ds) { taIssuesNewRecord(ds); };
    taIssues.beforePost = [this](db::DataSet &ds) { taIssuesBeforePost(ds); };
    taIssues.afterPost = [this](db::DataSet &ds) { taIssuesAfterPost(ds); };
    taIssues.beforeCancel = [this](db::DataSet &ds) { stockDocumentBeforeCancel(ds, taIssItems); };
    taIssues.afterCancel = [this](db::DataSet &) {
        for (db::Table *t : {&taIssItems, &taStocks, &taIssues})
            t->cancel();
    };
    taIssItems.onNewRecord = [this](db::DataSet &ds) { taIssItemsNewRecord(ds); };
    taIssItems.beforeEdit = [this](db::DataSet &ds) { LineSnapshot.fill(ds); };
    taIssItems.afterPost = [this](db::DataSet &ds) { taIssItemsAfterPost(ds); };
}

// ---- Shared by both documents ----------------------------------------------------------------

void TdmRivex::stockDocumentBeforeCancel(db::DataSet &header, const db::Table &lines)
{
    // A posted document whose edit is cancelled keeps its lines.
    if (header.state() != db::DataSetState::Insert)
        return;
    if (hasRow(lines)
        && !ConfirmDestructive(
            QStringLiteral("Cancel Transaction being inserted and delete all line items?")))
        throw SilentAbort();
    DeleteItems();
}

// ---- Requisitions ----------------------------------------------------------------------------

void TdmRivex::taRequisitionNewRecord(db::DataSet &ds)
{
    AssignLineNo(DocumentTable::Requisitions, ds);
    put(ds, u"Transtype", Posting().transType);
    put(ds, u"IMRDate", QDate::currentDate());
    put(ds, u"Department", QStringLiteral("0000"));
}

// The lines take the requisition's number, customer and comment; no stock moves.
void TdmRivex::taRequisitionAfterPost(db::DataSet &ds)
{
    Q_ASSERT(taReqItems.masterSource() == &dsRequisition);
    const QString number = text(ds, u"IMRNo");
    stampHeaderLines(*this, taReqItems, ds.fieldByName(u"Lineno")->value(), Posting().transType,
        number, text(ds, u"CustNo"), numberedComment(Posting().title, number));
    rereadAfterPost(ds);
}

void TdmRivex::taReqItemsNewRecord(db::DataSet &ds)
{
    put(ds, u"TRANSTYPE", Posting().transType);
    put(ds, u"VSP", Station.series);
    if (hasRow(taRequisition)) {
        put(ds, u"LINENO", taRequisition.fieldByName(u"Lineno")->value());
        put(ds, u"INV_DATE", taRequisition.fieldByName(u"IMRDate")->value());
        put(ds, u"CUSTNO", text(taRequisition, u"CustNo"));
        put(ds, u"COMMENTS",
            text(ds, u"COMMENTS") + u' '
                + numberedComment(Posting().title, text(taRequisition, u"IMRNo")));
    }
    put(ds, u"WHOUSE", QStringLiteral("0000"));
    put(ds, u"QUANTITY", 1.0);
    for (const char16_t *f : {u"UNIT_PRICE", u"VAT", u"DISC", u"SERVICE", u"LEVY", u"COST_PRICE"})
        put(ds, f, 0.0);
}

void TdmRivex::taReqItemsAfterPost(db::DataSet &ds)
{
    ds.refresh();
}

// ---- Issues ----------------------------------------------------------------------------------

void TdmRivex::taIssuesNewRecord(db::DataSet &ds)
{
    put(ds, u"Department", QStringLiteral("0000"));
    AssignLineNo(DocumentTable::Issues, ds);
    put(ds, u"Transtype", Posting().transType);
    put(ds, u"IssueDate", QDate::currentDate());
}

void TdmRivex::taIssuesBeforePost(db::DataSet &ds)
{
    m_issueNumberedNow = false;
    // Posted before, it keeps its number and moves nothing again; else every line must name
    // its requisition line by a whole number before anything is written.
    const bool postedBefore
        = ds.state() == db::DataSetState::Edit && !ds.fieldByName(u"IssueNo")->isNull();
    if (!postedBefore)
        WalkRows(taIssItems, [this] { wholeNumber(text(taIssItems, u"ORDER_NO")); });
    m_issueNumberedNow = NumberDocument(DocumentTable::Issues, ds);
}

void TdmRivex::taIssuesAfterPost(db::DataSet &ds)
{
    Q_ASSERT(taIssItems.masterSource() == &dsIssues);
    if (std::exchange(m_issueNumberedNow, false)) {
        const QVariant lineNo = ds.fieldByName(u"Lineno")->value();
        const QString number = text(ds, u"IssueNo");
        const QString custNo = text(ds, u"Custno");
        const QString comment = numberedComment(Posting().title, number);
        walkHeaderLines(*this, taIssItems, lineNo, Posting().transType, [&] {
            writeRow(taIssItems, false, [&] {
                put(taIssItems, u"INV_NO", number);
                put(taIssItems, u"CUSTNO", custNo);
                put(taIssItems, u"COMMENTS", comment);
            });
        });
        walkHeaderLines(
            *this, taIssItems, lineNo, Posting().transType, [this] { issueStockPass(); });
        walkHeaderLines(
            *this, taIssItems, lineNo, Posting().transType, [this] { issueRequisitionPass(); });
    }
    rereadAfterPost(ds);
}

// The current issue line's quantity leaves the stock row of its own warehouse.
void TdmRivex::issueStockPass()
{
    const QString warehouse = text(taIssItems, u"WHOUSE");
    const QString prodCode = text(taIssItems, u"PROD_CODE");
    const double quantity = number(taIssItems, u"QUANTITY");
    if (warehouse.isEmpty() || prodCode.isEmpty() || quantity == 0)
        return;
    updateStockRow(
        warehouse, prodCode, QStringLiteral("ON_HAND = Coalesce(ON_HAND, 0) - :mqty"), {quantity});
}

// The requisition line the current issue line serves has issued that much more; a requisition
// line that is not there is passed over.
void TdmRivex::issueRequisitionPass()
{
    const qint32 recNo = wholeNumber(text(taIssItems, u"ORDER_NO"));
    const int updated = run(dbRivex,
        QStringLiteral("Update Rvitems Set SERVICE = Coalesce(SERVICE, 0) + :mqty\n"
                       "Where RECNO = :mrecno And TRANSTYPE = :mtype"),
        {number(taIssItems, u"QUANTITY"), recNo, QString(TransType::Requisition)});
    if (updated > 0) {
        refreshIfBrowsing(taReqItems);
        refreshIfBrowsing(taItems);
    }
}

void TdmRivex::taIssItemsNewRecord(db::DataSet &ds)
{
    put(ds, u"VSP", Station.series);
    put(ds, u"COST_PRICE", 0.0);
    if (hasRow(taIssues)) {
        put(ds, u"LINENO", taIssues.fieldByName(u"Lineno")->value());
        put(ds, u"INV_DATE", taIssues.fieldByName(u"IssueDate")->value());
        put(ds, u"CUSTNO", text(taIssues, u"Custno"));
        put(ds, u"COMMENTS",
            text(ds, u"COMMENTS") + u' '
                + numberedComment(Posting().title, text(taIssues, u"IssueNo")));
    }
    put(ds, u"WHOUSE", QStringLiteral("0000"));
    for (const char16_t *f : {u"UNIT_PRICE", u"VAT", u"DISC", u"SERVICE", u"LEVY"})
        put(ds, f, 0.0);
    put(ds, u"QUANTITY", 1.0);
    put(ds, u"TRANSTYPE", Posting().transType);
}

void TdmRivex::taIssItemsAfterPost(db::DataSet &ds)
{
    if (!BookingLines())
        return;
    UpdateStockForIssueLine(text(ds, u"WHOUSE"), text(ds, u"PROD_CODE"), number(ds, u"QUANTITY"));
    ds.refresh();
}

// An issue takes the quantity, whatever its sign, out of stock at the average cost; another
// type changes nothing, but its stock row must still be there.
void TdmRivex::UpdateStockForIssueLine(
    const QString &whouse, const QString &prodCode, double quantity)
{
    if (whouse.isEmpty() || prodCode.isEmpty() || quantity == 0)
        return;
    if (Posting().transType == TransType::Issue) {
        updateStockRow(whouse, prodCode,
            QStringLiteral("ON_HAND = Coalesce(ON_HAND, 0) - :mqty,\n"
                           "MTD_ISS = Coalesce(MTD_ISS, 0) + :mqty * Coalesce(AVG_COST, 0),\n"
                           "YTD_ISS = Coalesce(YTD_ISS, 0) + :mqty * Coalesce(AVG_COST, 0),\n"
                           "TOTAL_COST = Coalesce(LAST_COST, 0) * (Coalesce(ON_HAND, 0) - :mqty)"),
            {std::fabs(quantity)});
        return;
    }
    db::Query q(&dbRivex);
    q.setSql(QStringLiteral("Select Count(*) As N From RvStocks\n"
                            "Where PROD_CODE = :mprod And WHOUSE = :mwhouse"));
    q.setParam(QStringLiteral("mprod"), prodCode);
    q.setParam(QStringLiteral("mwhouse"), whouse);
    q.open();
    if (q.fieldByName(u"N")->asInteger() == 0)
        ReportPostingMessage(QStringLiteral("Error updating Product Code: %1").arg(prodCode));
}
