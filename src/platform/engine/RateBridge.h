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

    bool isValid() const { return context_ != nullptr; }
    double graphRate() const { return graphRate_; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t channels() const { return channels_; }

    // Render thread: fills `frames` (at most capacity) device-rate frames and returns their planes.
    float* const* render(std::uint32_t frames, Pull pull, void* context);

private:
    void warmUp();

    double graphRate_;
    double deviceRate_;
    std::uint32_t channels_;
    std::uint32_t capacity_;
    SwrContext* context_ = nullptr;
    std::vector<float> storage_;
    std::vector<float*> planes_;
    std::vector<std::uint8_t*> cursor_;
    std::vector<const std::uint8_t*> input_;
};

} // namespace engine
