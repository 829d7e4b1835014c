// Posting a till sale: the open sale of this workstation becomes a sales document, its lines,
// the pay details of a cheque or card and the automatic receipt of a sale paid at once. The
// data module's events number these rows and book the shift takings, stock, serial units, the
// delivery header, the cash book and the ledger as they are posted.
//
// Invariants: a sale is fully posted or not at all: every row it writes in the shared tables,
// counters included, and the emptying of its open sale in the station database are written in
// one transaction of the main connection (the station database shares it), so a posted sale
// never keeps its open lines and a failed one keeps all of them; a failure rolls all of it
// back and gives the shared variables back as they were. Nothing waits on the user while the
// transaction holds the database: the failure's reason, the stock rows that could not be
// updated and the pole display all come after it. A sale whose commit nobody could tell saved
// or not is kept by its own numbers until the data says which, and is never posted again
// meanwhile; it is kept in the station's folder too (PendingSale) before the cashier is told,
// so that a quit or a crash does not lose it. Each sale's posting writes, with it, a key of its
// own (RvSaleOutcome) that the kept file names too: a later start, of the till's folder or of any
// copy of it, finds the sale by that key and claims its telling (receipt, change, drawer) in one
// transaction, so that it is told once; the change told is the stored sale's, never the file's.
// The receipt of the sale is read inside its own transaction and held, so that it prints
// whatever becomes of the connection after the commit. The lines are written with the
// whole-cent amounts the till stored on them, and the header with their sums.
#include "pos/PostSale.h"

#include "data/Codes.h"
#include "data/Data.h"
#include "data/LineValues.h"
#include "data/PosDevices.h"
#include "data/PostingRun.h"
#include "data/Querys.h"
#include "data/VarGlobal.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/NoReconnect.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "pos/PendingSale.h"
#include "pos/ReceiptPrinting.h"
#include "pos/VendraMain.h"

#include <QDir>
#include <QLabel>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cmath>

#include <optional>

QString gLastTransType;
QString gLastTransNo;
double gLastTransNet = 0;
QString gLastCustNo;
qint32 gLastLineNo = 0;

namespace {

void put(db::DataSet &ds, QStringView field, const QVariant &value)
{
    ds.fieldByName(field)->setValue(value);
}

QString text(const db::DataSet &ds, QStringView field)
{
    return ds.fieldByName(field)->asString();
}

double number(const db::DataSet &ds, QStringView field)
{
    return ds.fieldByName(field)->asFloat();
}

// Where the posted sale's header lies: it is found again after the receipt has moved the table.
struct SaleKey
{
    QVariant lineNo;
    QString type;
    QString transNo;
    QString custNo;
    double net = 0;
    std::optional<ReceiptSale> receipt; // when the station prints one at once
};

// One line of the open sale as the till stored it: what its posted line is written from.
struct OpenLine
{
    QString prodCode;
    QString whouse;
    double quantity = 0;
    double disc = 0;
    double excl = 0;
    double discAmount = 0;
    double vat = 0;
    double levy = 0;
    double unitPrice = 0;
    double costPrice = 0;
    double vatRate = 0;
    QVariant serialNo;
    QVariant toSerialNo;
    QVariant memo;
};

// The open sale read once, before the transaction: the header's totals and the lines copied
// under it come from the same reading, so they agree, and nothing inside the transaction reads
// the open sale again.
struct OpenSale
{
    std::vector<OpenLine> lines;
    DocumentTotals totals;
};

OpenSale readOpenSale()
{
    db::Table &openSale = dmQuery->taTemp;
    OpenSale read;
    // The stored values only: the lines' calculated values are not needed to post them. The
    // cursor is left where the walk ends: a sale posted empties the table, one not posted goes
    // back to the row its posting started from.
    const db::ControlsOff quiet(openSale);
    const db::CalcFieldsWhenRead calc(openSale);
    for (openSale.first(); !openSale.eof(); openSale.next()) {
        OpenLine line;
        line.prodCode = text(openSale, u"Prod_code");
        line.whouse = text(openSale, u"Whouse");
        line.quantity = number(openSale, u"Quantity");
        line.disc = number(openSale, u"Disc");
        line.excl = number(openSale, u"AmountExcl");
        line.discAmount = number(openSale, u"AmountDisc");
        line.vat = number(openSale, u"AmountVAT");
        line.levy = number(openSale, u"AmountLevy");
        line.unitPrice = number(openSale, u"Unit_price");
        line.costPrice = number(openSale, u"Cost_Price");
        line.vatRate = number(openSale, u"Vat");
        line.serialNo = openSale.fieldByName(u"Serialno")->value();
        line.toSerialNo = openSale.fieldByName(u"Toserialno")->value();
        line.memo = openSale.fieldByName(u"Item_memo")->value();
        read.totals.add(line.excl, line.discAmount, line.vat, line.levy);
        read.lines.push_back(std::move(line));
    }
    read.totals = read.totals.rounded();
    return read;
}

// A sale whose commit could not be told saved or not: its own numbers and till, to find it by,
// and the change its tender owes once it is found posted.
struct UnknownSale
{
    QVariant lineNo;
    QString type;
    QString transNo;
    QString tillNo;
    double change = 0;
    std::optional<ReceiptSale> receipt;
    bool earlierRun = false; // read back from the station's folder at a start
    QString tellKey; // the key the posting wrote beside the sale
    QString claimKey; // this run's key for telling it, once drawn
};
std::optional<UnknownSale> gUnknownSale;
// The receipt of the sale posted last, held as the posting read it.
std::optional<ReceiptSale> gLastReceipt;

// 32 hex digits at random: a key no other posting or start draws.
QString newKey()
{
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());
}

