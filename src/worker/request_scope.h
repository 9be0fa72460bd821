#pragma once

#include "worker/request_outcome.h"

class thread_main;

// Put at the top of every worker slot that the window calls: when the outermost one
// returns, on whatever path, the worker reports the request as finished, with its
// outcome. Slots that call each other directly (the connection starting a firmware
// update) report once; a failure of the inner one is the outer one's too.
class RequestScope {
public:
    explicit RequestScope(thread_main &worker);
    ~RequestScope();
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    // The request did not succeed; called on the path that ends it.
    void fail(RequestOutcome outcome = RequestOutcome::failed);
    // The request goes on when a reply arrives: this scope reports nothing, and the reply's
    // handler opens its own scope, which reports the end. Only the outermost scope may.
    void continue_later();

private:
    thread_main &m_worker;
};
