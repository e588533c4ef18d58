#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct SwrContext;

namespace engine {

// Carries the graph's audio from the graph's rate to the output device's rate, one device cycle
// at a time, keeping the stream's filter state between cycles. Built on the main thread before
// the device starts; used only by the render thread after that.
class RateBridge {
public:
    // Render thread: renders `frames` (at most capacity) at the graph's rate and returns its planes.
    using Pull = float* const* (*)(void* context, std::uint32_t frames);

    RateBridge(double graphRate, double deviceRate, std::uint32_t channels, std::uint32_t capacity);
    ~RateBridge();
    RateBridge(const RateBridge&) = delete;
    RateBridge& operator=(const RateBridge&) = delete;

    bool isValid() const { return m_context != nullptr; }
    double graphRate() const { return m_graphRate; }
    std::uint32_t capacity() const { return m_capacity; }
    std::uint32_t channels() const { return m_channels; }

    // Render thread: fills `frames` (at most capacity) device-rate frames and returns their planes.
    float* const* render(std::uint32_t frames, Pull pull, void* context);

private:
    void warmUp();

    double m_graphRate;
    double m_deviceRate;
    std::uint32_t m_channels;
    std::uint32_t m_capacity;
    SwrContext* m_context = nullptr;
    std::vector<float> m_storage;
    std::vector<float*> m_planes;
    std::vector<std::uint8_t*> m_cursor;
    std::vector<const std::uint8_t*> m_input;
};

} // namespace engine
