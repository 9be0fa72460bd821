#pragma once

#include <QMetaType>

// Raw buffers cross the thread boundary by pointer; queued connections need these
// types registered.
Q_DECLARE_METATYPE(unsigned char *)
Q_DECLARE_METATYPE(uint *)
Q_DECLARE_METATYPE(bool *)

void register_meta_types();