// The identity of the station whose folder the till runs in.
QString thisStation()
{
    return db::stationIdentity(
        QDir(dmRivex->AdsCon.directory()).filePath(QStringLiteral("station.db")));
}

// What a cash tender of the stored sale owes back: the amount paid less its net.
double changeOwed(qint16 payType, double amountPaid, double net)
{
    return payType == PayType::Cash ? data::roundToCents((long double)amountPaid - net) : 0.0;
}

// Writes the sale, its lines those read from the open sale, inside the open transaction; any
// error ends it there. `written` is given the
// header's numbers as soon as it has them. `tellKey` is written beside it, so that this very
// posting is told apart from any other that draws the same numbers.
void writeSale(const SaleTender &tender, const PostingDocument &document,
    const std::vector<OpenLine> &openLines, const QString &tellKey, SaleKey &written)
{
    TdmRivex &rv = *dmRivex;
    db::Table &sales = rv.taSales;
    db::Table &lines = rv.taItems;
    db::Table &openSale = dmQuery->taTemp;
    const qint16 payType = tender.payType;
    const KeypadDetails &keypad = tender.keypad;

    // The header, posted with the open sale's totals its posting was given, its lines copied
    // under it once it is posted; its post draws the numbers and writes the header's side.
    const LineCopy copy;
    sales.insert();
    put(sales, u"CUSTNO", tender.account);
    put(sales, u"AMOUNTPAID", tender.amount);
    put(sales, u"SHIFTNO", dmRivex->Station.shiftNo);
    put(sales, u"Tillno", dmRivex->Station.tillNo);
    put(sales, u"CASHIER", dmRivex->Station.cashier);
    put(sales, u"SALESPERSON", document.salesPerson);
    put(sales, u"TRANSST", tender.status);
    put(sales, u"PAYTYPE", payType);
    put(sales, u"VSP", dmRivex->Station.series);
    if (payType == PayType::Cheque || payType == PayType::Voucher)
        put(sales, u"CHEQUENO", tender.ref);
    if (payType == PayType::Card) {
        put(sales, u"CARDCOMPANY", keypad.cardName);
        put(sales, u"CARDNO", keypad.number);
        put(sales, u"DRAWER", keypad.drawer);
        put(sales, u"BATCHNO", keypad.batch);
    }
    sales.post();
    const SaleKey sale {sales.fieldByName(u"LINENO")->value(), text(sales, u"TRANSTYPE"),
        text(sales, u"TRANSNO"), text(sales, u"CUSTNO"), number(sales, u"TRANSNET"), {}};
    written = sale;
    const QString &custNo = sale.custNo;
    {
        db::Query outcome(&rv.dbRivex);
        outcome.setSql(QStringLiteral(
            "Insert Into RvSaleOutcome (LINENO, TRANSTYPE, TRANSNO, Tillno, TELLKEY, TOLDKEY)\n"
            "Values (:mline, :mtype, :mno, :mtill, :mkey, '')"));
        outcome.setParam(QStringLiteral("mline"), sale.lineNo);
        outcome.setParam(QStringLiteral("mtype"), sale.type);
        outcome.setParam(QStringLiteral("mno"), sale.transNo);
        outcome.setParam(QStringLiteral("mtill"), rv.Station.tillNo);
        outcome.setParam(QStringLiteral("mkey"), tellKey);
        outcome.execSql();
    }

    // One line per open-sale line, with the amounts the till stored on it; each post books it.
    {
        QStringList products;
        for (const OpenLine &line : openLines)
            products << line.prodCode;
        const SaleAccountsKept accounts(rv, rv.Station.warehouse, products);
        // The new lines' calculated values wait until something reads them: their booking
        // reads the stored amounts, so nothing reads them while the lines are posted.
        const db::CalcFieldsWhenRead linesCalc(lines);
        const QString comment = QStringLiteral("%1 No : %2").arg(rv.Posting().title, sale.transNo);
        for (const OpenLine &line : openLines) {
            // The values are computed once, when the line is posted, not after every field.
            lines.autoCalcFields = false;
            try {
                lines.insert();
                put(lines, u"INV_NO", sale.transNo);
                put(lines, u"COMMENTS", comment);
                put(lines, u"CUSTNO", custNo);
                put(lines, u"SALESPERSON", document.salesPerson);
                put(lines, u"PROD_CODE", line.prodCode);
                put(lines, u"QUANTITY", line.quantity);
                put(lines, u"DISC", line.disc);
                put(lines, u"AMOUNTEXCL", line.excl);
                put(lines, u"AMOUNTDISC", line.discAmount);
                put(lines, u"AMOUNTVAT", line.vat);
                put(lines, u"AMOUNTLEVY", line.levy);
                put(lines, u"AMOUNTINCL",
                    data::roundToCents(
                        (long double)line.excl - line.discAmount + line.vat + line.levy));
                put(lines, u"UNIT_PRICE", line.unitPrice);
                put(lines, u"COST_PRICE", line.costPrice);
                put(lines, u"VAT", line.vatRate);
                put(lines, u"WHOUSE", line.whouse);
                put(lines, u"SERIALNO", line.serialNo);
                put(lines, u"TOSERIALNO", line.toSerialNo);
                put(lines, u"ITEM_MEMO", line.memo);
            } catch (...) {
                lines.autoCalcFields = true;
                throw;
            }
            lines.autoCalcFields = true;
            lines.post();
        }
    }

    // The open sale is emptied with the sale: both are kept, or neither.
    openSale.emptyTable();

    if (payType == PayType::Cheque || payType == PayType::Card) {
        db::Table &details = rv.taPayDetails;
        details.insert();
        put(details, u"TRANSNO", sale.transNo);
        put(details, u"DRAWER", keypad.drawer);
        put(details, u"BATCHNO", keypad.batch);
        put(details, u"REGNO", keypad.regNo);
        if (payType == PayType::Card)
            put(details, u"CARD", keypad.cardCode);
        details.post();
    }

    // A sale paid at once is received at once: the automatic receipt names the sale it pays.
    if (payType != PayType::Card && payType != PayType::OnAccount)
        PostTillReceipt(QStringLiteral("POS Auto Receipt "),
            {{u"CUSTNO", sale.custNo}, {u"TRNSAMOUNT", sale.net}, {u"TRANSNET", sale.net},
                {u"AMOUNTPAID", sale.net}, {u"DNOTENO", sale.transNo},
                {u"SALESPERSON", document.salesPerson}, {u"TRANSST", QString(PayStatus::Paid)},
                {u"PAYTYPE", payType}});
    // The sales table is left on the sale for the windows after it. Found here, its rows are
    // still this transaction's own: after the commit the same read would take the files' locks
    // again.
    sales.locate(
        QStringLiteral("LINENO;TRANSTYPE;TRANSNO"), {sale.lineNo, sale.type, sale.transNo});
    // The receipt as posted, read while the rows are this transaction's own: it prints after
    // the commit without asking the data again.
    if (dmRivex->Station.printing.receipts && dmRivex->Station.printing.autoPrint)
        written.receipt = ReadPostedSale(sale.type, sale.transNo, sale.lineNo);
}

