// The FtdiPort on the installed libftdi1.
#include <ftdi.h>
#include <libusb.h>

#include <chrono>
#include <thread>

#include "platform/d2xx_ftdi.h"

namespace {

// The bridge holds a short reply back until its latency timer runs out; the factory
// setting of 16 ms would make every one-byte acknowledgement that slow.
constexpr unsigned char latency_ms = 1;

class LibftdiPort : public FtdiPort {
public:
    explicit LibftdiPort(ftdi_context *ctx) : m_ctx(ctx) {}
    ~LibftdiPort() override
    {
        ftdi_usb_close(m_ctx);
        ftdi_free(m_ctx);
    }

    int read(unsigned char *buffer, int n) override
    {
        // A transfer that times out is libusb's error code here, but for the caller it only
        // means that nothing came in time: the read goes on until its own deadline.
        const int r = ftdi_read_data(m_ctx, buffer, n);
        return r == LIBUSB_ERROR_TIMEOUT ? 0 : r;
    }

    int write(const unsigned char *buffer, int n, unsigned timeout_ms) override
    {
        m_ctx->usb_write_timeout = static_cast<int>(timeout_ms);
        return ftdi_write_data(m_ctx, buffer, n);
    }

    bool flush(bool receive, bool transmit) override
    {
        if (receive && transmit)
            return ftdi_tcioflush(m_ctx) == 0;
        return (receive ? ftdi_tciflush(m_ctx) : ftdi_tcoflush(m_ctx)) == 0;
    }

    void set_read_timeout(unsigned timeout_ms) override { m_ctx->usb_read_timeout = static_cast<int>(timeout_ms); }

    void pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

private:
    ftdi_context *m_ctx;
};

std::unique_ptr<FtdiPort> open_libftdi(int index)
{
    ftdi_context *ctx = ftdi_new();
    if (!ctx)
        return nullptr;
    ftdi_device_list *list = nullptr;
    // Vendor and product 0: every product of the FTDI vendor id that libftdi knows.
    const int count = ftdi_usb_find_all(ctx, &list, 0, 0);
    libusb_device *found = nullptr;
    int i = 0;
    for (ftdi_device_list *entry = list; entry && count > 0; entry = entry->next, ++i) {
        if (i == index) {
            found = entry->dev;
            break;
        }
    }
    const bool opened = found && ftdi_usb_open_dev(ctx, found) == 0;
    ftdi_list_free(&list);
    if (!opened) {
        ftdi_free(ctx);
        return nullptr;
    }
    ftdi_set_latency_timer(ctx, latency_ms);
    ftdi_tcioflush(ctx);
    return std::make_unique<LibftdiPort>(ctx);
}

int64_t steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::unique_ptr<D2xxBackend> make_libftdi_backend()
{
    return std::make_unique<FtdiBackend>(open_libftdi, steady_ms);
}
