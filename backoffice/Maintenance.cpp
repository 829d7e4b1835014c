/*
 * Runs the technical menu's maintenance commands against the data module's connections.
 * Re-indexing closes the data module's tables and the open sale, opens each schema table
 * exclusively in turn, and reopens everything through a scope guard. Price recalculation and the
 * serial dump write through a local Transaction that rolls back unless committed, so an exception
 * leaves no partial change. Clearing movement asks for a cut-off date and runs the statement
 * command with the cut-off set. Then, inside one PostingRun write, it posts balance records and
 * moves the older sales into the history table, checking that the copied and deleted row counts
 * agree.
 */
#include "backoffice/Maintenance.h"

#include "data/Data.h"
#include "data/LineValues.h"
#include "data/PostingRun.h"
#include "data/Querys.h"
#include "data/Routines.h"
#include "data/Schema.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Filter.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "reports/RptStatement.h"

#include <QHash>
#include <QListWidget>
#include <QProgressBar>

namespace {

// Rolls the connection's transaction back unless it was committed.
class Transaction
{
public:
    // Starts the transaction at once; the destructor rolls it back unless commit() ran, so an
    // exception thrown in between undoes the writes made on this connection.
    explicit Transaction(db::Connection &c)
        : m_c(c)
    {
        m_c.startTransaction();
    }
    ~Transaction()
    {
        if (!m_done)
            m_c.rollback();
    }
    // m_done is set only after commit returns, so a commit that throws still leaves the destructor
    // to roll back.
    void commit()
    {
        m_c.commit();
        m_done = true;
    }

private:
    db::Connection &m_c;
    bool m_done = false;
};

// Deletes every row a filtered table shows.
void deleteShown(db::Connection &c, const QString &name, const db::Filter &filter)
{
    db::Table t(&c, name);
    t.setFilter(filter);
    t.setFiltered(true);
    t.open();
    // Goes back to the first row after each remove instead of stepping forward, so no row is
    // skipped; the loop ends when the filtered view is empty.
    for (t.first(); !t.isEmpty(); t.first())
        t.remove();
    t.close();
}

} // namespace

QStringList ReindexTables(QListWidget *list, QProgressBar *bar)
{
    TdmRivex &dm = *dmRivex;
    struct Table
    {
        db::Connection *connection;
        const db::TableDef *def;
        QString name;
    };
    // The shared tables on dbRivex and the station tables on AdsCon are gathered before anything
    // is closed, so one pass covers both.
    std::vector<Table> tables;
    for (const db::TableDef &t : data::sharedTables())
        tables.push_back({&dm.dbRivex, &t, t.name});
    for (const db::TableDef &t : data::stationTables())
        tables.push_back({&dm.AdsCon, &t, t.name});
    // Records whether the sale's temp table was active before closing, so that only a table that
    // was open is reopened.
    const bool saleOpen = dmQuery && dmQuery->taTemp.active();
    dm.CloseFiles();
    if (saleOpen)
        dmQuery->taTemp.close();
    // When the function leaves, by return or by exception, this guard reopens the data module's
    // files and, if it had been open, the sale's table.
    struct Reopen
    {
        TdmRivex &dm;
        bool saleOpen;
        ~Reopen()
        {
            dm.Openfiles();
            if (saleOpen)
                dmQuery->taTemp.open();
        }
    } reopen {dm, saleOpen};
    list->clear();
    for (const Table &t : tables)
        list->addItem(t.name);
    // The bar's value is the index of the current table, so with 12 tables it runs from 0 to 11.
    bar->setRange(0, int(tables.size()) - 1);
    bar->setValue(0);
    QStringList skipped;
    for (int i = 0; i < int(tables.size()); ++i) {
        db::Table table(tables[i].connection, tables[i].name);
        // An exclusive open fails while another program holds the table; the error is caught so
        // that the loop goes on to the next table.
        table.setExclusive(true);
        try {
            table.open();
        } catch (const db::Error &) {
            // Another program holds it: it is named, and the others go on.
            skipped << tables[i].name;
            ui::dialogs().showMessage(
                QStringLiteral("File %1 could not be opened Exclusively").arg(tables[i].name));
        }
        list->setCurrentRow(i);
        // Only a table that opened is reindexed; a skipped one is only marked current in the list.
        if (table.active()) {
            // A data directory made before an index was declared gets it here.
            tables[i].connection->database().createMissingIndexes(*tables[i].def);
            table.reindex();
            table.close();
        }
        bar->setValue(i);
    }
    return skipped;
}

