// The simulated machine, whole: what tests and the tool include.
#ifndef QUENTAR_SIM_H
#define QUENTAR_SIM_H

#include "sim/native/call_log.h"
#include "sim/native/clock.h"
#include "sim/native/faults.h"
#include "sim/native/heap.h"
#include "sim/native/machine.h"
#include "sim/native/text_channels.h"
#include "sim/native/wlan.h"

#endif
