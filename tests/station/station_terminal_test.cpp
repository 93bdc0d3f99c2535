// The station program on a terminal: a progress line on standard error while the library works,
// and the live chart of `monitor` redrawn in place; neither in JSON mode nor on a channel that is
// not a terminal. A channel a row puts on a terminal is a pseudo-terminal in raw mode, so what
// the test reads is what the program wrote.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>

#include "run_tool.h"

namespace {

// One of the child's output channels: a pseudo-terminal, or a file.
struct Channel {
    // Set before Open is called, which makes a pseudo-terminal only when this is true.
    bool terminal = false;
    std::string file;
    // -1 means not open. The master goes back to -1 once its output has been read to the end.
    int master = -1, slave = -1;
    std::string text;
};

// Prepares the channel before the fork, so that parent and child share the pseudo-terminal. A
// plain file is only noted here and opened later in the child.
bool Open(Channel *channel, const std::string &file)
{
    channel->file = file;
    if (!channel->terminal)
        return true;
    termios raw{};
    // Raw mode turns off output processing. Otherwise the terminal would turn each "\n" into
    // "\r\n", and the expected texts would not match.
    cfmakeraw(&raw);
    return openpty(&channel->master, &channel->slave, nullptr, &raw, nullptr) == 0;
}

void AttachInChild(const Channel &channel, int fd)
{
    // The master is the parent's side; the child needs only the slave.
    if (channel.terminal)
        close(channel.master);
    dup2(channel.terminal ? channel.slave : open(channel.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), fd);
}

// Limits each wait for further output, not the whole run.
constexpr int ReadTimeoutMs = 20000;

// Reads the terminals until the program has closed them (the master then reads EIO).
void ReadTerminals(std::vector<Channel *> channels)
{
    for (Channel *channel : channels) {
        // The parent's copy of the slave has to go, and only after the fork: while any copy is
        // open, the master reports no end, and the loop would run into the timeout.
        if (channel->terminal)
            close(channel->slave);
    }
    for (;;) {
        std::vector<pollfd> open;
        // Runs parallel to the poll list, so that entry i tells which channel the descriptor
        // belongs to.
        std::vector<Channel *> owners;
        for (Channel *channel : channels) {
            if (channel->terminal && channel->master >= 0) {
                open.push_back(pollfd{channel->master, POLLIN, 0});
                owners.push_back(channel);
            }
        }
        if (open.empty() || poll(open.data(), open.size(), ReadTimeoutMs) <= 0)
            break;
        for (std::size_t i = 0; i < open.size(); ++i) {
            // Any event counts, not just POLLIN: a hangup arrives as POLLHUP, and the read below
            // has to meet it to find the end.
            if (open[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(open[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                owners[i]->text.append(buffer, static_cast<std::size_t>(got));
            } else {
                // End of file and EIO are handled alike. Setting the master to -1 keeps it out of
                // the next poll list, and the loop ends when that list is empty.
                close(owners[i]->master);
                owners[i]->master = -1;
            }
        }
    }
    for (Channel *channel : channels) {
        // A master still open here means that poll failed or timed out.
        if (channel->terminal && channel->master >= 0)
            close(channel->master);
        if (!channel->terminal)
            channel->text = ReadWhole(channel->file);
    }
}

// At least one channel has to be a terminal, as in each row below: the end of a terminal is what
// holds back the reading of a file until the program has finished with it.
ToolRun RunOnTerminals(const std::vector<std::string> &arguments, bool outTerminal, bool errTerminal)
{
    Channel out, err;
    out.terminal = outTerminal;
    err.terminal = errTerminal;
    ToolRun run;
    if (!Open(&out, ScratchFolder() + "/stdout") || !Open(&err, ScratchFolder() + "/stderr"))
        return run;
    const pid_t child = fork();
    if (child == 0) {
        AttachInChild(out, STDOUT_FILENO);
        AttachInChild(err, STDERR_FILENO);
        SetChildEnvironment({});
        ExecTool(arguments);
    }
    // Reading comes before waitpid, because a terminal buffers only a limited amount. A program
    // blocked on a full buffer would never exit, and the wait would not return.
    ReadTerminals({&out, &err});
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = out.text;
    run.err = err.text;
    return run;
}

// A progress line is written from the left edge with the rest of the line cleared, then wiped by a
// second return and clear. Nothing of it stays on the screen, and no newline is printed.
std::string Progress(const std::string &text)
{
    return "\r" + text + "...\x1b[K\r\x1b[K";
}

const std::string LaptopAntennas = "antenna 0: -57 dBm\nantenna 1: -64 dBm\n";
// Compared byte for byte, so the spelling has to stay as the library prints it.
const std::string LibraryConnectLines = "check for connection...Disconnected\nIscconect AP return value: 1\n"
                                        "check for connection...Connected\nIscconect AP return value: 0\n";
const std::string Atheros002A =
    "PCI#VEN_168C&DEV_002A&SUBSYS_3A6F1A3B&REV_01#4&2b8e0c1f&0&00E1#{ad498944-762f-11d0-8dcb-00c04fc3358c}";
// Built from Atheros002A when the program starts. Globals of one file are set up in the order they
// are written, so that string has to stay above this one.
const std::string LaptopStatus = "devices of vendor 0x168C:\n  0x002A supported  opens         <- measured  " +
                                 Atheros002A + "\nadapter: device 0x002A, " + Atheros002A +
                                 "\nwireless interfaces:\n  6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f  disconnected  "
                                 "Atheros AR9280 Wireless Network Adapter\n";
// The scale spans the 20 cells of the bar from -100 to -20 dBm, 4 dB to a cell. A level of -57
// lies 43 dB up, or 10.75 cells, and is drawn as 11 marks.
const std::string ScaleLine = "\r           -100         -20 dBm\x1b[K\n";

TEST(StationTerminal, ProgressLineAndChartOnlyOnATerminal)
{
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        // The chart depends on standard output being a terminal, the progress line on standard
        // error. For connect both count: its progress line is left out when the library's lines
        // already reach the terminal.
        bool outTerminal, errTerminal;
        // In the chart row, "\x1b[3A" moves the cursor up three lines, over the heading, the one
        // antenna and the scale, so the second measurement overwrites the first.
        std::string out, err;
    } rows[] = {
        {"rssi", {"rssi"}, false, true, LaptopAntennas,
         Progress("measuring antenna 0") + Progress("measuring antenna 1")},
        {"rssi, both on a terminal", {"rssi", "--antenna", "1"}, true, true, "antenna 1: -64 dBm\n",
         Progress("measuring antenna 1")},
        {"rssi in JSON mode", {"--json", "rssi", "--antenna", "0"}, true, true,
         "{\"command\":\"rssi\",\"antenna\":0,\"adapter_found\":true,\"rssi_dbm\":-57}\n", ""},
        {"check", {"check", "--min", "-70"}, false, true, LaptopAntennas + "PASS\n",
         Progress("asking the adapter's driver") + Progress("measuring antenna 0") + Progress("measuring antenna 1")},
        {"diagnose", {"diagnose"}, false, true,
         "adapter: device 0x002A, " + Atheros002A + "\nquery OID 0xFF100018: accepted, 56 of 56 bytes, chains 38 and 31"
         "\nconclusion: the driver accepts every request of the measurement and answers it in full\n",
         Progress("asking the adapter's driver")},
        {"status", {"status"}, false, true, LaptopStatus, Progress("looking for adapters and interfaces")},
        {"connect, its lines in a file", {"connect", "QUENTAR-TEST"}, false, true,
         LibraryConnectLines + "connected to QUENTAR-TEST\n", Progress("connecting to QUENTAR-TEST")},
        // The library's own lines on the terminal are the progress.
        {"connect, its lines on the terminal", {"connect", "QUENTAR-TEST"}, true, true,
         LibraryConnectLines + "connected to QUENTAR-TEST\n", ""},
        {"connect in JSON mode", {"--json", "connect", "QUENTAR-TEST"}, true, true,
         "{\"command\":\"connect\",\"network\":\"QUENTAR-TEST\",\"connected\":true,\"returned\":1}\n",
         LibraryConnectLines},
        {"disconnect", {"disconnect"}, false, true, "disconnect requested\n", Progress("disconnecting")},
        {"monitor, the chart redrawn in place", {"monitor", "--antenna", "0", "--count", "2"}, true, false,
         "\rmeasurement 1 at 0.5 s (Ctrl-C stops)\x1b[K\n"
         "\rantenna 0 [###########.........]  -57 dBm    min  -57  max  -57  =\x1b[K\n" +
             ScaleLine +
             "\x1b[3A"
             "\rmeasurement 2 at 0.9 s (Ctrl-C stops)\x1b[K\n"
             "\rantenna 0 [###########.........]  -57 dBm    min  -57  max  -57  ==\x1b[K\n" +
             ScaleLine,
         ""},
        {"monitor, lines in a file", {"monitor", "--antenna", "1", "--count", "2"}, false, true,
         "1 0.45 s  antenna 1: -64 dBm\n2 0.90 s  antenna 1: -64 dBm\n",
         Progress("measuring antenna 1") + Progress("measuring antenna 1")},
        {"monitor in JSON mode", {"--json", "monitor", "--antenna", "1", "--count", "1"}, true, true,
         "{\"command\":\"monitor\",\"index\":1,\"elapsed_s\":0.45,"
         "\"antennas\":[{\"antenna\":1,\"adapter_found\":true,\"rssi_dbm\":-64}]}\n",
         ""},
    };
    for (const auto &row : rows) {
        const ToolRun run = RunOnTerminals(row.arguments, row.outTerminal, row.errTerminal);
        EXPECT_EQ(run.status, 0) << row.name << ": " << run.err;
        EXPECT_EQ(run.out, row.out) << row.name << ": standard output";
        EXPECT_EQ(run.err, row.err) << row.name << ": standard error";
    }
}

} // namespace
