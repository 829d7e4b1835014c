#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace test {

// Installs scripted dialogs for one test; fails the test when a question came unscripted or
// a scripted answer was never asked for.
class DialogsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ui::ScriptedDialogs>();
        dialogs = scripted.get();
        m_previous = ui::Application::instance()->setDialogs(std::move(scripted));
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs->faults().isEmpty()) << dialogs->faults().join('\n').toStdString();
        EXPECT_EQ(dialogs->pendingAnswers(), 0) << "scripted answers left unused";
        ui::Application::instance()->setDialogs(std::move(m_previous));
        dialogs = nullptr;
    }

    ui::ScriptedDialogs *dialogs = nullptr;

private:
    std::unique_ptr<ui::Dialogs> m_previous;
};

} // namespace test
