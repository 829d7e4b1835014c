#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Passwords.h"
#include "platform/db/Table.h"

#include "fix/DataFiles.h"
#include "fix/EdUtilities.h"
#include "fix/Upgrade.h"
#include "fix/Vendrafix.h"
#include "platform/db/DbFixture.h"
#include "support/DemoData.h"
#include "support/DialogsFixture.h"
#include "support/TestDatabase.h"
#include "support/WidgetDriving.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace test {

// The hash of the utility's access code as the client configuration keeps it.
inline const QString &accessCodeHash()
{
    static const QString hash = db::hashPassword(QStringLiteral("QUILLOPEN"));
    return hash;
}

// A demo data directory as the utility's working directory, with a client configuration that
// holds the table password and the access code's hash.
class FixFixture : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        dataDir = tmp.path() + "/data";
        writeClientConfig(tmp.path(), dataDir);
        QFile ini(tmp.path() + "/config/vendra/client.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("UtilityCode=\"%1\"\n").arg(accessCodeHash()).toUtf8());
        ini.close();
        copyDemoData(QStringLiteral(VENDRA_DEMO_PROGRAM), dataDir);
        oldDir = QDir::currentPath();
        QDir::setCurrent(dataDir);
    }
    void TearDown() override
    {
        QDir::setCurrent(oldDir);
        DialogsFixture::TearDown();
    }

    // A connection to a database file of a folder, as the utility opens it: the shared and the
    // station tables with the table password, any other file without.
    static std::unique_ptr<db::Connection> connect(
        const QString &folder, const QString &file = QStringLiteral("rivex.db"))
    {
        auto c = std::make_unique<db::Connection>();
        c->setConnectPath(folder);
        c->setFileName(file);
        c->setEncrypted(file == QLatin1String("rivex.db") || file == QLatin1String("station.db"));
        c->open();
        return c;
    }

    // The rows of a table of the data directory, each as its fields' text joined by "|".
    QStringList rows(const QString &table, const QString &file = QStringLiteral("rivex.db"))
    {
        auto c = connect(dataDir, file);
        db::Table t(c.get(), table);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (db::Field *f : t.fields())
                values << f->asString();
            out << values.join('|');
        }
        return out;
    }

    // Appends one row to a table of the data directory, setting the fields given.
    void addRow(const QString &table, const QVariantMap &values,
        const QString &file = QStringLiteral("rivex.db"))
    {
        auto c = connect(dataDir, file);
        db::Table t(c.get(), table);
        t.open();
        t.append();
        for (auto it = values.begin(); it != values.end(); ++it)
            t.fieldByName(it.key())->setValue(it.value());
        t.post();
    }

    // Empties tables of the data directory.
    void empty(const QStringList &tables)
    {
        auto c = connect(dataDir);
        for (const QString &name : tables) {
            db::Table t(c.get(), name);
            t.open();
            t.emptyTable();
        }
    }

    // The repair input tables as a technician brings them: "Lost" in a file of its own without
    // the table password, "LItems" among the shared tables, serial numbers as text.
    void createRepairTables()
    {
        db::Connection lost;
        lost.setConnectPath(dataDir);
        lost.setFileName("Lost.db");
        lost.setEncrypted(false);
        lost.createMissingTables({db::TableDef {"Lost",
            {db::str("Transtype", 3), db::dbl("Serialno"), db::str("Whouse", 4),
                db::str("Status", 1), db::str("Prod_code", 15), db::str("Supplier", 6),
                db::date("Date_Purchased"), db::date("Date_Sold")},
            {}}});
        connect(dataDir)->createMissingTables({db::TableDef {"LItems",
            {db::str("Prod_Code", 15), db::str("Whouse", 4), db::str("Serialno", 20),
                db::str("ToSerialno", 20), db::date("Inv_Date")},
            {}}});
    }

    // The utility started: its windows made, and freed again when the test ends.
    struct Utility
    {
        Utility()
        {
            fix::CreateForms();
            fix::CreateWorkForms(); // as the access code accepted makes them
        }
        ~Utility() { fix::DestroyForms(); }
    };

    // The access window shown, a code typed into the control that has the keyboard, and Enter.
    static void typeAccessCode(const QString &code)
    {
        showActive(*fix::fmUpgrade);
        ASSERT_EQ(QApplication::focusWidget(), fix::fmUpgrade->txtPassword);
        typeInto(QApplication::focusWidget(), code, Qt::Key_Return);
    }

    // Opens the maintenance window as its user does, through the access window with the
    // utility's code; `work` drives it while it is up.
    void openMaintenance(const std::function<void(fix::TfmReindex &)> &work)
    {
        dialogs->answerModal(ui::mrCancel, [work](QDialog &window) {
            auto &maintenance = static_cast<fix::TfmReindex &>(window);
            showActive(maintenance);
            work(maintenance);
            maintenance.hide();
        });
        typeAccessCode(QStringLiteral("quillopen"));
    }

    // Runs SQL on the shared tables' file: triggers that inject a failure, and the like.
    void exec(const QString &sql) { connect(dataDir)->database().exec(sql); }

    // Every table of the data directory's two files with its rows.
    QMap<QString, QStringList> snapshot()
    {
        QMap<QString, QStringList> all;
        for (const char *file : {"rivex.db", "station.db"}) {
            auto c = connect(dataDir, file);
            for (const QString &t : c->database().tableNames())
                all.insert(t, rows(t, file));
        }
        return all;
    }

    QTemporaryDir tmp;
    QString dataDir;
    QString oldDir;
};

