/*
 * Builds the editor for customer and supplier accounts: a header row holding the code and the
 * name, then tabs of detail fields. Every data control is created unbound and adds a closure to
 * m_binders. bind() runs each closure with one source and then makes that source active, so a
 * launcher can point the whole window at clients or suppliers with a single call. Saving checks a
 * new account's code and any edited row's name before the base save runs. Deleting needs a user
 * level above 7 and an account with no documents. FormActivate and ActiveSourceStateChange set
 * what is enabled by user level and edit state.
 */
#include "backoffice/EdCustomer.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLink.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"
#include "platform/ui/DbText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfmEdCustomer *fmEdCustomer = nullptr;

namespace {

// The account's documents: a customer's in RvSales, a supplier's in RvPurchases.
bool hasDocuments(bool supplier, const QString &code)
{
    // Counts the rows whose Custno equals the code, reading the sales or the purchases table by
    // the side passed in; any count above zero means documents exist.
    db::Query q(&dmRivex->dbRivex);
    q.setSql(supplier ? QStringLiteral("Select Count(*) As N From RvPurchases Where Custno = :c")
                      : QStringLiteral("Select Count(*) As N From RvSales Where Custno = :c"));
    q.setParam(QStringLiteral("c"), code);
    q.open();
    return q.fieldByName(u"N")->asInteger() > 0;
}

} // namespace

