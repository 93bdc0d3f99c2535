// What the stores of the station log have in common: a result that names its exit status and
// cause, and the two operations every store offers, appending a record and reading records back.
#ifndef QUENTAR_TOOLS_LOG_STORE_H
#define QUENTAR_TOOLS_LOG_STORE_H

#include <string>
#include <vector>

#include "record.h"
#include "statements.h"

namespace station::log {

struct Status {
    int exit = 0;    // 0: done; else the program's exit status (sysexits)
    std::string why; // one line naming the cause
    bool unreachable = false; // a server that did not answer: the record may wait in the outbox
    bool ok() const { return exit == 0; }
};

class Store {
public:
    virtual ~Store() = default;
    // Commits the record (nothing when its UUID is there already) before returning.
    virtual Status Append(const Record &record) = 0;
    virtual Status Read(const Filter &filter, std::vector<Record> *records) = 0;
};

} // namespace station::log

#endif
