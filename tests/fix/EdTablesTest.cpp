/*
 * Drives the table editor window through its list of tables, its data grid and its source buttons,
 * and checks what each action writes to the data directory. The fixture's helpers pick a table by
 * its exact name and run the Edit handler, then find grid columns by header and read cells through
 * the grid model. The tests check several rules: an edited row is written only when another row
 * becomes current, and every way out of a pending row asks to save it. Password fields stay masked
 * and read-only. A remote folder, including one with another table password, replaces the working
 * directory's tables. Each dialog answer is queued on the scripted dialogs before the action that
 * asks for it.
 */
#include "FixFixture.h"

#include "fix/EdTables.h"

#include "platform/db/Field.h"
#include "platform/ui/DbGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

class EdTablesTest : public test::FixFixture
{
protected:
    // Selects the item whose text matches exactly, then calls the Edit handler as a click on it
    // would. A failed ASSERT here returns from this helper only, with the table name printed.
    void choose(fix::TfmEditTable &w, const QString &table)
    {
        const auto found = w.FileList->findItems(table, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << table.toStdString();
        w.FileList->setCurrentItem(found.front());
        w.sbEditClick();
    }
    // Compares each header to the field name without regard to case and returns the first matching
    // column, or -1 when none matches.
    int column(const fix::TfmEditTable &w, const QString &field)
    {
        const auto *m = w.DBGrid1->gridModel();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive)
                == 0)
                return c;
        return -1;
    }
    // Reads the display text of a cell, which is what the grid shows and not what is stored; for
    // example, row 0 of "TPASSWORD" gives the masked form.
    QString cell(const fix::TfmEditTable &w, int row, const QString &field)
    {
        const auto *m = w.DBGrid1->gridModel();
        return m->data(m->index(row, column(w, field))).toString();
    }
};

TEST_F(EdTablesTest, ChangesARowOfAnyTableAndWritesItWhenTheRowIsLeft)
{
    // A second row is added so that row 1 can be edited while row 0 is there to move to; the grid
    // then holds 2 rows.
    addRow("RvWarehouse", {{"CODE", "0002"}, {"DESCRIPTION", "Branch Two"}});
    fix::TfmEditTable w;
    EXPECT_EQ(w.windowTitle(), "Table Edit");
    // Activation fills the list and makes its first entry current before any table is chosen.
    w.FormActivate();
    EXPECT_EQ(w.FileList->currentRow(), 0);
    choose(w, "RvWarehouse");
    EXPECT_EQ(w.txtFile->text(), "RvWarehouse");
    ASSERT_TRUE(w.EditTable.active());
    auto *m = w.DBGrid1->gridModel();
    ASSERT_EQ(m->rowCount(), 2);
    const int description = column(w, "DESCRIPTION");
    ASSERT_TRUE(m->flags(m->index(1, description)) & Qt::ItemIsEditable);
    // Accepting the edit puts the table into Edit but writes nothing yet, as the stored rows
    // checked next show.
    EXPECT_TRUE(m->setData(m->index(1, description), "Second Branch"));
    EXPECT_EQ(w.EditTable.state(), db::DataSetState::Edit);
    EXPECT_FALSE(rows("RvWarehouse").join(',').contains("Second Branch")); // not yet written
    // Making row 0 current leaves the edited row; that posts it and returns the table to Browse.
    w.DBGrid1->setCurrentIndex(m->index(0, 0));
    EXPECT_EQ(w.EditTable.state(), db::DataSetState::Browse);
    EXPECT_TRUE(rows("RvWarehouse").contains("0002|Second Branch|"));

    // Cancel drops a change not yet written.
    EXPECT_TRUE(m->setData(m->index(0, description), "Typed"));
    // The table back in Browse, and no stored row holding "Typed", show that the change was
    // discarded and not posted.
    w.BitBtn1Click();
    EXPECT_EQ(w.EditTable.state(), db::DataSetState::Browse);
    EXPECT_FALSE(rows("RvWarehouse").join(',').contains("Typed"));

    // Opening a second table closes the first.
    choose(w, "RvNextInv");
    // The same model pointer now shows the newly opened table's single row.
    EXPECT_EQ(w.EditTable.tableName(), "RvNextInv");
    EXPECT_EQ(m->rowCount(), 1);
}

