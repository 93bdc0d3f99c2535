/*
 * Reads one antenna's level through the library, words the result as a line of text, and maps the
 * antenna option to the antennas to measure.
 */
#include "station/measure.h"

namespace station {

Reading Measure(const Library &library, int antenna)
{
    std::int32_t value = NoAdapterSentinel;
    library.GetAntRSSI(static_cast<unsigned short>(antenna), &value);
    Reading reading;
    reading.antenna = antenna;
    reading.found = value != NoAdapterSentinel;
    reading.dbm = reading.found ? value : 0;
    return reading;
}

std::string Describe(const Reading &reading)
{
    return "antenna " + std::to_string(reading.antenna) + ": " +
           (reading.found ? std::to_string(reading.dbm) + " dBm" : std::string("no supported adapter"));
}

std::vector<int> AntennasOf(const std::string &choice)
{
    if (choice == "0")
        return {0};
    if (choice == "1")
        return {1};
    // Every choice other than "0" and "1" gives both antennas.
    return {0, 1};
}

} // namespace station
