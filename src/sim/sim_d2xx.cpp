/*
 * Emulates the D2XX driver over five bridge slots, each holding a SimBridge to an emulated
 * programmer or a foreign device, and runs every call on a virtual microsecond clock. open turns a
 * slot into a heap Handle kept in m_handles. read, write, purge and set_timeouts look the handle
 * up there first. Reads and writes move the clock by the time the bridge waited plus the transfer
 * cost at the configured speed, and add the costs of both speeds to the counters. Opens, closes
 * and calls on a known handle go to the call log while recording is on, and to the trace.
 */
#include "sim/sim_d2xx.h"

#include "sim/sim_transfer_model.h"

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

} // namespace

SimD2xx::SimD2xx(SimBridgeSettings bridge) : m_settings(bridge) {}

SimD2xx::~SimD2xx()
{
    // Handles still open at destruction are freed here; deleting one also destroys its storage
    // claim.
    for (Handle *h : m_handles)
        delete h;
}

void SimD2xx::attach(int index, std::shared_ptr<ProgrammerSim> device, const QString &serial)
{
    if (index < 0 || index >= device_slots)
        return;
    // With no serial given, slot 3 is named OMBSIM3.
    const QString name = serial.isEmpty() ? QStringLiteral("OMBSIM%1").arg(index) : serial;
    // A null device empties the slot instead of attaching a bridge without a programmer.
    m_bridges[size_t(index)] = device ? std::make_unique<SimBridge>(std::move(device), name) : nullptr;
    // Re-applied so the new bridge and its programmer follow the recording setting already in
    // force.
    set_recording(m_recording);
}

void SimD2xx::set_recording(bool on)
{
    m_recording = on;
    for (const std::unique_ptr<SimBridge> &b : m_bridges) {
        if (!b)
            continue;
        b->set_recording(on);
        // A foreign bridge has no programmer, so only the bridge's own recording changes.
        if (b->device())
            b->device()->set_recording(on);
    }
}

void SimD2xx::attach_foreign(int index)
{
    if (index >= 0 && index < device_slots)
        m_bridges[size_t(index)] = std::make_unique<SimBridge>(nullptr, QStringLiteral("FOREIGN%1").arg(index));
    set_recording(m_recording);
}

std::vector<AttachedBridge> SimD2xx::attached() const
{
    std::vector<AttachedBridge> found;
    for (int index = 0; index < device_slots; ++index) {
        const SimBridge *b = m_bridges[size_t(index)].get();
        // Bridges that report themselves absent are left out, as a scan would miss them.
        if (!b || !b->present())
            continue;
        AttachedBridge a;
        a.index = index;
        a.serial = text(b->serial());
        a.description = b->device() ? "emulated programmer" : "emulated foreign device";
        a.bus = 1;
        // Addresses are derived from the slot: slot 2 is reported at address 3.
        a.address = index + 1;
        found.push_back(a);
    }
    return found;
}

SimBridge *SimD2xx::bridge(int index) const
{
    return index >= 0 && index < device_slots ? m_bridges[size_t(index)].get() : nullptr;
}

ProgrammerSim *SimD2xx::device(int index) const
{
    SimBridge *b = bridge(index);
    return b ? b->device() : nullptr;
}

bool SimD2xx::set_trace_file(const QString &path)
{
    return m_trace.open(text(path));
}

int64_t SimD2xx::read_timeout_ms(int index) const
{
    // open refuses a second handle on a slot that already has one, so at most one handle matches
    // here.
    for (Handle *h : m_handles)
        if (h->index == index)
            return h->read_ms;
    return -1;
}

int64_t SimD2xx::pending(int index)
{
    SimBridge *b = bridge(index);
    // An empty slot counts as having nothing pending.
    return b ? b->pending(m_clock_us) : 0;
}

SimD2xx::Handle *SimD2xx::find(FT_HANDLE handle) const
{
    // The pointer is dereferenced only after it has been found in m_handles, so an unknown or
    // closed handle gives null.
    auto *h = static_cast<Handle *>(handle);
    return m_handles.count(h) ? h : nullptr;
}

void SimD2xx::log(SimCall::Kind kind, const Handle *h, DWORD asked, DWORD moved, FT_STATUS status)
{
    if (!m_recording)
        return;
    SimCall call;
    call.kind = kind;
    // Calls without a handle (every open, and a close on an unknown handle) log index -1 and zero
    // time-outs.
    call.index = h ? h->index : -1;
    call.read_ms = h ? h->read_ms : 0;
    call.write_ms = h ? h->write_ms : 0;
    call.asked = asked;
    call.moved = moved;
    call.status = status;
    m_calls.append(call);
}

