#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace test {

// Writes each test case's own output (its messages, failures and log lines) to a file of its
// own in `folder`, ending with a line that says how it ended, so that one process can run many
// cases while each is still reported, and shown when it fails, on its own. A case that runs
// longer than `limitSeconds` ends the process, so the runner can name it and go on.
class CaseLog : public ::testing::EmptyTestEventListener
{
public:
    CaseLog(const QString &folder, unsigned limitSeconds);
    ~CaseLog() override;

    // The file a case's output goes to: its full name with '/' (from parameters) as '_'.
    static QString fileName(const QString &folder, const QString &caseName);

    void OnTestStart(const ::testing::TestInfo &info) override;
    void OnTestEnd(const ::testing::TestInfo &info) override;

private:
    void restore();

    QString m_folder;
    unsigned m_limit;
    int m_stdout = -1;
    int m_stderr = -1;
    bool m_redirected = false;
};

} // namespace test
