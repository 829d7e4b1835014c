/*
 * Sends each test case's stdout and stderr to a log file of its own. The constructor keeps copies
 * of the console descriptors. OnTestStart opens the case's file and puts it over both streams with
 * dup2, prints a RUN line and sets an alarm of m_limit seconds. OnTestEnd cancels the alarm,
 * prints the result and a "vendra-case-result:" line, then calls restore to put the console copies
 * back. The destructor restores once more and closes the copies.
 */
#include "CaseLog.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace test {

namespace {

QString fullName(const ::testing::TestInfo &info)
{
    return QString::fromUtf8(info.test_suite_name()) + '.' + QString::fromUtf8(info.name());
}

} // namespace

CaseLog::CaseLog(const QString &folder, unsigned limitSeconds)
    : m_folder(folder)
    , m_limit(limitSeconds)
    , m_stdout(::dup(STDOUT_FILENO))
    , m_stderr(::dup(STDERR_FILENO))
{ }

CaseLog::~CaseLog()
{
    restore();
    ::close(m_stdout);
    ::close(m_stderr);
}

QString CaseLog::fileName(const QString &folder, const QString &caseName)
{
    return folder + '/' + QString(caseName).replace('/', '_') + QStringLiteral(".log");
}

void CaseLog::OnTestStart(const ::testing::TestInfo &info)
{
    // Flush first so that output still buffered from before lands on the old target and not in
    // this case's file.
    std::fflush(stdout);
    std::fflush(stderr);
    const QByteArray path = fileName(m_folder, fullName(info)).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // When the file cannot be opened, output stays on the console and no alarm is set for this
    // case.
    if (fd < 0) {
        std::fprintf(stderr, "cannot write %s\n", path.constData());
        return;
    }
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    m_redirected = true;
    std::printf("[ RUN      ] %s\n", qPrintable(fullName(info)));
    std::fflush(stdout);
    ::alarm(m_limit);
}

void CaseLog::OnTestEnd(const ::testing::TestInfo &info)
{
    ::alarm(0);
    const ::testing::TestResult &result = *info.result();
    // Skipped is checked before Failed.
    const char *how = result.Skipped() ? "skipped" : result.Failed() ? "failed" : "passed";
    const char *mark = result.Skipped() ? "  SKIPPED "
        : result.Failed()               ? "  FAILED  "
                                        : "       OK ";
    std::printf("[%s] %s (%lld ms)\nvendra-case-result: %s\n", mark, qPrintable(fullName(info)),
        static_cast<long long>(result.elapsed_time()), how);
    restore();
}

void CaseLog::restore()
{
    // Without a redirect there is nothing to undo, so a restore from the destructor after
    // OnTestEnd does nothing.
    if (!m_redirected)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(m_stdout, STDOUT_FILENO);
    ::dup2(m_stderr, STDERR_FILENO);
    m_redirected = false;
}

} // namespace test