// Close asks about a row typed into and not yet written: Yes writes it, No drops it.
TEST_F(EdTablesTest, CloseAsksToSaveOrDropARowBeingEdited)
{
    addRow("RvWarehouse", {{"CODE", "0002"}, {"DESCRIPTION", "Branch Two"}});
    // Runs once answering No and once answering Yes. Each pass uses a fresh window and a cleared
    // dialog log, so the log holds only the close question.
    for (const bool save : {false, true}) {
        dialogs->clear();
        fix::TfmEditTable w;
        w.FormActivate();
        choose(w, "RvWarehouse");
        auto *m = w.DBGrid1->gridModel();
        const QString typed = save ? "Kept" : "Dropped";
        ASSERT_TRUE(m->setData(m->index(1, column(w, "DESCRIPTION")), typed));
        // The answer must be queued before the click, because the question is asked inside the
        // Close button's handler.
        dialogs->answerConfirm(save);
        w.bbClose->click();
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_TRUE(dialogs->shown()[0].text.contains("not saved")) << save;
        // Either answer closes the table; only the stored row differs, holding the typed text only
        // after Yes.
        EXPECT_FALSE(w.EditTable.active());
        EXPECT_EQ(rows("RvWarehouse").contains("0002|" + typed + "|"), save);
    }
}

// As its user does: the utility's code typed, "Tables" clicked, the table clicked in the list,
// a cell typed into, and Close clicked while its row is still being edited: asked, Yes writes it.
TEST_F(EdTablesTest, ACellTypedThenCloseClickedAsksAndYesWritesTheRow)
{
    addRow("RvWarehouse", {{"CODE", "0002"}, {"DESCRIPTION", "Branch Two"}});
    Utility utility;
    // The editor opens as a modal window from the maintenance window's BitBtn3, and the
    // answerModal callback works on it while it is shown.
    openMaintenance([&](fix::TfmReindex &maintenance) {
        dialogs->answerModal(ui::mrCancel, [&](QDialog &window) {
            auto &w = static_cast<fix::TfmEditTable &>(window);
            test::showActive(w);
            QListWidgetItem *table
                = w.FileList->findItems("RvWarehouse", Qt::MatchExactly).value(0);
            ASSERT_TRUE(table);
            w.FileList->scrollToItem(table);
            // A real mouse click on the item's centre, after it is scrolled into view, selects the
            // table through the list's own signals instead of calling the handler.
            QTest::mouseClick(w.FileList->viewport(), Qt::LeftButton, {},
                w.FileList->visualItemRect(table).center());
            ASSERT_EQ(w.EditTable.tableName(), "RvWarehouse");
            const QModelIndex cell = w.DBGrid1->gridModel()->index(1, column(w, "DESCRIPTION"));
            QTest::mouseClick(
                w.DBGrid1->viewport(), Qt::LeftButton, {}, w.DBGrid1->visualRect(cell).center());
            EXPECT_EQ(w.DBGrid1->currentIndex(), cell);
            QTest::keyClicks(w.DBGrid1, "K"); // opens the cell's editor with the key
            QWidget *editor = QApplication::focusWidget();
            ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
            test::typeInto(editor, "ept Branch", Qt::Key_Return);
            QApplication::processEvents(); // the editor hands its text over when Enter is done
            EXPECT_EQ(w.EditTable.state(), db::DataSetState::Edit);
            dialogs->answerYes();
            test::click(w.bbClose);
            EXPECT_FALSE(w.isVisible());
        });
        test::click(maintenance.BitBtn3);
    });
    // Two other dialogs come before the editor's question, so the question is the third entry.
    ASSERT_EQ(dialogs->shown().size(), 3u);
    EXPECT_TRUE(dialogs->shown()[2].text.contains("not saved"));
    EXPECT_TRUE(rows("RvWarehouse").contains("0002|Kept Branch|"));
}

