// The station's outbox: records for the line's server that could not be sent yet, in an SQLite file
// beside the program (or --outbox FILE). They keep their UUID and times, and go out oldest first;
// the server ignores a UUID it has, so a record sent twice after a crash is there once.
#ifndef QUENTAR_TOOLS_LOG_OUTBOX_H
#define QUENTAR_TOOLS_LOG_OUTBOX_H

#include <cstddef>
#include <string>

#include "store.h"

namespace station::log {

Status Enqueue(const std::string &outbox, const Record &record);

// Sends what the outbox holds to the server, oldest first; nothing to do when there is no outbox.
// `sent` counts the records sent, `left` those still queued.
Status Flush(const std::string &outbox, Store *server, std::size_t *sent, std::size_t *left);

} // namespace station::log

#endif
