/*
 * Looks up a serial number in RvBatch and shows its product name, warehouse description and sold
 * status. The serial box accepts only digits, backspace and Enter: eventFilter passes each typed
 * character to txtSerialnoKeyPress, which lets it through or swallows it, and Enter starts
 * sbSearchClick. The search opens Query1 on the number, reads the first row and fetches the names
 * through firstValue, each with its own query; Query1 is closed again when the search ends. Each
 * showing clears the fields and puts focus in the serial box.
 */
#include "pos/QSerialno.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyPress.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfmQSerialno *fmQSerialno = nullptr;

namespace {

// The result boxes only display what a search found.
QLineEdit *resultField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

// One value of the first row a statement returns; empty when it returns none. Read through a
// query of its own, so that no shared table's filter or position changes.
QString firstValue(const QString &sql, const QString &param1, const QString &value1,
    const QString &param2, const QString &value2, const QString &field)
{
    // Uses dmRivex directly, so the data module must exist before a search.
    db::Query q(&dmRivex->dbRivex);
    q.setSql(sql);
    q.setParam(param1, value1);
    // An empty second parameter name means the statement has only one parameter.
    if (!param2.isEmpty())
        q.setParam(param2, value2);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(field)->asString();
}

} // namespace

TfmQSerialno::TfmQSerialno(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Query1(dmRivex ? &dmRivex->dbRivex : nullptr)
{
    setObjectName(QStringLiteral("fmQSerialno"));
    setWindowTitle(QStringLiteral("Query Serial Numbers"));
    Query1.name = QStringLiteral("Query1");
    Query1.setSql(QStringLiteral("Select * From RvBatch\n"
                                 "Where Serialno = :mserialno\n"
                                 "Order by Serialno"));

    txtSerialno = new QLineEdit(this);
    txtSerialno->setObjectName(QStringLiteral("txtSerialno"));
    // Pasted text too can only be digits.
    txtSerialno->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), txtSerialno));
    txtSerialno->installEventFilter(this);
    sbSearch = new QToolButton(this);
    sbSearch->setObjectName(QStringLiteral("sbSearch"));
    sbSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // The search button takes no focus, so a click on it leaves the cursor in the serial box.
    sbSearch->setFocusPolicy(Qt::NoFocus);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Serial No. "), this));
    search->addWidget(txtSerialno, 1);
    search->addWidget(sbSearch);

    GroupBox1 = new QGroupBox(QStringLiteral("Search Results"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    txtWhouse = resultField(GroupBox1, "txtWhouse");
    txtStatus = resultField(GroupBox1, "txtStatus");
    txtItem = resultField(GroupBox1, "txtItem");
    txtSupplier = resultField(GroupBox1, "txtSupplier");
    auto *results = new QFormLayout(GroupBox1);
    results->addRow(QStringLiteral("Warehouse"), txtWhouse);
    results->addRow(QStringLiteral("Status"), txtStatus);
    results->addRow(QStringLiteral("Product"), txtItem);
    results->addRow(QStringLiteral("Supplier"), txtSupplier);

    bbClose = new QPushButton(QStringLiteral("&Close"), this);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    // Close is not auto-default, so it never becomes the button that Enter presses in the dialog.
    bbClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    connect(sbSearch, &QToolButton::clicked, this,
        [this] { ui::handled([this] { sbSearchClick(); }); });
    connect(bbClose, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

TfmQSerialno::~TfmQSerialno() = default;

void TfmQSerialno::FormActivate()
{
    txtItem->clear();
    txtSerialno->clear();
    txtWhouse->clear();
    txtStatus->clear();
    txtSerialno->setFocus();
}

void TfmQSerialno::txtSerialnoKeyPress(QChar &key)
{
    // Digits and backspace pass through to the box, with a beep when key sounds are on. For
    // example, "7" stays, while "A" is turned into a null character and dropped.
    if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('\b')) {
        if (gKeySound)
            QApplication::beep();
    } else if (key == QLatin1Char('\r')) {
        // Enter is swallowed whether or not a search runs, so an empty box simply ignores it.
        key = QChar();
        if (!txtSerialno->text().isEmpty())
            sbSearchClick();
    } else {
        key = QChar();
    }
}

void TfmQSerialno::sbSearchClick()
{
    if (txtSerialno->text().isEmpty())
        return;
    txtItem->clear();
    txtWhouse->clear();
    txtStatus->clear();
    txtSupplier->clear();
    // A window made before the data module had its connection gets the connection here, at the
    // first search.
    if (!Query1.connection())
        Query1.setConnection(&dmRivex->dbRivex);
    Query1.close();
    Query1.setParam(QStringLiteral("mserialno"), txtSerialno->text());
    Query1.open();
    // The query is closed again whatever happens below.
    struct Closer
    {
        db::Query &q;
        // Counting the exceptions in flight at entry is the usual way for a destructor to tell a
        // normal exit from unwinding; db::cleanUp is given that count along with the close.
        int uncaught = std::uncaught_exceptions();
        ~Closer()
        {
            db::cleanUp([this] { q.close(); }, uncaught);
        }
    } closer {Query1};

    if (Query1.isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("Serial Number [") + txtSerialno->text().trimmed()
            + QStringLiteral("] Not Found !!!"));
        // The result fields stay empty after the message, and the closer still closes the query on
        // this return.
        return;
    }
    // When several products carry the number, the first row is shown.
    const QString status = Query1.fieldByName(u"Status")->asString() == QLatin1String("S")
        ? QStringLiteral("Sold")
        : QStringLiteral("Available");
    // Status reads "S" as Sold and anything else, empty included, as Available; the warehouse and
    // product code feed the two lookups below.
    const QString whouse = Query1.fieldByName(u"WHOUSE")->asString();
    const QString prodCode = Query1.fieldByName(u"Prod_Code")->asString();
    // A warehouse or product that is not found leaves its field empty.
    txtItem->setText(
        firstValue(QStringLiteral("Select PROD_NAME From RvStocks Where Whouse = :mwhouse"
                                  " And Prod_Code = :mprod"),
            QStringLiteral("mwhouse"), whouse, QStringLiteral("mprod"), prodCode,
            QStringLiteral("PROD_NAME")));
    txtWhouse->setText(
        firstValue(QStringLiteral("Select DESCRIPTION From RvWarehouse Where Code = :mcode"),
            QStringLiteral("mcode"), whouse, {}, {}, QStringLiteral("DESCRIPTION")));
    txtStatus->setText(status);
}

void TfmQSerialno::reject()
{
    done(ui::mrCancel);
}

void TfmQSerialno::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

bool TfmQSerialno::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSerialno && event->type() == QEvent::KeyPress) {
        const std::optional<QChar> pressed = ui::keyPressChar(*static_cast<QKeyEvent *>(event));
        if (!pressed)
            return QDialog::eventFilter(watched, event); // moves, Escape, Tab, function keys
        QChar key = *pressed;
        ui::handled([&] { txtSerialnoKeyPress(key); });
        // A key that the handler turned to null is consumed here, while a key it kept falls
        // through to the base filter and reaches the box.
        if (key.isNull())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
