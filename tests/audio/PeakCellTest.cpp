#include "audio/PeakCell.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using olbrix::PeakCell;

TEST(PeakCell, KeepsTheLargestSinceTheLastTakeAndStartsOverAfterIt)
{
    struct Step {
        std::vector<float> raised;
        float taken;
    };
    const Step steps[] = {
        { {}, 0.0f },
        { { 0.25f, 0.75f, 0.5f }, 0.75f },
        { { 0.125f }, 0.125f }, // a smaller peak after a take is not hidden by the earlier one
        { {}, 0.0f },
        { { 0.0f, 1.5f }, 1.5f },
    };
    PeakCell cell;
    for (const Step& step : steps) {
        for (float peak : step.raised)
            cell.raise(peak);
        EXPECT_EQ(cell.take(), step.taken);
    }
}

TEST(PeakCell, EveryPeakRaisedWhileAReaderTakesIsTakenOnce)
{
    // The writer raises 1.0 a known number of times, each time into an empty cell (it waits for
    // the reader between raises); the reader must see each one: none lost between its read and
    // its reset.
    PeakCell cell;
    constexpr int kRaises = 20000;
    std::atomic<int> seen { 0 };
    std::atomic<int> raised { 0 };
    std::thread writer([&] {
        for (int i = 0; i < kRaises; ++i) {
            while (seen.load() < i)
                std::this_thread::yield();
            cell.raise(1.0f);
            raised.store(i + 1);
        }
    });
    while (seen.load() < kRaises) {
        // Read before taking: a raise counted here happened before the take, which must see it.
        const int before = raised.load();
        if (cell.take() == 1.0f) {
            seen.fetch_add(1);
        } else if (before > seen.load()) {
            ADD_FAILURE() << "the peak raised " << before << " times was lost";
            break;
        }
    }
    seen.store(kRaises);
    writer.join();
}
