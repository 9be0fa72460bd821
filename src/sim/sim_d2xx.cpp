#include "sim/sim_d2xx.h"

#include <QTextStream>

namespace {

QString status_name(FT_STATUS s)
{
    switch (s) {
    case FT_OK:
        return QStringLiteral("FT_OK");
    case FT_INVALID_HANDLE:
        return QStringLiteral("FT_INVALID_HANDLE");
    case FT_DEVICE_NOT_FOUND:
        return QStringLiteral("FT_DEVICE_NOT_FOUND");
    case FT_DEVICE_NOT_OPENED:
        return QStringLiteral("FT_DEVICE_NOT_OPENED");
    case FT_IO_ERROR:
        return QStringLiteral("FT_IO_ERROR");
    default:
        return QStringLiteral("status %1").arg(s);
    }
}

} // namespace

SimD2xx::SimD2xx() = default;

SimD2xx::~SimD2xx()
{
    for (Handle *h : m_handles)
        delete h;
}

void SimD2xx::attach(int index, std::shared_ptr<ProgrammerSim> device)
{
    if (index >= 0 && index < device_slots)
        m_devices[size_t(index)] = std::move(device);
}

ProgrammerSim *SimD2xx::device(int index) const
{
    return index >= 0 && index < device_slots ? m_devices[size_t(index)].get() : nullptr;
}

bool SimD2xx::set_trace_file(const QString &path)
{
    m_trace.close();
    if (path.isEmpty())
        return true;
    m_trace.setFileName(path);
    return m_trace.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

int64_t SimD2xx::read_timeout_ms(int index) const
{
    for (Handle *h : m_handles)
        if (h->index == index)
            return h->read_ms;
    return -1;
}

SimD2xx::Handle *SimD2xx::find(FT_HANDLE handle) const
{
    auto *h = static_cast<Handle *>(handle);
    return m_handles.count(h) ? h : nullptr;
}

void SimD2xx::model_call(int64_t bytes, bool reply)
{
    // A write pays for its own bus frame; a reply is already waiting in the bridge and costs
    // its bytes plus, when it fills no whole packet, the latency timer that flushes it.
    int64_t full = reply ? bytes : 1000 + bytes;
    int64_t high = reply ? bytes / 8 : 125 + bytes / 8;
    if (reply && bytes > 0) {
        full += bytes < 64 ? latency_timer_us : 0;
        high += bytes < 512 ? latency_timer_us : 0;
    }
    m_counters.full_speed_us += full;
    m_counters.high_speed_us += high;
    m_clock_us += full;
}

void SimD2xx::trace(const QString &call, FT_STATUS status, const unsigned char *data, int64_t n)
{
    if (!m_trace.isOpen())
        return;
    QString line = QStringLiteral("%1 %2 -> %3").arg(m_clock_us, 10).arg(call, status_name(status));
    if (n > 0) {
        line += QStringLiteral(" |");
        for (int64_t i = 0; i < n; ++i)
            line += QStringLiteral(" %1").arg(data[i], 2, 16, QLatin1Char('0'));
    }
    QTextStream(&m_trace) << line << '\n';
    m_trace.flush();
}

FT_STATUS SimD2xx::open(int index, FT_HANDLE *handle)
{
    ++m_counters.opens;
    FT_STATUS status = FT_OK;
    ProgrammerSim *d = device(index);
    if (!d || !d->plugged()) {
        status = FT_DEVICE_NOT_FOUND;
    } else if (read_timeout_ms(index) >= 0) {
        status = FT_DEVICE_NOT_OPENED; // already open through another handle
    } else {
        auto *h = new Handle;
        h->index = index;
        m_handles.insert(h);
        *handle = h;
        d->start_session();
    }
    trace(QStringLiteral("FT_Open(%1)").arg(index), status);
    return status;
}

FT_STATUS SimD2xx::close(FT_HANDLE handle)
{
    ++m_counters.closes;
    Handle *h = find(handle);
    if (!h) {
        trace(QStringLiteral("FT_Close"), FT_INVALID_HANDLE);
        return FT_INVALID_HANDLE;
    }
    trace(QStringLiteral("FT_Close(%1)").arg(h->index), FT_OK);
    m_handles.erase(h);
    delete h;
    return FT_OK;
}

FT_STATUS SimD2xx::read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got)
{
    ++m_counters.reads;
    Handle *h = find(handle);
    if (!h)
        return FT_INVALID_HANDLE;
    ProgrammerSim *d = device(h->index);
    if (!d || !d->plugged()) {
        trace(QStringLiteral("FT_Read(%1, %2)").arg(h->index).arg(n), FT_IO_ERROR);
        return FT_IO_ERROR;
    }
    const int64_t k = d->take(buffer, n);
    *got = DWORD(k);
    m_counters.bytes_from_device += k;
    model_call(k, true);
    if (k < int64_t(n)) {
        m_clock_us += int64_t(h->read_ms) * 1000;
        d->host_gave_up();
    }
    trace(QStringLiteral("FT_Read(%1, %2) got %3").arg(h->index).arg(n).arg(k), FT_OK, buffer, k);
    return FT_OK;
}

FT_STATUS SimD2xx::write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written)
{
    ++m_counters.writes;
    Handle *h = find(handle);
    if (!h)
        return FT_INVALID_HANDLE;
    ProgrammerSim *d = device(h->index);
    const int64_t k = d && d->plugged() ? d->receive(buffer, n) : 0;
    *written = DWORD(k);
    m_counters.bytes_to_device += k;
    model_call(k, false);
    const FT_STATUS status = k < int64_t(n) ? FT_IO_ERROR : FT_OK;
    trace(QStringLiteral("FT_Write(%1, %2) wrote %3").arg(h->index).arg(n).arg(k), status, buffer, k);
    return status;
}

FT_STATUS SimD2xx::purge(FT_HANDLE handle, DWORD mask)
{
    ++m_counters.purges;
    Handle *h = find(handle);
    if (!h)
        return FT_INVALID_HANDLE;
    ProgrammerSim *d = device(h->index);
    FT_STATUS status = FT_IO_ERROR;
    if (d && d->plugged()) {
        if (mask & FT_PURGE_RX)
            d->purge_output();
        if (mask & FT_PURGE_TX)
            d->purge_input();
        status = FT_OK;
    }
    trace(QStringLiteral("FT_Purge(%1, %2)").arg(h->index).arg(mask), status);
    return status;
}

FT_STATUS SimD2xx::set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms)
{
    ++m_counters.timeouts_set;
    Handle *h = find(handle);
    if (!h)
        return FT_INVALID_HANDLE;
    h->read_ms = read_ms;
    h->write_ms = write_ms;
    trace(QStringLiteral("FT_SetTimeouts(%1, %2, %3)").arg(h->index).arg(read_ms).arg(write_ms), FT_OK);
    return FT_OK;
}

std::unique_ptr<SimD2xx> make_sim_backend_from_environment(QStringList *problems)
{
    const QString config_path = qEnvironmentVariable("OMBREL_SIM");
    SimConfig config;
    if (!config_path.isEmpty())
        config = load_sim_config(config_path, problems);
    auto backend = std::make_unique<SimD2xx>();
    const int index = config.index;
    backend->attach(index, std::make_shared<ProgrammerSim>(std::move(config)));
    const QString trace_path = qEnvironmentVariable("OMBREL_TRACE");
    if (!backend->set_trace_file(trace_path))
        problems->append(QStringLiteral("OMBREL_TRACE: cannot write %1").arg(trace_path));
    return backend;
}
