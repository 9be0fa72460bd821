#pragma once

#include "cli/cli_context.h"
#include "worker/request_outcome.h"
#include "worker/thread_main.h"

// Commands that work on the link a connection opened (as the window's menu entries do
// after choosing a chip) connect first, printing the programmer's report. False when the
// connection failed: its exit status is the command's.
inline bool connect_first(CliContext &context)
{
    context.worker().slot_connect();
    return context.worker().last_request_outcome() == RequestOutcome::succeeded;
}
