/*
 * Keeps one running figure: reset clears it, add counts a call or folds the value into the sum and
 * extremes, and result reads it back as the kind asks.
 */
#include "platform/report/Aggregate.h"

#include <algorithm>

namespace report {

Aggregate::Aggregate(
    Kind kind, std::function<QVariant()> value, const Band *countOn, const Band *resetAt)
    : m_kind(kind)
    , m_value(std::move(value))
    , m_countOn(countOn)
    , m_resetAt(resetAt)
{ }

void Aggregate::reset()
{
    m_count = 0;
    m_sum = m_min = m_max = 0;
}

void Aggregate::add()
{
    if (m_kind == Count) {
        ++m_count;
        return;
    }
    const QVariant v = m_value ? m_value() : QVariant();
    if (!v.isValid() || v.isNull())
        return; // an empty value is not a zero: it leaves the average and the extremes alone
    const double d = v.toDouble();
    // The first value sets both extremes, so the starting 0 never wins: 5 then 3 gives minimum 3
    // and maximum 5.
    m_min = m_count == 0 ? d : std::min(m_min, d);
    m_max = m_count == 0 ? d : std::max(m_max, d);
    m_sum += d;
    ++m_count;
}

QVariant Aggregate::result() const
{
    switch (m_kind) {
    case Count:
        return m_count;
    case Sum:
        return m_sum;
    case Average:
        // With nothing counted the average is 0 rather than a division by zero.
        return m_count ? m_sum / double(m_count) : 0.0;
    case Minimum:
        return m_min;
    case Maximum:
        return m_max;
    }
    return {};
}

} // namespace report
