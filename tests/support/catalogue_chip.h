#pragma once

#include <QString>

#include "config/chip_settings.h"

// The settings of a chip of the shipped catalogue beside the test programs; stops the test
// when the catalogue has no such chip.
ChipSettings catalogue_chip(const QString &name);
