/*
 * Builds and runs the company setup window: five tabbed pages of data-aware controls bound to the
 * system row, the users table and the document-number counters of the data module. Each control is
 * recorded in m_controls with its data source and field, which lets controlFor find it and lets
 * Save push every pending value into its record. Save posts only the current user while the Users
 * page is open, and otherwise posts the system row and the eight counter tables. Showing the
 * window opens those counter tables and clears gLoginOk; done cancels unsaved edits, wipes the
 * password fields, closes the counters and sets gLoginOk again. RunCompanySetup opens the window
 * only for a user holding the MENU34 right.
 */
#include "backoffice/EdSetup.h"

#include "backoffice/DbPasswordEdit.h"
#include "backoffice/EntryForm.h"
#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbNavigator.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfmEdSetup *fmEdSetup = nullptr;

namespace {

// One box of the rights panel: its caption and the right it edits (none: the box is hidden).
struct RightBox
{
    // The caption shown beside the box.
    const char *caption;
    // The users-table field the box edits; null for a slot the group does not use.
    const char *field;
};
// One group of the rights panel, with exactly six slots to match the six check boxes in Items.
struct RightsItem
{
    const char *group;
    RightBox boxes[6];
};

// The rights as the till-mode menus group them (TillMenus set) ...
const RightsItem PosRights[7] = {
    {"Allowed Menus",
        {{"Manager", "MENU1"}, {"Stocks", "MENU2"}, {"Debtors", "MENU3"}, {"Creditors", "MENU4"},
            {"Setup", "MENU5"}, {"Accounting", "MENU6"}}},
    {"Manager Menu Items",
        {{"Shift Rpt Setup", "MENU10"}, {"Default Setings", "MENU11"}, {"Departments", "MENU12"},
            {"Categories", "MENU13"}, {"Accounting", "MENU14"}, {"Reports", "MENU15"}}},
    {"Stocks Menu Items",
        {{"Add/Edit Updates", "MENU16"}, {"Purchases", "MENU17"}, {"Issues", "MENU18"},
            {"GRN", "MENU19"}, {"Transfers", "MENU20"}, {"Reports", "MENU21"}}},
    {"Debtors Menu Items",
        {{"Add/Edit Updates", "MENU22"}, {"Receipts/Deposits", "MENU23"}, {"Journals", "MENU24"},
            {"Invoices", "MENU25"}, {"Cash Sales", "MENU26"}, {"Reports", "MENU27"}}},
    {"Creditors Menu Items",
        {{"Suppliers", "MENU28"}, {"Payments", "MENU29"}, {"Journals", "MENU30"},
            {"Purchases", "MENU31"}, {"Returns", "MENU32"}, {"Reports", "MENU33"}}},
    {"Setup Menu Items",
        {{"Company", "MENU34"}, {"Global", "MENU35"}, {"Local", "MENU36"}, {"Unlock", "MENU37"},
            {"Backup", "MENU38"}, {"Technical", "MENU39"}}},
    {"Accounting Menu Items",
        {{"Journals", "MENU40"}, {"Accounts", "MENU41"}, {"Chart of Accounts", "MENU42"},
            {"Departments", "MENU43"}, {nullptr, nullptr}, {nullptr, nullptr}}},
};

// ... and as the back-office menus group them (TillMenus clear).
const RightsItem OfficeRights[7] = {
    {"Allowed Menus",
        {{"Debtors", "MENU1"}, {"Creditors", "MENU2"}, {"Cashbook", "MENU3"}, {"Stocks", "MENU4"},
            {"Manager", "MENU5"}, {"Accounting", "MENU6"}}},
    {"Debtors Menu Items",
        {{"Customers", "MENU10"}, {"Receipts", "MENU11"}, {"Journals", "MENU12"},
            {"Suspend", "MENU13"}, {"Reports", "MENU14"}, {nullptr, nullptr}}},
    {"Creditors Menu Items",
        {{"Suppliers", "MENU15"}, {"Payments", "MENU16"}, {"Journals", "MENU17"},
            {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}},
    {"CashBook Menu Items",
        {{"Receipts", "MENU20"}, {"Payments", "MENU21"}, {"Journals", "MENU22"},
            {"Banks", "MENU23"}, {"Currencies", "MENU24"}, {nullptr, nullptr}}},
    {"Stocks Menu Items",
        {{"Products/Items", "MENU25"}, {"Codes", "MENU26"}, {"Purchases", "MENU27"},
            {"Issues", "MENU28"}, {"Orders", "MENU29"}, {"Transfers", "MENU30"}}},
    {"Manager Menu Items",
        {{"Shift Report", "MENU31"}, {"Codes", "MENU32"}, {"Set Date/Message", "MENU33"},
            {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}},
    {"Accounting Menu Items",
        {{"Journals", "MENU40"}, {"Accounts", "MENU41"}, {"Chart of Accounts", "MENU42"},
            {"Departments", "MENU43"}, {nullptr, nullptr}, {nullptr, nullptr}}},
};

// True while the data set holds changes not yet posted, whether to an existing row or to a new
// one.
bool editing(const db::DataSet &ds)
{
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

// Puts a row that exists into edit and posts it; a pending insert is posted as it is.
void editAndPost(db::Table &t)
{
    // A closed table, or one with no row at all, is skipped rather than put into edit.
    if (!t.active() || !t.hasRecord())
        return;
    if (!editing(t))
        t.edit();
    t.post();
}

} // namespace

// The pages are built before any signal is connected and before the first state sync, because both
// use bbUserSave, bbAdd and dbUser, which exist only once buildUsersPage has run.
TfmEdSetup::TfmEdSetup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdSetup"));
    setWindowTitle(QStringLiteral("Company Initial Setup"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildCompanyPage();
    buildGeneralPage();
    buildUsersPage();
    buildDefaultPage();
    buildAccessPage();

    Save = new QPushButton(QStringLiteral("&Save"), this);
    Save->setObjectName(QStringLiteral("Save"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Save);
    buttons->addWidget(CloseBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    // At least this big, and never smaller than its pages need.
    resize(640, 480);

    connect(Save, &QPushButton::clicked, this, [this] { ui::handled([this] { SaveClick(); }); });
    // The Users page's own Save stores the user as the window's does; enabled, it would
    // otherwise seem to keep what it drops.
    connect(
        bbUserSave, &QPushButton::clicked, this, [this] { ui::handled([this] { SaveClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this,
        [this] { ui::handled([this] { CloseBtnClick(); }); });
    // Each time the Users tab is brought forward, the rights boxes are rebuilt for the chosen menu
    // group, since TillMenus decides which table of captions applies.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == Users)
            ui::handled([this] { UsersShow(); });
    });
    // The listener id is zeroed when the source is destroyed, so the destructor does not try to
    // remove a listener from a source that is already gone.
    m_usersListener = dmRivex->dsUsers.addListener([this](db::DataSource::Event e, db::Field *) {
        if (e == db::DataSource::Event::Destroyed)
            m_usersListener = 0;
        else if (e == db::DataSource::Event::StateChanged
            || e == db::DataSource::Event::ActiveChanged)
            ActiveSourceStateChange();
    });
    // Sets the Users page's buttons and the User ID field to match whatever state the users table
    // is already in when the window is built.
    ActiveSourceStateChange();
}

TfmEdSetup::~TfmEdSetup()
{
    // Removal happens only while the listener is still registered and the data module still
    // exists.
    if (m_usersListener && dmRivex)
        dmRivex->dsUsers.removeListener(m_usersListener);
}

namespace {

// A data-aware edit on a form row.
ui::DbEdit *addEdit(QFormLayout *form, const QString &label, db::DataSource *source,
    const QString &field, ui::DbEdit::CharCase charCase = ui::DbEdit::CharCase::Normal)
{
    // Each control is named from its field, so the ADDRESS1 edit is called dbADDRESS1.
    auto *edit = new ui::DbEdit(form->parentWidget());
    edit->setObjectName(QStringLiteral("db") + field);
    edit->setDataSource(source);
    edit->setDataField(field);
    edit->setCharCase(charCase);
    form->addRow(label, edit);
    return edit;
}

using entry::addCheck;

DbPasswordEdit *addPassword(
    QFormLayout *form, const QString &label, db::DataSource *source, const QString &field)
{
    auto *edit = new DbPasswordEdit(form->parentWidget());
    edit->setObjectName(QStringLiteral("db") + field);
    edit->setDataSource(source);
    edit->setDataField(field);
    form->addRow(label, edit);
    return edit;
}

} // namespace

void TfmEdSetup::buildCompanyPage()
{
    Company = new QWidget;
    Company->setObjectName(QStringLiteral("Company"));
    PageControl1->addTab(Company, QStringLiteral("Company"));
    db::DataSource *ds = &dmRivex->dsSystemId;
    auto *form = new QFormLayout(Company);
    // Every edit is recorded together with its source and field, so that Save reaches it and
    // controlFor can find it.
    auto add = [&](const QString &label, const QString &field) {
        ui::DbEdit *e = addEdit(form, label, ds, field);
        m_controls.push_back({ds, field, e});
        return e;
    };
    // The company name can be seen here but not edited.
    add(QStringLiteral("Company"), QStringLiteral("COMPANY"))->setReadOnly(true);
    add(QStringLiteral("Address"), QStringLiteral("ADDRESS1"));
    // The second address line sits under the first with no label of its own.
    add(QString(), QStringLiteral("ADDRESS2"));
    add(QStringLiteral("Phone"), QStringLiteral("TELEPHONE"));
    add(QStringLiteral("Fax"), QStringLiteral("FAX"));
    add(QStringLiteral("Telex"), QStringLiteral("TELEX"));
    add(QStringLiteral("Email"), QStringLiteral("EMAIL"));
    add(QStringLiteral("Email 2"), QStringLiteral("EMAIL2"));

    auto *group = new QGroupBox(Company);
    auto *inner = new QFormLayout(group);
    auto addInner = [&](const QString &label, const QString &field) {
        m_controls.push_back({ds, field, addEdit(inner, label, ds, field)});
    };
    addInner(QStringLiteral("PIN No"), QStringLiteral("PINNO"));
    addInner(QStringLiteral("VAT No"), QStringLiteral("VATNO"));
    addInner(QStringLiteral("Shift Number"), QStringLiteral("SHIFTNO"));
    m_controls.push_back({ds, QStringLiteral("MULTI_INV"),
        addCheck(inner, QStringLiteral("Multi-Invoices"), ds, QStringLiteral("MULTI_INV"))});
    form->addRow(group);
}

void TfmEdSetup::buildGeneralPage()
{
    General = new QWidget;
    General->setObjectName(QStringLiteral("General"));
    PageControl1->addTab(General, QStringLiteral("General"));
    db::DataSource *ds = &dmRivex->dsSystemId;
    // The twelve control accounts beside the rest: the page keeps every list at its own height
    // on a screen of 768 lines.
    auto *page = new QHBoxLayout(General);

    auto *accounts = new QGroupBox(QStringLiteral("Control Accounts"), General);
    auto *grid = new QFormLayout(accounts);
    // Twelve control accounts; each combo writes the chosen ACCOUNTNO into the system row and
    // lists chart entries by number and name.
    const std::pair<const char *, const char *> controls[]
        = {{"Debtors", "DEBTORS"}, {"Creditors", "CREDITORS"}, {"Sales", "SALES"},
            {"Purchases", "PURCHASES"}, {"Credit Sales", "CREDIT"}, {"Cash Sales", "CASHSALES"},
            {"CashBook", "CASHBOOK"}, {"Cash-in-Hand", "PETTYCASH"}, {"Stocks", "STOCKS"},
            {"VAT", "VAT"}, {"Stds. Levy", "CLEVY"}, {"S/Charge", "SCHG"}};
    for (const auto &[label, field] : controls) {
        auto *combo = new ui::DbLookupComboBox(accounts);
        combo->setObjectName(QStringLiteral("cb") + QLatin1String(field));
        combo->setDataSource(ds);
        combo->setDataField(QLatin1String(field));
        combo->setListSource(&dmRivex->dsAccCharts);
        combo->setKeyField(QStringLiteral("ACCOUNTNO"));
        combo->setListField(QStringLiteral("ACCOUNTNO;ACCOUNT"));
        grid->addRow(QLatin1String(label), combo);
        m_controls.push_back({ds, QLatin1String(field), combo});
    }
    // The accounts group takes three parts of the width and the right-hand column two.
    page->addWidget(accounts, 3);

    auto *form = new QFormLayout;
    m_controls.push_back({ds, QStringLiteral("SERVICE"),
        addEdit(form, QStringLiteral("Max Disc"), ds, QStringLiteral("SERVICE"))});
    auto *period = new QGroupBox(QStringLiteral("Current Period"), General);
    auto *periodForm = new QFormLayout(period);
    // The period dates are shown read-only and are still recorded, so Save pushes them back as
    // they stand.
    for (const auto &[label, field] : {std::pair {"From", "SDATE"}, std::pair {"To", "EDATE"}}) {
        ui::DbEdit *e = addEdit(periodForm, QLatin1String(label), ds, QLatin1String(field));
        e->setReadOnly(true);
        m_controls.push_back({ds, QLatin1String(field), e});
    }
    form->addRow(period);
    auto *preprinted = new QGroupBox(QStringLiteral("PrePrinted"), General);
    auto *preForm = new QFormLayout(preprinted);
    m_controls.push_back({ds, QStringLiteral("PREINV"),
        addCheck(preForm, QStringLiteral("Invoices"), ds, QStringLiteral("PREINV"))});
    m_controls.push_back({ds, QStringLiteral("PRESTATE"),
        addCheck(preForm, QStringLiteral("Statements"), ds, QStringLiteral("PRESTATE"))});
    form->addRow(preprinted);
    m_controls.push_back({ds, QStringLiteral("FINEPRINT"),
        addEdit(form, QStringLiteral("Fine Print Text"), ds, QStringLiteral("FINEPRINT"))});
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch(1);
    page->addLayout(right, 2);
}

void TfmEdSetup::buildUsersPage()
{
    Users = new QWidget;
    Users->setObjectName(QStringLiteral("Users"));
    PageControl1->addTab(Users, QStringLiteral("Users"));
    db::DataSource *ds = &dmRivex->dsUsers;
    auto *page = new QHBoxLayout(Users);

    auto *left = new QVBoxLayout;
    auto *form = new QFormLayout;
    // User IDs and categories are entered in upper case; SaveClick upper-cases the ID again before
    // posting.
    dbUser = addEdit(
        form, QStringLiteral("User ID"), ds, QStringLiteral("USER"), ui::DbEdit::CharCase::Upper);
    dbUserName = addEdit(form, QStringLiteral("User Name"), ds, QStringLiteral("NAME"));
    dbPassword = addPassword(form, QStringLiteral("Password"), ds, QStringLiteral("TPASSWORD"));
    dbLevel = addEdit(form, QStringLiteral("User Level"), ds, QStringLiteral("LEVEL"));
    dbCategory = addEdit(form, QStringLiteral("Category"), ds, QStringLiteral("CATEGORY"),
        ui::DbEdit::CharCase::Upper);
    dbAccess = addEdit(
        form, QStringLiteral("Access"), ds, QStringLiteral("Access"), ui::DbEdit::CharCase::Upper);
    // The user fields are recorded only after every one of them exists, so Save pushes all six
    // into the users row.
    m_controls.push_back({ds, QStringLiteral("USER"), dbUser});
    m_controls.push_back({ds, QStringLiteral("NAME"), dbUserName});
    m_controls.push_back({ds, QStringLiteral("TPASSWORD"), dbPassword});
    m_controls.push_back({ds, QStringLiteral("LEVEL"), dbLevel});
    m_controls.push_back({ds, QStringLiteral("CATEGORY"), dbCategory});
    m_controls.push_back({ds, QStringLiteral("Access"), dbAccess});
    left->addLayout(form);

    UsersNavigator = new ui::DbNavigator(Users);
    UsersNavigator->setObjectName(QStringLiteral("UsersNavigator"));
    UsersNavigator->setDataSource(ds);
    UsersNavigator->setVisibleButtons({ui::DbNavigator::First, ui::DbNavigator::Prior,
        ui::DbNavigator::Next, ui::DbNavigator::Last, ui::DbNavigator::Cancel});
    left->addWidget(UsersNavigator);
    auto *userButtons = new QHBoxLayout;
    bbAdd = new QPushButton(QStringLiteral("&Add"), Users);
    bbAdd->setObjectName(QStringLiteral("bbAdd"));
    bbDel = new QPushButton(QStringLiteral("&Delete"), Users);
    bbDel->setObjectName(QStringLiteral("bbDel"));
    bbUserSave = new QPushButton(QStringLiteral("Save"), Users);
    bbUserSave->setObjectName(QStringLiteral("bbUserSave"));
    userButtons->addWidget(bbAdd);
    userButtons->addWidget(bbDel);
    userButtons->addWidget(bbUserSave);
    left->addLayout(userButtons);
    left->addStretch(1);
    page->addLayout(left);

    Menus = new QGroupBox(QStringLiteral("Menu"), Users);
    Menus->setObjectName(QStringLiteral("Menus"));
    MenusGroup = new QButtonGroup(Menus);
    auto *menuColumn = new QVBoxLayout(Menus);
    // Seven radio buttons whose ids 0 to 6 index both rights tables; "Menus" selects each table's
    // first group.
    const char *items[]
        = {"Menus", "Manager", "Stocks", "Debtors", "Creditors", "Setup", "Accounting"};
    for (int i = 0; i < 7; ++i) {
        MenusItems[size_t(i)] = new QRadioButton(QLatin1String(items[i]), Menus);
        MenusGroup->addButton(MenusItems[size_t(i)], i);
        menuColumn->addWidget(MenusItems[size_t(i)]);
    }
    // The first group is checked at the start, so checkedId is valid the first time the boxes are
    // bound.
    MenusItems[0]->setChecked(true);
    page->addWidget(Menus);

    gbItems = new QGroupBox(Users);
    gbItems->setObjectName(QStringLiteral("gbItems"));
    auto *itemColumn = new QVBoxLayout(gbItems);
    // Six check boxes bound to the users source; MenusClick sets each one's caption and field.
    for (int i = 0; i < 6; ++i) {
        auto *box = new ui::DbCheckBox(gbItems);
        box->setObjectName(QStringLiteral("Item%1").arg(i + 1));
        box->setDataSource(ds);
        Items[size_t(i)] = box;
        itemColumn->addWidget(box);
    }
    itemColumn->addStretch(1);
    page->addWidget(gbItems);

    connect(MenusGroup, &QButtonGroup::idClicked, this,
        [this](int) { ui::handled([this] { MenusClick(); }); });
    connect(bbAdd, &QPushButton::clicked, this, [this] { ui::handled([this] { bbAddClick(); }); });
    connect(bbDel, &QPushButton::clicked, this, [this] { ui::handled([this] { bbDelClick(); }); });
    // Binds the boxes to the first group straight away, before the page is ever shown.
    MenusClick();
}

void TfmEdSetup::buildDefaultPage()
{
    Default = new QWidget;
    Default->setObjectName(QStringLiteral("Default"));
    PageControl1->addTab(Default, QStringLiteral("Default Numbers"));
    TdmRivex &dm = *dmRivex;
    auto *page = new QGridLayout(Default);
    struct Number
    {
        const char *label;
        db::DataSource *source;
        const char *field;
    };
    // Each group becomes a column of the grid's first row, and every edit in it is recorded for
    // Save.
    auto addGroup = [&](const char *title, std::initializer_list<Number> numbers, int column) {
        auto *group = new QGroupBox(QLatin1String(title), Default);
        auto *form = new QFormLayout(group);
        for (const Number &n : numbers) {
            ui::DbEdit *e
                = addEdit(form, QLatin1String(n.label), n.source, QLatin1String(n.field));
            m_controls.push_back({n.source, QLatin1String(n.field), e});
        }
        page->addWidget(group, 0, column);
    };
    addGroup("Invoices",
        {{"Normal", &dm.dsNextInv, "NewKey"}, {"Service", &dm.dsNextInv, "NewKey2"},
            {"Contract", &dm.dsNextInv, "NewKey3"}, {"Misc.", &dm.dsNextInv, "NewKey4"}},
        0);
    addGroup("Receipts",
        {{"Normal", &dm.dsNextRct, "NewKey"}, {"Book 2", &dm.dsNextRct, "NewKey2"},
            {"Book 3", &dm.dsNextRct, "NewKey3"}, {"Misc.", &dm.dsNextRct, "NewKey4"}},
        1);
    addGroup("Other",
        {{"Credit Note", &dm.dsNextCrn, "NewKey"}, {"Cash Sale", &dm.dsNextCsl, "NewKey1"},
            {"Journal", &dm.dsNextJrn, "NewKey"}, {"Delivery Note", &dm.dsNextDel, "NewKey"},
            {"GRN No.", &dm.dsNextGrn, "NewKey"}, {"Issue No", &dm.dsNextIss, "NewKey"}},
        2);
    auto *switches = new QFormLayout;
    db::DataSource *ds = &dm.dsSystemId;
    m_controls.push_back({ds, QStringLiteral("STOCKCHECK"),
        addCheck(
            switches, QStringLiteral("Check Stock Status"), ds, QStringLiteral("STOCKCHECK"))});
    m_controls.push_back({ds, QStringLiteral("SCHANGE"),
        addCheck(switches, QStringLiteral("Show Denominations"), ds, QStringLiteral("SCHANGE"))});
    // The two switches span all three columns under the number groups; the empty third row takes
    // the spare height.
    page->addLayout(switches, 1, 0, 1, 3);
    page->setRowStretch(2, 1);
}

void TfmEdSetup::buildAccessPage()
{
    Access = new QWidget;
    Access->setObjectName(QStringLiteral("Access"));
    PageControl1->addTab(Access, QStringLiteral("Access"));
    db::DataSource *ds = &dmRivex->dsSystemId;
    auto *form = new QFormLayout(Access);
    dbAdminPassword = addPassword(form, QStringLiteral("Admin"), ds, QStringLiteral("PASSWORD"));
    dbManagerPassword
        = addPassword(form, QStringLiteral("Manager"), ds, QStringLiteral("MPASSWORD"));
    dbSetupPassword = addPassword(form, QStringLiteral("Setup"), ds, QStringLiteral("SPASSWORD"));
    dbBackupPassword
        = addPassword(form, QStringLiteral("Backup"), ds, QStringLiteral("BPASSWORD"));
    // Each password edit is recorded under the field it was bound to, so Save pushes it like the
    // others.
    for (DbPasswordEdit *e :
        {dbAdminPassword, dbManagerPassword, dbSetupPassword, dbBackupPassword})
        m_controls.push_back({ds, e->dataField(), e});
}

// A linear search that ignores the case of the field name and returns the first control found, or
// null when the pair was never recorded.
QWidget *TfmEdSetup::controlFor(const db::DataSource *source, const QString &field) const
{
    for (const Bound &b : m_controls)
        if (b.source == source && b.field.compare(field, Qt::CaseInsensitive) == 0)
            return b.control;
    return nullptr;
}

// The eight counter tables that the window opens on showing, posts on Save and closes on done.
std::vector<db::Table *> TfmEdSetup::counterTables()
{
    TdmRivex &dm = *dmRivex;
    return {&dm.taNextInv, &dm.taNextRct, &dm.taNextCrn, &dm.taNextCsl, &dm.taNextJrn,
        &dm.taNextDel, &dm.taNextGrn, &dm.taNextIss};
}

void TfmEdSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdSetup::FormActivate()
{
    // The window always opens on the Company page, whichever page was left open last time.
    PageControl1->setCurrentWidget(Company);
    // gLoginOk stays false for as long as the window is open; done sets it back to true.
    gLoginOk = false;
    for (db::Table *t : counterTables())
        t->open();
}

void TfmEdSetup::UsersShow()
{
    MenusClick();
}

void TfmEdSetup::MenusClick()
{
    // checkedId is -1 when no button is checked; clamping turns that into group 0, and an id of 9
    // would become 6.
    const int item = qBound(0, MenusGroup->checkedId(), 6);
    // TillMenus decides whether the till or the back-office grouping is shown; both read fields of
    // the same users row.
    const RightsItem &rights = TillMenus ? PosRights[item] : OfficeRights[item];
    // Every box is shown again first, so a box hidden for one group reappears for a group that
    // uses its slot.
    for (ui::DbCheckBox *box : Items)
        box->setVisible(true);
    gbItems->setTitle(QLatin1String(rights.group));
    for (size_t i = 0; i < Items.size(); ++i) {
        const RightBox &right = rights.boxes[i];
        // A hidden box is bound to no right, so that no click can reach one it does not name.
        Items[i]->setText(right.caption ? QLatin1String(right.caption) : QString());
        Items[i]->setDataField(right.field ? QLatin1String(right.field) : QString());
        if (!right.field)
            Items[i]->setVisible(false);
    }
}

void TfmEdSetup::ActiveSourceStateChange()
{
    // The listener watches dsUsers, but the state is read from taUsers, the table behind it.
    const db::DataSet &users = dmRivex->taUsers;
    const bool isEditing = editing(users);
    // Save is enabled only while the user row has pending changes, Add is hidden meanwhile, and
    // the User ID can be typed only for a new user.
    bbUserSave->setEnabled(isEditing);
    bbAdd->setVisible(!isEditing);
    dbUser->setReadOnly(users.state() != db::DataSetState::Insert);
}

void TfmEdSetup::bbAddClick()
{
    // Inserting switches the table to Insert, which makes the state listener unlock the User ID
    // field before it takes focus.
    dmRivex->taUsers.insert();
    dbUser->setFocus();
}

void TfmEdSetup::bbDelClick()
{
    // Deletion goes through the navigator's Delete action, even though that button is not among
    // the ones it shows.
    UsersNavigator->click(ui::DbNavigator::Delete);
}

void TfmEdSetup::SaveClick()
{
    // Whatever a control still holds is written first, as leaving it would have done.
    if (!ui::updateFocusedControl())
        return;
    // Controls that are not data controls are skipped; the first control that refuses its value
    // stops the whole save.
    for (const Bound &b : m_controls)
        if (auto *control = dynamic_cast<ui::DataControl *>(b.control))
            if (!control->updateRecord())
                return;
    // On the Users page only the current user is posted; the system row and the counters are left
    // as they are.
    if (PageControl1->currentWidget() == Users) {
        db::Table &users = dmRivex->taUsers;
        // With no user row there is nothing to post, and the save ends here.
        if (!users.hasRecord())
            return;
        if (!editing(users))
            users.edit();
        db::Field *code = users.fieldByName(u"USER");
        // Codes are stored in upper case, so a typed "abc" is posted as "ABC".
        code->setValue(code->asString().toUpper());
        // A user code on file is refused by the post; the keyboard stays on the code.
        if (!dmRivex->MasterKeyRefusal(users).isEmpty())
            dbUser->setFocus();
        users.post();
        return;
    }
    // Every other page posts the system row and all eight counters together, even those whose
    // values did not change.
    editAndPost(dmRivex->taSystemId);
    for (db::Table *t : counterTables())
        editAndPost(*t);
}

void TfmEdSetup::CloseBtnClick()
{
    // Closing reports a cancel and goes through done, so the cleanup there always runs.
    done(ui::mrCancel);
}

void TfmEdSetup::reject()
{
    // Escape and the window's close box take the same path as the Close button.
    CloseBtnClick();
}

void TfmEdSetup::done(int result)
{
    // What was not saved is dropped, as the close of the window has always done.
    for (DbPasswordEdit *e :
        {dbPassword, dbAdminPassword, dbManagerPassword, dbSetupPassword, dbBackupPassword})
        e->wipe();
    // Unposted changes to the user or the system row are cancelled before the window goes away.
    for (db::Table *t : {&dmRivex->taUsers, &dmRivex->taSystemId})
        if (editing(*t))
            t->cancel();
    for (db::Table *t : counterTables())
        t->close();
    // gLoginOk is set again only after the tables are cancelled and closed, and before the dialog
    // reports its result.
    gLoginOk = true;
    QDialog::done(result);
}

bool RunCompanySetup()
{
    // The window opens only when the MENU34 right of the user whose USER matches gUserCode reads
    // as true.
    const bool allowed
        = dmRivex->taUsers.lookup(QStringLiteral("USER"), {gUserCode}, QStringLiteral("MENU34"))
              .toBool();
    if (!allowed) {
        ui::dialogs().showMessage(
            QStringLiteral("You do not have Enough Access Rights for this Option !!"));
        return false;
    }
    // The call returns true once the window has been shown, whether it was saved or closed.
    ui::dialogs().showModal(*fmEdSetup);
    return true;
}