// The reason a posting failed, or nothing for a refusal the user answered already.
std::optional<QString> failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        return std::nullopt;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The sale could not be posted.");
    }
}

bool outcomeUnknown(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::CommitUnknown &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The sale the till posted last, for its reprint, drawer and void: told only once it is
// committed.
void rememberLastSale(const SaleKey &sale)
{
    gLastTransType = sale.type;
    gLastTransNo = sale.transNo;
    gLastTransNet = sale.net;
    gLastCustNo = sale.custNo;
    gLastLineNo = sale.lineNo.toInt();
    gLastReceipt = sale.receipt;
}

// The steps after the commit. The sale is posted whatever happens here, so a failure is shown
// and the rest still runs.
void afterCommit()
{
    TdmRivex &rv = *dmRivex;
    const auto guarded = [](const auto &step) {
        try {
            step();
        } catch (const SilentAbort &) {
        } catch (const std::exception &e) {
            ui::dialogs().showMessage(QString::fromUtf8(e.what()));
        }
    };
    // The open sale was emptied with the sale: its last line's price is that of no lines,
    // without reading it again.
    dmQuery->ClearTempTotals();
    if (VendraMain)
        VendraMain->Label2->setText(QStringLiteral("Walk-In-Client"));
    rv.ShowHeldMessages();
    guarded([] {
        gDisplayMode = 3;
        ShowPoleDisplayLine();
    });
}

} // namespace

