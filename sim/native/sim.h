// The simulated machine, whole: what tests and the tool include.
#ifndef QUENTAR_SIM_H
#define QUENTAR_SIM_H

#include "call_log.h"
#include "clock.h"
#include "faults.h"
#include "heap.h"
#include "machine.h"
#include "text_channels.h"
#include "wlan.h"

#endif
