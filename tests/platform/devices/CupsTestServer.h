#pragma once

// A private CUPS server for the raw printing tests. It runs the system's cupsd on a unix socket
// inside a temporary folder (no network port), with every folder of its own there, and points
// this process's CUPS client at it. Its queues are raw and their device is a small backend of
// the folder that stores each job's bytes in out/job-<id>.bin, so a test compares exactly what
// reached the printer. (A file: device cannot serve here: for a raw queue cupsd runs no
// filter, and without one it never opens the file.)
//
// Queues: "VendraTest" (the server's default, accepting jobs) and "VendraRefuser" (not
// accepting jobs). Requests are limited to maxRequestBytes, so a larger document is refused
// mid-stream. One server serves one test suite: start it in SetUpTestSuite, stop it in
// TearDownTestSuite; the client environment (CUPS_SERVER, HOME, LPDEST, PRINTER,
// CUPS_SERVERROOT) is restored on stop.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <sys/socket.h>

namespace test {

class CupsTestServer
{
public:
    static constexpr const char *printer = "VendraTest";
    static constexpr const char *refuser = "VendraRefuser";
    static constexpr qint64 maxRequestBytes = 256 * 1024;

    ~CupsTestServer() { stop(); }

    // Starts the server and waits until it answers. Leaves skipReason set when cupsd is not
    // installed or cannot listen; leaves failure set for any other problem.
    void start()
    {
        const QString cupsd = QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {"/usr/sbin", "/usr/local/sbin", "/sbin"});
        if (cupsd.isEmpty()) {
            skipReason = QStringLiteral("cupsd is not installed (Debian package cups-daemon)");
            return;
        }
        QString execDir;
        for (const char *dir : {"/usr/lib/cups/daemon", "/usr/libexec/cups/daemon"})
            if (QFile::exists(QString::fromLatin1(dir) + "/cups-exec"))
                execDir = QString::fromLatin1(dir);
        if (execDir.isEmpty()) {
            failure = QStringLiteral("cupsd is installed but its cups-exec helper is not found");
            return;
        }
        // A unix socket path is limited to 108 bytes, so the folder sits directly in /tmp.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/vcups-XXXXXX"));
        if (!m_dir->isValid()) {
            failure = QStringLiteral("cannot create a temporary folder");
            return;
        }
        const QString root = m_dir->path();
        for (const char *sub :
            {"spool/tmp", "cache", "state", "log", "bin/backend", "out", "home"})
            QDir().mkpath(root + "/" + sub);
        QFile::link(execDir, root + "/bin/daemon");
        // Owner-only: run by root, cupsd runs such a backend as root, which may write out/.
        write(root + "/bin/backend/vendratest",
            "#!/bin/sh\n"
            "# Stores each job's bytes in <folder of the device URI>/job-<id>.bin.\n"
            "if [ $# -eq 0 ]; then echo 'direct vendratest \"Unknown\" \"Vendra test\"'; "
            "exit 0; fi\n"
            "out=\"${DEVICE_URI#vendratest:}/job-$1.bin\"\n"
            "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$out.part\" && "
            "mv \"$out.part\" \"$out\"\n",
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_socket = root + "/cups.sock";
        write(root + "/cupsd.conf",
            QStringLiteral("Listen %1\n"
                           "LogLevel debug\n"
                           "Browsing No\n"
                           "WebInterface No\n"
                           "LimitRequestBody %2\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                           "  </Limit>\n</Policy>\n")
                .arg(m_socket)
                .arg(maxRequestBytes)
                .toUtf8());
        write(root + "/cups-files.conf",
            QStringLiteral("ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\n"
                           "TempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                           "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                           "PageLog %1/log/page_log\n")
                .arg(root)
                .toUtf8());
        write(root + "/printers.conf",
            QStringLiteral("<DefaultPrinter %1>\nDeviceURI %3\nState Idle\nAccepting Yes\n"
                           "</DefaultPrinter>\n"
                           "<Printer %2>\nDeviceURI %3\nState Idle\nAccepting No\n"
                           "</Printer>\n")
                .arg(QLatin1String(printer), QLatin1String(refuser), deviceUri())
                .toUtf8());

        m_process = std::make_unique<QProcess>();
        m_process->setProgram(cupsd);
        m_process->setArguments(
            {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(root + "/log/cupsd.out");
        m_process->start();
        if (!m_process->waitForStarted()) {
            skipReason
                = QStringLiteral("cupsd cannot be started: %1").arg(m_process->errorString());
            m_process.reset();
            return;
        }
        pointClientHere();
        // A guard against a server that never answers, not a measurement.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!answers()) {
            if (m_process->state() == QProcess::NotRunning
                || std::chrono::steady_clock::now() > deadline) {
                const QString log = serverLog();
                const bool cannotListen = log.contains(QLatin1String("Unable to bind"))
                    || log.contains(QLatin1String("Unable to open listen socket"));
                (cannotListen ? skipReason : failure)
                    = QStringLiteral("cupsd did not start listening on %1:\n%2")
                          .arg(m_socket, log);
                stop();
                return;
            }
            QThread::msleep(20);
        }
    }

    void stop()
    {
        if (m_process) {
            m_process->terminate();
            if (!m_process->waitForFinished(10000)) {
                m_process->kill();
                m_process->waitForFinished(10000);
            }
            m_process.reset();
        }
        restoreClient();
    }

    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    QString socketPath() const { return m_socket; }
    QString folder() const { return m_dir ? m_dir->path() : QString(); }

    // The last lines of the server's own logs, for failure messages.
    QString serverLog() const
    {
        QString text;
        for (const char *name : {"log/cupsd.out", "log/error_log"}) {
            QFile f(folder() + "/" + name);
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll().right(4000));
        }
        return text;
    }

    // ---- Administration, through IPP as lpadmin would do it --------------------------------

    // Adds or changes a raw queue on the test backend.
    bool addPrinter(const QString &name, bool accepting = true)
    {
        ipp_t *request = printerRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name);
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
            deviceUri().toUtf8().constData());
        ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", accepting ? 1 : 0);
        ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
        return admin(request);
    }
    bool deletePrinter(const QString &name)
    {
        return admin(printerRequest(IPP_OP_CUPS_DELETE_PRINTER, name));
    }
    bool setDefault(const QString &name)
    {
        return admin(printerRequest(IPP_OP_CUPS_SET_DEFAULT, name));
    }
    // CUPS has no request to clear the default, but deleting the default printer does it.
    bool clearDefault()
    {
        const QString gone = QStringLiteral("VendraGone");
        return addPrinter(gone) && setDefault(gone) && deletePrinter(gone);
    }
    bool setAccepting(const QString &name, bool accepting)
    {
        return admin(
            printerRequest(accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS, name));
    }
    QString lastAdminError() const { return m_adminError; }