void ReindexData(QListWidget *list, QProgressBar *bar)
{
    const QStringList skipped = ReindexTables(list, bar);
    ui::dialogs().showMessage(skipped.isEmpty()
            ? QStringLiteral("Reindex completed Successfully !!!!.")
            : QStringLiteral("Reindex completed, but these tables could not be opened "
                             "Exclusively and were NOT reindexed :\r")
                + skipped.join(QStringLiteral(", ")));
}

void PriceReCalc()
{
    db::Connection &c = dmRivex->dbRivex;
    // Every VAT code's rate is loaded once into a hash, so each product finds its rate without
    // another query.
    QHash<QString, double> rates;
    {
        db::Table vat(&c, QStringLiteral("RvVatRate"));
        vat.open();
        for (vat.first(); !vat.eof(); vat.next())
            rates.insert(
                vat.fieldByName(u"Code")->asString(), vat.fieldByName(u"Rate")->asFloat());
    }
    QStringList noRate;
    {
        Transaction tx(c);
        db::Table stocks(&c, QStringLiteral("Rvstocks"));
        stocks.setFilter(db::Filter::eq(QStringLiteral("WHOUSE"), dmRivex->Station.warehouse));
        stocks.setFiltered(true);
        stocks.open();
        for (stocks.first(); !stocks.eof(); stocks.next()) {
            const double price = stocks.fieldByName(u"Unit_Price")->asFloat();
            // Products priced at 0 or less are left untouched and are not named in the message.
            if (price <= 0)
                continue;
            const QString code = stocks.fieldByName(u"Vat_Code")->asString();
            const auto rate = rates.constFind(code);
            // A VAT code missing from RvVatRate leaves the product unchanged and adds its trimmed
            // product code to the closing message.
            if (rate == rates.cend()) {
                noRate << stocks.fieldByName(u"PROD_CODE")->asString().trimmed();
                continue;
            }
            // Example: a price of 100 with a rate of 15 gives 100 × 115 / 100 = 115.
            double p = price * (*rate + 100) / 100;
            // When the station rounds cash, the inclusive price is replaced by
            // data::roundToCashStep's result before it is stored.
            if (dmRivex->Station.roundsCash)
                p = double(data::roundToCashStep(p));
            stocks.edit();
            stocks.fieldByName(u"Unit_PriceIncl")->setValue(price + (p - price));
            stocks.post();
        }
        stocks.close();
        // All updated prices commit together after the loop; an exception inside the loop rolls
        // every one of them back.
        tx.commit();
    }
    ui::dialogs().showMessage(noRate.isEmpty()
            ? QStringLiteral("Update Completed !!!")
            : QStringLiteral("Update Completed !!!\rThese products have a VAT code without a "
                             "rate and were NOT updated :\r")
                + noRate.join(QStringLiteral(", ")));
}

void DumpSerialNumbers()
{
    if (!ui::dialogs().confirmDestructive(
            QStringLiteral("This deletes every captured serial number of every till (RvSerialno) "
                           "and every stored sales and order line without a document number "
                           "(RvItems, RvOrders).\r\rDo you wish to Continue ?")))
        return;
    db::Connection &c = dmRivex->dbRivex;
    db::Table &serials = dmRivex->taSerialno;
    // The module's own serial table is closed so that it can be opened again in exclusive mode.
    serials.close();
    serials.setExclusive(true);
    // On every way out, this guard closes the table and reopens it shared, so the data module gets
    // it back even after a refused exclusive open.
    struct Shared
    {
        db::Table &serials;
        ~Shared()
        {
            serials.close();
            serials.setExclusive(false);
            serials.open();
        }
    } shared {serials};
    {
        serials.open(); // refused while another workstation uses it: nothing is deleted
        // The transaction starts only after the exclusive open succeeded, so a refused open throws
        // before any row is touched.
        Transaction tx(c);
        serials.emptyTable();
        // The same filter, lines whose INV_NO is empty, serves both RvItems and RvOrders.
        const db::Filter unsaved = db::Filter::isEmpty(QStringLiteral("INV_NO"));
        deleteShown(c, QStringLiteral("RvItems"), unsaved);
        deleteShown(c, QStringLiteral("RvOrders"), unsaved);
        tx.commit();
    }
    ui::dialogs().showMessage(QStringLiteral("Dump Recovered !!!"));
    ui::dialogs().showMessage(QStringLiteral("Finished !!!"));
}

