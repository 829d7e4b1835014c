#include "data/Schema.h"

#include <algorithm>
#include <initializer_list>

namespace data {

namespace {

using db::FieldDef;
using db::IndexDef;
using db::TableDef;
using Fields = std::vector<FieldDef>;

IndexDef index(const QString &name, const QString &keyFields)
{
    return {name, keyFields.split(u';'), false};
}

IndexDef primary(const QString &keyFields)
{
    return index(QStringLiteral("PRIMARY"), keyFields);
}

// prefix + first ... prefix + last, all of one type: MENU1 to MENU50, BUDGET_1 to BUDGET_12.
Fields numbered(const QString &prefix, int first, int last, FieldDef (*make)(const QString &))
{
    Fields out;
    for (int n = first; n <= last; ++n)
        out.push_back(make(prefix + QString::number(n)));
    return out;
}

Fields join(std::initializer_list<Fields> parts)
{
    Fields out;
    for (const Fields &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A code table: a code, a description and the further fields given.
TableDef codeTable(const QString &name, const QString &code, int codeWidth,
    const QString &description, int descriptionWidth, Fields further = {})
{
    return {name,
        join({{db::str(code, codeWidth), db::str(description, descriptionWidth)},
            std::move(further)}),
        {primary(code)}};
}

// Width of a ledger account code wherever one is stored.
constexpr int AccountWidth = 10;
// Width of a document number or ledger reference: the decimal text of any 32-bit counter value.
constexpr int NumberWidth = 10;
// Width of a stored password hash (an Argon2id string of the password library).
constexpr int PasswordHashWidth = 128;

// ---- Documents ---------------------------------------------------------------------------

// The fields every sales-side and purchase-side header shares, in file order. Purchases draw
// their internal line number the same way but the file declares it as an auto-increment field.
Fields documentHeader(FieldDef lineNo)
{
    return {
        db::str("TRANSTYPE", 3),
        db::str("TRANSNO", NumberWidth),
        lineNo,
        db::str("VSP", 1),
        db::date("TRANSDATE"),
        db::str("DNOTENO", 15),
        db::date("DUEDATE"),
        db::time("TRANSTIME"),
        db::str("CUSTNO", 6),
        db::dbl("TRNSAMOUNT"),
        db::dbl("TRANSDISC"),
        db::dbl("TRANSVAT"),
        db::dbl("TRANSSERV"),
        db::dbl("TRANSLEVY"),
        db::dbl("TRANSNET"),
        db::str("TCURRENCY", 3),
        db::dbl("TCURR_RATE"),
        db::str("TRANSST", 2),
        db::str("CHEQUENO", 8),
        db::date("DATEPAID"),
        db::dbl("AMOUNTPAID"),
        db::str("REF_NO", NumberWidth),
        db::boolean("PRINTED"),
        db::str("COMMENTS", 100),
        db::i32("SHIFTNO"),
        db::boolean("VOID"),
        db::str("Tillno", 2),
        db::str("CASHIER", 5),
        db::i16("PAYTYPE"),
        db::str("DEPARTMENT", 4),
    };
}

Fields salesFields()
{
    return join({documentHeader(db::i32("LINENO")),
        {
            // Added to the file after the others.
            db::str("LPONO", 50),
            db::memo("DELIVERADD"),
            db::str("CARDCOMPANY", 40),
            db::str("CARDNO", 20),
            db::str("DRAWER", 30),
            db::str("BATCHNO", 15),
            db::str("REGNO", 15),
            db::str("SALESPERSON", 10),
        }});
}

// Headers of cash sales, invoices, credit notes, receipts, debtor journals and delivery notes.
TableDef sales()
{
    return {"RvSales", salesFields(),
        // The shift index serves the shift reports, which select one shift's sales; the
        // delivery note index, a branch import's look for a document it brought before; the
        // number index, a cash sale's look for a number another holds.
        {index("IDXLINENO_TYPE_TRANSNO", "LINENO;TRANSTYPE;TRANSNO"),
            index("IDXSHIFTNO", "SHIFTNO"), index("IDXDNOTENO_TYPE", "DNOTENO;TRANSTYPE"),
            index("IDXTRANSNO_TYPE", "TRANSNO;TRANSTYPE")}};
}

// Sales headers moved out of RvSales by the statement cut-off, field for field.
TableDef salesHistory()
{
    return {"RvSalesHist", salesFields(), {}};
}

// Delivery header of a sales document: where and how the goods go.
TableDef deliveryHeaders()
{
    return {"RvHeader",
        {
            db::str("TRANSTYPE", 3),
            db::str("INV_NO", NumberWidth),
            db::i32("LINENO"),
            db::str("VSP", 1),
            db::date("INV_DATE"),
            db::date("DEL_DATE"),
            db::str("CUST_NO", 6),
            db::str("DELIVERTO", 35),
            db::str("DELIVERADD1", 20),
            db::str("DELIVERADD2", 20),
            db::str("DELIVERCITY", 20),
            db::str("DELIVERSTATE", 20),
            db::str("DELIVERZIP", 3),
            db::str("DELIVERCOUNTRY", 20),
            db::str("DELIVERPHONE", 15),
            db::str("DELIVERVIA", 15),
            db::str("SALESPERSON", 4),
            db::str("TERMS", 15),
            db::str("PAYMENTMETHOD", 15),
            db::boolean("PRINT_FLAG"),
            db::str("LPO_NO", 50),
        },
        // Follows its sales header on type, number and line number.
        {primary("TRANSTYPE;INV_NO;LINENO")}};
}

// The lines of every document type, joined to their header by line number and type.
TableDef items()
{
    return {"Rvitems",
        {
            db::str("TRANSTYPE", 3),
            db::str("INV_NO", NumberWidth),
            db::i32("LINENO"),
            db::autoInc("RECNO"),
            db::str("VSP", 1),
            db::date("INV_DATE"),
            db::str("WHOUSE", 4),
            db::str("WHOUSE2", 4),
            db::str("PROD_CODE", 15),
            db::memo("ITEM_MEMO"),
            db::dbl("SERIALNO"),
            db::dbl("TOSERIALNO"),
            db::str("CUSTNO", 6),
            db::dbl("QUANTITY"),
            db::dbl("UNIT_PRICE"),
            db::dbl("DISC"),
            db::dbl("VAT"),
            db::dbl("SERVICE"),
            db::dbl("LEVY"),
            db::dbl("COST_PRICE"),
            db::str("COMMENTS", 50),
            db::str("ORDER_NO", NumberWidth),
            db::boolean("UPDATED"),
            db::dbl("AMOUNTDISC"),
            db::dbl("AMOUNTVAT"),
            db::dbl("AMOUNTEXCL"),
            db::dbl("AMOUNTINCL"),
            db::dbl("TOTALCOST"),
            db::dbl("AMOUNTLEVY"),
            db::str("SALESPERSON", 10),
        },
        {index("IDXITEMS_LINENO_TRANSTYPE", "LINENO;TRANSTYPE")}};
}

// Headers of goods received, purchase returns, payments and creditor journals.
TableDef purchases()
{
    return {"RvPurchases", documentHeader(db::autoInc("LINENO")), {primary("TRANSTYPE;TRANSNO")}};
}

// Receipts, payments and cash-book entries.
TableDef cashbook()
{
    return {"RvCashbook",
        {
            db::str("TRANSTYPE", 3),
            db::str("TRANSNO", NumberWidth),
            db::autoInc("LINENO"),
            db::str("CUSTNO", 6),
            db::date("TRANSDATE"),
            db::date("DUEDATE"),
            db::str("CUSTNAME", 40),
            db::dbl("TRNSAMOUNT"),
            db::dbl("TRANSDISC"),
            db::dbl("TRANSSERV"),
            db::dbl("TRANSLEVY"),
            db::dbl("TRANSVAT"),
            db::dbl("TRANSNET"),
            db::str("TCURRENCY", 3),
            db::dbl("TCURR_RATE"),
            db::str("TRANSST", 2),
            db::str("BANK", 3),
            db::str("CHEQUENO", 8),
            db::date("DATEPAID"),
            db::str("REF_NO", NumberWidth),
            db::boolean("PRINTED"),
            db::str("COMMENTS", 100),
            db::str("DEPARTMENT", 4),
        },
        {primary("TRANSTYPE;TRANSNO")}};
}

// Ledger allocation lines of a cash-book entry.
TableDef cashbookLines()
{
    return {"RvGrlItems",
        {
            db::str("TRANSTYPE", 3),
            db::str("TRANSNO", NumberWidth),
            db::i32("LINENO"),
            db::autoInc("RECNO"),
            db::date("TRANSDATE"),
            db::str("ACCOUNTNO", AccountWidth),
            db::str("CUSTNO", 6),
            db::dbl("TRANSAMOUNT"),
            db::str("COMMENTS", 100),
        },
        {index("IDXLINENO_TRANSTYPE", "LINENO;TRANSTYPE")}};
}

// General-ledger lines: one row per account a posted document touches, and journal lines.
TableDef ledger()
{
    return {"RvGeneral",
        {
            db::str("TRANSNO", NumberWidth),
            db::str("ACCOUNTNO", AccountWidth),
            db::i32("LINENO"),
            db::autoInc("TRANSREC"),
            db::str("DEPARTMENT", 4),
            db::date("TRANSDATE"),
            db::str("TCURRENCY", 3),
            db::dbl("TCURR_AMOUNT"),
            db::str("REF_1", AccountWidth),
            db::str("REF_2", 8),
            db::dbl("TRNSAMOUNT"),
            db::str("COMMENTS", 50),
            db::str("TRANSTYPE", 3),
        },
        // The ledger reports select a period, and an account's lines over one.
        {primary("TRANSNO;TRANSREC"), index("IDXGLINENO", "LINENO"),
            index("IDXTRANSDATE", "TRANSDATE"), index("IDXACCOUNT_DATE", "ACCOUNTNO;TRANSDATE")}};
}

// General journal headers.
TableDef journals()
{
    return {"RvJournals",
        {
            db::str("TRANSNO", NumberWidth),
            db::str("REF", NumberWidth),
            db::i32("LINENO"),
            db::date("TRANSDATE"),
            db::dbl("TRNSAMOUNT"),
            db::str("COMMENTS", 50),
            db::str("TRANSTYPE", 3),
            db::str("DEPARTMENT", 4),
        },
        {primary("TRANSNO")}};
}

// Headers of orders, delivery notes and the stock documents of the transfer window.
TableDef localDocuments()
{
    return {"RvLocal",
        {
            db::str("TRANSTYPE", 3),
            db::str("TRANSNO", NumberWidth),
            db::i32("LINENO"),
            db::str("VSP", 1),
            db::date("TRANSDATE"),
            db::str("DNOTENO", 15),
            db::str("DELIVERTO", 30),
            db::str("DELIVERADD1", 30),
            db::str("DELIVERADD2", 20),
            db::str("DELIVERCITY", 20),
            db::str("DELIVERSTATE", 20),
            db::str("DELIVERZIP", 3),
            db::str("DELIVERCOUNTRY", 20),
            db::str("DELIVERPHONE", 15),
            db::str("DELIVERVIA", 15),
            db::str("SALESPERSON", 4),
            db::str("TERMS", 15),
            db::str("PAYMENTMETHOD", 15),
            db::str("AUTHORISEDBY", 20),
            db::date("DUEDATE"),
            db::str("TRANSTIME", 10),
            db::str("CUSTNO", 6),
            db::dbl("TRNSAMOUNT"),
            db::dbl("TRANSDISC"),
            db::dbl("TRANSVAT"),
            db::dbl("TRANSSERV"),
            db::dbl("TRANSLEVY"),
            db::dbl("TRANSNET"),
            db::str("TCURRENCY", 3),
            db::dbl("TCURR_RATE"),
            db::str("TRANSST", 2),
            db::str("CHEQUENO", 8),
            db::date("DATEPAID"),
            db::str("REF_NO", NumberWidth),
            db::boolean("PRINTED"),
            db::str("COMMENTS", 100),
            db::boolean("PRINT_FLAG"),
            db::str("DEPARTMENT", 4),
            db::str("LPO_NO", 50),
        },
        {primary("TRANSTYPE;TRANSNO")}};
}

// Lines of the orders and local documents.
TableDef orderLines()
{
    return {"RvOrders",
        {
            db::str("TRANSTYPE", 3),
            db::str("INV_NO", NumberWidth),
            db::i32("LINENO"),
            db::autoInc("RECNO"),
            db::str("VSP", 1),
            db::str("CUSTNO", 6),
            db::date("INV_DATE"),
            db::str("WHOUSE", 4),
            db::str("PROD_CODE", 15),
            db::memo("SERIALNO"),
            db::dbl("QUANTITY"),
            db::dbl("UNIT_PRICE"),
            db::dbl("DISC"),
            db::dbl("VAT"),
            db::dbl("SERVICE"),
            db::dbl("LEVY"),
            db::str("COMMENTS", 50),
            db::str("ORDER_NO", NumberWidth),
            db::boolean("INVOICED"),
            db::memo("ITEM_MEMO"),
            db::dbl("FRSERIALNO"),
            db::dbl("TOSERIALNO"),
            db::dbl("AMOUNTDISC"),
            db::dbl("AMOUNTVAT"),
            db::dbl("AMOUNTLEVY"),
            db::dbl("AMOUNTEXCL"),
            db::dbl("AMOUNTINCL"),
            db::dbl("TOTALCOST"),
        },
        {index("IDXLINENO_TRANSTYPE", "LINENO;TRANSTYPE")}};
}

// Headers of goods received advices, issues, adjustments and transfers.
TableDef stockDocuments()
{
    return {"RvTrans",
        {
            db::i32("LineNo"),
            db::str("TransType", 3),
            db::str("TransNo", NumberWidth),
            db::date("TransDate"),
            db::str("Comments", 100),
            db::str("Lpo_no", 15),
            db::str("Department", 4),
            db::str("Whouse", 4),
        },
        // The header table is kept in line number and type order.
        {index("IDXLINENO_TRANSTYPE", "LineNo;TransType")}};
}

// Issue headers.
TableDef issues()
{
    return {"RvIssues",
        {
            db::str("Transtype", 3),
            db::str("IssueNo", NumberWidth),
            db::i32("Lineno"),
            db::str("Jobcardno", 10),
            db::date("IssueDate"),
            db::str("Department", 4),
            db::str("Requestedby", 4),
            db::str("Authorisedby", 4),
            db::str("Issuedby", 4),
            db::str("Collectedby", 4),
            db::str("Custno", 6),
            db::str("Regno", 15),
            db::date("Jobdate"),
        },
        {index("IDXLINENO_TRANSTYPE", "Lineno;Transtype")}};
}

// Requisition headers.
TableDef requisitions()
{
    return {"RvRequests",
        {
            db::str("Transtype", 3),
            db::str("IMRNo", NumberWidth),
            db::i32("Lineno"),
            db::str("Jobcardno", 10),
            db::date("IMRDate"),
            db::str("CustNo", 6),
            db::str("Department", 4),
            db::str("Section", 4),
            db::str("Location", 4),
            db::str("Requestedby", 4),
            db::str("Authorisedby", 4),
            db::str("Regno", 15),
            db::date("Jobdate"),
            db::str("Custname", 40),
        },
        {primary("Transtype;IMRNo")}};
}

// Cheque and card details of a till sale.
TableDef payDetails()
{
    return {"RvPayDetails",
        {
            db::str("TRANSNO", NumberWidth),
            db::str("CARD", 4),
            db::str("DRAWER", 100),
            db::str("BATCHNO", 50),
            db::str("REGNO", 30),
        },
        {primary("TRANSNO")}};
}

// Green-leaf intake headers.
TableDef greenLeaf()
{
    return {"RvGreen",
        {
            db::str("Transno", 10),
            db::date("TransDate"),
            db::i32("Lineno"),
            db::str("Zone", 6),
            db::str("BuyingCenter", 6),
            db::str("CustNo", 6),
            db::dbl("Kilos"),
            db::dbl("Price"),
            db::dbl("Comments"),
        },
        {primary("Transno")}};
}

// Green-leaf weighing lines.
TableDef greenLeafLines()
{
    return {"RvGLeafs",
        {
            db::str("TransNo", 10),
            db::i32("LineNo"),
            db::autoInc("RecNo"),
            db::i32("PageNo"),
            db::dbl("Kgs"),
            db::dbl("Price"),
            db::dbl("Comments"),
        },
        {index("LINENO", "LineNo")}};
}

// A header-like table that is opened with the others and otherwise left alone.
TableDef tempSales()
{
    return {"RvTempsales",
        {
            db::str("TRANSNO", 10),
            db::str("CUSTNO", 6),
            db::date("TRANSDATE"),
            db::str("TRANSTIME", 10),
            db::date("DUEDATE"),
            db::str("TRANSTYPE", 3),
            db::dbl("TRNSAMOUNT"),
            db::dbl("TRANSDISC"),
            db::dbl("TRANSVAT"),
            db::dbl("TRANSSERV"),
            db::dbl("TRANSLEVY"),
            db::dbl("TRANSNET"),
            db::str("TRANSST", 2),
            db::str("PAYTYPE", 1),
            db::str("CARDNO", 20),
            db::str("CHEQUENO", 8),
            db::date("DATEPAID"),
            db::str("REF_NO", 8),
            db::str("COMMENTS", 100),
        },
        {primary("TRANSTYPE;TRANSNO")}};
}

// ---- Masters and settings ----------------------------------------------------------------

// The company row: names, control accounts, VAT rates, receipt footer and gate passwords.
TableDef company()
{
    return {"RvSystemid",
        {
            db::str("COMPANY", 40),
            db::str("ADDRESS1", 30),
            db::str("ADDRESS2", 30),
            db::str("TELEPHONE", 40),
            db::str("FAX", 40),
            db::str("EMAIL", 30),
            db::str("TELEX", 20),
            db::str("PASSWORD", PasswordHashWidth),
            db::str("TERM", 2),
            db::str("PINNO", 30),
            db::str("VATNO", 20),
            db::date("SDATE"),
            db::date("EDATE"),
            db::str("DEBTORS", AccountWidth),
            db::str("CREDITORS", AccountWidth),
            db::str("CASHBOOK", AccountWidth),
            db::str("PURCHASES", AccountWidth),
            db::str("SALES", AccountWidth),
            db::str("CREDIT", AccountWidth),
            db::str("STOCKS", AccountWidth),
            db::str("RMSTOCKS", AccountWidth),
            db::str("PETTYCASH", AccountWidth),
            db::str("CASHSALES", AccountWidth),
            db::str("VAT", AccountWidth),
            db::str("SCHG", AccountWidth),
            db::str("CLEVY", AccountWidth),
            db::dbl("VATA"),
            db::dbl("VATB"),
            db::dbl("VATC"),
            db::dbl("VATD"),
            db::dbl("VATE"),
            db::str("MONTH", 2),
            db::dbl("LEVY"),
            db::dbl("SERVICE"),
            db::dbl("LASTCSL"),
            db::dbl("XLASTCSL"),
            db::dbl("MARKUP"),
            db::boolean("PREINV"),
            db::boolean("PRESTATE"),
            db::boolean("MULTI_INV"),
            db::boolean("SCHANGE"),
            db::str("FINEPRINT", 100),
            db::str("ALIAS", 50),
            db::i32("SHIFTNO"),
            db::str("MSG1", 50),
            db::str("MSG2", 50),
            db::str("MSG3", 50),
            db::str("MSG4", 50),
            db::str("MPASSWORD", PasswordHashWidth),
            db::str("SPASSWORD", PasswordHashWidth),
            db::str("BPASSWORD", PasswordHashWidth),
            db::str("EMAIL2", 30),
            db::str("CPREFIX", 4),
            db::boolean("STOCKCHECK"),
        },
        {primary("COMPANY")}};
}

// Users with their level, category, till and menu rights.
TableDef users()
{
    return {"Rvusers",
        join({{
                  db::str("USER", 5),
                  db::str("TPASSWORD", PasswordHashWidth),
                  db::str("NAME", 30),
                  db::i16("LEVEL"),
                  db::str("CATEGORY", 1),
                  db::str("Access", 2),
              },
            numbered("MENU", 1, 50, db::boolean)}),
        {primary("USER")}};
}

// Products, one row per warehouse and product: stock, costs, prices and till settings.
TableDef stocks()
{
    return {"RvStocks",
        {
            db::str("PROD_CODE", 15),
            db::str("WHOUSE", 4),
            db::str("PROD_NAME", 40),
            db::i32("PACKSIZE"),
            db::str("UNIT", 10),
            db::str("ALT_ID", 15),
            db::str("WEIGHT", 10),
            db::date("LAST_ACT"),
            db::date("LAST_STK"),
            db::i16("LEAD_TIME"),
            db::str("BINNO", 10),
            db::dbl("OP_STOCK"),
            db::dbl("ON_HAND"),
            db::dbl("ON_ORDER"),
            db::dbl("FORWARD"),
            db::dbl("BACKORD"),
            db::date("ORDERDT"),
            db::date("DATEDUE"),
            db::dbl("EOQTY"),
            db::dbl("EXP_COST"),
            db::dbl("REODER_LVL"),
            db::dbl("ALLOCATED"),
            db::dbl("MTD_UNITS"),
            db::dbl("YTD_UNITS"),
            db::dbl("AVG_COST"),
            db::dbl("CURR_COST"),
            db::dbl("LAST_COST"),
            db::dbl("TOTAL_COST"),
            db::dbl("MTD_SALES"),
            db::dbl("MTD_COST"),
            db::dbl("YTD_COST"),
            db::dbl("YTD_SALES"),
            db::dbl("MTD_PTA"),
            db::dbl("YTD_PTA"),
            db::dbl("MTD_ADJ"),
            db::dbl("YTD_ADJ"),
            db::dbl("MTD_TRN"),
            db::dbl("YTD_TRN"),
            db::dbl("AVG_ISS1"),
            db::dbl("AVG_ISS2"),
            db::dbl("AVG_ISS3"),
            db::dbl("AVG_SALE"),
            db::dbl("TOT_SALE1"),
            db::dbl("TOT_SALE2"),
            db::dbl("TOT_SALE3"),
            db::dbl("MTD_ISS"),
            db::dbl("YTD_ISS"),
            db::dbl("TOTISS"),
            db::dbl("UNIT_PRICEINCL"),
            db::dbl("UNIT_PRICE"),
            db::dbl("PRICE_2"),
            db::dbl("PRICE_3"),
            db::str("GROUPA", 4),
            db::str("GROUPB", 10),
            db::str("GROUPC", 10),
            db::str("ABC_RATE", 1),
            db::str("VAT_CODE", 1),
            db::str("DISC_CODE", 1),
            db::boolean("SERV"),
            db::boolean("LEVY"),
            db::boolean("PRODUCT"),
            db::str("SUPER", 17),
            db::date("SUPERDATE"),
            db::str("ALT1", 17),
            db::str("ALT2", 17),
            db::str("ALT3", 17),
            db::str("SL_NLCAT", 10),
            db::str("PL_NLCAT", 10),
            db::str("BARCODE", 30),
            db::boolean("WEIGHTED"),
            db::boolean("NONBARCODE"),
            db::boolean("ASKQUANTITY"),
            db::dbl("MARKUP"),
            db::dbl("MARGIN"),
            db::date("SALEFROM"),
            db::date("SALETO"),
            db::dbl("SALE_PRICE"),
            db::boolean("Serialised"),
            db::str("WARRANTY", 1),
        },
        // Product first, so that a key search with the product code alone finds the
        // product's row in the warehouse the table is filtered on.
        {primary("PROD_CODE;WHOUSE")}};
}

// Extra barcodes of a product.
TableDef barcodes()
{
    return {"RvBarcodes",
        {db::str("PROD_CODE", 15), db::str("BarCode", 30), db::str("Prod_name", 40)},
        {index("PROD_CODE", "PROD_CODE")}};
}

// The fields customers and suppliers share, in file order, up to the nominee's town.
Fields accountHolderFields()
{
    return {
        db::str("CUSTNO", 6),
        db::str("CUSTNAME", 40),
        db::str("TELEPHONE", 20),
        db::str("HOUSETEL", 20),
        db::str("CELPHONE", 20),
        db::str("ADD1", 30),
        db::str("ADD2", 30),
        db::str("TOWN", 20),
        db::str("COUNTRY", 30),
        db::str("EMAIL", 30),
        db::str("FAX", 30),
        db::str("CONTACT", 40),
        db::str("LOCATION", 4),
        db::str("DISC_CODE", 1),
        db::boolean("BSP"),
        db::str("TCURRENCY", 3),
        db::dbl("CREDIT_LMT"),
        db::i16("CREDITDAYS"),
        db::str("SALESMAN", 4),
        db::str("PRICELIST", 2),
        db::str("AR_CODE", 1),
        db::dbl("CURR_BAL"),
        db::dbl("MTD_COST"),
        db::dbl("YTD_COST"),
        db::dbl("MTD_SALES"),
        db::dbl("YTD_SALES"),
        db::date("LAST_PMT"),
        db::date("LAST_TRN"),
        db::str("NLACC", 10),
        db::str("NOMINEE", 40),
        db::str("NOMTEL", 20),
        db::str("NOMHOUSETEL", 20),
        db::str("NOMCELPHONE", 20),
        db::str("NOMEMAIL", 30),
        db::str("NOMADD1", 30),
        db::str("NOMADD2", 20),
        db::str("NOMTOWN", 20),
    };
}

// Customers (debtors). The lookup window switches between code order and name order.
TableDef customers()
{
    return {"RvClients", join({accountHolderFields(), {db::boolean("SUSPENDED")}}),
        {primary("CUSTNO"), index("idxDesc", "CUSTNAME")}};
}

// Suppliers (creditors).
TableDef suppliers()
{
    return {
        "RvSuppliers", accountHolderFields(), {primary("CUSTNO"), index("idxDesc", "CUSTNAME")}};
}

// Chart of ledger accounts with balances and budgets.
TableDef accounts()
{
    return {"RvAcCharts",
        join({{
                  db::str("ACCOUNTNO", AccountWidth),
                  db::str("ACCOUNT", 30),
                  db::str("SHORTNAME", 15),
                  db::str("LEVELCD", 1),
                  db::str("SCODE1", 4),
                  db::str("SCODE2", 4),
                  db::str("SCODE3", 4),
                  db::str("SCODE4", 4),
                  db::str("MSUBCODE", 1),
                  db::str("BSCCODE", 1),
                  db::str("CASHFLWFLG", 1),
                  db::str("RPTFLG", 1),
                  db::date("LASTTRANS"),
                  db::dbl("OP_BAL"),
                  db::dbl("MTD_DEBITS"),
                  db::dbl("MTD_CREDIT"),
                  db::dbl("YTD_DEBITS"),
                  db::dbl("YTD_CREDIT"),
              },
            numbered("BUDGET_", 1, 12, db::dbl)}),
        {primary("ACCOUNTNO")}};
}

// Account categories.
TableDef accountCategories()
{
    return {"RvCategories",
        {db::str("Code", 2), db::str("Category", 40), db::str("Description", 40)},
        {primary("Code")}};
}

// Account-number ranges of an account category.
TableDef categoryAccounts()
{
    return {"RvCatAccounts",
        {
            db::str("CatCode", 2),
            db::str("Code", 2),
            db::str("Description", 40),
            db::str("Low", AccountWidth),
            db::str("High", AccountWidth),
        },
        {index("CATCODE", "CatCode")}};
}

// Budget and actual figures per department and ledger account.
TableDef budgets()
{
    return {"RvBudgets",
        join({{
                  db::str("DEPARTMENT", 4),
                  db::str("ACCOUNTNO", AccountWidth),
                  db::date("LASTTRANS"),
                  db::dbl("OP_BAL"),
              },
            numbered("BUDGET_", 1, 12, db::dbl), numbered("ACTUAL_", 1, 12, db::dbl)}),
        {primary("DEPARTMENT;ACCOUNTNO")}};
}

// Budget categories.
TableDef budgetCategories()
{
    return codeTable("RvBCategory", "Code", 4, "Description", 40);
}

// Banks and their ledger accounts.
TableDef banks()
{
    return {"RvBanks",
        {
            db::str("CODE", 3),
            db::str("BANK", 35),
            db::str("BRANCH", 30),
            db::str("ADDRESS1", 30),
            db::str("ADDRESS2", 15),
            db::str("TOWN", 20),
            db::str("TELEPHONE", 16),
            db::str("ACCOUNTNO", 20),
            db::str("TCURRENCY", 3),
            db::dbl("CREDITS"),
            db::dbl("DEBITS"),
            db::dbl("BALANCE"),
            db::str("NACC", AccountWidth),
        },
        {primary("CODE")}};
}

// Currencies and their exchange rates.
TableDef currencies()
{
    return {"RvCurrency",
        {
            db::str("CODE", 3),
            db::str("CURRENCY", 20),
            db::dbl("CUR_RATE"),
            db::str("CURR_SIGN", 1),
        },
        {primary("CODE")}};
}

// Departments.
TableDef departments()
{
    return codeTable("RvDepartments", "CODE", 4, "DESCRIPTION", 40);
}

// Customer and supplier categories.
TableDef locations()
{
    return codeTable("RvLocations", "Code", 4, "Description", 40);
}

// Stock groups; the first four label the till's quick buttons.
TableDef groups()
{
    return codeTable("RvGroups", "CODE", 4, "DESCRIPTION", 40);
}

// Stock sub-groups with the ledger category of the accounting export.
TableDef subGroups()
{
    return codeTable("RvSubGroups", "CODE", 4, "DESCRIPTION", 40, {db::str("GLCAT", 15)});
}

// Warehouses; "0000" is the master warehouse.
TableDef warehouses()
{
    return codeTable("RvWarehouse", "CODE", 4, "DESCRIPTION", 40, {db::str("DEPARTMENT", 4)});
}

// VAT codes "A" to "E" with their rates.
TableDef vatRates()
{
    return codeTable("RvVatRate", "Code", 1, "Description", 20, {db::dbl("Rate")});
}

// Customer discount codes with their rates; "N" is no discount.
TableDef discounts()
{
    return codeTable("RvDiscounts", "Code", 1, "Description", 40, {db::dbl("Rate")});
}

// Warranty codes with their periods.
TableDef warranties()
{
    return codeTable("RvWarranty", "CODE", 1, "DESCRIPTION", 40, {db::i16("PERIOD")});
}

// Card companies and the customer account each one's sales are booked to.
TableDef cardCompanies()
{
    return codeTable("RvCCards", "CODE", 4, "DESCRIPTION", 40, {db::str("CUSTNO", 6)});
}

// Buying centres of the green-leaf intake.
TableDef buyingCentres()
{
    return codeTable("RvBCenter", "Code", 6, "Description", 40, {db::str("Custno", 6)});
}

// Categories of fixed assets.
TableDef assetCategories()
{
    return codeTable("RvCatAssets", "CODE", 4, "DESCRIPTION", 40);
}

// Employees: sales persons and receivers of transfers.
TableDef employees()
{
    return {"RvEmployees",
        {
            db::str("CODE", 4),
            db::str("EMPLOYEE", 30),
            db::str("IDNUMBER", 20),
            db::str("LOCATION", 2),
            db::str("SPECIALITY", 50),
        },
        {primary("CODE")}};
}

// Fixed assets.
TableDef assets()
{
    return {"RvAssets",
        {
            db::str("AssetNo", 15),
            db::str("Description", 50),
            db::str("SerialNo", 20),
            db::str("Supplier", 6),
            db::str("Class", 2),
            db::str("Location", 4),
            db::str("User", 4),
            db::i16("Category"),
            db::str("Department", 4),
            db::date("DateofPurchase"),
            db::dbl("Cost"),
            db::dbl("BookValue"),
            db::i16("MethodofDep"),
            db::dbl("DepRate"),
            db::date("LastUpdate"),
            db::i16("DepPeriod"),
            db::date("DepDate"),
            db::dbl("DepTodate"),
            db::dbl("DepMTD"),
            db::dbl("DepYTD"),
            db::dbl("DepNext"),
            db::str("DepBSAcc", AccountWidth),
            db::str("DepPLAcc", AccountWidth),
            db::boolean("HasSerial"),
            db::memo("Comments"),
            db::date("RetireDate"),
            db::boolean("Retired"),
        },
        {primary("AssetNo")}};
}

// Depreciation methods of the fixed assets.
TableDef depreciationMethods()
{
    return {"RvDepreciate",
        {
            db::i16("Code"),
            db::str("Description", 50),
            db::i16("NoofYears"),
            db::dbl("Rate"),
            db::dbl("OtherRate"),
        },
        {primary("Code")}};
}

// Stock-take cards: counted quantities per card, warehouse and product.
TableDef stockTake()
{
    return {"RvStockTake",
        {
            db::str("CARD", NumberWidth),
            db::str("WHOUSE", 4),
            db::str("PROD_CODE", 15),
            db::dbl("QUANTITY"),
        },
        // The variance report reads a product's cards by warehouse and product.
        {primary("WHOUSE;CARD;PROD_CODE"), index("IDXWHOUSE_PRODUCT", "WHOUSE;PROD_CODE")}};
}

// Suspensions of customers.
TableDef suspensions()
{
    return {"RvSuspend",
        {
            db::autoInc("Recno"),
            db::str("Custno", 6),
            db::date("DateSuspended"),
            db::date("DateReadmited"),
            db::memo("Note"),
            db::i32("Shiftno"),
            db::str("Cashier", 6),
            db::str("Tillno", 2),
            db::time("Transtime"),
            db::boolean("Suspend"),
        },
        {primary("Recno")}};
}

// ---- Till, serial numbers and counters ---------------------------------------------------

// The station row of a workstation: till, warehouse, devices, receipt and shift-report settings.
TableDef station()
{
    return {"RvLastno",
        {
            db::str("BRANCH", 2),
            db::str("TILLNO", 2),
            db::str("WHOUSE", 4),
            db::str("CASHIER", 5),
            db::time("LOGIN"),
            db::time("LOGOUT"),
            db::dbl("FLOAT"),
            db::boolean("POS"),
            db::boolean("BOffice"),
            db::boolean("FCourt"),
            db::str("SYS_NAME", 35),
            db::str("SYS_ADD1", 30),
            db::str("SYS_ADD2", 30),
            db::str("SYS_ADD3", 30),
            db::str("SYS_ADD4", 30),
            db::str("SYS_TEL", 15),
            db::str("SYS_COREGNO", 15),
            db::str("SYS_VATREGNO", 15),
            db::i32("RECEIPTNO"),
            db::i16("CSLCAT"),
            db::i32("SHIFTNO"),
            db::dbl("DRAWLIMIT"),
            db::boolean("NEGRECEIPT"),
            db::boolean("AUTINDEX"),
            db::boolean("DAILYTOTS"),
            db::boolean("REGISTRATION"),
            db::boolean("ODOMETER"),
            db::boolean("ORDERS"),
            db::boolean("SHOWSHIFT"),
            db::boolean("PRINTSHIFT"),
            db::i16("PRNSIZE"),
            db::boolean("COMPRESS"),
            db::i16("STACK"),
            db::boolean("RECDET"),
            db::boolean("SUNQUAN"),
            db::boolean("BARQUAN"),
            db::boolean("SDROPS"),
            db::boolean("PMPDATA"),
            db::i16("NUMOFSHIFT"),
            db::boolean("CLOCKPRN"),
            db::boolean("CARDDETAIL"),
            db::boolean("DISPAYOUT"),
            db::boolean("PRINTDROP"),
            db::boolean("ATTALLOW"),
            db::boolean("CASHIEROFF"),
            db::str("GST", 3),
            db::boolean("ONDUTY"),
            db::i16("ACCNTSLIP"),
            db::boolean("ACCNTSUM"),
            db::boolean("ACCNTCARD"),
            db::boolean("ACCNTASK"),
            db::boolean("ACCNTSEQ"),
            db::boolean("ACCNTOVER"),
            db::boolean("ACCNTVEHICLE"),
            db::boolean("SHFTIMEREP"),
            db::boolean("SHFSUMREP"),
            db::boolean("SHFZEROREP"),
            db::boolean("SHFCASHREP"),
            db::boolean("SHFPAYREP"),
            db::boolean("SHFACCREP"),
            db::boolean("SHFTANKREP"),
            db::boolean("SHFGRDREP"),
            db::boolean("SHFPMPREP"),
            db::boolean("SHFTOTREP"),
            db::boolean("SHFINVREP"),
            db::boolean("SHFSUNREP"),
            db::boolean("SHFEVENTREP"),
            db::boolean("SHFATTNREP"),
            db::boolean("SHFATTLITREP"),
            db::boolean("SHFBANKREP"),
            db::boolean("SHFCARDREP"),
            db::str("LINE1", 40),
            db::str("LINE2", 40),
            db::str("LINE3", 40),
            db::str("LINE4", 40),
            db::boolean("AUTOMODE"),
            db::boolean("AUTOPRN"),
            db::dbl("PFLOAT"),
            db::i32("DEBRECTNO"),
            db::str("TILLOPEN", 10),
            db::str("TILL0TIME", 8),
            db::str("TILLCLOSE", 10),
            db::str("TILLCTIME", 8),
            db::str("SHIFTCDATE", 10),
            db::str("SHIFTCTIME", 8),
            db::date("SHIFTDATE"),
            db::time("SHIFTTIME"),
            db::i32("LIVEOUT"),
            db::boolean("ISSALVE"),
            db::str("MASTERPASS", 10),
            db::i32("DROPCTRL"),
            db::i32("JNLNO"),
            db::boolean("PUMPSTOP"),
            db::boolean("SHIFTWAIT"),
            db::boolean("AUTOEND"),
            db::boolean("AUTOAUTH"),
            db::dbl("MONTHEND"),
            db::str("POLETYPE", 10),
            db::str("POLEPORT", 1),
            db::str("POLEBAUD", 6),
            db::str("POLEPARITY", 5),
            db::str("POLEDATA", 1),
            db::str("DRAWTYPE", 25),
            db::str("DRAWBAUD", 6),
            db::str("DRAWPARITY", 5),
            db::str("DRAWDATA", 1),
            db::str("DRAWPORT", 1),
            db::str("DRAWCODE", 8),
            db::i32("SETTLE"),
            db::boolean("ADDCHR13"),
            db::str("PRNTYPE", 10),
            db::str("PRNNAME", 100),
            db::str("PRNPORT", 4),
            db::str("PRNBAUD", 6),
            db::str("PRNPARITY", 5),
            db::str("PRNDATA", 1),
            db::boolean("ASKPRICE"),
        },
        {primary("TILLNO")}};
}

// One row per shift, cashier and till: takings, voids, pay-outs and drops per pay-type slot.
TableDef shifts()
{
    Fields fields {db::i32("Shiftno"), db::str("Cashier", 5), db::str("Till", 2)};
    for (int n = 1; n <= 10; ++n) {
        const QString slot = QString::number(n);
        fields.push_back(db::dbl("Cash" + slot));
        fields.push_back(db::dbl("Void" + slot));
        fields.push_back(db::dbl("Payout" + slot));
        fields.push_back(db::i16("Drop" + slot));
        fields.push_back(db::dbl("Amount" + slot));
        if (n == 1)
            fields.push_back(db::dbl("Balance1"));
    }
    fields.push_back(db::dbl("OpeningBalance"));
    fields.push_back(db::dbl("ClosingBalance"));
    return {"RvShifts", std::move(fields), {primary("Shiftno;Cashier;Till")}};
}

// One row per till with its own shift number.
TableDef tills()
{
    return {"RvTills",
        {
            db::str("Code", 2),
            db::i32("Shiftno"),
            db::date("Startdate"),
            db::boolean("Active"),
        },
        {primary("Code")}};
}

// Pay-outs, pay-ins and manual fuel sales.
TableDef payouts()
{
    return {"RvPayout",
        {
            db::i32("Payoutno"),
            db::date("Date"),
            db::time("Time"),
            db::i32("Shiftno"),
            db::str("Cashier", 5),
            db::str("Tillno", 2),
            db::str("Document", 50),
            db::str("Description", 100),
            db::dbl("Amount"),
            db::boolean("Transtype"),
        },
        // The shift index serves the shift reports' pay-outs of one cashier.
        {primary("Payoutno"), index("IDXSHIFT", "Shiftno;Tillno;Cashier")}};
}

// Cash drops.
TableDef drops()
{
    return {"RvDrops",
        {
            db::i32("Dropno"),
            db::i16("Droptype"),
            db::date("Date"),
            db::time("Time"),
            db::i32("Shiftno"),
            db::str("Cashier", 5),
            db::str("Tillno", 2),
            db::dbl("Amount"),
        },
        {primary("Dropno")}};
}

// Payment types and the customer each one's till sales are booked to.
TableDef payTypes()
{
    return {"RvPaytypes",
        {
            db::i16("CODE"),
            db::str("DESCRIPTION", 40),
            db::str("CUSTNO", 6),
            db::i16("PAYGROUP"),
            db::boolean("DRCTBANK"),
        },
        {primary("CODE")}};
}

// One row per till sale, written with it: the key its posting drew, which the station keeps
// beside the sale's numbers while its outcome is not known, and the key of whoever told that
// outcome (receipt, change, drawer) at a later start; empty while nobody has. A sale is told at
// most once, whichever copy of the till's folder starts.
TableDef saleOutcomes()
{
    return {"RvSaleOutcome",
        {
            db::i32("LINENO"),
            db::str("TRANSTYPE", 3),
            db::str("TRANSNO", NumberWidth),
            db::str("Tillno", 2),
            db::str("TELLKEY", 32),
            db::str("TOLDKEY", 32),
        },
        {index("IDXLINENO_TYPE_TRANSNO", "LINENO;TRANSTYPE;TRANSNO")}};
}

// Log of logins, changes of cashier and passed password gates, in the order they happened.
TableDef logFile()
{
    return {"RvLogFile",
        {
            db::str("UserName", 10),
            db::date("LoginDate"),
            db::time("LoginTime"),
            db::time("LogOutTime"),
        },
        {}};
}

// Lines removed from an open till sale or an invoice being entered.
TableDef removedLines()
{
    return {"RvDelitems",
        {
            db::autoInc("RECNO"),
            db::str("TRANSTYPE", 3),
            db::time("TRANSTTIME"),
            db::str("CASHIER", 6),
            db::i32("SHIFTNO"),
            db::str("TILLNO", 2),
            db::date("INV_DATE"),
            db::str("WHOUSE", 4),
            db::str("PROD_CODE", 15),
            db::dbl("QUANTITY"),
            db::dbl("UNIT_PRICE"),
            db::dbl("VAT"),
            db::dbl("COST_PRICE"),
            db::str("COMMENTS", 50),
        },
        {primary("RECNO")}};
}

// One row per serial-numbered unit of stock.
TableDef batches()
{
    return {"RvBatch",
        {
            db::str("Transtype", 3),
            db::dbl("Serialno"),
            db::str("WHOUSE", 4),
            db::str("Status", 1),
            db::str("Prod_Code", 15),
            db::date("Date_Purchased"),
            db::date("Date_Sold"),
        },
        {primary("Prod_Code;Serialno"), index("Serialno", "Serialno")}};
}

// Serial numbers captured for lines not yet posted, per till.
TableDef capturedSerials()
{
    return {"RvSerialno",
        {
            db::str("Transtype", 3),
            db::dbl("Serialno"),
            db::str("WHOUSE", 4),
            db::str("Status", 1),
            db::str("Prod_Code", 15),
            db::str("TILLNO", 2),
        },
        {primary("Prod_Code;Serialno"), index("Serialno", "Serialno")}};
}

// The product columns of the shift report.
TableDef shiftReportColumns()
{
    return {"RvShiftRpt",
        {db::i16("ITEMNO"), db::str("PROD_CODE", 15), db::str("DESCRIPTION", 40)},
        {primary("ITEMNO")}};
}

// A counter table: one row whose int32 fields each hold the next number of one series.
TableDef counter(const QString &name, const QStringList &fieldNames)
{
    Fields fields;
    for (const QString &field : fieldNames)
        fields.push_back(db::i32(field));
    return {name, std::move(fields), {}};
}

// The open sale of a workstation, line by line.
TableDef openSale()
{
    return {"RVTITEMS",
        {
            db::autoInc("Recno"),
            db::str("Transtype", 3),
            db::str("Vsp", 1),
            db::date("Inv_date"),
            db::str("Whouse", 4),
            db::str("Module", 4),
            db::str("Prod_code", 15),
            db::memo("Item_memo"),
            db::dbl("Serialno"),
            db::dbl("Toserialno"),
            db::str("Custno", 6),
            db::dbl("Quantity"),
            db::dbl("Unit_price"),
            db::dbl("Disc"),
            db::dbl("Vat"),
            db::dbl("Service"),
            db::dbl("Levy"),
            db::dbl("Cost_Price"),
            db::str("Comments", 50),
            db::boolean("Updated"),
            db::str("Tillno", 2),
            db::dbl("AmountDisc"),
            db::dbl("AmountVAT"),
            db::dbl("AmountLevy"),
            db::dbl("AmountExcl"),
            db::dbl("AmountIncl"),
            db::dbl("TotalCost"),
        },
        {primary("Recno")}};
}

// The lines of the journal a station is typing: the ledger's own fields, kept beside the station
// row until the journal's Save posts them, so that no line is ledger before its journal is.
TableDef journalLines()
{
    TableDef lines = ledger();
    lines.name = QStringLiteral("RvJournalLines");
    return lines;
}

std::vector<TableDef> buildSharedTables()
{
    // In the order the data module opens them; the two counters it opens only to draw a number,
    // and the sales history, come last.
    return {
        accounts(),
        assets(),
        banks(),
        budgets(),
        cashbook(),
        categoryAccounts(),
        assetCategories(),
        accountCategories(),
        cardCompanies(),
        customers(),
        currencies(),
        removedLines(),
        departments(),
        depreciationMethods(),
        drops(),
        employees(),
        ledger(),
        cashbookLines(),
        groups(),
        deliveryHeaders(),
        issues(),
        items(),
        journals(),
        localDocuments(),
        locations(),
        logFile(),
        // Next stock adjustment number.
        counter("RvNextAdj", {"NewKey"}),
        // Next credit note number.
        counter("RvNextCrn", {"NewKey"}),
        // Next cash sale numbers: the back office's, and one series per till category.
        counter("RvNextCsl",
            {"NewKey", "NewKey1", "NewKey2", "NewKey3", "NewKey4", "NewKey5", "NewKey6", "NewKey7",
                "NewKey8", "NewKey9", "NewKey10"}),
        // Next delivery note number.
        counter("RvNextDel", {"NewKey"}),
        // Next general journal number.
        counter("RvNextGJrn", {"NewKey"}),
        // Next ledger reference.
        counter("RvNextGrlNo", {"NewKey"}),
        // Next goods received number.
        counter("RvNextGrn", {"NewKey"}),
        // Next invoice numbers of the invoice books, and of the green-leaf intake.
        counter("RvNextInv", {"NewKey", "NewKey2", "NewKey3", "NewKey4", "NewKey5", "NewKey6"}),
        // Next debtor and creditor journal number.
        counter("RvNextJrn", {"NewKey"}),
        // Next sales and purchase order numbers.
        counter("RvNextOrd", {"NewKey", "NewKey1"}),
        // Next receipt numbers of the receipt books.
        counter("RvNextRct", {"NewKey", "NewKey2", "NewKey3", "NewKey4", "NewKey5"}),
        orderLines(),
        payDetails(),
        payouts(),
        payTypes(),
        purchases(),
        requisitions(),
        sales(),
        saleOutcomes(),
        shifts(),
        stocks(),
        stockTake(),
        suppliers(),
        company(),
        tempSales(),
        stockDocuments(),
        users(),
        vatRates(),
        warehouses(),
        suspensions(),
        greenLeafLines(),
        greenLeaf(),
        buyingCentres(),
        discounts(),
        budgetCategories(),
        batches(),
        warranties(),
        subGroups(),
        shiftReportColumns(),
        barcodes(),
        tills(),
        capturedSerials(),
        // Next issue, transfer and goods received advice numbers of the stock windows.
        counter("RvNextIss", {"NewKey", "NewKey1", "NewKey2", "NewKey3"}),
        // Next internal line number of each document type, in "New" + the type.
        counter("RvLineno",
            {"NewInv", "NewCsl", "NewRct", "NewPmt", "NewDno", "NewJrn", "NewGrn", "NewCrn",
                "NewOrd", "NewSop", "NewPop", "NewTrn", "NewIss", "NewReq", "NewSrn", "NewGra",
                "NewJrv", "NewJob", "NewEst", "NewSIS", "NewAdj"}),
        salesHistory(),
    };
}

QString baseName(const QString &name)
{
    if (name.endsWith(QLatin1String(".adt"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

} // namespace

const TableDef &exchangeSales()
{
    static const TableDef table {"Tr_Sales", documentHeader(db::i32("LINENO")), {}};
    return table;
}

const TableDef &exchangeItems()
{
    // The line fields up to UPDATED; the stored amounts stay at the branch.
    static const TableDef table = [] {
        TableDef t = items();
        t.name = QStringLiteral("Tr_Items");
        const auto updated = std::find_if(t.fields.begin(), t.fields.end(),
            [](const FieldDef &f) { return f.name == QLatin1String("UPDATED"); });
        t.fields.erase(updated + 1, t.fields.end());
        for (FieldDef &f : t.fields)
            if (f.name == QLatin1String("RECNO"))
                f = db::i32("RECNO");
        t.indexes.clear();
        return t;
    }();
    return table;
}

const TableDef *disketteTable(const QString &name)
{
    static const std::vector<TableDef> tables = [] {
        std::vector<TableDef> out;
        for (const auto &[target, source] :
            {std::pair {"Tbatch", "RvBatch"}, {"TItems", "Rvitems"}, {"TOrders", "RvOrders"},
                {"TStocks", "RvStocks"}, {"RvBatchmove", "Rvitems"}}) {
            TableDef t = *findTable(QLatin1String(source));
            t.name = QLatin1String(target);
            t.indexes.clear();
            out.push_back(std::move(t));
        }
        return out;
    }();
    for (const TableDef &t : tables)
        if (t.name.compare(baseName(name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const std::vector<TableDef> &sharedTables()
{
    static const std::vector<TableDef> tables = buildSharedTables();
    return tables;
}

const std::vector<TableDef> &stationTables()
{
    static const std::vector<TableDef> tables {station(), openSale(), journalLines()};
    return tables;
}

const TableDef *findTable(const QString &name)
{
    const QString wanted = baseName(name);
    for (const auto *set : {&sharedTables(), &stationTables()}) {
        for (const TableDef &table : *set) {
            if (table.name.compare(wanted, Qt::CaseInsensitive) == 0)
                return &table;
        }
    }
    return nullptr;
}

} // namespace data