    // ---- Jobs --------------------------------------------------------------------------------

    struct Job
    {
        int id = 0;
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        QString title;
    };

    // Every job of a queue, finished or not, by id.
    std::map<int, Job> jobs(const QString &queue) const
    {
        std::map<int, Job> result;
        http_t *http = connect();
        if (!http)
            return result;
        cups_job_t *list = nullptr;
        const int n = cupsGetJobs2(http, &list, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i)
            result[list[i].id] = Job {list[i].id, list[i].state, QString::fromUtf8(list[i].title)};
        cupsFreeJobs(n, list);
        httpClose(http);
        return result;
    }
    // The newest job of a queue, 0 when it has none.
    int lastJobId(const QString &queue) const
    {
        const auto all = jobs(queue);
        return all.empty() ? 0 : all.rbegin()->first;
    }
    // Waits until the job is completed, cancelled, aborted or stopped and returns it; a job
    // still unfinished after the guard time comes back as it stands.
    Job waitForJob(const QString &queue, int id) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            const auto all = jobs(queue);
            const auto it = all.find(id);
            Job job = it == all.end() ? Job {id, IPP_JSTATE_PENDING, {}} : it->second;
            if (job.state >= IPP_JSTATE_STOPPED || std::chrono::steady_clock::now() > deadline)
                return job;
            QThread::msleep(20);
        }
    }
    // The bytes the backend received for a job; empty optional when it never ran.
    std::optional<QByteArray> output(int id) const
    {
        QFile f(QStringLiteral("%1/out/job-%2.bin").arg(folder()).arg(id));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }

private:
    QString deviceUri() const { return QStringLiteral("vendratest:%1/out").arg(folder()); }

    static void write(const QString &path, const QByteArray &text,
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
        f.close();
        f.setPermissions(permissions);
    }

    http_t *connect() const
    {
        return httpConnect2(m_socket.toUtf8().constData(), ippPort(), nullptr, AF_UNSPEC,
            HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    }
    bool answers() const
    {
        http_t *http = connect();
        if (!http)
            return false;
        httpClose(http);
        return true;
    }

    static ipp_t *printerRequest(ipp_op_t op, const QString &name)
    {
        ipp_t *request = ippNewRequest(op);
        const QByteArray uri = ("ipp://localhost/printers/" + name).toUtf8();
        ippAddString(
            request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
        return request;
    }
    bool admin(ipp_t *request)
    {
        http_t *http = connect();
        if (!http) {
            ippDelete(request);
            m_adminError = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        ippDelete(cupsDoRequest(http, request, "/admin/"));
        const bool ok = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
        m_adminError = ok ? QString() : QString::fromUtf8(cupsLastErrorString());
        httpClose(http);
        return ok;
    }

    // The CUPS client reads its server, default printer and options from the environment and
    // the user's files; all of them are made to lead here, so nothing of the machine leaks in.
    void pointClientHere()
    {
        for (const char *name : {"CUPS_SERVER", "HOME", "LPDEST", "PRINTER", "CUPS_SERVERROOT"})
            m_savedEnv[name] = qEnvironmentVariableIsSet(name)
                ? std::optional<QByteArray>(qgetenv(name))
                : std::nullopt;
        qputenv("CUPS_SERVER", m_socket.toUtf8());
        qputenv("HOME", (folder() + "/home").toUtf8());
        qputenv("CUPS_SERVERROOT", folder().toUtf8());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        cupsSetServer(m_socket.toUtf8().constData());
        m_clientPointed = true;
    }
    void restoreClient()
    {
        if (!m_clientPointed)
            return;
        for (const auto &[name, value] : m_savedEnv) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
        cupsSetServer(nullptr); // read from the environment again
        m_clientPointed = false;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_socket;
    QString m_adminError;
    std::map<std::string, std::optional<QByteArray>> m_savedEnv;
    bool m_clientPointed = false;

public:
    QString skipReason;
    QString failure;
};

// A test suite that shares one CupsTestServer: started before the suite's first test and
// stopped after its last; a test is skipped when the server cannot run here.
class CupsSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new CupsTestServer;
        server->start();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server->skipReason.isEmpty())
            GTEST_SKIP() << server->skipReason.toStdString();
        ASSERT_TRUE(server->failure.isEmpty()) << server->failure.toStdString();
        ASSERT_TRUE(server->running()) << server->serverLog().toStdString();
    }

    static inline CupsTestServer *server = nullptr;
};

} // namespace test
