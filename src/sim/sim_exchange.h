#pragma once

#include <cstdint>
#include <memory>

class ProgrammerSim;
struct SimOpeningRecord;

// The programmer's side of one command, from its first byte until the programmer waits
// for the next command. Each command, and each operation's data phase, is one class in
// its own file; the exchange answers through the programmer (ProgrammerSim::reply).
class SimExchange {
public:
    virtual ~SimExchange() = default;
    // Takes the next host byte; false when the exchange is over.
    virtual bool take(uint8_t byte) = 0;
};

// The exchange that a byte starts while the programmer waits for a command. Null when the
// byte was a whole command (already answered) or no command at all (no answer).
std::unique_ptr<SimExchange> sim_start_exchange(ProgrammerSim &device, uint8_t first);

// The opening sequence of an operation, after its target select byte: operate, voltage,
// chip name, chip-ID check, start, header frames and the family's extra acknowledgements.
// Null when the select was not acknowledged.
std::unique_ptr<SimExchange> sim_start_opening(ProgrammerSim &device, uint8_t command);

// The data phase of an operation whose opening the programmer accepted. Null when the
// operation has none: the programmer waits for the next command.
std::unique_ptr<SimExchange> sim_start_data_phase(ProgrammerSim &device, const SimOpeningRecord &opening);
// The data phases of the download (sim_download.cpp) and of the verification and the
// stored-data check (sim_verify.cpp).
std::unique_ptr<SimExchange> sim_start_download(ProgrammerSim &device, const SimOpeningRecord &opening);
std::unique_ptr<SimExchange> sim_start_verify(ProgrammerSim &device, const SimOpeningRecord &opening);

// One command of BrixTool's session (sim/brix_device.h). Null when the byte was a whole
// command or none.
std::unique_ptr<SimExchange> sim_start_brix_exchange(ProgrammerSim &device, uint8_t first);