// The program's own message and input boxes for the life of this object, instead of the
// scripted ones: each box that comes up gets the next answer typed into it, then Enter, as a user
// answers it. What the boxes said is kept in order.
class RealDialogs
{
public:
    explicit RealDialogs(QStringList answers)
        : m_answers(std::move(answers))
        , m_scripted(ui::Application::instance()->setDialogs(std::make_unique<ui::QtDialogs>()))
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this] { answer(); });
        m_watch.start(10);
    }
    ~RealDialogs()
    {
        m_watch.stop();
        ui::Application::instance()->setDialogs(std::move(m_scripted));
        EXPECT_TRUE(m_answers.isEmpty()) << "boxes never shown: " << m_answers.size();
    }
    QStringList said;

private:
    void answer()
    {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || box == m_answered || !box->isVisible())
            return;
        m_answered = box;
        if (auto *message = qobject_cast<QMessageBox *>(box))
            said << message->text();
        else if (auto *input = qobject_cast<QInputDialog *>(box))
            said << input->labelText();
        if (m_answers.isEmpty()) {
            ADD_FAILURE() << "an unexpected box: " << said.last().toStdString();
            box->close();
            return;
        }
        QWidget *keyboard = box->focusWidget() ? box->focusWidget() : box;
        if (auto *line = box->findChild<QLineEdit *>(); line && !m_answers.front().isEmpty())
            QTest::keyClicks(keyboard = line, m_answers.front());
        m_answers.pop_front();
        QTest::keyClick(keyboard, Qt::Key_Return);
    }

    QStringList m_answers;
    std::unique_ptr<ui::Dialogs> m_scripted;
    QTimer m_watch;
    QPointer<QWidget> m_answered;
};

// A station's working directory as the utility's, with the tables on a database server
// (whatever VENDRA_TEST_DB says) that the demo program's first start filled, as vendra's own
// first start fills an empty one. Skips where the server binaries are missing.
class ServerFixFixture : public DialogsFixture
{
protected:
    void SetUp() override
    {
        if (const QString missing = serverMissing(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        DialogsFixture::SetUp();
        was = qgetenv("VENDRA_TEST_DB");
        qputenv("VENDRA_TEST_DB", "postgres");
        started = true;
        ASSERT_TRUE(tmp.isValid());
        station = tmp.path() + "/station";
        QDir().mkpath(station);
        writeClientConfig(tmp.path(), tmp.path() + "/data");
        oldDir = QDir::currentPath();
        QDir::setCurrent(station);
        QProcess demo; // reaches this process's server through the environment
        demo.setWorkingDirectory(station);
        demo.start(QStringLiteral(VENDRA_DEMO_PROGRAM), {});
        ASSERT_TRUE(demo.waitForFinished(120000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
        ASSERT_TRUE(demo.readAllStandardOutput().startsWith("Demo data made."));
    }
    void TearDown() override
    {
        if (!started)
            return;
        QDir::setCurrent(oldDir);
        if (was.isEmpty())
            qunsetenv("VENDRA_TEST_DB");
        else
            qputenv("VENDRA_TEST_DB", was);
        DialogsFixture::TearDown();
    }

    // Every table the utility sees in the working directory, with its rows.
    static QMap<QString, QStringList> contents()
    {
        fix::DataFiles files(QStringLiteral("."), true);
        files.open();
        QMap<QString, QStringList> all;
        for (const fix::TableEntry &e : files.tables()) {
            db::Table t(e.connection, e.name);
            t.open();
            QStringList &out = all[e.name];
            for (t.first(); !t.eof(); t.next()) {
                QStringList values;
                for (db::Field *f : t.fields())
                    values << f->asString();
                out << values.join('|');
            }
        }
        return all;
    }

    QTemporaryDir tmp;
    QString station, oldDir;
    QByteArray was;
    bool started = false;
};

// Another program holding a table of a data directory open, as a running Vendra does, until the
// holder is destroyed. It is this test program again, running the worker test below.
class TableHolder
{
public:
    TableHolder(const QString &home, const QString &dataDir, const QString &table)
        : m_ready(home + "/holder-ready")
        , m_stop(home + "/holder-stop")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VENDRA_HOLDER_DATA", dataDir);
        env.insert("VENDRA_HOLDER_TABLE", table);
        env.insert("VENDRA_HOLDER_READY", m_ready);
        env.insert("VENDRA_HOLDER_STOP", m_stop);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=TableHolderWorker.DISABLED_Hold", "--gtest_also_run_disabled_tests"});
        for (int i = 0; i < 1200 && !QFile::exists(m_ready); ++i)
            QThread::msleep(50);
        EXPECT_TRUE(QFile::exists(m_ready)) << "the holding program did not start";
    }
    ~TableHolder()
    {
        QFile stop(m_stop);
        if (stop.open(QIODevice::WriteOnly))
            stop.close();
        m_process.waitForFinished(60000);
    }

private:
    QString m_ready, m_stop;
    QProcess m_process;
};

} // namespace test