TfmEdCustomer::TfmEdCustomer(QWidget *parent)
    : TEntryForm(parent)
{
    setObjectName(QStringLiteral("fmEdCustomer"));
    setWindowTitle(QStringLiteral("Add/Edit a Debtor"));
    // The data module's sources feed the lookups and the default binding below.
    TdmRivex &dm = *dmRivex;

    auto *top = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Customer Code"), Body);
    Label1->setObjectName(QStringLiteral("Label1"));
    dbCustno = new ui::DbEdit(Body);
    dbCustno->setObjectName(QStringLiteral("dbCustno"));
    dbCustno->setDataField(QStringLiteral("CUSTNO"));
    // Codes are at most 6 characters; bbSaveClick trims and upper-cases whatever lands in the
    // field.
    dbCustno->setMaxLength(6);
    // Codes are found upper-cased wherever they are typed (Receipt Entry, the searches).
    dbCustno->setCharCase(ui::DbEdit::CharCase::Upper);
    Label2 = new QLabel(QStringLiteral("Customer's Name"), Body);
    Label2->setObjectName(QStringLiteral("Label2"));
    dbCustName = new ui::DbText(Body);
    dbCustName->setObjectName(QStringLiteral("dbCustName"));
    dbCustName->setDataField(QStringLiteral("CUSTNAME"));
    top->addWidget(Label1);
    top->addWidget(dbCustno);
    top->addWidget(Label2);
    top->addWidget(dbCustName, 1);
    // The header controls are re-pointed by bind() the same way as the tab fields below.
    m_binders.push_back([this](db::DataSource *s) { dbCustno->setDataSource(s); });
    m_binders.push_back([this](db::DataSource *s) { dbCustName->setDataSource(s); });

    Panel2 = new QWidget(Body);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    PageControl1 = new QTabWidget(Panel2);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(PageControl1);

    // Controls are made unbound; the launcher's source reaches each through its binder.
    const auto edits = [this](QFormLayout *form,
                           const std::vector<std::pair<const char *, const char *>> &rows) {
        // Each pair is a caption and a field name; the edit is created with no source and its
        // binder captures the control so bind() can attach it later.
        for (const auto &[label, field] : rows) {
            ui::DbEdit *e
                = entry::addEdit(form, QLatin1String(label), nullptr, QLatin1String(field));
            m_binders.push_back([e](db::DataSource *s) { e->setDataSource(s); });
        }
    };
    // Registers the control's binder and hands the control back, so a caller can keep it, as
    // dbDiscCode does.
    const auto bindAlso = [this](auto *control) {
        m_binders.push_back([control](db::DataSource *s) { control->setDataSource(s); });
        return control;
    };

    CusData = new QWidget;
    CusData->setObjectName(QStringLiteral("CusData"));
    auto *details = new QHBoxLayout(CusData);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    details->addLayout(left, 1);
    details->addLayout(right, 1);
    edits(left,
        {{"Name", "CUSTNAME"}, {"Address", "ADD1"}, {"", "ADD2"}, {"Town", "TOWN"},
            {"Contact", "CONTACT"}, {"Country", "COUNTRY"}, {"Email", "EMAIL"}, {"Fax", "FAX"},
            {"Phone #", "TELEPHONE"}, {"Cell Phone #", "CELPHONE"},
            {"House Phone #", "HOUSETEL"}});
    // The price list is chosen from this fixed set of letters and digits.
    bindAlso(
        entry::addList(right, QStringLiteral("Price List"), nullptr, QStringLiteral("PRICELIST"),
            {"A", "B", "C", "D", "E", "F", "G", "H", "0", "1", "2", "3"}));
    edits(right, {{"Credit Limit", "CREDIT_LMT"}});
    bindAlso(entry::addList(right, QStringLiteral("Credit Days"), nullptr,
        QStringLiteral("CREDITDAYS"), {"0", "30", "60", "90", "120"}));
    bindAlso(
        entry::addLookup(right, QStringLiteral("Currency"), nullptr, QStringLiteral("TCURRENCY"),
            &dm.dsCurrency, QStringLiteral("CODE"), QStringLiteral("CURRENCY;CODE")));
    bindAlso(entry::addLookup(right, QStringLiteral("Sales Person"), nullptr,
        QStringLiteral("SALESMAN"), &dm.dsEmployees, QStringLiteral("CODE"),
        QStringLiteral("EMPLOYEE;CODE")));
    bindAlso(
        entry::addLookup(right, QStringLiteral("Category"), nullptr, QStringLiteral("LOCATION"),
            &dm.dsLocations, QStringLiteral("Code"), QStringLiteral("Description")));
    bindAlso(entry::addLookup(right, QStringLiteral("General Ledger Account"), nullptr,
        QStringLiteral("NLACC"), &dm.dsAccCharts, QStringLiteral("ACCOUNTNO"),
        QStringLiteral("ACCOUNT")));
    dbDiscCode = bindAlso(entry::addLookup(right, QStringLiteral("Discount Code"), nullptr,
        QStringLiteral("DISC_CODE"), &dm.dsDiscounts, QStringLiteral("Code"),
        QStringLiteral("Description")));
    // The cast gives null when the row has no QLabel, so FormActivate checks lblDiscount before
    // hiding or showing it.
    lblDiscount = qobject_cast<QLabel *>(right->labelForField(dbDiscCode));
    PageControl1->addTab(CusData, QStringLiteral("Customer Details"));

    OtherDetails = new QWidget;
    OtherDetails->setObjectName(QStringLiteral("OtherDetails"));
    edits(new QFormLayout(OtherDetails),
        {{"Nominee", "NOMINEE"}, {"Address", "NOMADD1"}, {"", "NOMADD2"}, {"Town", "NOMTOWN"},
            {"Phone #", "NOMTEL"}, {"House Phone #", "NOMHOUSETEL"},
            {"Cell Phone #", "NOMCELPHONE"}, {"Email", "NOMEMAIL"}});
    PageControl1->addTab(OtherDetails, QStringLiteral("Other Details"));
    Properties = new QWidget;
    Properties->setObjectName(QStringLiteral("Properties"));
    PageControl1->addTab(Properties, QStringLiteral("Properties Covered"));

    auto *layout = new QVBoxLayout(Body);
    layout->addLayout(top);
    layout->addWidget(Panel2, 1);
    setCodeControl(dbCustno);
    setMinimumSize(720, 480);
    // Clients are bound by default so the window works before any launcher calls setTableSource,
    // which rebinds every control.
    bind(&dm.dsClients);
}

void TfmEdCustomer::bbSaveClick()
{
    // Only an insert whose code edit has written its text into the field gets the code check;
    // edits of existing rows skip it.
    if (Inserting() && dbCustno->updateRecord()) {
        db::Field *code = activeSet()->fieldByName(u"CUSTNO");
        // Example: a typed "  ab12 " becomes "AB12", and a code of blanks becomes empty and is
        // refused.
        const QString typed = code->asString().trimmed().toUpper();
        if (typed.isEmpty()) {
            ui::dialogs().showMessage(
                QStringLiteral("You must enter a %1 !!!").arg(Label1->text()));
            dbCustno->setFocus();
            // SilentAbort ends the save before the base class writes anything.
            throw SilentAbort();
        }
        // The field is written back only when trimming or upper-casing changed it.
        if (typed != code->asString())
            code->setValue(typed);
    }
    // An account is known by its name on every document and statement.
    if (Editing()) {
        // Pending typing in the focused control is pushed into its field first, so the name check
        // sees what is on screen.
        ui::updateFocusedControl();
        if (activeSet()->fieldByName(u"CUSTNAME")->asString().trimmed().isEmpty()) {
            ui::dialogs().showMessage(
                QStringLiteral("You must enter a %1 !!!").arg(Label2->text()));
            // The Name edit is found by its object name; if no child has that name, only the
            // message shows.
            if (auto *name = CusData->findChild<ui::DbEdit *>(QStringLiteral("dbCUSTNAME")))
                name->setFocus();
            throw SilentAbort();
        }
    }
    // The base save runs only when both checks passed or did not apply.
    TEntryForm::bbSaveClick();
}

