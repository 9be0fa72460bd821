#pragma once

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <vector>

#include "link/bulk_frames.h"

class USB;

// Moves a stream of frames that has no reply in between, one chunk per USB call, each
// under the time-out in force. progress is told the value of every chunk that reaches a
// progress point. False at the first chunk that did not go through completely.
using ProgressReport = std::function<void(int value)>;

bool send_bulk(USB &usb, const QByteArray &stream, const std::vector<BulkChunk> &chunks,
               const ProgressReport &progress = {});
bool send_bulk(USB &usb, const QByteArray &stream);

// Reads size bytes into target the same way.
bool receive_bulk(USB &usb, unsigned char *target, const std::vector<BulkChunk> &chunks,
                  const ProgressReport &progress = {});
bool receive_bulk(USB &usb, unsigned char *target, std::size_t size);
