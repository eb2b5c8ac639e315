// No window: the screen exists only in the framebuffer and in screenshots.
#include "pc/host/drivers.h"
#include "pc/io/frame.h"

namespace pc {

namespace {

class HeadlessBackend final : public Backend {
public:
    bool graphics_on(std::string&) override { return true; }
    void graphics_off() override {}
    void pump(uint64_t wait_ns) override {
        // Nothing can arrive from the host, but a program waiting in real time must
        // still give the core away.
        if (wait_ns) wait_for_host(-1, wait_ns);
    }
    bool shows_frames() const override { return false; }
    void present(const uint32_t*) override {}
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace pc