void TfmEdCustomer::bind(db::DataSource *source)
{
    // Binders run before the source becomes active, so every control already points at it when the
    // base class reacts.
    for (const auto &b : m_binders)
        b(source);
    setActiveSource(source);
}

bool TfmEdCustomer::suppliers() const
{
    // Any active set other than taSuppliers, including none, counts as the customer side.
    return activeSet() == &dmRivex->taSuppliers;
}

void TfmEdCustomer::setNameLabel(const QString &text)
{
    Label2->setText(text);
}

void TfmEdCustomer::setCodeLabel(const QString &text)
{
    Label1->setText(text);
}

void TfmEdCustomer::setDetailsCaption(const QString &text)
{
    // The tab is found by its page, so its position does not matter.
    PageControl1->setTabText(PageControl1->indexOf(CusData), text);
}

int TfmEdCustomer::show()
{
    return ShowWindow(*this);
}

void TfmEdCustomer::showEvent(QShowEvent *event)
{
    TEntryForm::showEvent(event);
    // The window's state is reset each time it is shown, not only when it is built.
    FormActivate();
}

void TfmEdCustomer::FormActivate()
{
    PageControl1->setCurrentWidget(CusData);
    // Level 8 and above can change details, add, and see the discount code; lower levels get the
    // details panel disabled and the discount row hidden.
    const bool manager = gUserLevel > 7;
    Panel2->setEnabled(manager);
    dbDiscCode->setVisible(manager);
    if (lblDiscount)
        lblDiscount->setVisible(manager);
    bbAdd->setEnabled(manager);
    ActiveSourceStateChange();
}

void TfmEdCustomer::ActiveSourceStateChange()
{
    TEntryForm::ActiveSourceStateChange();
    // The nominee and properties pages are hidden again on every state change.
    PageControl1->setTabVisible(PageControl1->indexOf(OtherDetails), false);
    PageControl1->setTabVisible(PageControl1->indexOf(Properties), false);
    // Levels 7 and up get the details enabled while browsing; lower levels get them only while a
    // row is being edited or inserted.
    const bool shown = gUserLevel > 6 || Editing();
    CusData->setEnabled(shown);
    dbCustno->setEnabled(shown);
}

void TfmEdCustomer::FindRecord()
{
    const QString code = ui::dialogs()
                             .inputBox(QStringLiteral("Search for a Customer/Supplier by Code"),
                                 QStringLiteral("Enter Customer/Supplier Code : "))
                             .value_or(QString());
    // A cancelled box gives an empty code through value_or and reports "not found" without
    // searching.
    if (code.isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("Customer/Supplier not Found !!!"));
        return;
    }
    db::DataSet *ds = activeSet();
    // A successful locate moves the current row to that account and shows no message.
    if (ds && ds->locate(QStringLiteral("CUSTNO"), {code}))
        return;
    ui::dialogs().showMessage(suppliers() ? QStringLiteral("Supplier not Found !!!")
                                          : QStringLiteral("Customer not Found !!!"));
}

bool TfmEdCustomer::MayDelete()
{
    db::DataSet *ds = activeSet();
    // The code is taken from the code edit's text rather than from the field.
    const QString code = dbCustno->text();
    // An account with documents stays: deleting it would orphan them.
    if (ds && gUserLevel > 7 && ds->locate(QStringLiteral("Custno"), {code})
        && !hasDocuments(suppliers(), code))
        return true;
    // One message covers both refusals, since the cases are not told apart.
    ui::dialogs().showMessage(
        QStringLiteral("You do not have enough rights to Delete !!! or \rCannot delete an Item "
                       "with active transactions !!"));
    return false;
}
