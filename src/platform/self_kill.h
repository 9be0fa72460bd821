#pragma once

// Ends this process at quit even when the worker thread is blocked in a programmer read.
// A detached watcher gives the process grace_ms to end by itself, then kills it. The
// watcher leaves as soon as the process has gone, so a clean exit keeps its exit code.
bool start_self_kill(int grace_ms);
