// The PostgreSQL client library's functions the station log calls, reached through one table.
// Natively libpq is loaded when a log first names a server: a check that logs to a file (or not at
// all) starts without it and the dozen libraries it needs, which took about half of its start, and
// runs on a station where libpq is not installed. On Windows it is linked in.
#ifndef QUENTAR_STATION_LOG_LIBPQ_CALLS_H
#define QUENTAR_STATION_LOG_LIBPQ_CALLS_H

#include <string>

#include <libpq-fe.h>

#define QUENTAR_LIBPQ_FUNCTIONS(X)                                                                              \
    X(PQclear)                                                                                                 \
    X(PQconndefaults)                                                                                          \
    X(PQconnectdbParams)                                                                                       \
    X(PQconninfoFree)                                                                                          \
    X(PQconninfoParse)                                                                                         \
    X(PQerrorMessage)                                                                                          \
    X(PQexec)                                                                                                  \
    X(PQexecParams)                                                                                            \
    X(PQfinish)                                                                                                \
    X(PQfreemem)                                                                                               \
    X(PQgetResult)                                                                                             \
    X(PQgetisnull)                                                                                             \
    X(PQgetlength)                                                                                             \
    X(PQgetvalue)                                                                                              \
    X(PQntuples)                                                                                               \
    X(PQpingParams)                                                                                            \
    X(PQresultErrorMessage)                                                                                    \
    X(PQresultStatus)                                                                                          \
    X(PQsendQueryParams)                                                                                       \
    X(PQsetSingleRowMode)                                                                                      \
    X(PQstatus)                                                                                                \
    X(PQtransactionStatus)

namespace station::log {

struct Libpq {
#define QUENTAR_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    QUENTAR_LIBPQ_FUNCTIONS(QUENTAR_LIBPQ_MEMBER)
#undef QUENTAR_LIBPQ_MEMBER
};

// The library's functions, loaded on the first call and kept for the life of the process; null,
// with one line saying why, when it cannot be loaded.
const Libpq *LoadLibpq(std::string *why);

} // namespace station::log

#endif
