#pragma once

// The windows and modules the program keeps in globals (fmEdInvoice2, PastelExport...), made by
// a test's set-up and freed by its tear-down.
#include <functional>
#include <utility>
#include <vector>

namespace test {

// Frees what a global points to and clears the global, so that nothing after the test reaches a
// freed window through it.
template<typename T> void dropGlobal(T *&global)
{
    delete global;
    global = nullptr;
}

// The same for several globals, freed in the order given.
template<typename... T> void dropGlobals(T *&...globals)
{
    (dropGlobal(globals), ...);
}

// The global windows a fixture makes, each named once: dropAll() frees them, the last made
// first, with the steps that undo what was done beside them (a launcher's registration).
class GlobalWindows
{
public:
    GlobalWindows() = default;
    GlobalWindows(const GlobalWindows &) = delete;
    GlobalWindows &operator=(const GlobalWindows &) = delete;
    ~GlobalWindows() { dropAll(); }

    template<typename T, typename... Args> T *make(T *&global, Args &&...args)
    {
        global = new T(std::forward<Args>(args)...);
        m_drops.push_back([&global] { dropGlobal(global); });
        return global;
    }
    // A step run by dropAll() before the windows made until now are freed.
    void atDrop(std::function<void()> step) { m_drops.push_back(std::move(step)); }
    void dropAll()
    {
        while (!m_drops.empty()) {
            const std::function<void()> step = std::move(m_drops.back());
            m_drops.pop_back();
            step();
        }
    }

private:
    std::vector<std::function<void()>> m_drops;
};

} // namespace test
