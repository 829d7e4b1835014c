#pragma once

#include <QVariant>
#include <functional>

namespace report {

class Band;

// A running total the engine keeps while the report prints: each time the band it counts on
// prints, the value is added; each time its reset band takes its turn (a group header, a page
// header), it starts again from nothing. Without a reset band it covers the whole report.
class Aggregate
{
public:
    enum Kind { Sum, Count, Average, Minimum, Maximum };

    Aggregate(Kind kind, std::function<QVariant()> value, const Band *countOn,
        const Band *resetAt = nullptr);

    Kind kind() const { return m_kind; }
    const Band *countOn() const { return m_countOn; }
    const Band *resetAt() const { return m_resetAt; }

    // A count as an integer, the others as a number; 0 before anything was added.
    QVariant result() const;
    double asFloat() const { return result().toDouble(); }

    // The engine's side.
    void reset();
    void add();

private:
    Kind m_kind;
    std::function<QVariant()> m_value;
    const Band *m_countOn;
    const Band *m_resetAt;
    qint64 m_count = 0;
    double m_sum = 0;
    double m_min = 0;
    double m_max = 0;
};

} // namespace report
