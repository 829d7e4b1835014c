#pragma once
// The shelf prices a line's charge is tried at, in cents, and money read back in cents.

#include <cmath>
#include <vector>

namespace test {

// The prices the till once charged a cent off (1.05, 2.55, 27.20, 273.00), then every `step`
// cents from 0.01 to 100.00.
inline std::vector<long long> shelfPricesInCents(long long step)
{
    std::vector<long long> prices {105, 255, 2720, 27300};
    for (long long cents = 1; cents <= 10000; cents += step)
        prices.push_back(cents);
    return prices;
}

inline long long inCents(double amount)
{
    return std::llround(amount * 100);
}

} // namespace test