void SimD2xx::wait_and_charge(int64_t clock_before, int64_t cost_full_us, int64_t cost_high_us)
{
    // The bridge call moved the clock itself while it waited; the transfer cost is added after
    // that. For example, the clock is at 1000 before a read and the bridge moves it to 4000 while
    // waiting: 3000 goes to waited_us, and on a high-speed bridge with a cost of 125 the clock
    // ends at 4125.
    m_counters.waited_us += m_clock_us - clock_before;
    m_counters.full_speed_us += cost_full_us;
    m_counters.high_speed_us += cost_high_us;
    m_clock_us += m_settings.speed == SimSpeed::full ? cost_full_us : cost_high_us;
}

FT_STATUS SimD2xx::open(int index, FT_HANDLE *handle)
{
    ++m_counters.opens;
    FT_STATUS status = FT_OK;
    // With show_only(3), index 0 opens slot 3 and any other index maps to -1, which bridge() turns
    // into null and so FT_DEVICE_NOT_FOUND. With m_only at -1, the index passes through unchanged.
    const int target = m_only < 0 ? index : index == 0 ? m_only : -1;
    SimBridge *b = bridge(target);
    std::unique_ptr<SimStorageLock> claim;
    // An empty path, meaning no programmer or no storage file, skips the storage lock entirely.
    const QString storage = b && b->device() ? b->device()->config().storage : QString();
    if (!b || !b->present()) {
        status = FT_DEVICE_NOT_FOUND;
    } else if (read_timeout_ms(target) >= 0) {
        status = FT_DEVICE_NOT_OPENED; // already open through another handle
    } else if (!storage.isEmpty() && !(claim = SimStorageLock::take(storage))) {
        status = FT_DEVICE_NOT_OPENED; // another process has it open
    } else {
        // Only a programmer whose storage was just claimed meets its storage, and this happens
        // before the handle exists.
        if (claim)
            b->device()->meet_storage();
        auto *h = new Handle;
        h->index = target;
        h->claim = std::move(claim);
        m_handles.insert(h);
        *handle = h;
    }
    // The log and the trace show the index the caller asked for, not the slot it was mapped to.
    log(SimCall::open, nullptr, DWORD(index), 0, status);
    m_trace.call(m_clock_us, "FT_Open(" + std::to_string(index) + (b ? ") " + text(b->serial()) : ")"), status);
    return status;
}

FT_STATUS SimD2xx::close(FT_HANDLE handle)
{
    ++m_counters.closes;
    Handle *h = find(handle);
    if (!h) {
        log(SimCall::close, nullptr, 0, 0, FT_INVALID_HANDLE);
        m_trace.call(m_clock_us, "FT_Close", FT_INVALID_HANDLE);
        return FT_INVALID_HANDLE;
    }
    log(SimCall::close, h, 0, 0, FT_OK);
    m_trace.call(m_clock_us, "FT_Close(" + std::to_string(h->index) + ")", FT_OK);
    // The handle is removed from the set before it is deleted, so find never hands back the freed
    // pointer.
    m_handles.erase(h);
    delete h;
    return FT_OK;
}

FT_STATUS SimD2xx::read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got)
{
    ++m_counters.reads;
    Handle *h = find(handle);
    // An unknown handle returns before anything is counted, logged or traced.
    if (!h)
        return FT_INVALID_HANDLE;
    SimBridge *b = bridge(h->index);
    const int64_t before = m_clock_us;
    // A slot emptied after open answers FT_IO_ERROR.
    const FT_STATUS status = b ? b->read(m_clock_us, buffer, n, h->read_ms, got) : FT_IO_ERROR;
    m_counters.bytes_from_device += *got;
    // A read that leaves more of the reply in the bridge or on its way ends on a full packet.
    const bool reply_ends = !b || b->pending(m_clock_us) == 0;
    wait_and_charge(before, sim_read_cost_us(SimSpeed::full, *got, m_settings.latency_ms, reply_ends),
                    sim_read_cost_us(SimSpeed::high, *got, m_settings.latency_ms, reply_ends));
    log(SimCall::read, h, n, *got, status);
    m_trace.call(m_clock_us, "FT_Read(" + std::to_string(h->index) + ", " + std::to_string(n) + ") got " + std::to_string(*got),
                 status, buffer, *got);
    return status;
}

