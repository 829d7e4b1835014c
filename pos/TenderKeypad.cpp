/*
 * Builds the tender keypad's four caption-and-field rows into the base keypad's content area, and
 * keeps Accept's enabled state tied to field 1 except while a tender is being entered
 * (gTenderEntry). Each activation runs the subclass hook first, may empty field 1, then sets
 * Accept again; Accept re-checks fields 1 and 2 itself.
 */
#include "pos/TenderKeypad.h"

#include "data/VarGlobal.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TenderKeypad::TenderKeypad(QWidget *parent)
    : KeypadBase(Keys::Full, parent)
{
    // With CustomizeWindowHint and only the title hint, the frame shows no close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The widths of the sale's columns that receive them.
    txtQuantity = addField(1, QStringLiteral("txtQuantity"), FieldKind::Text, 20);
    txtDrawer = addField(2, QStringLiteral("txtDrawer"), FieldKind::Text, 30);
    txtBatch = addField(3, QStringLiteral("txtBatch"), FieldKind::Text, 15);
    txtRegno = addField(4, QStringLiteral("txtRegno"), FieldKind::Text, 15);

    fieldGrid = new QGridLayout;
    // Pointers to the label members, so the loop stores each new caption label (named Label5 to
    // Label8) in its member.
    QLabel **labels[] = {&Label5, &Label6, &Label7, &Label8};
    QLineEdit *const fields[] = {txtQuantity, txtDrawer, txtBatch, txtRegno};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 5));
        QFont f = label->font();
        f.setPointSize(13);
        label->setFont(f);
        *labels[i] = label;
        fieldGrid->addWidget(label, i, 0);
        fieldGrid->addWidget(fields[i], i, 1);
    }
    fieldGrid->setColumnStretch(1, 1);
    contentLayout()->addLayout(fieldGrid);

    // Field 3 is wired here too, but the handler only reads field 1.
    for (QLineEdit *f : {txtQuantity, txtBatch})
        connect(f, &QLineEdit::textChanged, this,
            [this] { handled([this] { txtQuantityChange(); }); });
}

TenderKeypad::~TenderKeypad() = default;

void TenderKeypad::FormActivate()
{
    beforeActivate();
    if (clearsFirstField()) {
        txtQuantity->setText(QString());
        txtQuantity->setFocus();
    }
    // During tender entry Accept stays enabled; otherwise it needs non-blank text in field 1.
    bbOk->setEnabled(gTenderEntry || !txtQuantity->text().trimmed().isEmpty());
    txtQuantity->selectAll();
}

void TenderKeypad::txtQuantityChange()
{
    if (!gTenderEntry)
        bbOk->setEnabled(!txtQuantity->text().trimmed().isEmpty());
}

void TenderKeypad::bbOkClick()
{
    // A reference of blanks is no reference.
    if (txtQuantity->text().trimmed().isEmpty() || txtDrawer->text().trimmed().isEmpty())
        bbCancelClick();
    else
        done(ui::mrOk);
}

void TenderKeypad::EndTender()
{
    for (QLineEdit *f : {txtQuantity, txtDrawer, txtBatch, txtRegno})
        f->setText(QString());
}
