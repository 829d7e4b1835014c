#pragma once

// A FIFO standing at a file's name, with a writer waiting to hand a reader some text and then
// its end: code that opens the name and waits on it gets the text instead of hanging, so a test
// that expects the FIFO never to be read fails rather than waits for ever.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace test {

class WaitingFifo
{
public:
    WaitingFifo(const QString &path, const QByteArray &text)
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (!m_made)
            return;
        m_writer = std::thread([this, text] {
            // A reader gone before the text is written gives an error here, not a signal.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t n
                    = ::write(fd, text.constData(), size_t(text.size()));
                ::close(fd);
            }
        });
    }
    ~WaitingFifo()
    {
        if (!m_made)
            return;
        // A reader opened once lets the writer go, whether or not the code under test did.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
        ::unlink(m_path.constData());
    }
    WaitingFifo(const WaitingFifo &) = delete;
    WaitingFifo &operator=(const WaitingFifo &) = delete;

    bool made() const { return m_made; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::thread m_writer;
};

} // namespace test
