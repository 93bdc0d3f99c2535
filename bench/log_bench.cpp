// What keeping its record adds to one check: the store opened as `check` opens it (the schema looked
// at, WAL and synchronous=FULL set for a file) and one record committed, as a new process would do
// it each time. The server case needs QUENTAR_BENCH_LOG_SERVER, a connection string (scripts/bench.sh
// starts a loopback server of its own for it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "log/logbook.h"
#include "log/station_facts.h"

namespace {

station::log::Record SampleRecord()
{
    station::log::Record record;
    record.serial = "SN-BENCH";
    record.station = "ST-1";
    record.operatorId = "bench";
    record.startUtc = record.endUtc = station::log::NowUtc();
    record.utcOffsetMin = 0;
    record.programVersion = record.libraryVersion = "1.0.0";
    record.adapterDeviceId = 0x002A;
    record.antenna0Dbm = -57;
    record.antenna1Dbm = -64;
    record.imbalanceDb = 7;
    record.minDbm = -70;
    record.verdict = "pass";
    return record;
}

void KeepOne(benchmark::State &state, const std::string &target, const std::string &outbox)
{
    station::log::Record record = SampleRecord();
    for (auto _ : state) {
        record.uuid = station::log::NewUuid();
        station::log::Logbook logbook;
        station::log::Kept kept = station::log::Kept::Nowhere;
        std::string note;
        const station::log::Status opened = logbook.Open(station::log::Target{target, outbox});
        const station::log::Status status = opened.ok() ? logbook.Keep(record, &kept, &note) : opened;
        if (!status.ok() || !note.empty()) {
            state.SkipWithError((status.why + note).c_str());
            break;
        }
    }
}

void IntoSqliteFile(benchmark::State &state)
{
    char folder[] = "/tmp/quentar-log-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string file = std::string(folder) + "/station.db";
    KeepOne(state, file, std::string(folder) + "/outbox.db");
    for (const char *suffix : {"", "-wal", "-shm"})
        std::remove((file + suffix).c_str());
    rmdir(folder);
}

void IntoServer(benchmark::State &state)
{
    const char *server = std::getenv("QUENTAR_BENCH_LOG_SERVER");
    if (server == nullptr) {
        state.SkipWithError("QUENTAR_BENCH_LOG_SERVER names no server");
        return;
    }
    KeepOne(state, server, "/nonexistent/outbox.db");
}

BENCHMARK(IntoSqliteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(IntoServer)->Unit(benchmark::kMillisecond);

} // namespace
