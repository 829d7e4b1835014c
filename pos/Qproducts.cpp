#include "pos/Qproducts.h"

#include "data/Querys.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

TfmQproducts *fmQproducts = nullptr;
QString gProductSearchText;

namespace {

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
    b->setAutoDefault(false); // Enter belongs to the grid and the edit, not to a button
    return b;
}

} // namespace

TfmQproducts::TfmQproducts(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmQproducts"));
    setWindowTitle(QStringLiteral("Find an Item"));
    resize(640, 480);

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
    const std::pair<SearchKey, const char *> items[]
        = {{skDescription, "Description"}, {skCode, "Code"}, {skBarcode, "Barcode"}};
    for (const auto &[id, caption] : items) {
        auto *r = new QRadioButton(QLatin1String(caption), SrchKey);
        SrchKeyItems->addButton(r, id);
        keys->addWidget(r);
    }
    setSearchKey(skDescription);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("BARCODE"), QStringLiteral("Barcode")},
        {QStringLiteral("PROD_NAME"), QStringLiteral("Description")},
        {QStringLiteral("UNIT_PRICEINCL"), QStringLiteral("Price")}});
    if (dmQuery)
        DBGrid1->setDataSource(&dmQuery->dsQProducts);
    DBGrid1->installEventFilter(this);

    nbNavigate = new ui::DbNavigator(this);
    nbNavigate->setObjectName(QStringLiteral("nbNavigate"));
    nbNavigate->setVisibleButtons({ui::DbNavigator::Refresh});
    if (dmQuery)
        nbNavigate->setDataSource(&dmQuery->dsQProducts);

    bbTop = button(this, "bbTop", QStringLiteral("Top"));
    bbUp = button(this, "bbUp", QStringLiteral("Up"));
    bbDown = button(this, "bbDown", QStringLiteral("Down"));
    bbBottom = button(this, "bbBottom", QStringLiteral("Bottom"));
    bbSelect = button(this, "bbSelect", QStringLiteral("Select"));
    bbCancel = button(this, "bbCancel", QStringLiteral("Cancel"));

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
    layout->addLayout(search);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    connect(txtProduct, &QLineEdit::textChanged, this,
        [this] { handled([this] { txtProductChange(); }); });
    connect(bbTop, &QPushButton::clicked, this, [this] { handled([this] { bbTopClick(); }); });
    connect(bbUp, &QPushButton::clicked, this, [this] { handled([this] { bbUpClick(); }); });
    connect(bbDown, &QPushButton::clicked, this, [this] { handled([this] { bbDownClick(); }); });
    connect(
        bbBottom, &QPushButton::clicked, this, [this] { handled([this] { bbBottomClick(); }); });
    connect(bbSelect, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { handled([this] { DBGrid1DblClick(); }); });
}

TfmQproducts::~TfmQproducts() = default;

TfmQproducts::SearchKey TfmQproducts::searchKey() const
{
    return SearchKey(SrchKeyItems->checkedId());
}

void TfmQproducts::setSearchKey(SearchKey key)
{
    SrchKeyItems->button(key)->setChecked(true);
}

db::Filter TfmQproducts::SearchFilter(SearchKey key, const QString &text)
{
    static const char *const columns[] = {"PROD_NAME", "PROD_CODE", "BARCODE"};
    const int k = key >= skDescription && key <= skBarcode ? key : skDescription;
    return db::Filter::startsWith(QLatin1String(columns[k]), text.trimmed());
}

void TfmQproducts::txtProductChange()
{
    gProductSearchText = txtProduct->text();
    db::Query &q = dmQuery->QProducts;
    // Each step below re-reads the query at most once: a filter change re-reads only while the
    // filter is on.
    const bool wasOn = q.filtered();
    const bool on = !gProductSearchText.isEmpty();
    q.setFilter(SearchFilter(searchKey(), gProductSearchText));
    if (on != wasOn)
        q.setFiltered(on);
    else if (!wasOn && q.active())
        q.refresh();
}

void TfmQproducts::bbTopClick()
{
    dmQuery->QProducts.first();
}

void TfmQproducts::bbUpClick()
{
    dmQuery->QProducts.prior();
}

void TfmQproducts::bbDownClick()
{
    dmQuery->QProducts.next();
}

void TfmQproducts::bbBottomClick()
{
    dmQuery->QProducts.last();
}

void TfmQproducts::FormActivate()
{
    // The search text and the filter are left as the caller or the last search left them.
    if (txtProduct->text().isEmpty())
        txtProduct->setFocus();
    else
        DBGrid1->setFocus();
}

void TfmQproducts::DBGrid1DblClick()
{
    bbSelect->click();
}

void TfmQproducts::DBGrid1KeyPress(QChar &key)
{
    if (key == QLatin1Char('\r'))
        bbSelect->click();
}

void TfmQproducts::reject()
{
    done(ui::mrCancel);
}

void TfmQproducts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    handled([this] { FormActivate(); });
}

bool TfmQproducts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            QChar key = QLatin1Char('\r');
            handled([&] { DBGrid1KeyPress(key); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
