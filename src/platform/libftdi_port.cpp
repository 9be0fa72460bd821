// The FtdiPort on the installed libftdi1.
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/d2xx_ftdi.h"

namespace {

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
        // libusb directly: it tells how much went before a time-out, which libftdi's own
        // write does not.
        int sent = 0;
        const int r = libusb_bulk_transfer(m_ctx->usb_dev, static_cast<unsigned char>(m_ctx->in_ep),
                                           const_cast<unsigned char *>(buffer), n, &sent,
                                           std::max(1u, timeout_ms));
        return r == 0 || r == LIBUSB_ERROR_TIMEOUT ? sent : -1;
    }

    bool flush(bool receive, bool transmit) override
    {
        if (receive && transmit)
            return ftdi_tcioflush(m_ctx) == 0;
        return (receive ? ftdi_tciflush(m_ctx) : ftdi_tcoflush(m_ctx)) == 0;
    }

    bool set_latency_timer(unsigned char ms) override { return ftdi_set_latency_timer(m_ctx, ms) == 0; }

    void set_read_timeout(unsigned timeout_ms) override { m_ctx->usb_read_timeout = static_cast<int>(timeout_ms); }

    void pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

private:
    ftdi_context *m_ctx;
};

struct DeviceLists {
    ftdi_context *ctx = nullptr;
    std::vector<ftdi_device_list *> lists;
    ~DeviceLists()
    {
        for (ftdi_device_list *&list : lists)
            ftdi_list_free(&list);
    }
};

std::unique_ptr<FtdiPort> open_libftdi(const std::vector<UsbBridgeId> &ids, int index)
{
    ftdi_context *ctx = ftdi_new();
    if (!ctx)
        return nullptr;
    libusb_device *found = nullptr;
    BridgeChannel where;
    {
        DeviceLists devices;
        std::vector<int> counts;
        for (const UsbBridgeId &id : ids) {
            ftdi_device_list *list = nullptr;
            const int count = ftdi_usb_find_all(ctx, &list, id.vendor, id.product);
            devices.lists.push_back(list);
            counts.push_back(count > 0 ? count : 0);
        }
        if (bridge_channel_of_index(ids, counts, index, &where)) {
            ftdi_device_list *entry = devices.lists[where.id];
            for (int i = 0; entry && i < where.bridge; ++i)
                entry = entry->next;
            if (entry) {
                found = entry->dev;
                libusb_ref_device(found);
            }
        }
    }
    const bool opened = found &&
                        ftdi_set_interface(ctx, static_cast<ftdi_interface>(INTERFACE_A + where.channel)) == 0 &&
                        ftdi_usb_open_dev(ctx, found) == 0;
    if (found)
        libusb_unref_device(found);
    if (!opened) {
        ftdi_free(ctx);
        return nullptr;
    }
    return std::make_unique<LibftdiPort>(ctx);
}

int64_t steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::unique_ptr<D2xxBackend> make_libftdi_backend(const std::vector<UsbBridgeId> &ids, std::string *problem)
{
    auto backend = std::make_unique<FtdiBackend>([ids](int index) { return open_libftdi(ids, index); }, steady_ms);
    const char *trace = std::getenv("OMBREL_TRACE");
    if (trace && *trace && !backend->set_trace_file(trace))
        *problem = std::string("OMBREL_TRACE: cannot write ") + trace;
    return backend;
}
