#pragma once

// Process-wide flags set by an accepted login and read by the window, the connection
// report and the record builders.
struct LoginFlags {
    int login_mode = 0;    // 3 = line mode
    int config_user = 0;   // 1 = configuration-package user
    int customer_flag = 0; // copied into the customer byte of the offline record
    int service_level = 0; // 1 = service entries visible
};

constexpr int LINE_MODE = 3;

extern LoginFlags login_flags;
