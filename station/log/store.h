// What the stores of the station log have in common: a result that names its exit status and
// cause, and the two operations every store offers, appending a record and reading records back.
#ifndef QUENTAR_TOOLS_LOG_STORE_H
#define QUENTAR_TOOLS_LOG_STORE_H

#include <functional>
#include <string>
#include <vector>

#include "station/log/record.h"
#include "station/log/statements.h"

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
    // Each record that passes the filter, oldest first, handed to `each` as it is read, so that a
    // reader of a long log need not hold it all.
    virtual Status Visit(const Filter &filter, const std::function<void(Record &&)> &each) = 0;
    Status Read(const Filter &filter, std::vector<Record> *records)
    {
        return Visit(filter, [records](Record &&record) { records->push_back(std::move(record)); });
    }
};

} // namespace station::log

#endif
