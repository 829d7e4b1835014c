/*
 * Runs the shift exchange between a branch and the head office. At a branch, the typed warehouse
 * and shift select the shift's lines into Query3; Upload writes them as the exchange pair, copies
 * it into ShiftFiles and, if the user confirms, to removable media. At the head office, Download
 * imports the pair from the typed folder. Every path goes through sb1Click, which checks the
 * inputs into m_key and then either opens Query3 or sets m_salesPath and m_itemsPath; both buttons
 * rely on that state.
 */
#include "backoffice/fmTrans.h"

#include "backoffice/RemovableDrive.h"
#include "data/Data.h"
#include "data/Routines.h"
#include "data/VarGlobal.h"
#include "platform/db/ClientConfig.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UpperCaseValidator.h"
#include "pos/EdPassWord.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

TfmEdTrans *fmEdTrans = nullptr;

namespace {

const QString Missing = QStringLiteral("Some information is missing in the Text Boxes Above !!!");

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TfmEdTrans::TfmEdTrans(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , dsQuery3(&Query3)
{
    setObjectName(QStringLiteral("fmEdTrans"));
    setWindowTitle(QStringLiteral("Branch Update Module"));
    Query3.setConnection(&dmRivex->dbRivex);

    txtShiftno = edit(this, "txtShiftno");
    txtWhouse = edit(this, "txtWhouse");
    txtWhouse->setValidator(new UpperCaseValidator(txtWhouse));
    txtPath = edit(this, "txtPath");
    QGridLayout *fields
        = captionedRows(this, {{"Shiftno", txtShiftno}, {"Branch", txtWhouse}, {"Path", txtPath}});

    gridPanel = new QStackedWidget(this);
    dbUpload = new ui::DbGrid(gridPanel);
    dbUpload->setObjectName(QStringLiteral("dbUpload"));
    // Only the upload grid is bound to Query3, so it shows whatever Query3 holds after each
    // refresh.
    dbUpload->setDataSource(&dsQuery3);
    dbDownload = new ui::DbGrid(gridPanel);
    dbDownload->setObjectName(QStringLiteral("dbDownload"));
    gridPanel->addWidget(dbUpload);
    gridPanel->addWidget(dbDownload);

    bbUpload = ui::button(this, "bbUpload", QStringLiteral("Upload"));
    bbDownload = ui::button(this, "bbDownload", QStringLiteral("Download"));
    bbPreview = ui::button(this, "bbPreview", QStringLiteral("Preview"));
    bbClose = ui::button(this, "bbClose", QStringLiteral("Close"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bbUpload, bbDownload, bbPreview, bbClose})
        buttons->addWidget(b);

    pbDownload = new QProgressBar(this);
    pbDownload->setObjectName(QStringLiteral("pbDownload"));
    // Hidden until a download runs; bbDownloadClick shows it and hides it again on every way out.
    pbDownload->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(gridPanel, 1);
    layout->addWidget(pbDownload);
    layout->addLayout(buttons);
    resize(355, 296);

    ui::onClick(bbUpload, [this] { bbUploadClick(); });
    ui::onClick(bbDownload, [this] { bbDownloadClick(); });
    ui::onClick(bbClose, [this] { bbCloseClick(); });
    // Leaving any field re-runs the check and query through sb1Click, directly for the path and
    // through the Exit handlers for the other two.
    connect(txtShiftno, &QLineEdit::editingFinished, this,
        [this] { ui::handled([this] { txtShiftnoExit(); }); });
    connect(txtWhouse, &QLineEdit::editingFinished, this,
        [this] { ui::handled([this] { txtWhouseExit(); }); });
    connect(txtPath, &QLineEdit::editingFinished, this,
        [this] { ui::handled([this] { sb1Click(); }); });
}

TfmEdTrans::~TfmEdTrans() = default;

bool TfmEdTrans::headOffice() const
{
    return dmRivex->Station.tillNo == QLatin1String("Z");
}

void TfmEdTrans::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::handled([this] { FormActivate(); });
}

void TfmEdTrans::done(int result)
{
    // Every way of closing the dialog passes here, so Query3 does not stay open between showings.
    Query3.close();
    QDialog::done(result);
}

void TfmEdTrans::FormActivate()
{
    const bool office = headOffice();
    bbUpload->setVisible(!office);
    bbDownload->setVisible(office);
    bbUpload->setEnabled(true);
    bbDownload->setEnabled(true);
    gridPanel->setCurrentWidget(office ? dbDownload : dbUpload);
    txtPath->setText(dmRivex->dbRivex.directory());
    txtShiftno->setText(QString::number(dmRivex->Station.shiftNo));
    txtWhouse->setText(dmRivex->Station.warehouse);
    txtPath->setReadOnly(!office);
    txtWhouse->setReadOnly(!office);
    // At a branch, only a user level of 7 or more may change the shift; the head office may change
    // all three fields.
    txtShiftno->setReadOnly(!office && gUserLevel < 7);
    txtPath->setFocus();
    // Running sb1Click on every showing fills the upload grid or the download paths before any
    // button is pressed.
    sb1Click();
}

bool TfmEdTrans::inputsGiven()
{
    if (txtPath->text().trimmed().isEmpty() || txtShiftno->text().trimmed().isEmpty()
        || txtWhouse->text().trimmed().isEmpty()) {
        ui::dialogs().showMessage(Missing);
        return false;
    }
    QString error;
    const auto key = exchange::checkedKey(txtWhouse->text(), txtShiftno->text(), error);
    if (!key) {
        ui::dialogs().showMessage(error);
        return false;
    }
    // m_key changes only when the check passes; a refusal leaves the previous key, though sb1Click
    // has already cleared the query and paths.
    m_key = *key;
    return true;
}

void TfmEdTrans::sb1Click()
{
    // Clearing first means a refused check leaves Query3 closed and both paths empty, which is how
    // the upload and download buttons detect a refusal.
    Query3.close();
    m_salesPath.clear();
    m_itemsPath.clear();
    if (!inputsGiven())
        return;
    const QString typed = drive::resolve(txtPath->text().trimmed());
    if (typed.isEmpty())
        return;
    const QDir folder(typed);
    if (headOffice()) {
        // Read from the folder the pair was looked for in.
        const bool named = QFileInfo::exists(folder.filePath(m_key.salesFile()));
        m_salesPath = folder.filePath(named ? m_key.salesFile() : QString(exchange::SalesFile));
        m_itemsPath = folder.filePath(named ? m_key.itemsFile() : QString(exchange::ItemsFile));
        return;
    }
    // At a branch, the check only prepares the query, with the checked shift and warehouse as its
    // parameters.
    Query3.setSql(exchange::branchQuerySql());
    Query3.setParam(QStringLiteral("mshiftno"), m_key.shift);
    Query3.setParam(QStringLiteral("mwhouse"), m_key.warehouse);
    Query3.open();
}

void TfmEdTrans::txtShiftnoExit()
{
    if (headOffice())
        bbDownload->setEnabled(true);
    else
        bbUpload->setEnabled(true);
    sb1Click();
}

void TfmEdTrans::txtWhouseExit()
{
    sb1Click();
    txtShiftno->setFocus();
}

bool TfmEdTrans::copyOrReport(const QString &source, const QString &destination)
{
    return exchange::copyOrReport(source, destination);
}

void TfmEdTrans::bbUploadClick()
{
    bbUpload->setEnabled(false);
    // The guard re-enables Upload on every return, so a refused check or a failed copy leaves the
    // button usable.
    const auto again = qScopeGuard([this] { bbUpload->setEnabled(true); });
    sb1Click();
    // An inactive query means sb1Click refused the inputs.
    if (!Query3.active())
        return;
    if (Query3.isEmpty()) {
        ui::dialogs().showMessage(
            QStringLiteral("Nothing to upload: shift %1 has no sales in warehouse %2 !!!")
                .arg(m_key.shift)
                .arg(m_key.warehouse));
        return;
    }
    const QString typed = drive::resolve(txtPath->text().trimmed());
    if (typed.isEmpty())
        return;
    const QDir path(typed);
    const QString shiftFiles = path.filePath(exchange::ShiftFolder);
    // The copies folder must exist before the pair is written, so a failure here stops the upload
    // with nothing written.
    if (!QDir().mkpath(shiftFiles)) {
        ui::dialogs().showMessage(QStringLiteral("Cannot create ") + shiftFiles);
        return;
    }
    exchange::writeExchangePair(path.absolutePath(), Query3);
    // At a branch the copies carry the workstation's current shift.
    exchange::ShiftKey named = m_key;
    // For example, a typed shift 12 on a station now on shift 13 selects shift 12's lines but
    // names the copies with shift 13.
    named.shift = dmRivex->Station.shiftNo;
    const QString sales = path.filePath(exchange::SalesFile);
    const QString items = path.filePath(exchange::ItemsFile);
    const QDir copies(shiftFiles);
    // The second copy runs only when the first succeeds; copyOrReport reports a failure, and the
    // upload ends without the success message.
    if (!copyOrReport(sales, copies.filePath(named.salesFile()))
        || !copyOrReport(items, copies.filePath(named.itemsFile())))
        return;
    // Declining the prompt skips the removable copy and still reports success; confirming and then
    // failing the copy returns without it.
    if (ui::dialogs().confirm(QStringLiteral("Have you Inserted a Formated Disk in Drive A ??"))
        && !exchange::copyToRemovable({{sales, named.salesFile()}, {items, named.itemsFile()}}))
        return;
    ui::dialogs().showMessage(QStringLiteral("Upload of data for Head Office Completed !!!"));
}

void TfmEdTrans::bbDownloadClick()
{
    bbDownload->setEnabled(false);
    const auto again = qScopeGuard([this] { bbDownload->setEnabled(true); });
    sb1Click();
    // An empty sales path means sb1Click refused the inputs or the folder.
    if (m_salesPath.isEmpty())
        return;
    // A shift's documents may take a while to post: their count shows how far it is.
    pbDownload->setValue(0);
    pbDownload->show();
    const auto hide = qScopeGuard([this] { pbDownload->hide(); });
    const exchange::ImportResult r
        = exchange::importPair(m_salesPath, m_itemsPath, m_key, [this](int done, int total) {
              // The maximum is set on each callback, so the total can become known during the
              // import, and repaint draws the bar at once rather than waiting for the event loop.
              pbDownload->setMaximum(total);
              pbDownload->setValue(done);
              pbDownload->repaint();
          });
    QString text;
    // There are three outcomes: some documents imported (with a note of any skipped), all of them
    // skipped as imported before, or none of this shift and warehouse in the file.
    if (r.imported > 0) {
        text = QStringLiteral("Data Transfer Completed Successfully !!!");
        if (r.skipped > 0)
            text
                += QStringLiteral("\r%1 document(s) imported before were skipped.").arg(r.skipped);
    } else if (r.skipped > 0) {
        text = QStringLiteral("Nothing was imported: the %1 document(s) of shift %2 had been "
                              "imported before.")
                   .arg(r.skipped)
                   .arg(m_key.shift);
    } else {
        text = QStringLiteral("Nothing was imported: %1 has no documents of shift %2 of "
                              "warehouse %3.")
                   .arg(QFileInfo(m_salesPath).fileName())
                   .arg(m_key.shift)
                   .arg(m_key.warehouse);
    }
    // The pair's documents of other shifts are left for their own download, never in silence.
    if (!r.otherShifts.isEmpty()) {
        // At most ten other shifts are named: with 13, the list shows the first 10 and then "3
        // more".
        constexpr qsizetype Named = 10;
        QStringList named = r.otherShifts.mid(0, Named);
        if (r.otherShifts.size() > Named)
            named << QStringLiteral("%1 more").arg(r.otherShifts.size() - Named);
        text += QStringLiteral("\r%1 document(s) of another shift were not imported: %2.")
                    .arg(r.otherShifts.size())
                    .arg(named.join(QStringLiteral(", ")));
    }
    ui::dialogs().showMessage(text);
}

void TfmEdTrans::bbCloseClick()
{
    // reject passes through done, which closes Query3.
    reject();
}
