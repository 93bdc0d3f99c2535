// The report's records from the station log: an SQLite file or a line's server, through the log's
// own store, oldest first.
#ifndef QUENTAR_TOOLS_REPORT_LOG_SOURCE_H
#define QUENTAR_TOOLS_REPORT_LOG_SOURCE_H

#include <functional>
#include <string>

#include "station/log/statements.h"
#include "station/log/store.h"
#include "station/report/record.h"

namespace station::report {

// The report's view of one stored record.
Record FromLog(const log::Record &stored);

// Each record that passes `filter`, in time order, to `take`.
log::Status ReadLog(const std::string &target, const log::Filter &filter,
                    const std::function<void(const Record &)> &take);

} // namespace station::report

#endif
