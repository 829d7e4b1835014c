#pragma once

#include "platform/db/Error.h"
#include "platform/devices/FiscalPrinter.h"

#include <QStringList>

namespace test {

// A fiscal printer driver that records each call as the journal writes it, and can fail the
// call of a given name (its first occurrence) with the driver's error.
class RecordingFiscalPrinter : public devices::FiscalCallLog
{
public:
    RecordingFiscalPrinter() { devices::setFiscalPrinter(this); }
    ~RecordingFiscalPrinter() override { devices::setFiscalPrinter(nullptr); }

    QStringList calls;
    QString failAt; // the name of the call that fails

protected:
    void record(const QString &line) override
    {
        if (!failAt.isEmpty() && line.section(u'|', 0, 0) == failAt) {
            failAt.clear();
            throw db::Error(QStringLiteral("The printer is out of paper"));
        }
        calls << line;
    }
};

} // namespace test
