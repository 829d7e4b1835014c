#include "pos/QItems.h"

#include "data/Querys.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DbNavigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfmQItems *fmQItems = nullptr;

namespace {

// Runs a handler as the event loop would: its errors go to the default error handler.
template<typename F> void handled(F &&handler)
{
    ui::Application::instance()->run(std::forward<F>(handler));
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false); // Enter belongs to the grid
    return b;
}

} // namespace

TfmQItems::TfmQItems(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmQItems"));
    setWindowTitle(QStringLiteral("LookUp Items"));
    resize(600, 440);

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("PROD_CODE"), QStringLiteral("Product Code")},
        {QStringLiteral("BARCODE"), QStringLiteral("Barcode")},
        {QStringLiteral("PROD_NAME"), QStringLiteral("Description")}});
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

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(nbNavigate);
    for (QPushButton *b : {bbTop, bbUp, bbDown, bbBottom})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(bbSelect);
    buttons->addWidget(bbCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    connect(bbTop, &QPushButton::clicked, this, [this] { handled([this] { bbTopClick(); }); });
    connect(bbUp, &QPushButton::clicked, this, [this] { handled([this] { bbUpClick(); }); });
    connect(bbDown, &QPushButton::clicked, this, [this] { handled([this] { bbDownClick(); }); });
    connect(
        bbBottom, &QPushButton::clicked, this, [this] { handled([this] { bbBottomClick(); }); });
    connect(bbSelect, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(
        bbCancel, &QPushButton::clicked, this, [this] { handled([this] { bbCancelClick(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
        [this] { handled([this] { DBGrid1DblClick(); }); });
}

TfmQItems::~TfmQItems() = default;

// Navigation works on the grid's own data source.
void TfmQItems::bbTopClick()
{
    dmQuery->dsQProducts.dataSet()->first();
}

void TfmQItems::bbUpClick()
{
    dmQuery->dsQProducts.dataSet()->prior();
}

void TfmQItems::bbDownClick()
{
    dmQuery->dsQProducts.dataSet()->next();
}

void TfmQItems::bbBottomClick()
{
    dmQuery->dsQProducts.dataSet()->last();
}

void TfmQItems::DBGrid1DblClick()
{
    bbSelect->click();
}

void TfmQItems::bbCancelClick()
{
    done(ui::mrCancel);
}

void TfmQItems::DBGrid1KeyPress(QChar &key)
{
    if (key == QLatin1Char('\r'))
        bbSelect->click();
}

void TfmQItems::reject()
{
    bbCancelClick();
}

bool TfmQItems::eventFilter(QObject *watched, QEvent *event)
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
