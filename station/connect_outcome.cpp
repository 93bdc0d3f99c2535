/*
 * Explains how a connection attempt ended by surveying the wireless interfaces after it and naming
 * the first cause that fits.
 */
#include "station/connect_outcome.h"

#include "src/wlan/command.h"

namespace station {

ConnectOutcome ExplainConnect(bool connected)
{
    StatusReport report;
    SurveyInterfaces(&report);
    ConnectOutcome outcome;
    // The last interface listed is taken as the one used, also on success.
    if (!report.interfaces.empty())
        outcome.used = report.interfaces.back();
    if (connected)
        return outcome;
    // The service's error goes first: with it, an empty list does not prove that there is no
    // interface.
    if (report.wlanError) {
        outcome.wlanError = report.wlanError;
        const bool stopped = *report.wlanError == ERROR_SERVICE_NOT_ACTIVE;
        outcome.code = stopped ? "service_not_running" : "service_error";
        outcome.text = std::string(stopped ? "the wireless LAN service is not running"
                                           : "the wireless LAN service cannot be asked") +
                       " (error " + std::to_string(*report.wlanError) + ")";
    } else if (!outcome.used) {
        outcome.code = "no_interface";
        outcome.text = "the wireless LAN service lists no wireless interface";
    } else {
        // Reached only with `used` filled, which RunConnect relies on.
        outcome.code = "not_connected";
        outcome.text = "the interface " + outcome.used->description + " is " + StateName(outcome.used->state);
    }
    return outcome;
}

} // namespace station