// Every way out of a row typed into and not yet written asks first, as Close does: another
// table clicked, Edit clicked, the other folder chosen. Yes writes the row, No drops it.
TEST_F(EdTablesTest, EveryPathThatWouldLoseAPendingRowAsksToSaveIt)
{
    addRow("RvWarehouse", {{"CODE", "0002"}, {"DESCRIPTION", "Branch Two"}});
    int n = 0;
    // Three ways out times two answers give six passes. n makes each typed text unique, so a row
    // written in an earlier pass cannot satisfy a later check.
    for (const char *path : {"another table", "Edit", "Remote"})
        for (const bool save : {false, true}) {
            SCOPED_TRACE(std::string(path) + (save ? " yes" : " no"));
            dialogs->clear();
            fix::TfmEditTable w;
            // The window is shown and active because the clicks below go through real widgets.
            test::showActive(w);
            choose(w, "RvWarehouse");
            auto *m = w.DBGrid1->gridModel();
            const QString typed = QStringLiteral("Typed %1").arg(++n);
            ASSERT_TRUE(m->setData(m->index(1, column(w, "DESCRIPTION")), typed));
            dialogs->answerConfirm(save);
            if (QString(path) == "another table") {
                QListWidgetItem *other
                    = w.FileList->findItems("RvNextInv", Qt::MatchExactly).value(0);
                ASSERT_TRUE(other);
                w.FileList->scrollToItem(other);
                QTest::mouseClick(w.FileList->viewport(), Qt::LeftButton, {},
                    w.FileList->visualItemRect(other).center());
            } else if (QString(path) == "Edit") {
                test::click(w.sbEdit);
            } else {
                dialogs->answerCancel(); // "Select Data Path": the working directory stays
                test::click(w.rbRemote);
            }
            // The first dialog shown is the save question, asked before the chosen action runs.
            ASSERT_FALSE(dialogs->shown().empty());
            EXPECT_TRUE(dialogs->shown()[0].text.contains("Save it ?"));
            EXPECT_EQ(rows("RvWarehouse").contains("0002|" + typed + "|"), save);
            // With either answer, no edit stays pending once the question is answered.
            EXPECT_NE(w.EditTable.state(), db::DataSetState::Edit);
            // The window is hidden before the next pass builds a new one.
            w.hide();
        }
}

TEST_F(EdTablesTest, APasswordIsNeverShownInClearNorEdited)
{
    // The password is stored as plain text, so the test can check that the grid never exposes what
    // is stored.
    addRow("Rvusers", {{"USER", "CLEAR"}, {"TPASSWORD", "SECRET"}, {"NAME", "Old Import"}});
    fix::TfmEditTable w;
    choose(w, "Rvusers");
    auto *m = w.DBGrid1->gridModel();
    const int password = column(w, "TPASSWORD");
    ASSERT_GE(password, 0);
    // The added user plus at least one row already in the table.
    ASSERT_GE(m->rowCount(), 2);
    for (int row = 0; row < m->rowCount(); ++row) {
        const QString shown = cell(w, row, "TPASSWORD");
        // Each cell shows either a value starting "$argon2" or eight asterisks, whatever form the
        // password is stored in.
        EXPECT_TRUE(shown.startsWith("$argon2") || shown == "********") << shown.toStdString();
        EXPECT_FALSE(m->flags(m->index(row, password)) & Qt::ItemIsEditable);
        // The model itself refuses the write, not only the view, and its edit role also never
        // yields the stored text.
        EXPECT_FALSE(m->setData(m->index(row, password), "NEWPASS"));
        EXPECT_NE(m->data(m->index(row, password), Qt::EditRole).toString(), "SECRET");
    }
    EXPECT_EQ(w.EditTable.state(), db::DataSetState::Browse);
    EXPECT_TRUE(rows("Rvusers").join(',').contains("SECRET")); // left as stored
    // The company's four passwords too.
    choose(w, "RvSystemid");
    // Only row 0 is checked, and each of the four company password columns must be read-only.
    for (const char *field : {"PASSWORD", "MPASSWORD", "SPASSWORD", "BPASSWORD"})
        EXPECT_FALSE(m->flags(m->index(0, column(w, field))) & Qt::ItemIsEditable) << field;
}