LineCopy::LineCopy()
    : m_quiet(dmRivex->taItems)
{
    dmRivex->CopyingPostedLines = true;
}

LineCopy::~LineCopy()
{
    dmRivex->CopyingPostedLines = false;
}

namespace {
// Tells a till posting that did not commit: not posted, with its reason, or not known.
TillPosting tellFailure(const std::exception_ptr &error, const QString &notPosted,
    const QString &unknown, const std::function<QString()> &beforeTellingUnknown = {});
} // namespace

bool PostTillTransaction(
    const PostingDocument &document, const std::function<void()> &write, const QString &notPosted)
{
    return PostTillTransaction(document, write, notPosted, {}) == TillPosting::Posted;
}

TillPosting PostTillTransaction(const PostingDocument &document,
    const std::function<void()> &write, const QString &notPosted, const QString &unknown,
    const std::function<QString()> &beforeTellingUnknown)
{
    Q_ASSERT(dmRivex);
    TdmRivex &rv = *dmRivex;
    PostingRun run(rv, document);
    // The rows are written and found again on the whole sales table: a filter a back-office
    // window left on it must not hide a new header from its own lines. It stays off afterwards.
    const bool salesFiltered = rv.taSales.filtered();
    if (salesFiltered)
        rv.taSales.setFiltered(false);

    std::exception_ptr error;
    try {
        run.write(write, PostingRun::Messages::KeepHeld);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        return TillPosting::Posted;

    Q_ASSERT(!rv.dbRivex.inTransaction());
    if (salesFiltered)
        rv.taSales.setFiltered(true);
    return tellFailure(error, notPosted, unknown, beforeTellingUnknown);
}

namespace {
TillPosting tellFailure(const std::exception_ptr &error, const QString &notPosted,
    const QString &unknown, const std::function<QString()> &beforeTellingUnknown)
{
    // When nobody can tell whether the commit held, the message claims neither; the open sale
    // stays for the cashier to check against the tables.
    try {
        std::rethrow_exception(error);
    } catch (const db::StorageError &) {
        ui::Application::instance()->noteStorageFailureTold();
    } catch (...) { }
    const bool cannotTell = outcomeUnknown(error);
    const QString more = cannotTell && beforeTellingUnknown ? beforeTellingUnknown() : QString();
    if (cannotTell && !unknown.isEmpty())
        ui::dialogs().showMessage(unknown + more);
    else if (const std::optional<QString> reason = failureText(error))
        ui::dialogs().showMessage(
            notPosted.isEmpty() || cannotTell ? *reason : notPosted + '\r' + *reason);
    return cannotTell ? TillPosting::Unknown : TillPosting::NotPosted;
}
} // namespace

void PostTillReceipt(
    const QString &title, const std::vector<std::pair<QStringView, QVariant>> &fields)
{
    Q_ASSERT(dmRivex && dmRivex->dbRivex.inTransaction());
    TdmRivex &rv = *dmRivex;
    db::Table &sales = rv.taSales;
    const db::ControlsOff salesQuiet(sales);
    // Received into the station's bank; a bank that is not on file gives the receipt none.
    PostingDocument receipt = TillDocument(TransType::Receipt, title);
    receipt.bank = rv.Station.bank;
    const PostingRun run(rv, receipt);
    sales.insert();
    for (const auto &[field, value] : fields)
        put(sales, field, value);
    sales.post();
}

bool SaleOutcomeUnknown()
{
    return gUnknownSale.has_value();
}

namespace {

// Tells a file of an unsettled sale that was not taken: why, and where it was kept.
void tellSetAside(const QString &why, const QString &asideAs)
{
    const QString kept = asideAs.isEmpty()
        ? QStringLiteral("It could not be moved and stays as %1").arg(PendingSaleFileName)
        : QStringLiteral("It was set aside as %1").arg(asideAs);
    ui::dialogs().showMessage(
        QStringLiteral("The file %1 of a sale whose outcome was not known %2. %3; check in the "
                       "back office whether the till's last sale was posted.")
            .arg(PendingSaleFileName, why, kept));
}

// A query of the sale's own rows: its outcome row under the key its posting wrote, or its
// header.
void bindSale(db::Query &q, const UnknownSale &sale)
{
    q.setParam(QStringLiteral("mline"), sale.lineNo);
    q.setParam(QStringLiteral("mtype"), sale.type);
    q.setParam(QStringLiteral("mno"), sale.transNo);
    q.setParam(QStringLiteral("mtill"), sale.tillNo);
}

enum class Outcome { NotPosted, Tell, ToldEarlier, Disagrees };

// In one transaction: whether the sale's posting committed (its outcome row is there under its
// key), and, when it did and nobody told it yet, the claim to tell it, written under this run's
// key. A claim of this run whose commit could not be told is found again as its own.
Outcome claimSale(UnknownSale &sale, double &change, QString &custNo, double &net)
{
    db::Connection &con = dmRivex->dbRivex;
    con.startTransaction();
    try {
        Outcome outcome = Outcome::NotPosted;
        db::Query told(&con);
        told.setSql(QStringLiteral(
            "Select TOLDKEY From RvSaleOutcome\n"
            "Where LINENO = :mline And TRANSTYPE = :mtype And TRANSNO = :mno And Tillno = :mtill\n"
            "And TELLKEY = :mkey"));
        bindSale(told, sale);
        told.setParam(QStringLiteral("mkey"), sale.tellKey);
        told.open();
        if (!told.eof()) {
            const QString toldBy = told.fieldByName(u"TOLDKEY")->asString();
            db::Query header(&con);
            header.setSql(
                QStringLiteral("Select TRANSNET, AMOUNTPAID, PAYTYPE, CUSTNO From RvSales\n"
                               "Where LINENO = :mline And TRANSTYPE = :mtype And TRANSNO = :mno\n"
                               "And Tillno = :mtill"));
            bindSale(header, sale);
            header.open();
            if (header.eof()) {
                outcome = Outcome::ToldEarlier; // posted, and since moved or removed
            } else {
                net = header.fieldByName(u"TRANSNET")->asFloat();
                custNo = header.fieldByName(u"CUSTNO")->asString();
                change = changeOwed(qint16(header.fieldByName(u"PAYTYPE")->asInteger()),
                    header.fieldByName(u"AMOUNTPAID")->asFloat(), net);
                if (std::fabs(change - sale.change) >= 0.005)
                    outcome = Outcome::Disagrees;
                else if (!toldBy.isEmpty())
                    outcome = toldBy == sale.claimKey ? Outcome::Tell : Outcome::ToldEarlier;
                else {
                    db::Query claim(&con);
                    claim.setSql(QStringLiteral(
                        "Update RvSaleOutcome Set TOLDKEY = :mclaim\n"
                        "Where LINENO = :mline And TRANSTYPE = :mtype And TRANSNO = :mno\n"
                        "And Tillno = :mtill And TELLKEY = :mkey\n"
                        "And (TOLDKEY Is Null Or TOLDKEY = '')"));
                    bindSale(claim, sale);
                    claim.setParam(QStringLiteral("mkey"), sale.tellKey);
                    claim.setParam(QStringLiteral("mclaim"), sale.claimKey);
                    outcome = claim.execSql() == 1 ? Outcome::Tell : Outcome::ToldEarlier;
                }
            }
        }
        con.commit();
        return outcome;
    } catch (...) {
        con.rollback();
        throw;
    }
}

// A sale is read from and written to the two data modules (and, to post it, the open sale):
// without them nothing is posted or settled, in any build.
void requireTillData(bool openSale)
{
    if (!dmRivex || !dmQuery || (openSale && !dmQuery->taTemp.active()))
        throw db::Error(QStringLiteral("The till's tables are not open: no sale can be posted."));
}

} // namespace

FoundSale FindUnknownSale()
{
    requireTillData(false);
    if (!gUnknownSale)
        return {}; // nothing to find: no sale's outcome is open
    UnknownSale &open = *gUnknownSale;
    if (open.claimKey.isEmpty())
        open.claimKey = newKey();
    double change = 0;
    double net = 0;
    QString custNo;
    const Outcome outcome = claimSale(open, change, custNo, net);
    const UnknownSale sale = open;
    gUnknownSale.reset();
    db::Table &openSale = dmQuery->taTemp;
    if (openSale.active())
        openSale.refresh();
    else
        openSale.open();
    FoundSale found;
    found.earlierRun = sale.earlierRun;
    if (outcome == Outcome::Tell) {
        found.posted = true;
        found.change = change;
        rememberLastSale({sale.lineNo, sale.type, sale.transNo, custNo, net, sale.receipt});
        afterCommit();
    } else {
        found.posted = outcome == Outcome::ToldEarlier;
        found.toldEarlier = found.posted;
        found.transNo = sale.transNo;
        dmQuery->UpdateTempTotals();
    }
    if (outcome == Outcome::Disagrees) {
        // The file's amount is not the stored sale's: not this till's to tell.
        found.refused = true;
        tellSetAside(QStringLiteral("was not taken: its amount is not that of the sale %1 stored")
                         .arg(sale.transNo),
            SetAsidePendingSale());
        return found;
    }
    // Settled: a file left behind would only settle it again at the next start.
    try {
        ForgetPendingSale();
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromUtf8(e.what()));
    }
    return found;
}

