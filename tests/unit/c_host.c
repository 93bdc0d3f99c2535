/* A host written in C: the public header compiles as C and the library links and runs from it. On
 * a machine without a supported adapter (the no-adapter scenario) the result stays as the host left it. */
#include <stdio.h>

#include "quentar.h"

int main(void)
{
    int result = 0x5eed;
    const int returned = GetAntRSSI(0, &result);
    if (returned != 1 || result != 0x5eed) {
        printf("GetAntRSSI: expected 1 and 0x5eed untouched, got %d and %#x\n", returned, (unsigned)result);
        return 1;
    }
    if (Wlan_Connect(NULL) != 0) {
        printf("Wlan_Connect(NULL): expected 0\n");
        return 1;
    }
    return 0;
}
