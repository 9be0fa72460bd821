#pragma once

class thread_main;

// Put at the top of every worker slot that the window calls: when the outermost one
// returns, on whatever path, the worker reports the request as finished. Slots that call
// each other directly (the connection starting a firmware update) report once.
class RequestScope {
public:
    explicit RequestScope(thread_main &worker);
    ~RequestScope();
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

private:
    thread_main &m_worker;
};