void RecallUnknownSale()
{
    QString refused;
    QString asideAs;
    std::optional<PendingSale> kept;
    try {
        kept = ReadPendingSale(dmRivex->Station.tillNo, thisStation(), refused, asideAs);
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromUtf8(e.what()));
        return;
    }
    if (!refused.isEmpty()) {
        tellSetAside(QStringLiteral("could not be read: %1").arg(refused), asideAs);
        return;
    }
    if (!kept || gUnknownSale)
        return;
    gUnknownSale = UnknownSale {kept->lineNo, kept->type, kept->transNo, kept->tillNo,
        kept->change, std::nullopt, true, kept->tellKey, {}};
}

void ReadAfterPostedSale(const std::function<void()> &read)
{
    try {
        const db::NoReconnect held;
        read();
    } catch (const db::StorageError &) {
        // Told at the next key, not by the window given back when the change's box closes.
        ui::Application::instance()->noteStorageFailureTold();
    }
}

void ForgetHeldSales() noexcept
{
    gUnknownSale.reset();
    gLastReceipt.reset();
}

const ReceiptSale *LastSaleReceipt()
{
    return gLastReceipt ? &*gLastReceipt : nullptr;
}

bool PostPosSale(const SaleTender &tender, const PostingDocument &sale)
{
    requireTillData(true);
    // The till posts its own two kinds of sale and nothing else, whatever its caller hands it.
    if (sale.transType != TransType::CashSale && sale.transType != TransType::Invoice)
        throw db::Error(
            QStringLiteral("A till sale of type '%1' cannot be posted.").arg(sale.transType));
    db::Table &openSale = dmQuery->taTemp;
    const db::Bookmark openSaleRow = openSale.bookmark();

    // The sale is worth its open sale's lines; its header is posted with their totals before
    // the lines are copied under it.
    // Reading them is the sale's first read: a failure there is told as the posting's would be.
    const QString notPosted
        = QStringLiteral("The sale was not posted; its lines are still on the till.");
    PostingDocument document = sale;
    OpenSale open;
    try {
        open = readOpenSale();
    } catch (...) {
        tellFailure(std::current_exception(), notPosted, {});
        return false;
    }
    document.totals = open.totals;
    // The till's list shows the lines it read until the sale's end is known: the open sale
    // emptied inside the transaction shows once that is kept. A sale not posted (or whose end
    // cannot be told) leaves its lines on show even when they cannot be read again now.
    SaleKey written;
    const QString tellKey = newKey();
    TillPosting done = TillPosting::NotPosted;
    {
        openSale.disableControls();
        const auto showLines = qScopeGuard([&openSale] {
            // Read quietly: a failure was told by the posting, and the next action reads.
            const db::NoReconnect held;
            try {
                openSale.enableControls();
            } catch (const std::exception &) { }
        });
        // Kept in memory and in the station's folder before the cashier is told, so that a quit
        // or a crash while the data is out of reach does not lose it.
        const auto keepUnknown = [&]() -> QString {
            const double change = changeOwed(tender.payType, tender.amount, open.totals.net);
            gUnknownSale = UnknownSale {written.lineNo, written.type, written.transNo,
                dmRivex->Station.tillNo, change, written.receipt, false, tellKey, {}};
            try {
                KeepPendingSale({written.type, written.transNo, written.lineNo.toInt(),
                    dmRivex->Station.tillNo, change, thisStation(), tellKey});
            } catch (const std::exception &e) {
                return QStringLiteral("\rIt could not be kept on this station (%1): do not close "
                                      "the till before it is found out.")
                    .arg(QString::fromUtf8(e.what()));
            }
            return {};
        };
        done = PostTillTransaction(
            document, [&] { writeSale(tender, document, open.lines, tellKey, written); },
            notPosted,
            QStringLiteral("The data went out of reach while the sale was being saved, so it "
                           "cannot be told yet whether it was posted. The till finds out as soon "
                           "as it reaches its data again, and does not post the sale twice."),
            keepUnknown);
    }
    if (done != TillPosting::Posted) {
        if (openSaleRow.isValid()) {
            try {
                openSale.gotoBookmark(openSaleRow);
            } catch (const std::exception &) {
                // The open sale is unchanged; only its cursor stays where the copy left it.
            }
        }
        return false;
    }
    rememberLastSale(written);
    afterCommit();
    return true;
}
