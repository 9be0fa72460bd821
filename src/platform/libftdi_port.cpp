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
    std::vector<int> counts;
    DeviceLists(ftdi_context *context, const std::vector<UsbBridgeId> &ids) : ctx(context)
    {
        for (const UsbBridgeId &id : ids) {
            ftdi_device_list *list = nullptr;
            const int count = ftdi_usb_find_all(ctx, &list, id.vendor, id.product);
            lists.push_back(list);
            counts.push_back(count > 0 ? count : 0);
        }
    }
    ~DeviceLists()
    {
        for (ftdi_device_list *&list : lists)
            ftdi_list_free(&list);
    }
};

// libftdi says -5 when it cannot claim the interface: another program holds the bridge.
constexpr int LIBFTDI_CLAIM_FAILED = -5;

std::unique_ptr<FtdiPort> opened_port(ftdi_context *ctx, int result, bool *in_use)
{
    if (result != 0) {
        *in_use = result == LIBFTDI_CLAIM_FAILED;
        ftdi_free(ctx);
        return nullptr;
    }
    return std::make_unique<LibftdiPort>(ctx);
}

std::unique_ptr<FtdiPort> open_libftdi(const std::vector<UsbBridgeId> &ids, int index, bool *in_use)
{
    ftdi_context *ctx = ftdi_new();
    if (!ctx)
        return nullptr;
    libusb_device *found = nullptr;
    BridgeChannel where;
    {
        DeviceLists devices(ctx, ids);
        if (bridge_channel_of_index(ids, devices.counts, index, &where)) {
            ftdi_device_list *entry = devices.lists[where.id];
            for (int i = 0; entry && i < where.bridge; ++i)
                entry = entry->next;
            if (entry) {
                found = entry->dev;
                libusb_ref_device(found);
            }
        }
    }
    if (!found) {
        ftdi_free(ctx);
        return nullptr;
    }
    int result = ftdi_set_interface(ctx, static_cast<ftdi_interface>(INTERFACE_A + where.channel));
    if (result == 0)
        result = ftdi_usb_open_dev(ctx, found);
    libusb_unref_device(found);
    return opened_port(ctx, result, in_use);
}

// Channel `channel` of the one bridge the choice names, found by libftdi's own matching of
// serial numbers or bus places, so that the bridge is found again however the bus
// renumbered the others.
std::unique_ptr<FtdiPort> open_chosen(const std::vector<UsbBridgeId> &ids, const DeviceChoice &choice, int channels,
                                      int channel, bool *in_use)
{
    if (channel < 0 || channel >= channels)
        return nullptr;
    ftdi_context *ctx = ftdi_new();
    if (!ctx)
        return nullptr;
    int result = ftdi_set_interface(ctx, static_cast<ftdi_interface>(INTERFACE_A + channel));
    if (result == 0 && choice.by == DeviceChoice::By::location) {
        result = ftdi_usb_open_bus_addr(ctx, static_cast<uint8_t>(choice.bus), static_cast<uint8_t>(choice.address));
    } else if (result == 0) {
        // -3: no bridge of this id has the serial number; try the next id.
        constexpr int NOT_FOUND = -3;
        result = NOT_FOUND;
        for (size_t i = 0; i < ids.size() && result == NOT_FOUND; ++i)
            result = ftdi_usb_open_desc_index(ctx, ids[i].vendor, ids[i].product, nullptr, choice.serial.c_str(), 0);
    }
    return opened_port(ctx, result, in_use);
}

std::string usb_string(const char *text)
{
    return text[0] ? std::string(text) : std::string("?");
}

int64_t steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::vector<AttachedBridge> list_libftdi_bridges(const std::vector<UsbBridgeId> &ids)
{
    std::vector<AttachedBridge> bridges;
    ftdi_context *ctx = ftdi_new();
    if (!ctx)
        return bridges;
    {
        DeviceLists devices(ctx, ids);
        int index = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
            for (ftdi_device_list *entry = devices.lists[i]; entry; entry = entry->next) {
                // Reading the strings opens the device briefly; a bridge without the udev
                // rule, or one another program holds, still shows with its place.
                char manufacturer[128] = {};
                char description[128] = {};
                char serial[128] = {};
                ftdi_usb_get_strings2(ctx, entry->dev, manufacturer, sizeof manufacturer, description,
                                      sizeof description, serial, sizeof serial);
                AttachedBridge b;
                b.index = index;
                b.channels = ids[i].channels;
                b.serial = usb_string(serial);
                b.description = usb_string(description);
                b.bus = libusb_get_bus_number(entry->dev);
                b.address = libusb_get_device_address(entry->dev);
                bridges.push_back(b);
                index += ids[i].channels;
            }
        }
    }
    ftdi_free(ctx);
    return bridges;
}

std::unique_ptr<D2xxBackend> make_libftdi_backend(const std::vector<UsbBridgeId> &ids, const DeviceChoice &choice,
                                                  int channels, std::string *problem)
{
    FtdiOpener opener;
    if (choice.by == DeviceChoice::By::any)
        opener = [ids](int index, bool *in_use) { return open_libftdi(ids, index, in_use); };
    else
        opener = [ids, choice, channels](int index, bool *in_use) {
            return open_chosen(ids, choice, channels, index, in_use);
        };
    auto backend = std::make_unique<FtdiBackend>(std::move(opener), steady_ms);
    const char *trace = std::getenv("OMBREL_TRACE");
    if (trace && *trace && !backend->set_trace_file(trace))
        *problem = std::string("OMBREL_TRACE: cannot write ") + trace;
    return backend;
}
