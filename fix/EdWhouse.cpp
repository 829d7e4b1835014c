/*
 * Lays out the warehouse purge and ties it to Query1, which lists the warehouses over CnQuery1.
 * The query is reopened on each show and closed by done and by the destructor. Each edit of the
 * code locates the code in the query. This shows the warehouse's name and also moves the query to
 * the row the purge then uses. The purge runs its update and deletes as one CnQuery1 transaction
 * and closes the dialog with mrYes.
 */
#include "fix/EdWhouse.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/UpperCaseValidator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fix {

TfmEdWhouse *fmEdWhouse = nullptr;

namespace {

// The tables whose rows of the warehouse go.
const char *const purgedTables[] = {"RvItems", "RvOrders", "RvBatch", "RvDelItems"};

} // namespace

TfmEdWhouse::TfmEdWhouse(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdWhouse"));
    setWindowTitle(QStringLiteral("Purge Data From Warehouse"));
    CnQuery1.name = QStringLiteral("CnQuery1");
    CnQuery1.setAliasName(QStringLiteral("Rivex"));
    CnQuery1.open();
    Query1.name = QStringLiteral("Query1");
    // The query is only prepared here; FormActivate opens it when the dialog is shown.
    Query1.setSql(QStringLiteral("Select * From RvWarehouse\nOrder by Description"));

    Label1 = new QLabel(QStringLiteral("Warehouse"), this);
    txtCode = new QLineEdit(this);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setValidator(new UpperCaseValidator(txtCode));
    // A code is typed in upper case and is at most 4 characters long.
    txtCode->setMaxLength(4);
    txtWhouse = new QLineEdit(this);
    txtWhouse->setObjectName(QStringLiteral("txtWhouse"));
    txtWhouse->setReadOnly(true);
    Label2 = new QLabel(QStringLiteral("Till No"), this);
    txtTillno = new QLineEdit(this);
    txtTillno->setObjectName(QStringLiteral("txtTillno"));
    bbUpdate = new QPushButton(QStringLiteral("&Purge"), this);
    bbUpdate->setObjectName(QStringLiteral("bbUpdate"));
    bbUpdate->setAutoDefault(false);
    bbClose = new QPushButton(QStringLiteral("Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    bbClose->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(txtCode, 0, 1);
    fields->addWidget(txtWhouse, 0, 2);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(txtTillno, 1, 1);
    fields->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbUpdate);
    buttons->addWidget(bbClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(420, 150);

    connect(txtCode, &QLineEdit::textChanged, this,
        [this] { ui::handled([this] { txtCodeChange(); }); });
    connect(bbUpdate, &QPushButton::clicked, this,
        [this] { ui::handled([this] { bbUpdateClick(); }); });
    connect(bbClose, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

TfmEdWhouse::~TfmEdWhouse()
{
    Query1.close();
}

void TfmEdWhouse::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reopening on every show lists warehouses added while the dialog was hidden.
    ui::handled([this] { FormActivate(); });
}

void TfmEdWhouse::done(int result)
{
    // Both close paths, the Close button and the purge, end here, so the query is closed each
    // time.
    FormCloseQuery();
    QDialog::done(result);
}

void TfmEdWhouse::FormActivate()
{
    Query1.close();
    Query1.open();
}

void TfmEdWhouse::FormCloseQuery()
{
    Query1.close();
}

void TfmEdWhouse::txtCodeChange()
{
    // A successful locate moves the query to the warehouse, and only then is its name shown;
    // otherwise the name is cleared.
    if (Query1.active() && Query1.locate(QStringLiteral("Code"), {txtCode->text()}))
        txtWhouse->setText(Query1.fieldByName(u"Description")->asString());
    else
        txtWhouse->clear();
}

// The warehouse is the query's current row, the one the typed code found. Its products stay
// with their codes, names and prices; only their quantities and total cost go to 0.
void TfmEdWhouse::bbUpdateClick()
{
    // An empty name means the last typed code matched no warehouse, so nothing is purged.
    if (txtWhouse->text().isEmpty() || !Query1.active() || !Query1.hasRecord())
        return;
    // The code is taken from the query's current row, not from the typed text.
    const QString code = Query1.fieldByName(u"Code")->asString();
    if (!ui::dialogs().confirmDestructive(
            QStringLiteral("Every stock quantity of warehouse %1 [%2] will be "
                           "set to 0 and its items, orders, serial numbers "
                           "and removed lines deleted. Continue ?")
                .arg(code, txtWhouse->text())))
        return;
    db::Database &db = CnQuery1.database();
    db.atomically([&] {
        db::Query q(&CnQuery1);
        q.setSql(QStringLiteral(
            "Update RvStocks Set On_Hand = 0, OP_Stock = 0, On_Order = 0, Forward = 0, "
            "Backord = 0, Allocated = 0, Total_Cost = 0 Where Whouse = :mwhouse"));
        // The code is passed as a parameter; only the table name goes into the statement text,
        // quoted by Database::quoted.
        q.setParam(QStringLiteral("mwhouse"), code);
        q.execSql();
        for (const char *table : purgedTables) {
            q.setSql(QStringLiteral("Delete From %1 Where Whouse = :mwhouse")
                         .arg(db::Database::quoted(QString::fromLatin1(table))));
            // The parameter is bound anew after each setSql, for each table's delete.
            q.setParam(QStringLiteral("mwhouse"), code);
            q.execSql();
        }
    });
    ui::dialogs().showMessage(QStringLiteral("Warehouse has been Cleared !!!"));
    done(ui::mrYes);
}

} // namespace fix
