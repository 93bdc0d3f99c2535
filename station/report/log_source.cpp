/*
 * Feeds the report from the station log. ReadLog opens the store, whose Visit hands over the
 * stored records that pass the filter, and FromLog converts each one before it reaches `take`.
 * Nothing is collected here, so what is kept of a record is up to `take`.
 */
#include "station/report/log_source.h"

#include <memory>

#include "station/log/log_commands.h"

namespace station::report {

namespace {

// A missing reading stays missing; turned into 0 it would enter the statistics as a real level.
std::optional<double> Dbm(const std::optional<std::int64_t> &value)
{
    return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
}

} // namespace

Record FromLog(const log::Record &stored)
{
    Record record;
    record.uuid = stored.uuid;
    record.time = stored.startUtc;
    record.station = stored.station;
    record.line = stored.line;
    record.fixture = stored.fixture;
    record.cable = stored.cable;
    record.serial = stored.serial;
    // Text that matches neither name counts as production, whereas an unrecognised verdict below
    // becomes Invalid.
    record.purpose = stored.purpose == "golden"        ? Purpose::Golden
                     : stored.purpose == "engineering" ? Purpose::Engineering
                                                       : Purpose::Production;
    record.antennaDbm = {Dbm(stored.antenna0Dbm), Dbm(stored.antenna1Dbm)};
    record.imbalanceDb = Dbm(stored.imbalanceDb);
    record.minDbm = Dbm(stored.minDbm);
    record.maxDbm = Dbm(stored.maxDbm);
    record.maxImbalanceDb = Dbm(stored.maxImbalanceDb);
    // A check that found no adapter measured nothing, like an INVALID one.
    record.verdict = stored.verdict == "pass"   ? Verdict::Pass
                     : stored.verdict == "fail" ? Verdict::Fail
                                                : Verdict::Invalid;
    return record;
}

log::Status ReadLog(const std::string &target, const log::Filter &filter,
                    const std::function<void(const Record &)> &take)
{
    std::unique_ptr<log::Store> store;
    // On failure the status goes straight back and `take` is never called.
    if (log::Status status = log::OpenForReading(target, &store); !status.ok())
        return status;
    return store->Visit(filter, [&take](log::Record &&stored) { take(FromLog(stored)); });
}

} // namespace station::report
