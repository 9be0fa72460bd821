/*
 * Defines the shared interface-language flag, starting as Chinese (false).
 */
#include "config/app_state.h"

bool language_english = false;
