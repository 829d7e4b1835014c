#include "pos/QClients.h"

#include "data/Data.h"
#include "data/VarGlobal.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

TfmQClients *fmQClients = nullptr;

namespace {

const QString kSortGap = QString(36, QLatin1Char(' '));
const QString kByName = QStringLiteral("Sort order : Name");
const QString kByCode = QStringLiteral("Sort order : Code");

// Upper-cases whatever reaches the edit, typed or set.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Runs a handler as the event loop would: its errors go to the default error handler.
template<typename F> void handled(F &&handler)
{
    ui::Application::instance()->run(std::forward<F>(handler));
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfmQClients::TfmQClients(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmQClients"));
    setWindowTitle(QStringLiteral("Debtor Lookup") + kSortGap + kByCode);
    resize(600, 460);

    dbItems = new ui::DbGrid(this);
    dbItems->setObjectName(QStringLiteral("dbItems"));
    dbItems->setColumns({{QStringLiteral("CUSTNO"), QStringLiteral("Code")},
        {QStringLiteral("CUSTNAME"), QStringLiteral("Name")}});
    dbItems->setDataSource(&QSource);
    dbItems->setToolTip(QStringLiteral("Click on the Title Bar to change the Sort Order"));
    dbItems->horizontalHeader()->setSectionsClickable(true);

    Label1 = new QLabel(QStringLiteral("Find : "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtProduct = new QLineEdit(this);
    txtProduct->setObjectName(QStringLiteral("txtProduct"));
    txtProduct->setValidator(new UpperCaseValidator(txtProduct));
    Label1->setBuddy(txtProduct);

    SrchKey = new QGroupBox(QStringLiteral("Search Key"), this);
    SrchKey->setObjectName(QStringLiteral("SrchKey"));
    SrchKeyItems = new QButtonGroup(this);
    auto *keys = new QHBoxLayout(SrchKey);
    const std::pair<SearchKey, const char *> items[] = {{skName, "Name"}, {skCode, "Code"}};
    for (const auto &[id, caption] : items) {
        auto *r = new QRadioButton(QLatin1String(caption), SrchKey);
        SrchKeyItems->addButton(r, id);
        keys->addWidget(r);
    }
    setSearchKey(skName);

    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    nbNavigate->setVisibleButtons({ui::DbNavigator::Refresh});
    nbNavigate->setDataSource(&QSource);

    bbTop = button(this, "bbTop", QStringLiteral("Top"));
    bbUp = button(this, "bbUp", QStringLiteral("Up"));
    bbDown = button(this, "bbDown", QStringLiteral("Down"));
    bbBottom = button(this, "bbBottom", QStringLiteral("Bottom"));
    bbSelect = button(this, "bbSelect", QStringLiteral("Select"));
    bbCancel = button(this, "bbCancel", QStringLiteral("Close"));

    auto *search = new QHBoxLayout;
    search->addWidget(Label1);
    search->addWidget(txtProduct, 1);
    search->addWidget(SrchKey);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(nbNavigate);
    for (QPushButton *b : {bbTop, bbUp, bbDown, bbBottom})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(bbSelect);
    buttons->addWidget(bbCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dbItems, 1);
    layout->addLayout(search);
    layout->addLayout(buttons);

    connect(txtProduct, &QLineEdit::textChanged, this,
        [this] { handled([this] { txtProductChange(); }); });
    connect(bbTop, &QPushButton::clicked, this, [this] { handled([this] { bbTopClick(); }); });
    connect(bbUp, &QPushButton::clicked, this, [this] { handled([this] { bbUpClick(); }); });
    connect(bbDown, &QPushButton::clicked, this, [this] { handled([this] { bbDownClick(); }); });
    connect(
        bbBottom, &QPushButton::clicked, this, [this] { handled([this] { bbBottomClick(); }); });
    connect(
        bbSelect, &QPushButton::clicked, this, [this] { handled([this] { bbSelectClick(); }); });
    connect(
        bbCancel, &QPushButton::clicked, this, [this] { handled([this] { bbCancelClick(); }); });
    connect(dbItems, &QAbstractItemView::doubleClicked, this,
        [this] { handled([this] { dbItemsDblClick(); }); });
    connect(dbItems->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int column) { handled([&] { dbItemsTitleClick(column); }); });
}

TfmQClients::~TfmQClients() = default;

TfmQClients::SearchKey TfmQClients::searchKey() const
{
    return SearchKey(SrchKeyItems->checkedId());
}

void TfmQClients::setSearchKey(SearchKey key)
{
    SrchKeyItems->button(key)->setChecked(true);
}

db::Filter TfmQClients::SearchFilter(SearchKey key, const QString &text)
{
    return db::Filter::startsWith(
        key == skCode ? QStringLiteral("CUSTNO") : QStringLiteral("CUSTNAME"), text.trimmed());
}

void TfmQClients::bbUpClick()
{
    if (db::DataSet *ds = QSource.dataSet())
        ds->prior();
}

void TfmQClients::bbDownClick()
{
    if (db::DataSet *ds = QSource.dataSet())
        ds->next();
}

void TfmQClients::bbTopClick()
{
    if (db::DataSet *ds = QSource.dataSet())
        ds->first();
}

void TfmQClients::bbBottomClick()
{
    if (db::DataSet *ds = QSource.dataSet())
        ds->last();
}

void TfmQClients::dbItemsTitleClick(int)
{
    const bool debtors = QSource.dataSet() == &dmRivex->taClients;
    db::Table &t = debtors ? dmRivex->taClients : dmRivex->taSuppliers;
    const QString title
        = debtors ? QStringLiteral("Debtor Lookup") : QStringLiteral("Supplier Lookup");
    if (t.indexName().isEmpty()) {
        t.setIndexName(QStringLiteral("idxDesc"));
        setWindowTitle(title + kSortGap + kByName);
    } else {
        // No index name, yet ordered by the account code: the engine's plain order would be the
        // order the rows were added in.
        t.setIndexFieldNames(QStringLiteral("CUSTNO"));
        setWindowTitle(title + kSortGap + kByCode);
    }
    // A new order that keeps the current record tells the grids nothing; a refresh does.
    if (t.active())
        t.refresh();
}

bool TfmQClients::FormCloseQuery()
{
    return true;
}

void TfmQClients::dbItemsDblClick()
{
    bbSelectClick();
}

void TfmQClients::bbCancelClick()
{
    done(ui::mrCancel);
}

void TfmQClients::txtProductChange()
{
    db::DataSet *ds = QSource.dataSet();
    if (!ds)
        return;
    const QString text = txtProduct->text();
    ds->setFilter(SearchFilter(searchKey(), text));
    ds->setFiltered(!text.isEmpty());
    if (ds->active())
        ds->refresh();
}

void TfmQClients::bbSelectClick()
{
    // An empty list has no current row: the code handed back is empty, never a stale one.
    db::Table &t
        = QSource.dataSet() == &dmRivex->taClients ? dmRivex->taClients : dmRivex->taSuppliers;
    gLookupAccount
        = t.active() && t.hasRecord() ? t.fieldByName(u"CUSTNO")->asString() : QString();
    done(ui::mrOk);
}

void TfmQClients::FormActivate()
{
    dbItemsTitleClick(1); // the "Name" column
}

void TfmQClients::reject()
{
    bbCancelClick();
}

void TfmQClients::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    handled([this] { FormActivate(); });
}
