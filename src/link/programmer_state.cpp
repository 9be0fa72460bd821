/*
 * Storage for the shared programmer facts, each starting at zero or false.
 */
#include "link/programmer_state.h"

int firmware_version = 0;
int hardware_version = 0;
int firmware_kind = 0;
bool firmware_update_needed = false;