FT_STATUS SimD2xx::write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written)
{
    ++m_counters.writes;
    Handle *h = find(handle);
    if (!h)
        return FT_INVALID_HANDLE;
    SimBridge *b = bridge(h->index);
    const int64_t before = m_clock_us;
    const FT_STATUS status = b ? b->write(m_clock_us, buffer, n, h->write_ms, written) : FT_IO_ERROR;
    m_counters.bytes_to_device += *written;
    wait_and_charge(before, sim_write_cost_us(SimSpeed::full, *written), sim_write_cost_us(SimSpeed::high, *written));
    log(SimCall::write, h, n, *written, status);
    m_trace.call(m_clock_us,
                 "FT_Write(" + std::to_string(h->index) + ", " + std::to_string(n) + ") wrote " + std::to_string(*written),
                 status, buffer, *written);
    return status;
}

FT_STATUS SimD2xx::purge(FT_HANDLE handle, DWORD mask)
{
    ++m_counters.purges;
    Handle *h = find(handle);
    if (!h)
        return FT_INVALID_HANDLE;
    SimBridge *b = bridge(h->index);
    FT_STATUS status = FT_IO_ERROR;
    if (b && b->present()) {
        // The RX and TX bits are tested separately. A mask with neither bit still returns FT_OK.
        b->purge(m_clock_us, mask & FT_PURGE_RX, mask & FT_PURGE_TX);
        status = FT_OK;
    }
    log(SimCall::purge, h, mask, 0, status);
    m_trace.call(m_clock_us, "FT_Purge(" + std::to_string(h->index) + ", " + std::to_string(mask) + ")", status);
    return status;
}

FT_STATUS SimD2xx::set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms)
{
    ++m_counters.timeouts_set;
    Handle *h = find(handle);
    if (!h)
        return FT_INVALID_HANDLE;
    // Later reads and writes on this handle pass these values to the bridge, and read_timeout_ms
    // reports them.
    h->read_ms = read_ms;
    h->write_ms = write_ms;
    log(SimCall::set_timeouts, h, 0, 0, FT_OK);
    m_trace.call(m_clock_us,
                 "FT_SetTimeouts(" + std::to_string(h->index) + ", " + std::to_string(read_ms) + ", " +
                     std::to_string(write_ms) + ")",
                 FT_OK);
    return FT_OK;
}

std::unique_ptr<SimD2xx> make_sim_backend(const SimConfig &config, QStringList *problems)
{
    auto backend = std::make_unique<SimD2xx>(config.bridge);
    // A config index of SIM_NO_DEVICE attaches no programmers, but foreign bridges are still
    // attached below. Programmer i goes to slot config.index + i, and attach ignores slots outside
    // 0 to 4.
    for (int i = 0; config.index != SIM_NO_DEVICE && i < config.count; ++i) {
        SimConfig own = config;
        if (i > 0) {
            // The injected fault, the burns and the corrupt bytes belong to the first
            // programmer; each keeps its memory in a file of its own.
            own.fault = SimFault();
            // When more_storage has no entry for this programmer, value() gives an empty path.
            own.storage = config.more_storage.value(i - 1);
            own.burns = 0;
            own.corrupt.clear();
        }
        auto device = std::make_shared<ProgrammerSim>(own);
        QString problem;
        if (!device->power_up_storage(&problem)) {
            // With a problem list, the failure is recorded and the programmer is attached anyway.
            if (!problems)
                qFatal("programmer emulator: %s", qPrintable(problem));
            problems->append(problem);
        }
        backend->attach(config.index + i, std::move(device), sim_serial(config, i, config.index + i));
    }
    // Foreign bridges are attached last, so one at a programmer's index replaces that programmer.
    for (int index : config.foreign)
        backend->attach_foreign(index);
    return backend;
}

std::unique_ptr<SimD2xx> make_sim_backend_from_environment(QStringList *problems)
{
    const QString config_path = qEnvironmentVariable("OMBREL_SIM");
    SimConfig config;
    if (!config_path.isEmpty())
        config = load_sim_config(config_path, problems);
    auto backend = make_sim_backend(config, problems);
    // Turned off after everything is attached, so every bridge and programmer already in place
    // follows.
    backend->set_recording(false);
    const QString trace_path = qEnvironmentVariable("OMBREL_TRACE");
    if (!backend->set_trace_file(trace_path))
        problems->append(QStringLiteral("OMBREL_TRACE: cannot write %1").arg(trace_path));
    return backend;
}
