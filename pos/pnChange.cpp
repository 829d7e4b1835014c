/*
 * Splits the change of a cash sale into notes and coins and shows it beside the tendered and due
 * amounts. ChangeBreakdown does the counting on its own, in whole cents against a fixed list of
 * denominations. The window reads AMOUNTPAID and TRANSNET from the current sales header row each
 * time it is shown and passes them to ShowChange. ShowChange fills the three amounts and the
 * eleven count labels, which are listed in the same order as the denominations.
 */
#include "pos/pnChange.h"

#include "data/Data.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbFormat.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

TfmpnChange *fmpnChange = nullptr;

namespace {

// The denominations in cents, largest first, as the count fields show them.
constexpr std::array<qint64, 11> denominations
    = {50000, 20000, 10000, 5000, 2000, 1000, 500, 100, 50, 10, 5};

// The display mask for the three amounts: thousands separators and two decimals.
const QString Money = QStringLiteral("###,###,##0.00");

} // namespace

// Greedy count from the largest note down. For example, 1234.56 becomes 123456 cents, and the
// modulo leaves 23456. That gives one 200, one 20, one 10, four 1s, one .50 and one .05, and the
// last cent is left uncounted.
ChangeCounts ChangeBreakdown(double change)
{
    ChangeCounts counts {};
    // Zero, negative and NaN all fail this test, so each of them returns all-zero counts.
    if (!(change > 0))
        return counts;
    // Whole cents first: a change carried as 0.4999999 is the 0.50 it stands for.
    qint64 cents = qint64(std::nearbyint(change * 100)) % 100000;
    for (size_t i = 0; i < denominations.size(); ++i) {
        // Integer division takes as many of this denomination as fit, and the next line carries
        // the rest down to the smaller ones.
        counts[i] = int(cents / denominations[i]);
        cents -= counts[i] * denominations[i];
    }
    return counts;
}

TfmpnChange::TfmpnChange(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmpnChange"));
    setWindowTitle(QStringLiteral("Change Breakdown"));

    QFont big = font();
    big.setPointSize(16);
    big.setBold(true);
    auto value = [&](const char *name, QWidget *owner) {
        auto *l = new QLabel(owner);
        l->setObjectName(QLatin1String(name));
        l->setFont(big);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(160);
        return l;
    };

    auto *top = new QFrame(this);
    top->setFrameShape(QFrame::StyledPanel);
    auto *topGrid = new QGridLayout(top);
    txtPaid = value("txtPaid", top);
    txtDue = value("txtDue", top);
    txtChange = value("txtChange", top);
    txtChange->setStyleSheet(QStringLiteral("background: yellow;"));
    // The captions and labels of the three amounts, placed one per grid row in this order.
    const std::pair<const char *, QLabel *> totals[]
        = {{"Tendered :", txtPaid}, {"Due :", txtDue}, {"Change :", txtChange}};
    int row = 0;
    for (const auto &[caption, label] : totals) {
        auto *c = new QLabel(QLatin1String(caption), top);
        c->setFont(big);
        topGrid->addWidget(c, row, 0);
        topGrid->addWidget(label, row++, 1);
    }

    auto *bottom = new QFrame(this);
    bottom->setFrameShape(QFrame::StyledPanel);
    auto *counts = new QGridLayout(bottom);
    // This order must match both the denominations and the names below, because ShowChange and
    // ChangeBreakdown index the counts by the same position.
    const std::pair<const char *, QLabel **> fields[]
        = {{"500's : ", &txtfiveh}, {"200's : ", &txttwoh}, {"100's : ", &txtoneh},
            {"  50's : ", &txtfiftys}, {"  20's : ", &txtTwentys}, {"  10's : ", &txtTens},
            {"    5's : ", &txtFives}, {"    1's : ", &txtOnes}, {" .50's : ", &txtfiftyc},
            {" .10's : ", &txtTenc}, {" .05's : ", &txtFivec}};
    const char *names[] = {"txtfiveh", "txttwoh", "txtoneh", "txtfiftys", "txtTwentys", "txtTens",
        "txtFives", "txtOnes", "txtfiftyc", "txtTenc", "txtFivec"};
    row = 0;
    for (const auto &[caption, label] : fields) {
        auto *c = new QLabel(QLatin1String(caption), bottom);
        c->setFont(big);
        *label = value(names[row], bottom);
        // The first six denominations fill columns 0 and 1, and the other five fill columns 2 and
        // 3 from the top. For example, row 6 (the 5's) lands at grid row 0, columns 2 and 3.
        counts->addWidget(c, row % 6, (row / 6) * 2);
        counts->addWidget(*label, row % 6, (row / 6) * 2 + 1);
        ++row;
    }

    bbOk = new QPushButton(QStringLiteral("OK"), this);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->setDefault(true);
    bbOk->setMinimumHeight(48);
    connect(bbOk, &QPushButton::clicked, this, [this] { done(ui::mrOk); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(bottom);
    layout->addWidget(bbOk, 0, Qt::AlignHCenter);
}

TfmpnChange::~TfmpnChange() = default;

void TfmpnChange::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The reading and filling are handed to the application's run after the base show handling has
    // finished.
    ui::Application::instance()->run([this] { FormActivate(); });
}

void TfmpnChange::FormActivate()
{
    // Reads whatever row the sales table is on, so the caller must have positioned it on the sale
    // just tendered.
    db::Table &sales = dmRivex->taSales;
    ShowChange(
        sales.fieldByName(u"AMOUNTPAID")->asFloat(), sales.fieldByName(u"TRANSNET")->asFloat());
}

void TfmpnChange::ShowChange(double paid, double due)
{
    txtDue->setText(ui::formatFloat(due, Money));
    txtPaid->setText(ui::formatFloat(paid, Money));
    txtChange->setText(ui::formatFloat(paid - due, Money));
    // When the tender is less than the amount due, the change shows as negative but every count
    // shows 0.
    const ChangeCounts c = ChangeBreakdown(paid - due);
    // The same order as ChangeCounts, so counts[i] goes to labels[i].
    QLabel *const labels[] = {txtfiveh, txttwoh, txtoneh, txtfiftys, txtTwentys, txtTens, txtFives,
        txtOnes, txtfiftyc, txtTenc, txtFivec};
    for (size_t i = 0; i < c.size(); ++i)
        labels[i]->setText(QString::number(c[i]));
}
