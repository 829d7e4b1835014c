/*
 * Tests that TextPort looks a port name up in the [Ports] section of the client configuration and
 * writes to the path found there. Over a real pseudo-terminal the bytes arrive unchanged except
 * for writeLine's CR LF ending. A plain file is truncated and rewritten. Unknown names and a
 * missing configuration raise a db::Error naming the port and the configuration file. Each test
 * writes its own client.ini in a temporary folder and sets XDG_CONFIG_HOME before it creates any
 * port.
 */
#include "platform/devices/Ports.h"
#include "platform/db/ClientConfig.h"
#include "platform/db/Error.h"

#include "support/QtPrinters.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using devices::TextPort;

// Writes a client configuration with the given [Ports] lines into dir/config and points
// XDG_CONFIG_HOME at it.
void writeClientConfig(const QString &dir, const QString &portLines)
{
    QDir().mkpath(dir + "/config/vendra");
    QFile f(dir + "/config/vendra/client.ini");
    // An ASSERT here returns only from this helper, so the calling test goes on with whatever
    // configuration was there before.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(
        QStringLiteral("[Security]\nTablePassword=K3Y9Z\n\n[Ports]\n%1").arg(portLines).toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("XDG_CONFIG_HOME", (dir + "/config").toUtf8());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker makes a missing file fail the comparison visibly instead of comparing as empty
    // bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The message of the db::Error an action raises, or a note that it raised none.
template<typename F> QString errorOf(F &&action)
{
    try {
        action();
    } catch (const db::Error &e) {
        // Only db::Error is caught; any other exception still ends the test.
        return e.message();
    }
    return QStringLiteral("<no error>");
}

class PortsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QTemporaryDir tmp;
};

TEST_F(PortsTest, BytesCrossARealSerialDeviceUnchanged)
{
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    // The pty's line discipline would turn LF into CR LF; a raw line passes bytes as written,
    // as a serial cable does.
    termios raw {};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
    // ptsname of the master is the slave's path, so the port opens the terminal whose raw settings
    // were just applied, while the test reads from the master end.
    writeClientConfig(tmp.path(), QStringLiteral("COM1=%1\n").arg(::ptsname(master)));

    {
        TextPort port(QStringLiteral("COM1"));
        port.writeLine(QStringLiteral("TOTAL \u00a35.00"));
        // The length is given explicitly because the bytes include a NUL, which would otherwise
        // end the literal.
        port.write(QByteArray("\x1b\x70\x00\x19\xfa\n\r\xff", 8)); // drawer kick and stray ends
        port.close();
    }

    // The literal is split so that \xa3 is not read together with the following 5 as one hex
    // escape; the pound sign must arrive as that single byte, followed by CR LF.
    const QByteArray expected = QByteArray("TOTAL \xa3"
                                           "5.00\r\n")
        + QByteArray("\x1b\x70\x00\x19\xfa\n\r\xff", 8);
    QByteArray got;
    char buf[256];
    // The wait only guards against a hang; the bytes are normally there at once.
    pollfd pfd {master, POLLIN, 0};
    // Reading stops once the expected count is reached, when poll times out after 10 s, or when
    // read fails.
    while (got.size() < expected.size() && ::poll(&pfd, 1, 10000) > 0) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    // Hex strings with spaces make a mismatch readable byte by byte.
    EXPECT_EQ(got.toHex(' '), expected.toHex(' '));
    ::close(slave);
    ::close(master);
}

TEST_F(PortsTest, PlainFileIsRewrittenWithCrLfLinesWhateverTheNamesSpelling)
{
    const QString file = tmp.path() + "/receipt.txt";
    writeClientConfig(tmp.path(), QStringLiteral("LPT1=%1\nCom2=%1\n").arg(file));
    // Each spelling must reach the same file; a longer earlier content must not survive.
    for (const QString name : {"LPT1", "lpt1", "  Lpt1\t", "COM2", "com2"}) {
        SCOPED_TRACE(name.toStdString());
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // This older content is longer than the new receipt, so any leftover tail shows that
            // the port did not truncate the file.
            old.write("an older and much longer receipt that must be gone\r\n");
        }
        TextPort port(name);
        EXPECT_EQ(port.path(), file);
        port.writeLine(QStringLiteral("RCT 000123"));
        // An empty line still produces its CR LF.
        port.writeLine(QString());
        port.writeLine(QStringLiteral("Thank You"));
        port.close();
        EXPECT_EQ(readFile(file), QByteArray("RCT 000123\r\n\r\nThank You\r\n"));
    }
}

TEST_F(PortsTest, NameNotInTheMapIsRefusedAndNothingIsOpened)
{
    const QString file = tmp.path() + "/receipt.txt";
    writeClientConfig(tmp.path(), QStringLiteral("COM1=%1\nLPT1=%1\n").arg(file));
    const QString configPath = db::ClientConfig::filePath();
    const QStringList refused {
        "COM7", "/etc/passwd", "../x", "COM1/../LPT1", tmp.path() + "/y", "COM 1", ""};
    for (const QString &name : refused) {
        SCOPED_TRACE(name.toStdString());
        const QString message = errorOf([&] { TextPort port(name); });
        EXPECT_EQ(
            message, QStringLiteral("Port %1 is not configured in %2").arg(name, configPath));
        // portPath raises exactly the same message as the constructor.
        EXPECT_EQ(errorOf([&] { devices::portPath(name); }), message);
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(tmp.path() + "/y"));
}

TEST_F(PortsTest, MissingClientConfigurationRefusesEveryPort)
{
    // The folder does not exist, yet the message still names the file that was looked for.
    qputenv("XDG_CONFIG_HOME", (tmp.path() + "/nowhere").toUtf8());
    EXPECT_EQ(errorOf([] { TextPort port(QStringLiteral("COM1")); }),
        QStringLiteral("Port COM1 is not configured in %1/nowhere/vendra/client.ini")
            .arg(tmp.path()));
}

TEST_F(PortsTest, PortThatCannotBeOpenedNamesThePortAndTheReason)
{
    const QString path = tmp.path() + "/no-such-folder/out.txt";
    writeClientConfig(tmp.path(), QStringLiteral("COM3=%1\n").arg(path));
    // The name is given in lower case, but the message must still contain COM3.
    const QString message = errorOf([] { TextPort port(QStringLiteral("com3")); });
    EXPECT_TRUE(message.contains("COM3")) << message.toStdString();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    // ENOENT is expected because the parent folder of the mapped path is missing.
    EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
        << message.toStdString();
}

} // namespace
