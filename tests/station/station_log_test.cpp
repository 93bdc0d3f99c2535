// The station log in an SQLite file, through the station program as a sequencer runs it: the record
// read back by `log show` and by sqlite3, many processes at once, killed processes, bad files and
// field values, and nothing changed without a log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <random>
#include <thread>

#include "tests/station/log_test_support.h"

namespace {

using namespace logtest;

// The tests run the program through Quentar on paths from Fresh and look at the result from two
// sides: the exit status and text in the Outcome, and the log file itself. The file is read by the
// program's own log commands and, through Sqlite, by the separate sqlite3 shell, so a mistake the
// program makes both in writing and in reading still shows. Sqlite folds standard error into its
// result, so an SQL error turns up in the failed comparison. Later tests add processes that write
// at once and processes that are killed.
std::string Sqlite(const std::string &file, const std::string &sql)
{
    return Shell("sqlite3 -batch " + Quoted(file) + " " + Quoted(sql) + " 2>&1");
}

TEST(StationLogFile, ACheckLeavesOneRecordWithEveryField)
{
    const std::string file = Fresh("station.db");
    const Outcome check = Quentar(CheckWithEveryField(file));
    ASSERT_EQ(check.status, 0) << check.err;
    const std::vector<json> result = Lines(check.out);
    ASSERT_EQ(result.size(), 1u) << check.out;
    // The uuid printed by the check ties both read-backs below to this very record.
    const std::string uuid = result[0]["record"]["uuid"];
    EXPECT_EQ(result[0]["record"]["kept"], "file");

    const Outcome show = Quentar({"--json", "log", "show", "--log", file});
    ASSERT_EQ(show.status, 0) << show.err;
    const std::vector<json> records = Lines(show.out);
    ASSERT_EQ(records.size(), 1u) << show.out;
    // An empty string means no fault was found, so a failure prints what differs.
    EXPECT_EQ(EveryFieldFault(records[0], uuid), "");

    // The window count is taken after WHERE, so the leading 1 says that the uuid matches a single
    // row. sqlite3 parts the columns with "|" and ends the row with a newline, hence the form of
    // the expected text.
    EXPECT_EQ(Sqlite(file, "SELECT count(*) OVER (), serial, part, station, line, operator, fixture, cable, purpose, "
                           "antenna0_dbm, antenna1_dbm, verdict FROM check_record WHERE uuid = '" + uuid + "'"),
              "1|SN-0001|PN-77|ST-3|L2|Ada|FX-9|CB-12|golden|-57|-64|pass\n");
    // WAL mode is stored in the database file, so another process that opens it later sees it too.
    EXPECT_EQ(Sqlite(file, "PRAGMA journal_mode"), "wal\n");
    EXPECT_EQ(Sqlite(file, "SELECT max(version) FROM quentar_schema"), "2\n");
}

TEST(StationLogFile, TheRecordIsNamedWhereTheVerdictIsShown)
{
    const std::string file = Fresh("station.db");
    // With a minimum of -60, antenna 0 at -57 passes and antenna 1 at -64 is 4 dB short, which
    // gives the failing status 1.
    const Outcome check = Quentar({"check", "--min", "-60", "--serial", "SN", "--log", file});
    EXPECT_EQ(check.status, 1);
    const std::string uuid = Sqlite(file, "SELECT uuid FROM check_record");
    // The uuid read back ends in the newline sqlite3 prints, and substr drops that last character
    // before the uuid goes into the expected line.
    EXPECT_EQ(check.out, "antenna 0: -57 dBm\nantenna 1: -64 dBm\nFAIL: antenna 1: -64 dBm is 4 dB below -60 dBm\n"
                         "record " + uuid.substr(0, uuid.size() - 1) + ": kept in the log\n");
    // The record holds the short code of the reason, not the sentence shown to the operator.
    EXPECT_EQ(Sqlite(file, "SELECT verdict, reasons FROM check_record"), "fail|below_min\n");
}

TEST(StationLogFile, TheLimitsFileAndAnUntrustedVerdictAreKept)
{
    const std::string file = Fresh("limits.db");
    // The two literals are joined at compile time, so QUENTAR_EXAMPLES has to be a string literal.
    const std::string limits = QUENTAR_EXAMPLES "/../limits/antenna-check.json";
    const Outcome check = Quentar({"--json", "check", "--limits", limits, "--serial", "SN-L", "--log", file});
    ASSERT_EQ(check.status, 0) << check.err;
    // at(0) throws when nothing was printed, which fails the test instead of reading past the end
    // of the vector.
    const json judged = Lines(check.out).at(0);
    const json kept = Lines(Quentar({"--json", "log", "show", "--log", file}).out).at(0);
    EXPECT_EQ(kept["limits_file"], judged["limits_file"]["path"]);
    EXPECT_EQ(kept["limits_sha256"], judged["limits_file"]["sha256"]);
    EXPECT_EQ(kept["limits_sha256"].get<std::string>().size(), 64u);
    // One comparison covers six limits. The nullptr entries are JSON null: a limit without a value
    // is kept as null and cannot be mistaken for 0 dBm.
    EXPECT_EQ((std::vector<json>{kept["min_dbm"], kept["max_dbm"], kept["max_imbalance_db"], kept["antenna0_min_dbm"],
                                 kept["antenna1_min_dbm"], kept["antenna1_max_dbm"]}),
              (std::vector<json>{-70, -25, 10, nullptr, -75, nullptr}));

    // A check that ends without a usable verdict still leaves a record, here with status 3 and the
    // verdict "invalid". It goes into the same file as the first one, so the read-back below picks
    // it out by its serial.
    const Outcome refused = Quentar({"--json", "--scenario", QUENTAR_EXAMPLES "/driver-refuses-selection.json", "check",
                                     "--min", "-70", "--serial", "SN-I", "--log", file});
    EXPECT_EQ(refused.status, 3) << refused.err;
    const json invalid = Lines(Quentar({"--json", "log", "show", "--log", file, "--serial", "SN-I"}).out).at(0);
    EXPECT_EQ(invalid["verdict"], "invalid");
    const json printed = Lines(refused.out).at(0);
    // The printed reasons are objects, while the record keeps only their codes, in the same order.
    // The codes are collected here so that the two can be compared as one JSON array.
    std::vector<std::string> codes;
    for (const json &reason : printed["reasons"])
        codes.push_back(reason["code"]);
    EXPECT_EQ(invalid["reasons"], json(codes));
}

TEST(StationLogFile, ValuesComeBackExactly)
{
    for (const ExactValue &row : ExactValues()) {
        // Each row needs a log of its own, because the size check below expects exactly one
        // record.
        const std::string file = Fresh("exact.db");
        const Outcome check = Quentar({"check", "--min", "-70", "--serial", row.value, "--operator", row.value,
                                   "--log", file});
        ASSERT_EQ(check.status, 0) << row.name << ": " << check.err;
        const std::vector<json> records = Lines(Quentar({"--json", "log", "show", "--log", file}).out);
        ASSERT_EQ(records.size(), 1u) << row.name;
        EXPECT_EQ(records[0]["serial"], row.value) << row.name;
        EXPECT_EQ(records[0]["operator"], row.value) << row.name;
        // The CSV keeps it too, quoted as RFC 4180 says.
        const Outcome csv = Quentar({"log", "export", "--csv", "--log", file});
        // Builds the quoted form of the value: an opening quote, then the text with each inner
        // quote doubled. The closing quote is added in the comparison, so a"b is looked for as
        // "a""b".
        std::string quoted = "\"";
        for (const char c : row.value)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        // A value without comma, quote, CR or LF is expected bare, any other in quotes.
        const bool plain = row.value.find_first_of(",\"\r\n") == std::string::npos;
        // The commas on both sides make sure that a whole field matches and not a part of a longer
        // one.
        EXPECT_NE(csv.out.find("," + (plain ? row.value : quoted + "\"") + ","), std::string::npos) << row.name;
    }
}

TEST(StationLogFile, ValuesOverTheLimitsAreRefusedBeforeAnythingRuns)
{
    const struct {
        const char *name;
        // The first value ends in 0xE9, a byte that opens a three-byte UTF-8 sequence, with
        // nothing after it. The second is 65537 bytes long, one more than the limit of 65536.
        std::string value;
        std::string err;
    } rows[] = {
        {"not UTF-8", "caf\xe9", "quentar: check: operator is not UTF-8 text\n"},
        {"over 64 KiB", std::string(65537, 'x'),
         "quentar: check: operator is 65537 bytes, over the 65536 a record field may hold\n"},
    };
    for (const auto &row : rows) {
        const std::string file = Fresh("refused.db");
        const Outcome check = Quentar({"check", "--min", "-70", "--serial", "SN", "--operator", row.value, "--log", file});
        // 64 is EX_USAGE of sysexits.h: the value is treated as a mistake in the command line.
        EXPECT_EQ(check.status, 64) << row.name;
        EXPECT_EQ(check.out, "") << row.name;
        EXPECT_EQ(check.err, row.err) << row.name;
        // stat fails when the path does not exist, so a result other than 0 shows that the refusal
        // came before the log was created.
        struct stat info {};
        EXPECT_NE(stat(file.c_str(), &info), 0) << row.name << ": a file was made";
    }
}

TEST(StationLogFile, BadFilesAreRefusedAndLeftAsTheyAre)
{
    const std::string folder = Fresh("folder");
    mkdir(folder.c_str(), 0700);
    const std::string text = Fresh("notes.txt");
    WriteFile(text, "this is not a database\n");
    const std::string newer = Fresh("newer.db");
    // This is a real database with the program's own version table, so only the number 99 can be
    // the cause of the refusal.
    Sqlite(newer, "CREATE TABLE quentar_schema (version INTEGER PRIMARY KEY, applied_utc TEXT NOT NULL); "
                  "INSERT INTO quentar_schema VALUES (99, 'later')");
    const std::string other = Fresh("other.db");
    // A sound SQLite file that lacks the quentar_schema table.
    Sqlite(other, "CREATE TABLE parts (id TEXT)");
    const struct {
        const char *name;
        std::string path;
        std::string because; // in the one line on standard error
    } rows[] = {
        {"a folder", folder, "is a folder"},
        {"in no folder", ScratchFolder() + "/missing/station.db", "cannot open"},
        {"not SQLite", text, "not a station log"},
        {"a newer schema", newer, "schema version 99 is newer than this program's 2"},
        {"another program's database", other, "holds no station log"},
    };
    for (const auto &row : rows) {
        // Whole contents are compared, since even a mere switch to WAL mode rewrites bytes in the
        // header of an SQLite file.
        const std::string before = ReadWhole(row.path);
        const Outcome check = Quentar({"check", "--min", "-70", "--serial", "SN", "--log", row.path});
        // 73 is EX_CANTCREAT. Standard output has to stay empty, so no verdict is shown that could
        // not be recorded.
        EXPECT_EQ(check.status, 73) << row.name << ": " << check.err;
        EXPECT_EQ(check.out, "") << row.name;
        EXPECT_EQ(LineCount(check.err), 1u) << row.name << ": " << check.err;
        EXPECT_NE(check.err.find(row.because), std::string::npos) << row.name << ": " << check.err;
        EXPECT_EQ(ReadWhole(row.path), before) << row.name << ": altered";
        const Outcome show = Quentar({"log", "show", "--log", row.path});
        EXPECT_NE(show.status, 0) << row.name;
        EXPECT_EQ(ReadWhole(row.path), before) << row.name << ": altered by log show";
    }
    // A check creates a log that does not exist yet, but showing one has nothing to read and ends
    // with 66, EX_NOINPUT.
    const Outcome missing = Quentar({"log", "show", "--log", ScratchFolder() + "/none.db"});
    EXPECT_EQ(missing.status, 66);
}

TEST(StationLogFile, ACheckWithoutALogIsAsBefore)
{
    const Outcome plain = Quentar({"--json", "check", "--min", "-70"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out.find("record"), std::string::npos) << plain.out;
    const Outcome serial = Quentar({"--json", "check", "--min", "-70", "--serial", "SN"});
    // Without a log, --serial must not change a single byte of the output.
    EXPECT_EQ(serial.out, plain.out);
    EXPECT_EQ(serial.err, "");
    // A log needs a serial to file the record under.
    const Outcome unnamed = Quentar({"check", "--min", "-70", "--log", Fresh("unnamed.db")});
    EXPECT_EQ(unnamed.status, 64);
    EXPECT_EQ(unnamed.err, "quentar: check: a record needs the unit's --serial\n");
    // QUENTAR_LOG stands for --log.
    const std::string file = Fresh("environment.db");
    // The second argument adds to the program's environment. The count below proves that the
    // record went to the file named there.
    EXPECT_EQ(Quentar({"check", "--min", "-70", "--serial", "SN"}, {"QUENTAR_LOG=" + file}).status, 0);
    EXPECT_EQ(Sqlite(file, "SELECT count(*) FROM check_record"), "1\n");
}

TEST(StationLogFile, ShowFiltersAndExports)
{
    const std::string file = Fresh("filters.db");
    // Attempts are counted for each pair of serial and station: the second check of A at S1 is
    // attempt 2, while its check at S2 below starts again at 1.
    for (const auto &[serial, min] : std::vector<std::pair<std::string, std::string>>{{"A", "-70"}, {"B", "-60"}, {"A", "-60"}})
        Quentar({"check", "--min", min, "--serial", serial, "--station", "S1", "--log", file});
    Quentar({"check", "--min", "-70", "--serial", "A", "--station", "S2", "--log", file});
    const struct {
        const char *name;
        std::vector<std::string> filter;
        std::vector<std::string> expected; // serial/station/attempt/verdict, oldest first
    } rows[] = {
        {"all", {}, {"A/S1/1/pass", "B/S1/1/fail", "A/S1/2/fail", "A/S2/1/pass"}},
        {"serial", {"--serial", "A"}, {"A/S1/1/pass", "A/S1/2/fail", "A/S2/1/pass"}},
        {"station", {"--station", "S2"}, {"A/S2/1/pass"}},
        {"verdict", {"--verdict", "fail"}, {"B/S1/1/fail", "A/S1/2/fail"}},
        {"since the future", {"--since", "2999-01-01"}, {}},
        {"until the past", {"--until", "2000-01-01T00:00:00Z"}, {}},
        {"since the past", {"--since", "2000-01-01", "--serial", "B"}, {"B/S1/1/fail"}},
    };
    for (const auto &row : rows) {
        std::vector<std::string> arguments{"--json", "log", "show", "--log", file};
        arguments.insert(arguments.end(), row.filter.begin(), row.filter.end());
        const Outcome show = Quentar(arguments);
        // A filter that matches nothing is no error: the two rows with an empty list also expect
        // status 0.
        EXPECT_EQ(show.status, 0) << row.name << ": " << show.err;
        std::vector<std::string> got;
        for (const json &record : Lines(show.out))
            got.push_back(record["serial"].get<std::string>() + "/" + record["station"].get<std::string>() + "/" +
                          std::to_string(record["attempt"].get<int>()) + "/" + record["verdict"].get<std::string>());
        EXPECT_EQ(got, row.expected) << row.name;
    }
    EXPECT_EQ(Quentar({"log", "show", "--log", file, "--since", "yesterday"}).status, 64);
    const Outcome csv = Quentar({"log", "export", "--csv", "--log", file, "--serial", "B"});
    EXPECT_EQ(csv.status, 0);
    // The header line and the one record of B.
    EXPECT_EQ(LineCount(csv.out), 2u) << csv.out;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(csv.out.rfind("uuid,serial,part,station,", 0), 0u) << csv.out;
    // Columns without a value stay as empty fields, and the row ends in CR LF.
    EXPECT_NE(csv.out.find(",fail,below_min,,,,\r\n"), std::string::npos) << csv.out;
}

TEST(StationLogFile, EightProcessesAtOnceLoseNothingAndDoubleNothing)
{
    const std::string file = Fresh("busy.db");
    // 8 times 250 checks make the 2000 records expected below. All share one serial, so they
    // compete for the same attempt numbers.
    ASSERT_EQ(RunAtOnce(8, 250, {"check", "--min", "-70", "--serial", "SN-SHARED", "--log", file}), "");
    // 2000 distinct attempts between 1 and 2000 leave no room for a gap or a double, so taking the
    // number and storing the record must act as one step.
    EXPECT_EQ(Sqlite(file, "SELECT count(*), count(DISTINCT uuid), count(DISTINCT attempt), min(attempt), "
                           "max(attempt) FROM check_record"),
              "2000|2000|2000|1|2000\n");
    EXPECT_EQ(Sqlite(file, "PRAGMA integrity_check"), "ok\n");
}

// Checks of several processes that open a log file nobody has made yet all keep their records: the
// first change to WAL must not turn the others away with "database is locked".
TEST(StationLogFile, ChecksThatMakeOneNewFileAtOnceAllKeepTheirRecords)
{
    // The file is new only once, so each round starts with a fresh one to give the race another
    // chance.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string file = Fresh("new.db");
        ASSERT_EQ(RunAtOnce(12, 1, {"check", "--min", "-70", "--serial", "SN-NEW", "--log", file}), "");
        EXPECT_EQ(Sqlite(file, "SELECT count(*) FROM check_record"), "12\n");
    }
}

TEST(StationLogFile, KilledAtAnyMomentEveryShownVerdictIsKept)
{
    const std::string file = Fresh("killed.db");
    // The moments span a whole check as long as one takes on this machine now, and a little after.
    const auto started = std::chrono::steady_clock::now();
    // These runs also create the log, so the killed ones below meet a file that is already set up.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Quentar({"check", "--min", "-70", "--serial", "SN-0", "--log", file}).status, 0);
    const auto checkUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count() / 3;
    // The fixed seed repeats the same random sequence, though the delays still scale with the
    // measured time.
    std::mt19937 random(20261218);
    // The range ends at one and a half times the mean: if a check takes 40 ms, the delays run from
    // 0 to 60 ms, so some runs are cut short and others finish.
    std::uniform_int_distribution<long long> delayUs(0, checkUs * 3 / 2);
    std::set<std::string> shown;
    int killed = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string out = Fresh("killed-out");
        const pid_t child = Start({"--json", "check", "--min", "-70", "--serial", "SN-K", "--log", file}, out, "/dev/null");
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        kill(child, SIGKILL);
        // Finish reports death by a signal as the negated signal number. A run that ended before
        // the kill is not counted.
        killed += Finish(child) == -SIGKILL ? 1 : 0;
        const std::vector<json> lines = Lines(ReadWhole(out));
        // A killed run may have printed nothing, and only a verdict that was really shown obliges
        // the log to hold its record.
        if (lines.size() == 1 && lines[0].is_object() && lines[0].contains("record"))
            shown.insert(lines[0]["record"]["uuid"].get<std::string>());
        std::remove(out.c_str());
    }
    EXPECT_GT(killed, 0) << "no run was killed: the test proves nothing";
    EXPECT_GT(shown.size(), 0u) << "every run was killed before its verdict: the test proves little";
    EXPECT_EQ(Sqlite(file, "PRAGMA integrity_check"), "ok\n");
    // The rule goes one way only: a run killed after storing its record but before printing leaves
    // a record nobody saw, which is allowed and not looked for.
    std::string missing;
    for (const std::string &uuid : shown)
        if (Sqlite(file, "SELECT count(*) FROM check_record WHERE uuid = '" + uuid + "'") != "1\n")
            missing += uuid + " ";
    EXPECT_EQ(missing, "") << "records of shown verdicts missing";
    const Outcome show = Quentar({"--json", "log", "show", "--log", file});
    EXPECT_EQ(show.status, 0) << show.err;
}

} // namespace
