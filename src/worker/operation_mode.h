#pragma once

// How the worker runs the next download or verification, handed over by the window before
// each of those requests (queued, so it arrives first).
struct OperationMode {
    // A verification on its own: after the channels it checks the stored voice data
    // instead of downloading the voice data.
    bool verify_only = false;
    // Channels covered: 0 all four, 2 the first and third, any other the first alone.
    int channel_mode = 0;
    // The flash options put the custom data into the chip's data area (the report names
    // the address so).
    bool custom_data_area = false;
};
