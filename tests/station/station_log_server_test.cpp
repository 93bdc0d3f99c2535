// The station log on a line's PostgreSQL server: the tests' own server, started by the fixture. The
// record read back by `log show` and by psql, many processes at once, the outbox while the server is
// down, connection strings that cannot work, and a station role that may only insert and read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "log_test_support.h"

namespace {

using namespace logtest;

// QUENTAR_SOURCE has to be a string literal, since it is joined to the path at compile time.
const std::string Script = QUENTAR_SOURCE "/scripts/log-test-server.sh";

// The port goes into connection strings and shell commands, where a trailing newline would cut the
// command short. The empty() test must come first, because back() on an empty string is undefined.
std::string PortOf(const std::string &folder)
{
    std::string port = ReadFile(folder + "/port");
    while (!port.empty() && port.back() == '\n')
        port.pop_back();
    return port;
}

std::string SharedPort()
{
    return PortOf(QUENTAR_LOG_SERVER);
}

// Nothing is escaped, so user and database must be plain names that need no encoding in a URI.
std::string Uri(const std::string &port, const std::string &database, const std::string &user = "postgres")
{
    return "postgresql://" + user + "@127.0.0.1:" + port + "/" + database;
}

// The options make the output exact enough to compare: -X ignores the user's psqlrc, and -qAt
// leaves bare rows with fields split by "|" and a newline after each. Error output is merged in,
// so a failed statement shows up as text in the result, which the permission tests look for.
std::string Psql(const std::string &port, const std::string &database, const std::string &sql,
                 const std::string &user = "postgres")
{
    return Shell("psql -X -qAt -h 127.0.0.1 -p " + port + " -U " + user + " -d " + database + " -c " + Quoted(sql) +
                 " 2>&1");
}

// A database of its own for each test, on the shared server.
std::string NewDatabase(const std::string &name)
{
    // Two calls, because PostgreSQL refuses to create or drop a database inside a multi-statement
    // command. Both connect to "postgres", since a session cannot drop the database it is using.
    // The name is unquoted and so folded to lower case, while the URI keeps it as written: use
    // lower-case names.
    Psql(SharedPort(), "postgres", "DROP DATABASE IF EXISTS " + name);
    Psql(SharedPort(), "postgres", "CREATE DATABASE " + name);
    return Uri(SharedPort(), name);
}

TEST(StationLogServer, ACheckLeavesOneRecordWithEveryField)
{
    const std::string target = NewDatabase("every_field");
    const Outcome check = Quentar(CheckWithEveryField(target));
    ASSERT_EQ(check.status, 0) << check.err;
    const std::vector<json> result = Lines(check.out);
    // Must stop the test here, since the next lines read result[0].
    ASSERT_EQ(result.size(), 1u) << check.out;
    // The identifier the check printed is the link to the stored record: both the reading by `log
    // show` and the one by psql are held against it.
    const std::string uuid = result[0]["record"]["uuid"];
    EXPECT_EQ(result[0]["record"]["kept"], "server");

    const Outcome show = Quentar({"--json", "log", "show", "--log", target});
    ASSERT_EQ(show.status, 0) << show.err;
    const std::vector<json> records = Lines(show.out);
    ASSERT_EQ(records.size(), 1u) << show.out;
    EXPECT_EQ(EveryFieldFault(records[0], uuid), "");
    // Reads the table without the program, so a mistake that writing and `log show` had in common
    // would still appear. The window count is taken after the WHERE, so the leading 1 says that a
    // single row has this uuid.
    EXPECT_EQ(Psql(SharedPort(), "every_field",
                   "SELECT count(*) OVER (), serial, part, station, line, operator, fixture, cable, purpose, "
                   "antenna0_dbm, antenna1_dbm, verdict FROM check_record WHERE uuid = '" + uuid + "'"),
              "1|SN-0001|PN-77|ST-3|L2|Ada|FX-9|CB-12|golden|-57|-64|pass\n");
    EXPECT_EQ(Psql(SharedPort(), "every_field", "SELECT version FROM quentar_schema"), "1\n");
}

TEST(StationLogServer, ValuesComeBackExactly)
{
    const std::string target = NewDatabase("exact_values");
    for (const ExactValue &row : ExactValues()) {
        // The same value is sent twice on purpose: as the serial it must also work as the filter
        // of `log show`, and as the operator it is compared after the round trip. Records pile up
        // in one database, so the filter finds a single record as long as the values differ.
        const Outcome check = Quentar({"check", "--min", "-70", "--serial", row.value, "--operator", row.value, "--log",
                                       target});
        ASSERT_EQ(check.status, 0) << row.name << ": " << check.err;
        const std::vector<json> records = Lines(Quentar({"--json", "log", "show", "--log", target, "--serial", row.value}).out);
        ASSERT_EQ(records.size(), 1u) << row.name;
        EXPECT_EQ(records[0]["operator"], row.value) << row.name;
    }
}

TEST(StationLogServer, EightProcessesAtOnceLoseNothingAndDoubleNothing)
{
    const std::string target = NewDatabase("busy");
    // 8 processes with 250 checks each make 2000 records. They share one serial, so they all
    // compete for the same sequence of attempt numbers.
    ASSERT_TRUE(RunAtOnce(8, 250, {"check", "--min", "-70", "--serial", "SN-SHARED", "--log", target}));
    // 2000 distinct attempts with minimum 1 and maximum 2000 leave no room for a gap or a repeat.
    // The distinct uuids show that no record was stored twice under two attempts.
    EXPECT_EQ(Psql(SharedPort(), "busy", "SELECT count(*), count(DISTINCT uuid), count(DISTINCT attempt), "
                                         "min(attempt), max(attempt) FROM check_record"),
              "2000|2000|2000|1|2000\n");
}

TEST(StationLogServer, WhileTheServerIsDownRecordsWaitInTheOutboxAndGoOnceEach)
{
    // A server of this test's own, since it is stopped in the middle.
    const std::string folder = std::string(QUENTAR_LOG_SERVER) + "-stopped";
    // The leading space separates the process id from the folder on the script's command line.
    // Start and resume take it, stop does not.
    const std::string watched = " " + std::to_string(getpid());
    ASSERT_EQ(std::system(("bash " + Script + " start " + folder + watched + " >/dev/null").c_str()), 0);
    // Read after the start and kept for the whole test, so the server has to come back on the same
    // port when it is resumed.
    const std::string port = PortOf(folder);
    const std::string target = Uri(port, "quentar_test");
    const std::string outbox = Fresh("outbox.db");
    std::set<std::string> shown;
    std::map<std::string, int> kept;
    // Exit status 0 is expected with the server down too, because a record in the outbox counts as
    // kept. The lambda returns a value, so it has to use EXPECT: a failing ASSERT would try to
    // return nothing.
    const auto check = [&] {
        const Outcome run = Quentar({"--json", "check", "--min", "-70", "--serial", "SN-Q", "--log", target, "--outbox",
                                     outbox});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<json> lines = Lines(run.out);
        // Guards lines[0] when the output is empty. A check without a record is not lost from
        // sight, since it leaves the totals of 6 and 10 short.
        if (lines.size() == 1 && lines[0].contains("record")) {
            shown.insert(lines[0]["record"]["uuid"].get<std::string>());
            ++kept[lines[0]["record"]["kept"].get<std::string>()];
        }
        return run;
    };
    for (int i = 0; i < 5; ++i)
        check();
    ASSERT_EQ(std::system(("bash " + Script + " stop " + folder).c_str()), 0);
    for (int i = 0; i < 10; ++i) {
        const Outcome queued = check();
        EXPECT_NE(queued.err.find("record queued in " + outbox), std::string::npos) << queued.err;
    }
    // Unlike a check, sync has nothing to fall back on, so with the server down it fails with 69.
    // The waiting records must survive the attempt, as the final count of 16 shows.
    EXPECT_EQ(Quentar({"log", "sync", "--log", target, "--outbox", outbox}).status, 69);
    ASSERT_EQ(std::system(("bash " + Script + " resume " + folder + watched).c_str()), 0);
    // The next check sends what waits before its own record; sync finds the outbox empty then.
    check();
    const Outcome sync = Quentar({"--json", "log", "sync", "--log", target, "--outbox", outbox});
    EXPECT_EQ(sync.status, 0) << sync.err;
    EXPECT_EQ(sync.out, "{\"command\":\"log sync\",\"sent\":0,\"queued\":0}\n");
    // Five checks before the stop and one after the resume went straight to the server; the ten
    // between them were queued.
    EXPECT_EQ(kept["server"], 6);
    EXPECT_EQ(kept["outbox"], 10);

    const std::string counts = Psql(port, "quentar_test", "SELECT count(*), count(DISTINCT uuid) FROM check_record");
    EXPECT_EQ(counts, "16|16\n");
    std::string missing;
    // Looks up each uuid that a check reported, so a failure names the records concerned. Anything
    // but "1" counts as missing, including a double or an error text from psql.
    for (const std::string &uuid : shown)
        if (Psql(port, "quentar_test", "SELECT count(*) FROM check_record WHERE uuid = '" + uuid + "'") != "1\n")
            missing += uuid + " ";
    EXPECT_EQ(missing, "");
    // Oldest first: the attempts follow the checks' own start times.
    EXPECT_EQ(Psql(port, "quentar_test",
                   "SELECT count(*) FROM (SELECT attempt, row_number() OVER (ORDER BY start_utc) AS n "
                   "FROM check_record) ordered WHERE attempt <> n"),
              "0\n");
    EXPECT_EQ(std::system(("bash " + Script + " stop " + folder).c_str()), 0);
}

TEST(StationLogServer, TargetsThatCannotWorkAreRefusedWithOneLine)
{
    const std::string port = SharedPort();
    NewDatabase("newer_schema");
    // Builds by hand the version table of a later program. Version 99 must make the check refuse
    // before it touches anything.
    Psql(port, "newer_schema", "CREATE TABLE quentar_schema (version INTEGER PRIMARY KEY, applied_utc TEXT NOT NULL);"
                               "INSERT INTO quentar_schema VALUES (99, 'later')");
    const std::string outbox = Fresh("never.db");
    const struct {
        const char *name;
        std::string target;
        std::string outbox;
        // 69 stands for a target that is refused. The last row gets 73: its server is merely
        // unreachable, which would normally queue the record, but the outbox lies in a folder that
        // does not exist.
        int status;
        std::string because;
    } rows[] = {
        {"malformed", "postgresql://postgres@127.0.0.1:" + port + "/x?sslmode", outbox, 69, "not a connection string"},
        {"a port that is no number", "postgresql://postgres@127.0.0.1:" + port + "/x?port=abc", outbox, 69,
         "port is not a number"},
        {"an unknown role", Uri(port, "quentar_test", "nobody"), outbox, 69, "role \"nobody\" does not exist"},
        {"no such database", Uri(port, "no_such_database"), outbox, 69, "does not exist"},
        {"a newer schema", Uri(port, "newer_schema"), outbox, 69, "schema version 99 is newer than this program's 1"},
        {"unreachable, the outbox unwritable", "postgresql://postgres@127.0.0.1:1/x", Scratch() + "/missing/outbox.db",
         73, "outbox"},
    };
    for (const auto &row : rows) {
        const Outcome check = Quentar({"check", "--min", "-70", "--serial", "SN", "--log", row.target, "--outbox",
                                       row.outbox});
        EXPECT_EQ(check.status, row.status) << row.name << ": " << check.err;
        EXPECT_EQ(check.out, "") << row.name;
        // One line even where the cause comes from the PostgreSQL library, whose messages can run
        // over several.
        EXPECT_EQ(LineCount(check.err), 1u) << row.name << ": " << check.err;
        EXPECT_NE(check.err.find(row.because), std::string::npos) << row.name << ": " << check.err;
        struct stat info {};
        // A non-zero stat means that the file does not exist. A target that can never work must
        // not fill the outbox with records that could not be sent later.
        EXPECT_NE(stat(outbox.c_str(), &info), 0) << row.name << ": a record was queued";
    }
    // The refused check left the database alone: still one version row, and to_regclass gives NULL
    // for the absent table, which psql prints as an empty line.
    EXPECT_EQ(Psql(port, "newer_schema", "SELECT count(*) FROM quentar_schema; SELECT to_regclass('check_record')"),
              "1\n\n");
}

TEST(StationLogServer, AStationRoleMayInsertAndReadOnly)
{
    const std::string admin = NewDatabase("least_privilege");
    const std::string port = SharedPort();
    // The schema comes from an owner's first check; stations get only what docs/station-log.md grants.
    ASSERT_EQ(Quentar({"check", "--min", "-70", "--serial", "SN-OWNER", "--log", admin}).status, 0);
    // Roles belong to the whole server, so one from an earlier run outlives its dropped database.
    // Both statements travel in one string and thus one transaction: if the drop fails, nothing is
    // created.
    Psql(port, "least_privilege", "DROP ROLE IF EXISTS station_test; CREATE ROLE station_test LOGIN");
    Psql(port, "least_privilege", "GRANT CONNECT ON DATABASE least_privilege TO station_test; "
                                  "GRANT SELECT ON quentar_schema TO station_test; "
                                  "GRANT SELECT, INSERT ON check_record TO station_test");
    const std::string station = Uri(port, "least_privilege", "station_test");
    const Outcome check = Quentar({"check", "--min", "-70", "--serial", "SN-STATION", "--log", station});
    EXPECT_EQ(check.status, 0) << check.err;
    // The owner's record and the station's own, so the role can read what others wrote.
    EXPECT_EQ(Lines(Quentar({"--json", "log", "show", "--log", station}).out).size(), 2u);
    // An allowed UPDATE would print nothing under -q, so finding the error text is what proves the
    // refusal.
    EXPECT_NE(Psql(port, "least_privilege", "UPDATE check_record SET verdict = 'pass'", "station_test")
                  .find("permission denied"),
              std::string::npos);
    EXPECT_NE(Psql(port, "least_privilege", "DELETE FROM check_record", "station_test").find("permission denied"),
              std::string::npos);
    // PostgreSQL will not drop a role that still holds privileges, so these are taken back for the
    // DROP ROLE of a later run.
    Psql(port, "least_privilege", "REVOKE ALL ON check_record, quentar_schema FROM station_test");
    Psql(port, "postgres", "REVOKE ALL ON DATABASE least_privilege FROM station_test");
}

} // namespace
