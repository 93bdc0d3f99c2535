/*
 * Keeps the platform calls in one list that Record appends to and the query functions filter by
 * operation. Except for Calls, which exposes the list itself, the queries return copies or sums
 * that later calls do not change.
 */
#include "sim/native/call_log.h"

#include <cstdio>

#include "sim/native/environment_machine.h"

namespace sim {

namespace {

std::size_t latestOnly = 0;

// Created on first use, so a call recorded during static initialisation finds the list ready.
std::vector<Call> &Log()
{
    static std::vector<Call> log;
    return log;
}

std::string Join(Op op)
{
    std::string text;
    for (const Call &call : Log()) {
        if (call.op == op)
            text += call.text;
    }
    return text;
}

} // namespace

// The table is indexed by the enum's value and must keep its order: the shared operation list
// first, then the two text channels.
const char *OpName(Op op)
{
    static const char *const names[] = {
#define QUENTAR_OP_NAME(module, result, name, parameters, arguments) #name,
        QUENTAR_PLATFORM_OPERATIONS(QUENTAR_OP_NAME)
#undef QUENTAR_OP_NAME
        "stdout",
        "stderr",
    };
    return names[static_cast<int>(op)];
}

// The reference is to the live log; elements obtained through it may become invalid at the next
// Record.
const std::vector<Call> &Calls()
{
    return Log();
}

std::vector<Call> CallsOf(Op op)
{
    std::vector<Call> calls;
    for (const Call &call : Log()) {
        if (call.op == op)
            calls.push_back(call);
    }
    return calls;
}

std::size_t CountOf(Op op)
{
    std::size_t count = 0;
    for (const Call &call : Log())
        count += call.op == op;
    return count;
}

std::string StandardOutputText()
{
    return Join(Op::StandardOutput);
}

std::string StandardErrorText()
{
    return Join(Op::StandardError);
}

std::vector<std::string> DebugLines()
{
    std::vector<std::string> lines;
    for (const Call &call : Log()) {
        if (call.op == Op::OutputDebugStringA)
            lines.push_back(call.text);
    }
    return lines;
}

std::vector<std::uint32_t> Waits()
{
    std::vector<std::uint32_t> waits;
    for (const Call &call : Log()) {
        if (call.op == Op::Sleep)
            waits.push_back(call.code);
    }
    return waits;
}

// Summed in 64 bits, so many long waits do not wrap.
std::uint64_t TotalWait()
{
    std::uint64_t total = 0;
    for (const std::uint32_t wait : Waits())
        total += wait;
    return total;
}

void KeepLatestCalls(std::size_t count)
{
    latestOnly = count;
}

// A Sleep of 1500 reads "Sleep 0x000005DC"; input bytes and quoted text follow where present.
std::string Describe(const std::vector<Call> &calls)
{
    std::string text;
    char number[32];
    for (const Call &call : calls) {
        text += OpName(call.op);
        if (call.op == Op::DeviceIoControl || call.op == Op::Sleep) {
            std::snprintf(number, sizeof number, " 0x%08X", call.code);
            text += number;
        }
        for (const std::uint8_t byte : call.input) {
            std::snprintf(number, sizeof number, " %02X", byte);
            text += number;
        }
        if (!call.text.empty())
            text += " \"" + call.text + "\"";
        text += '\n';
    }
    return text;
}

namespace detail {

void Record(Call call)
{
    // Comes first because choosing the machine may set the limit tested next.
    ChooseHostMachine();
    // The log is emptied, not trimmed: with a limit of 4096, the next call becomes its only entry.
    if (latestOnly != 0 && Log().size() >= latestOnly)
        Log().clear();
    Log().push_back(std::move(call));
}

void ClearLog()
{
    Log().clear();
    latestOnly = 0;
}

} // namespace detail

} // namespace sim
