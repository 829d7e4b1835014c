/*
 * Runs a throwaway PostgreSQL cluster in a temporary folder for a test. The constructor finds the
 * server binaries and makes the folder, handing it to the postgres user when run as root. It then
 * picks a port, runs initdb and starts the server; the destructor stops it. m_missing marks an
 * absent installation or user, apart from other failures in m_error. The server listens only on a
 * socket in that folder, which uri() names.
 */
#include "PgCluster.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

// The role initdb creates and uri() connects as.
const QString superuser = QStringLiteral("vendra");
const char *serverUser = "postgres";

// A folder counts only when all three tools are executable in it.
bool hasServer(const QString &dir)
{
    for (const char *tool : {"initdb", "pg_ctl", "postgres"})
        if (!QFileInfo(QDir(dir).filePath(tool)).isExecutable())
            return false;
    return true;
}

// A port no one listens on now. The server has no TCP listener, but the port names its socket
// and its shared memory key, so two clusters of one run must not share it.
int freePort()
{
    // Binding port 0 lets the kernel pick a free loopback port, and 0 is returned on any failure.
    // The port is released on close, so nothing holds it for the server.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

} // namespace

QString PgCluster::binDir()
{
    // Newest installed major version first.
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
        [](const QString &a, const QString &b) { return a.toDouble() > b.toDouble(); });
    for (const QString &v : versions) {
        const QString dir = root.filePath(v + "/bin");
        if (hasServer(dir))
            return dir;
    }
    // Falls back to the folder of initdb on the PATH when it also holds the server.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!onPath.isEmpty() && hasServer(QFileInfo(onPath).absolutePath()))
        return QFileInfo(onPath).absolutePath();
    return {};
}

PgCluster::PgCluster()
    : m_dir(QDir::tempPath() + "/vendra-pg-XXXXXX")
    , m_bin(binDir())
{
    // Each early return leaves m_running false, so the destructor's stop() does nothing.
    if (m_bin.isEmpty()) {
        m_missing = true;
        m_error = QStringLiteral("PostgreSQL server binaries are not installed");
        return;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return;
    }
    // PostgreSQL refuses to run as root, so the folder and every tool run go to the postgres user.
    if (::geteuid() == 0) {
        const passwd *pw = ::getpwnam(serverUser);
        if (!pw) {
            m_missing = true;
            m_error = QStringLiteral("no user 'postgres' to run the server as");
            return;
        }
        if (::chown(QFile::encodeName(m_dir.path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_error = QStringLiteral("cannot hand the folder to 'postgres'");
            return;
        }
    }
    m_port = freePort();
    const QString data = m_dir.filePath("data");
    // Trust authentication lets the superuser connect without a password; --no-sync skips flushing
    // the new cluster.
    if (!run("initdb",
            {"-D", data, "-U", superuser, "-A", "trust", "-E", "UTF8", "--no-locale",
                "--no-sync"}))
        return;
    start();
}

PgCluster::~PgCluster()
{
    stop();
}

bool PgCluster::start()
{
    // -k puts the socket in the temporary folder, an empty listen_addresses opens no TCP port, and
    // fsync=off skips flushing.
    const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off")
                                .arg(m_dir.path(), QString::number(m_port));
    m_running = run("pg_ctl",
        {"start", "-w", "-t", "60", "-D", m_dir.filePath("data"), "-l",
            m_dir.filePath("server.log"), "-o", options});
    return m_running;
}

bool PgCluster::stop()
{
    // Immediate mode stops without a clean shutdown; stop() returns true whenever the server is
    // not running.
    if (m_running
        && run(
            "pg_ctl", {"stop", "-w", "-t", "60", "-m", "immediate", "-D", m_dir.filePath("data")}))
        m_running = false;
    return !m_running;
}

// Setting host to a folder path makes libpq connect through the socket in that folder.
QString PgCluster::uri() const
{
    // One pass of arg(): the encoded path holds '%' signs.
    return QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=%3")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_dir.path())), QString::number(m_port),
            superuser);
}

bool PgCluster::run(const QString &tool, const QStringList &args)
{
    QProcess p;
    // The server user may not enter the caller's working directory.
    p.setWorkingDirectory(m_dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = QDir(m_bin).filePath(tool);
    if (::geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList {"-u", serverUser, "--", program} + args);
    else
        p.start(program, args);
    // A tool that runs longer than two minutes, crashes or exits non-zero leaves its merged output
    // and Qt's error text in m_error.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        m_error = tool + ": " + QString::fromLocal8Bit(p.readAll()) + p.errorString();
        return false;
    }
    return true;
}

} // namespace test
