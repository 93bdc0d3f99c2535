/*
 * Finds the control functions of the simulated wireless LAN library in the copy already loaded
 * into this process, and records whether the handles and memory it gave out have come back.
 * FindService has to return true before its struct goes to CheckServiceGaveBack, which calls
 * through the account pointer without testing it.
 */
#include "tests/wine/simulated_service.h"

#include "tests/wine/library.h"

bool FindService(SimulatedService *service, std::string *why)
{
    // GetModuleHandleA adds no reference, so the functions resolved here can be called only while
    // something else keeps the DLL loaded.
    HMODULE module = GetModuleHandleA("wlanapi.dll");
    if (module == nullptr) {
        *why = "wlanapi.dll is not loaded";
        return false;
    }
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    service->load =
        quentar_dll::Resolve<wlancontrol::LoadScenarioFunction>(module, wlancontrol::LoadScenarioName);
    service->account = quentar_dll::Resolve<wlancontrol::AccountFunction>(module, wlancontrol::AccountName);
    service->calls = quentar_dll::Resolve<wlancontrol::CallsFunction>(module, wlancontrol::CallsName);
    service->state = quentar_dll::Resolve<wlancontrol::StateFunction>(module, wlancontrol::StateName);
    if (service->load == nullptr || service->account == nullptr || service->calls == nullptr ||
        service->state == nullptr) {
        *why = "the loaded wlanapi.dll is not the simulated one: " + std::string(path, length);
        return false;
    }
    return true;
}

void CheckServiceGaveBack(Case &c, const SimulatedService &service, const std::string &when)
{
    wlansim::Accounting account;
    service.account(&account);
    c.Equal(when + "client handles open", 0, account.handlesOpen);
    c.Equal(when + "API memory outstanding", 0, account.memoryOutstanding);
    c.Equal(when + "bad wireless LAN releases", 0, account.badReleases);
}
