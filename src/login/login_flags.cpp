/*
 * Defines the one process-wide LoginFlags instance that the header declares extern.
 */
#include "login/login_flags.h"

LoginFlags login_flags;