int MoveSalesToHistory(const QDate &cutoff)
{
    TdmRivex &dm = *dmRivex;
    // The caller must already hold a transaction, so the copy and the delete below stand or fall
    // with the balance records written in it.
    Q_ASSERT(dm.dbRivex.inTransaction());
    // The columns both tables have, by name; they come from the schema, never from input.
    db::Database &db = dm.dbRivex.database();
    const auto sales = db.tableInfo(QStringLiteral("RvSales"));
    const auto history = db.tableInfo(QStringLiteral("RvSalesHist"));
    if (!sales || !history)
        throw db::Error(QStringLiteral("Table RvSalesHist not found"));
    QStringList columns;
    // Only columns present in both tables, matched without regard to case, are copied; the names
    // are quoted in RvSalesHist's spelling.
    for (const db::FieldDef &f : history->def.fields)
        for (const db::FieldDef &g : sales->def.fields)
            if (f.name.compare(g.name, Qt::CaseInsensitive) == 0)
                columns << QLatin1Char('"') + f.name + QLatin1Char('"');
    const QString list = columns.join(u',');
    db::Query q(&dm.dbRivex);
    // The same column list names the insert's targets and the select's sources, so each value
    // lands in the column of the same name.
    q.setSql(QStringLiteral("Insert Into RvSalesHist (%1) Select %1 From RvSales"
                            " Where TransDate < :mcutoff")
                 .arg(list));
    q.setParam(QStringLiteral("mcutoff"), cutoff);
    const int moved = q.execSql();
    // Both statements use the same strict comparison, so a row dated on the cut-off day itself
    // stays in RvSales.
    q.setSql(QStringLiteral("Delete From RvSales Where TransDate < :mcutoff"));
    q.setParam(QStringLiteral("mcutoff"), cutoff);
    const int removed = q.execSql();
    // A mismatch between copied and deleted rows throws out of the caller's write instead of
    // returning a count.
    if (removed != moved)
        throw db::Error(QStringLiteral("%1 sales rows were copied to the history but %2 removed")
                            .arg(moved)
                            .arg(removed));
    return moved;
}

void ClearMovement()
{
    // The flag is cleared here and again by the guard's destructor, so no return or exception
    // leaves the cut-off mode switched on.
    gStatementCutoff = false;
    struct ClearCutoff
    {
        ~ClearCutoff() { gStatementCutoff = false; }
    } clearCutoff;
    const QString typed = ui::dialogs()
                              .inputBox(QStringLiteral("Statement Cut Off"),
                                  QStringLiteral("Enter Cut off Date : "))
                              .value_or(QString())
                              .trimmed();
    // A cancelled or blank input box ends the command without asking anything further.
    if (typed.isEmpty())
        return;
    // The text is read in the application's short date format; anything that does not parse
    // throws.
    const QDate cutoff = QDate::fromString(typed, ui::Application::shortDateFormat());
    if (!cutoff.isValid())
        throw db::Error(QStringLiteral("'%1' is not a valid date").arg(typed));
    const QString day = ui::Application::dateToStr(cutoff);
    if (!ConfirmDestructive(
            QStringLiteral("The statements at %1 carry each debtor's balance forward, "
                           "and the sales dated before %1 move to the history.\r\r"
                           "Clear Movement ?")
                .arg(day)))
        return;
    // The cut-off date and flag are set just before sbDR6Click, so that call runs with them set.
    gCutoffDate = cutoff;
    gStatementCutoff = true;
    sbDR6Click();

    TdmRivex &dm = *dmRivex;
    int moved = 0;
    // The balance records and the move happen inside the one write of this PostingRun.
    PostingRun run(dm, TfmStatement::BalanceRecord());
    run.write([&] {
        // What moves is carried forward, nothing else: the rows that stay keep counting
        // themselves, and a second run over the same date finds nothing to move.
        TfmStatement::PostBalanceRecords(TfmStatement::BalancesBefore(cutoff), cutoff);
        moved = MoveSalesToHistory(cutoff);
    });
    // Refreshes the module's sales table so it no longer shows the moved rows.
    dm.taSales.refresh();
    // No rows moved means nothing was carried forward either, as on a second run over the same
    // date.
    if (moved == 0)
        ui::dialogs().showMessage(
            QStringLiteral("There are no sales dated before %1: nothing was carried forward "
                           "or moved.")
                .arg(day));
}
