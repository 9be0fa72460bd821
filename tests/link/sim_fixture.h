#pragma once

#include <QCoreApplication>

#include <memory>

#include "platform/d2xx_backend.h"
#include "sim/sim_d2xx.h"

// Installs a fresh emulator backend made from config, and returns it (owned by the D2XX
// layer until the next install).
inline SimD2xx *install_sim(const SimConfig &config = SimConfig())
{
    std::unique_ptr<SimD2xx> backend = make_sim_backend(config);
    SimD2xx *raw = backend.get();
    set_d2xx_backend(std::move(backend));
    return raw;
}

inline QString english_texts()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/language/english.ini");
}
