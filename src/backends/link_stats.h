#pragma once

#include <QStringList>

#include <cstdint>
#include <memory>

#include "platform/d2xx_backend.h"

// What the programmer link moved since start-up, and what the same calls cost on a
// full-speed and a high-speed bridge (the emulator's transfer model, sim_transfer_model.h),
// beside the floor that the bytes alone need at the bus's bandwidth.
struct LinkStats {
    int64_t calls = 0;
    int64_t reads = 0;
    int64_t writes = 0;
    int64_t bytes_to_device = 0;
    int64_t bytes_from_device = 0;
    int64_t full_speed_us = 0;
    int64_t high_speed_us = 0;

    int64_t bytes() const { return bytes_to_device + bytes_from_device; }
    int64_t full_speed_floor_us() const;
    int64_t high_speed_floor_us() const;
};

// Counts the calls of a backend that keeps no count of its own (real bridges), modelling
// their cost with the latency timer the backend sets. A reply's short last packet waits
// for the latency timer; the reply has ended when the host next writes, purges, closes or
// opens rather than reading on.
class CountingBackend : public D2xxBackend {
public:
    CountingBackend(std::unique_ptr<D2xxBackend> inner, int latency_ms);

    LinkStats stats() const;

    FT_STATUS open(int index, FT_HANDLE *handle) override;
    FT_STATUS close(FT_HANDLE handle) override;
    FT_STATUS read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got) override;
    FT_STATUS write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written) override;
    FT_STATUS purge(FT_HANDLE handle, DWORD mask) override;
    FT_STATUS set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms) override;

private:
    // The last read ended on a short packet: charged unless a read takes the rest.
    void charge_held_packet();

    std::unique_ptr<D2xxBackend> m_inner;
    int m_latency_ms;
    LinkStats m_stats;
    int64_t m_held_bytes = 0;
};

// The figures of the installed backend: the emulator's counters, or the counted calls.
LinkStats installed_link_stats();

// The figures as lines for a terminal.
QStringList link_stats_lines(const LinkStats &stats);
