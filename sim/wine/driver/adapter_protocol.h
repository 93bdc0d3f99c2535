/* What the simulated adapter driver and the conformance host agree on: the values of the
 * driver's service key, the layout of scripted answers and the request log the host reads back.
 * Plain C: the driver is built without the C++ runtime. */
#ifndef QUENTAR_WIN_ADAPTER_PROTOCOL_H
#define QUENTAR_WIN_ADAPTER_PROTOCOL_H

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#endif

/* Values of the service key (HKLM\System\CurrentControlSet\Services\<service>). */
#define ADAPTER_VALUE_DEVICE_ID L"DeviceId"       /* REG_DWORD: the PCI device id */
#define ADAPTER_VALUE_DOS_NAME L"DosName"         /* REG_SZ: the name in the MS-DOS device list */
#define ADAPTER_VALUE_REJECT_SETS L"RejectSets"   /* REG_DWORD: 1 fails every set */
/* REG_BINARY answers of one OID: value name "Oid%08X", or "Oid%08X.%u" for the answers while the
 * antenna selection %u is in force (those take precedence). A sequence of ADAPTER_ANSWER records,
 * each followed by its bytes padded to 4; the last record repeats. */
#define ADAPTER_ANSWER_VALUE_FORMAT "Oid%08X"
#define ADAPTER_ANTENNA_ANSWER_VALUE_FORMAT "Oid%08X.%u"

#define ADAPTER_ANSWER_FAIL 1u     /* the request fails */
#define ADAPTER_ANSWER_REPORTED 2u /* `reported` replaces the count of bytes written */

typedef struct ADAPTER_ANSWER {
    uint32_t flags;
    uint32_t reported;
    uint32_t length; /* bytes that follow, written to the start of the output buffer */
} ADAPTER_ANSWER;

/* The control code the host reads the log with (FILE_DEVICE_UNKNOWN, function 0x900,
 * METHOD_BUFFERED, FILE_ANY_ACCESS); reading empties the log. */
#define IOCTL_ADAPTER_READ_LOG 0x00222400u

#define ADAPTER_LOG_CAPACITY 64
#define ADAPTER_LOG_INPUT_BYTES 8
#define ADAPTER_LOG_OUTPUT_BYTES 64

typedef struct ADAPTER_REQUEST {
    uint32_t controlCode;
    uint32_t inputLength;
    uint8_t input[ADAPTER_LOG_INPUT_BYTES];
    uint32_t outputLength;
    uint8_t output[ADAPTER_LOG_OUTPUT_BYTES]; /* the output buffer as it arrived, as far as it fits */
} ADAPTER_REQUEST;

typedef struct ADAPTER_LOG {
    uint32_t deviceId; /* as the service key gives it */
    uint32_t count;    /* requests logged since the last read, at most ADAPTER_LOG_CAPACITY kept */
    uint32_t opens;    /* IRP_MJ_CREATE since the driver started */
    uint32_t closes;   /* IRP_MJ_CLOSE since the driver started */
    uint32_t selected; /* the antenna selection in force: 0 before any, else the value set */
    ADAPTER_REQUEST requests[ADAPTER_LOG_CAPACITY];
} ADAPTER_LOG;

#endif
