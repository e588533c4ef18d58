/*
 * Compares the process's shared state before and after each test through a GoogleTest listener.
 * The start of a test takes a snapshot; its end compares against that, puts back what it can, and
 * reports all differences on one line. A counter outlives the single tests so that the run's
 * result can depend on it. The snapshot is taken before the fixture is constructed and compared
 * after it is destroyed, so what a fixture cleans up itself is not reported.
 */
#include "support/main/Leftovers.h"

#include "core/FileFaults.h"
#include "platform/dispatch/VirtualTimeline.h"
#include "platform/engine/AudioFileFaults.h"
#include "platform/hal/Server.h"
#include "platform/midi/MidiEmulation.h"
#include "platform/workspace/Workspace.h"

#include <QCoreApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace olbrix::test {

namespace {

// Counts tests, not leftovers: a test that left three things adds one.
int g_testsWithLeftovers = 0;

// The variables the per-test folders move are theirs to set.
bool isFolderVariable(const std::string& name)
{
    // Left out of the snapshot altogether, so changes to them are neither reported nor undone.
    return name == "HOME" || name == "XDG_CONFIG_HOME" || name == "XDG_DATA_HOME" || name == "XDG_CACHE_HOME";
}

std::map<std::string, std::string> environment()
{
    std::map<std::string, std::string> variables;
    // `environ` ends with a null pointer.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // Only the first equals sign separates: "A=b=c" is A with the value "b=c". An entry
        // without one becomes a name with an empty value.
        const auto equals = text.find('=');
        const std::string name = text.substr(0, equals);
        if (!isFolderVariable(name))
            variables[name] = equals == std::string::npos ? std::string() : text.substr(equals + 1);
    }
    return variables;
}

// Puts back `before`; returns the names that differed.
std::string restoreEnvironment(const std::map<std::string, std::string>& before)
{
    std::string changed;
    // A copy, because setenv and unsetenv below change the very array that `environ` points to.
    const auto now = environment();
    // This pass handles changed and added variables, the next one removed variables. From A=1, B=2
    // to A=3, C=4 it resets A and unsets C, then the second pass restores B; the result is "A, C,
    // B".
    for (const auto& [name, value] : now) {
        const auto was = before.find(name);
        if (was != before.end() && was->second == value)
            continue;
        changed += (changed.empty() ? "" : ", ") + name;
        if (was == before.end())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), was->second.c_str(), 1);
    }
    for (const auto& [name, value] : before) {
        if (now.count(name) == 0) {
            changed += (changed.empty() ? "" : ", ") + name;
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    return changed;
}

class LeftoverCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // A default-constructed QLocale is a copy of the current default, so it keeps its value
        // when the test sets another.
        m_locale = QLocale();
        m_names = names();
        m_environment = environment();
        // Holding the pointer keeps the server alive even if the test replaces it, so the same one
        // can be installed again. The timeline is held likewise.
        m_server = hal::installedServer();
        m_timeline = dispatch::virtualTimeline();
        // Counts suffice, as the end only compares them. They are taken afresh for each test, so
        // what an earlier one left is not charged to this one.
        m_midiClients = midi::emulation::clientCount();
        m_applications = workspace::Workspace::shared().runningApplications().size();
    }

    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        std::string left;
        // Joins the findings with semicolons; an empty `left` at the end means the test left
        // nothing.
        const auto note = [&left](const std::string& what) { left += (left.empty() ? "" : "; ") + what; };
        if (QLocale() != m_locale) {
            // The name is read before the reset, while the default is still the one the test left.
            note("the default locale " + QLocale().name().toStdString());
            QLocale::setDefault(m_locale);
        }
        if (names() != m_names) {
            note("the application's organisation or name");
            QCoreApplication::setOrganizationName(m_names.first);
            QCoreApplication::setApplicationName(m_names.second);
        }
        // Restores first and reports by the names returned, so the comparison is made only once.
        if (const std::string changed = restoreEnvironment(m_environment); !changed.empty())
            note("environment variables " + changed);
        if (hal::installedServer() != m_server) {
            note("an installed audio server");
            hal::installServer(m_server);
        }
        if (dispatch::virtualTimeline() != m_timeline) {
            note("an installed virtual timeline");
            dispatch::installVirtualTimeline(m_timeline);
        }
        if (midi::emulation::clientCount() != m_midiClients)
            note("MIDI clients");
        if (workspace::Workspace::shared().runningApplications().size() != m_applications)
            note("running applications on the shared workspace");
        // Faults have no snapshot: one still set at the end counts as left behind, whoever set it.
        if (FileFaults::isSet()) {
            note("a file fault");
            FileFaults::clear();
        }
        if (engine::AudioFileFaults::isSet()) {
            note("an audio-file fault");
            engine::AudioFileFaults::clear();
        }
        // Dropped before the early return, so the listener does not prolong the life of a server
        // or timeline between tests.
        m_server.reset();
        m_timeline.reset();
        if (left.empty())
            return;
        ++g_testsWithLeftovers;
        // Prints, for example, "[ LEFTOVER ] Suite.name left environment variables A, C; a file
        // fault behind".
        std::fprintf(
            stderr, "[ LEFTOVER ] %s.%s left %s behind\n", test.test_suite_name(), test.name(), left.c_str());
    }

    static std::pair<QString, QString> names()
    {
        return { QCoreApplication::organizationName(), QCoreApplication::applicationName() };
    }

    QLocale m_locale;
    std::pair<QString, QString> m_names;
    std::map<std::string, std::string> m_environment;
    std::shared_ptr<hal::Server> m_server;
    std::shared_ptr<dispatch::VirtualTimeline> m_timeline;
    std::size_t m_midiClients = 0;
    std::size_t m_applications = 0;
};

} // namespace

// The listener list takes ownership of the new object and deletes it. Each call adds another
// listener, so one call per process is enough.
void watchForLeftovers()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverCheck);
}

// Final only once all tests have run, since the count grows at the end of each test.
int testsWithLeftovers()
{
    return g_testsWithLeftovers;
}

} // namespace olbrix::test
