#pragma once

#include <QStringList>

#include <algorithm>
#include <memory>

#include "platform/d2xx.h"
#include "sim/sim_d2xx.h"
#include "sim_host_streams.h"

// A programmer behind its bridge at index 0, driven as the host drives it: bulk data in
// chunks of a few KiB per call.
class Wire {
    static constexpr int chunk = 4096;

public:
    explicit Wire(const SimConfig &config = SimConfig())
    {
        QStringList problems;
        std::unique_ptr<SimD2xx> backend = make_sim_backend(config, &problems);
        problems_ = problems;
        sim = backend.get();
        set_d2xx_backend(std::move(backend));
        FT_Open(0, &h);
        FT_SetTimeouts(h, 1000, 1000);
    }
    ~Wire() { FT_Close(h); }

    ProgrammerSim &device() { return *sim->device(0); }
    const SimStoredProject &project() { return device().state().project; }

    void send(const QByteArray &bytes)
    {
        for (int at = 0; at < bytes.size(); at += chunk) {
            const QByteArray part = bytes.mid(at, chunk);
            DWORD n = 0;
            FT_Write(h, const_cast<char *>(part.constData()), DWORD(part.size()), &n);
        }
    }
    QByteArray read(int want)
    {
        QByteArray in;
        while (in.size() < want) {
            QByteArray part(std::min(chunk, want - in.size()), '\0');
            DWORD got = 0;
            FT_Read(h, part.data(), DWORD(part.size()), &got);
            in += part.left(int(got));
            if (int(got) < part.size())
                break;
        }
        return in;
    }
    // The index of the first exchange whose reply differs, -1 when all agree; came: what
    // that reply was.
    int run(const WireScript &script, QByteArray *came = nullptr)
    {
        for (int i = 0; i < script.size(); ++i) {
            send(script[i].host);
            const QByteArray reply = read(script[i].reply.size());
            if (reply != script[i].reply) {
                if (came)
                    *came = reply;
                return i;
            }
        }
        return -1;
    }

    QStringList problems_;
    SimD2xx *sim = nullptr;
    FT_HANDLE h = nullptr;
};