TEST_F(EdTablesTest, TheRemoteSourceIsAnExistingFolderOrTheWorkingDirectory)
{
    const QString remote = tmp.path() + "/remote";
    // The remote copy of the demo data gets one extra warehouse, so its table has 2 rows against
    // the working directory's 1; the row counts tell which folder is open.
    test::copyDemoData(QStringLiteral(VENDRA_DEMO_PROGRAM), remote);
    {
        auto c = connect(remote);
        db::Table t(c.get(), "RvWarehouse");
        t.open();
        t.appendRecord({"0009", "Remote Store"});
    }
    fix::TfmEditTable w;
    // Checks the radio button and then calls the source handler directly, as a click on the button
    // would.
    const auto pick = [&](QRadioButton *source) {
        source->setChecked(true);
        w.rgSourceClick();
    };

    // Queued as the answer to the "Select Data Path" input box.
    dialogs->answerText(remote);
    pick(w.rbRemote);
    EXPECT_EQ(dialogs->shown().back().caption, "Select Data Path");
    choose(w, "RvWarehouse");
    EXPECT_EQ(w.DBGrid1->gridModel()->rowCount(), 2);

    dialogs->answerText("");
    pick(w.rbRemote); // empty: the working directory
    choose(w, "RvWarehouse");
    EXPECT_EQ(w.DBGrid1->gridModel()->rowCount(), 1);

    // A path that does not exist gives a message, checks Local again and leaves the working
    // directory's tables in use.
    dialogs->answerText(tmp.path() + "/nowhere");
    pick(w.rbRemote);
    EXPECT_TRUE(dialogs->lastMessage().contains("is not a folder"));
    EXPECT_TRUE(w.rbLocal->isChecked());
    choose(w, "RvWarehouse");
    EXPECT_EQ(w.DBGrid1->gridModel()->rowCount(), 1);

    // A folder without the table leaves the grid empty.
    const QString bare = tmp.path() + "/bare";
    QDir().mkpath(bare);
    dialogs->answerText(bare);
    pick(w.rbRemote);
    choose(w, "RvWarehouse");
    // The table is not opened at all, so the grid has no rows.
    EXPECT_FALSE(w.EditTable.active());
    EXPECT_EQ(w.DBGrid1->gridModel()->rowCount(), 0);
}

// Another installation's folder opens with its own table password, asked for when this
// installation's does not open it; none given leaves the working directory's tables.
TEST_F(EdTablesTest, ARemoteFolderWithAnotherTablePasswordOpensWithTheOneGiven)
{
    const QString remote = tmp.path() + "/remote";
    QDir().mkpath(remote);
    {
        db::Connection c;
        c.setConnectPath(remote);
        c.setFileName("rivex.db");
        // The remote database is made with its own key, different from this installation's, so the
        // installation's key cannot open it.
        c.setKey("OLD42");
        c.createMissingTables(
            {db::TableDef {"RvWarehouse", {db::str("CODE", 4), db::str("DESCRIPTION", 30)}, {}}});
        c.database().exec("INSERT INTO RvWarehouse VALUES ('0009', 'Remote Store'), "
                          "('0010', 'Far Store')");
    }
    fix::TfmEditTable w;
    // The folder is given and the password prompt that follows is cancelled. The last dialog being
    // secret shows that the prompt masked its input.
    dialogs->answerText(remote).answerCancel();
    w.rbRemote->click();
    EXPECT_TRUE(dialogs->shown().back().secret);
    EXPECT_TRUE(w.rbLocal->isChecked());
    choose(w, "RvWarehouse");
    EXPECT_EQ(w.DBGrid1->gridModel()->rowCount(), 1); // the working directory's

    dialogs->clear();
    dialogs->answerText(remote).answerText("OLD42");
    w.rbRemote->click();
    // No message at all means the given password opened the folder without an error.
    EXPECT_TRUE(dialogs->messages().isEmpty());
    choose(w, "RvWarehouse");
    EXPECT_EQ(w.DBGrid1->gridModel()->rowCount(), 2);
}

} // namespace
