/* A simulated Atheros adapter's network driver, one service per adapter. Its service key says
 * which PCI device it is, the name it is listed under among the MS-DOS devices and how it answers
 * each OID; it answers ADAPTER_IOCTL_QUERY_GLOBAL_STATS, keeps the antenna selection that a
 * well-formed set carries through the tunnel and logs every request as it crossed into the kernel. */
#include <ntddk.h>

#include "sim/model/adapter_contract.h"
#include "sim/wine/driver/adapter_protocol.h"
#include "src/platform/little_endian.h"

#define MAX_SEQUENCES 16
#define NAME_CHARS 300
#define POOL_TAG 0x51534D41 /* 'AMSQ' */

/* The scripted answers from one registry value. `records` is a pool copy owned by the sequence and
   freed in Unload; `next` moves forward as answers are given. */
typedef struct SEQUENCE {
    ULONG oid;
    ULONG selection; /* 0: whatever the selection */
    UCHAR *records;
    ULONG size;
    ULONG next; /* offset of the record that answers next */
} SEQUENCE;

/* Lives in the device extension, so it exists exactly as long as the device. `link` points into
   `linkChars` of the same structure, which therefore must not be copied or moved. Only the first
   `sequenceCount` sequences are filled, and `log.selected` doubles as the live antenna selection. */
typedef struct ADAPTER {
    UNICODE_STRING link;
    WCHAR linkChars[NAME_CHARS];
    BOOLEAN rejectSets;
    SEQUENCE sequences[MAX_SEQUENCES];
    ULONG sequenceCount;
    ADAPTER_LOG log;
} ADAPTER;

/* With a count of 0 neither pointer is touched, which lets Answer and the log read pass a null
   buffer. */
static void CopyBytes(void *to, const void *from, ULONG count)
{
    UCHAR *t = to;
    const UCHAR *f = from;
    while (count-- != 0)
        *t++ = *f++;
}

/* `Length` and `MaximumLength` are in bytes, `count` in characters. With 300 characters of room
   (600 bytes), the 8 of "\Device\" take 16 bytes and leave room for 292 more. A text that does not
   fit is refused whole, and no terminator is added. */
static BOOLEAN AppendChars(UNICODE_STRING *text, const WCHAR *chars, ULONG count)
{
    if (text->Length + count * sizeof(WCHAR) > text->MaximumLength)
        return FALSE;
    CopyBytes((UCHAR *)text->Buffer + text->Length, chars, count * sizeof(WCHAR));
    text->Length += (USHORT)(count * sizeof(WCHAR));
    return TRUE;
}

/* Stops at `room` when there is no terminator, so a full array is not read past its end. */
static ULONG WideLength(const WCHAR *chars, ULONG room)
{
    ULONG n = 0;
    while (n < room && chars[n] != 0)
        ++n;
    return n;
}

static int HexDigit(WCHAR c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

/* "Oid%08X" or "Oid%08X.%u" */
static BOOLEAN ParseAnswerName(const WCHAR *name, ULONG chars, ULONG *oid, ULONG *selection)
{
    /* The name is measured by `chars` because the registry does not terminate it. "Oid0001010A.12"
       has 14 characters: the eight digits give 0x0001010A, and the suffix gives 1, then 1 * 10 + 2
       = 12. A suffix of ".0" means the same as none. The outputs may be half written when the
       answer is FALSE. */
    ULONG i;
    if (chars < 11 || name[0] != L'O' || name[1] != L'i' || name[2] != L'd')
        return FALSE;
    *oid = 0;
    for (i = 3; i < 11; ++i) {
        const int digit = HexDigit(name[i]);
        if (digit < 0)
            return FALSE;
        *oid = *oid << 4 | (ULONG)digit;
    }
    *selection = 0;
    if (chars == 11)
        return TRUE;
    /* A dot with no digit after it is refused as well, rather than read as selection 0. */
    if (name[11] != L'.' || chars == 12)
        return FALSE;
    for (i = 12; i < chars; ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return FALSE;
        *selection = *selection * 10 + (ULONG)(name[i] - L'0');
    }
    return TRUE;
}

/* Copies one value of the expected type into the caller's buffer. A value of another type or
   larger than `room` gives the same mismatch status, and on failure `data` and `size` are left
   alone, so callers can preset defaults. */
static NTSTATUS QueryValue(HANDLE key, const WCHAR *name, ULONG type, void *data, ULONG room, ULONG *size)
{
    UCHAR buffer[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + NAME_CHARS * sizeof(WCHAR)];
    KEY_VALUE_PARTIAL_INFORMATION *info = (KEY_VALUE_PARTIAL_INFORMATION *)buffer;
    UNICODE_STRING valueName;
    ULONG length = 0;
    NTSTATUS status;

    RtlInitUnicodeString(&valueName, name);
    status = ZwQueryValueKey(key, &valueName, KeyValuePartialInformation, info, sizeof buffer, &length);
    if (!NT_SUCCESS(status))
        return status;
    if (info->Type != type || info->DataLength > room)
        return STATUS_OBJECT_TYPE_MISMATCH;
    CopyBytes(data, info->Data, info->DataLength);
    *size = info->DataLength;
    return STATUS_SUCCESS;
}

/* Walks the key's values by index and keeps those that are answers, until the table is full, the
   values run out or a call fails. Values that are skipped use up an index but no table slot.
   Whatever was stored before an early return stays in use. */
static void LoadAnswers(HANDLE key, ADAPTER *adapter)
{
    ULONG index;
    for (index = 0; adapter->sequenceCount < MAX_SEQUENCES; ++index) {
        UCHAR header[sizeof(KEY_VALUE_FULL_INFORMATION) + NAME_CHARS * sizeof(WCHAR)];
        KEY_VALUE_FULL_INFORMATION *info;
        ULONG length = 0;
        ULONG oid, selection;
        SEQUENCE *sequence;
        NTSTATUS status;

        status = ZwEnumerateValueKey(key, index, KeyValueFullInformation, header, sizeof header, &length);
        if (status == STATUS_NO_MORE_ENTRIES)
            return;
        /* Most of the work fits the stack buffer; a larger value is fetched again into pool memory
           of the size the first call reported. */
        if (status == STATUS_BUFFER_OVERFLOW || status == STATUS_BUFFER_TOO_SMALL) {
            info = ExAllocatePoolWithTag(NonPagedPool, length, POOL_TAG);
            if (info == NULL)
                return;
            status = ZwEnumerateValueKey(key, index, KeyValueFullInformation, info, length, &length);
        } else {
            /* A null `info` marks that the value is in the stack buffer, both for picking the
               source and for deciding what to free. */
            info = NULL;
        }
        if (!NT_SUCCESS(status)) {
            if (info != NULL)
                ExFreePoolWithTag(info, POOL_TAG);
            return;
        }
        {
            KEY_VALUE_FULL_INFORMATION *value = info != NULL ? info : (KEY_VALUE_FULL_INFORMATION *)header;
            /* The key's other values, such as the device id and the name, fall out here by type or
               name, as does a binary value too short for one record header. */
            if (value->Type == REG_BINARY && value->DataLength >= sizeof(ADAPTER_ANSWER) &&
                ParseAnswerName(value->Name, value->NameLength / sizeof(WCHAR), &oid, &selection)) {
                sequence = &adapter->sequences[adapter->sequenceCount];
                /* The bytes need their own allocation because the enumeration buffer is reused or
                   freed on each round. When it fails, this value is left out and the walk goes on. */
                sequence->records = ExAllocatePoolWithTag(NonPagedPool, value->DataLength, POOL_TAG);
                if (sequence->records != NULL) {
                    CopyBytes(sequence->records, (UCHAR *)value + value->DataOffset, value->DataLength);
                    sequence->size = value->DataLength;
                    sequence->oid = oid;
                    sequence->selection = selection;
                    sequence->next = 0;
                    /* Counted only once filled, so Unload never meets an entry without records. */
                    ++adapter->sequenceCount;
                }
            }
        }
        if (info != NULL)
            ExFreePoolWithTag(info, POOL_TAG);
    }
}

/* A sequence for the selection in force wins at once; the general one is kept as the fallback.
   With selection 2 in force, "Oid0001010A.2" is chosen over "Oid0001010A" whatever their order.
   Before any set the selection is 0, so only general sequences can match. */
static SEQUENCE *FindSequence(ADAPTER *adapter, ULONG oid)
{
    SEQUENCE *any = NULL;
    ULONG i;
    for (i = 0; i < adapter->sequenceCount; ++i) {
        SEQUENCE *sequence = &adapter->sequences[i];
        if (sequence->oid != oid)
            continue;
        if (sequence->selection == 0)
            any = sequence;
        else if (sequence->selection == adapter->log.selected)
            return sequence;
    }
    return any;
}

/* Header plus data rounded up to a multiple of 4: 5 bytes of data become (5 + 3) & ~3 = 8, and
   with the 12-byte header the record takes 20. */
static ULONG RecordSize(const ADAPTER_ANSWER *answer)
{
    return sizeof(ADAPTER_ANSWER) + ((answer->length + 3u) & ~3u);
}

/* Plays the next scripted record for the OID. With two records of 16 bytes, `next` goes from 0 to
   16 on the first request; on the second, 16 + 16 is not below 32, so it stays and that record is
   repeated from then on. */
static NTSTATUS Answer(ADAPTER *adapter, ULONG oid, UCHAR *output, ULONG outputLength, ULONG_PTR *information)
{
    SEQUENCE *sequence = FindSequence(adapter, oid);
    ADAPTER_ANSWER answer;
    const UCHAR *bytes;
    ULONG written;

    if (sequence == NULL || sequence->next + sizeof answer > sequence->size)
        return STATUS_NOT_SUPPORTED;
    CopyBytes(&answer, sequence->records + sequence->next, sizeof answer);
    /* The padding counts too: a last record of 5 data bytes stored as 17 bytes instead of 20 is
       answered as not supported. */
    if (sequence->next + RecordSize(&answer) > sequence->size)
        return STATUS_NOT_SUPPORTED;
    bytes = sequence->records + sequence->next + sizeof answer;
    /* The last record repeats. */
    if (sequence->next + RecordSize(&answer) < sequence->size)
        sequence->next += RecordSize(&answer);

    /* The position has already moved on, so a scripted failure is used up just as a success is.
       This allows a script of one failure followed by good answers. */
    if (answer.flags & ADAPTER_ANSWER_FAIL) {
        /* A failure that reports a count reaches the caller as FALSE with that count. */
        if (answer.flags & ADAPTER_ANSWER_REPORTED) {
            *information = answer.reported;
            return STATUS_BUFFER_OVERFLOW;
        }
        return STATUS_UNSUCCESSFUL;
    }
    /* An answer longer than the buffer is cut and still succeeds: 8 bytes into a 4-byte buffer
       writes 4. Without a buffer nothing is written. The count returned can still differ from this
       when the record sets its own. */
    written = output == NULL ? 0 : answer.length < outputLength ? answer.length : outputLength;
    CopyBytes(output, bytes, written);
    *information = (answer.flags & ADAPTER_ANSWER_REPORTED) ? answer.reported : written;
    return STATUS_SUCCESS;
}

/* The selection is worked on in a local and stored only after AdapterTakeSet accepts the record,
   so a refused set leaves the old one in force. The stored value steers FindSequence from the next
   query on. */
static NTSTATUS Set(ADAPTER *adapter, const UCHAR *record, ULONG length)
{
    uint32_t selection = adapter->log.selected;
    /* Under Wine the record is a copy in this process: the caller's address is not to be seen. */
    if (adapter->rejectSets || !AdapterTakeSet(record, length, 0, 0, &selection))
        return STATUS_UNSUCCESSFUL;
    adapter->log.selected = selection;
    return STATUS_SUCCESS;
}

/* Keeps the first 64 requests after a read; later ones only raise the count, so 70 requests leave
   a count of 70 and 64 entries. The lengths are logged in full, while the bytes are cut to 8 of
   input and 64 of output. */
static void LogRequest(ADAPTER *adapter, ULONG code, const UCHAR *input, ULONG inputLength, const UCHAR *output,
                       ULONG outputLength)
{
    ADAPTER_LOG *log = &adapter->log;
    ADAPTER_REQUEST *request;
    if (log->count++ >= ADAPTER_LOG_CAPACITY)
        return;
    request = &log->requests[log->count - 1];
    /* Entries are reused after each read, so clearing keeps bytes of an earlier request from
       showing behind a shorter one. */
    RtlZeroMemory(request, sizeof *request);
    request->controlCode = code;
    request->inputLength = inputLength;
    if (input != NULL)
        CopyBytes(request->input, input, inputLength < ADAPTER_LOG_INPUT_BYTES ? inputLength : ADAPTER_LOG_INPUT_BYTES);
    request->outputLength = outputLength;
    if (output != NULL)
        CopyBytes(request->output, output,
                  outputLength < ADAPTER_LOG_OUTPUT_BYTES ? outputLength : ADAPTER_LOG_OUTPUT_BYTES);
}

/* The request may be gone once IoCompleteRequest has run, so the status is returned from the
   parameter and not read back from `irp`. */
static NTSTATUS Complete(IRP *irp, NTSTATUS status, ULONG_PTR information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

static NTSTATUS WINAPI DispatchCreate(DEVICE_OBJECT *device, IRP *irp)
{
    ++((ADAPTER *)device->DeviceExtension)->log.opens;
    return Complete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS WINAPI DispatchClose(DEVICE_OBJECT *device, IRP *irp)
{
    ++((ADAPTER *)device->DeviceExtension)->log.closes;
    return Complete(irp, STATUS_SUCCESS, 0);
}

/* Cleanup comes when the last handle is closed, ahead of the close request itself. It is not
   counted, so `closes` can be compared with `opens`. */
static NTSTATUS WINAPI DispatchCleanup(DEVICE_OBJECT *device, IRP *irp)
{
    (void)device;
    return Complete(irp, STATUS_SUCCESS, 0);
}

/* Input arrives in the system buffer and output through the MDL, except for the log read, which
   uses the system buffer both ways. */
static NTSTATUS WINAPI DispatchControl(DEVICE_OBJECT *device, IRP *irp)
{
    ADAPTER *adapter = device->DeviceExtension;
    IO_STACK_LOCATION *stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    const ULONG inputLength = stack->Parameters.DeviceIoControl.InputBufferLength;
    const ULONG outputLength = stack->Parameters.DeviceIoControl.OutputBufferLength;
    const UCHAR *input = irp->AssociatedIrp.SystemBuffer;
    UCHAR *output = NULL;
    ULONG_PTR information = 0;
    ULONG oid;
    NTSTATUS status;

    /* Handled ahead of LogRequest so that reading the log does not add to it. Only the count is
       reset: the device id, opens, closes and selection carry on. A short buffer gets the start of
       the log, and the log is emptied all the same. */
    if (code == IOCTL_ADAPTER_READ_LOG) {
        const ULONG size = outputLength < sizeof adapter->log ? outputLength : sizeof adapter->log;
        CopyBytes(irp->AssociatedIrp.SystemBuffer, &adapter->log, size);
        adapter->log.count = 0;
        return Complete(irp, STATUS_SUCCESS, size);
    }

    /* The mapping can fail and give null; the request then goes on as one without an output
       buffer. */
    if (irp->MdlAddress != NULL && outputLength != 0)
        output = MmGetSystemAddressForMdlSafe(irp->MdlAddress, NormalPagePriority);
    /* Logged before the checks, so refused requests show up too, and before Answer writes to the
       buffer, so the log holds the bytes the caller sent. */
    LogRequest(adapter, code, input, inputLength, output, outputLength);

    if (code != ADAPTER_IOCTL_QUERY_GLOBAL_STATS)
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    if (input == NULL || inputLength != 4)
        return Complete(irp, STATUS_INVALID_PARAMETER, 0);
    oid = ReadLittleEndian32(input);
    /* A set carries its record in the output buffer, the input being just the 4-byte OID. It
       reports 0 bytes either way. */
    if (oid == ADAPTER_OID_SET_TUNNEL)
        return Complete(irp, Set(adapter, output, outputLength), 0);
    status = Answer(adapter, oid, output, outputLength, &information);
    return Complete(irp, status, information);
}

/* The link name and the sequence table are inside the device extension, so both must be dealt with
   before IoDeleteDevice releases that memory. */
static void WINAPI Unload(DRIVER_OBJECT *driver)
{
    DEVICE_OBJECT *device = driver->DeviceObject;
    if (device != NULL) {
        ADAPTER *adapter = device->DeviceExtension;
        ULONG i;
        IoDeleteSymbolicLink(&adapter->link);
        for (i = 0; i < adapter->sequenceCount; ++i)
            ExFreePoolWithTag(adapter->sequences[i].records, POOL_TAG);
        IoDeleteDevice(device);
    }
}

/* Sets up one device from its service key. The name among the MS-DOS devices is required; device
   id, set rejection and answers are optional. Every way out closes the key, and each failure after
   IoCreateDevice also deletes the device. */
NTSTATUS WINAPI DriverEntry(DRIVER_OBJECT *driver, UNICODE_STRING *registryPath)
{
    static const WCHAR devicePrefix[] = L"\\Device\\";
    static const WCHAR linkPrefix[] = L"\\DosDevices\\";
    WCHAR deviceChars[NAME_CHARS];
    WCHAR dosName[NAME_CHARS];
    UNICODE_STRING deviceName;
    OBJECT_ATTRIBUTES attributes;
    DEVICE_OBJECT *device = NULL;
    ADAPTER *adapter;
    HANDLE key = NULL;
    ULONG serviceStart, size = 0, reject = 0, deviceId = 0;
    NTSTATUS status;

    InitializeObjectAttributes(&attributes, registryPath, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
    status = ZwOpenKey(&key, KEY_READ, &attributes);
    if (!NT_SUCCESS(status))
        return status;
    RtlZeroMemory(dosName, sizeof dosName);
    /* One character less than the array is offered and the array is zeroed, so the name ends in a
       zero even if the registry string was stored without one. */
    status = QueryValue(key, ADAPTER_VALUE_DOS_NAME, REG_SZ, dosName, sizeof dosName - sizeof(WCHAR), &size);
    if (!NT_SUCCESS(status)) {
        ZwClose(key);
        return status;
    }

    /* The device is named after the service: the last part of the key's path. */
    serviceStart = registryPath->Length / sizeof(WCHAR);
    /* Stops just behind the last backslash: a path ending in "\Services\ath0" gives
       "\Device\ath0". */
    while (serviceStart > 0 && registryPath->Buffer[serviceStart - 1] != L'\\')
        --serviceStart;
    deviceName.Buffer = deviceChars;
    deviceName.Length = 0;
    deviceName.MaximumLength = sizeof deviceChars;
    if (!AppendChars(&deviceName, devicePrefix, WideLength(devicePrefix, NAME_CHARS)) ||
        !AppendChars(&deviceName, registryPath->Buffer + serviceStart,
                     registryPath->Length / sizeof(WCHAR) - serviceStart)) {
        ZwClose(key);
        return STATUS_NAME_TOO_LONG;
    }

    status = IoCreateDevice(driver, sizeof(ADAPTER), &deviceName, FILE_DEVICE_NETWORK, 0, FALSE, &device);
    if (!NT_SUCCESS(status)) {
        ZwClose(key);
        return status;
    }
    adapter = device->DeviceExtension;
    RtlZeroMemory(adapter, sizeof *adapter);
    /* The link name is needed again in Unload, long after this function's locals are gone, so it
       is built in the extension. The device name is used only during this call and can stay on the
       stack. */
    adapter->link.Buffer = adapter->linkChars;
    adapter->link.MaximumLength = sizeof adapter->linkChars;
    if (!AppendChars(&adapter->link, linkPrefix, WideLength(linkPrefix, NAME_CHARS)) ||
        !AppendChars(&adapter->link, dosName, WideLength(dosName, NAME_CHARS))) {
        /* No answers have been loaded yet, so deleting the device is enough here. */
        IoDeleteDevice(device);
        ZwClose(key);
        return STATUS_NAME_TOO_LONG;
    }
    /* A missing or mistyped value is not an error: the id stays 0, and sets are accepted. */
    if (NT_SUCCESS(QueryValue(key, ADAPTER_VALUE_DEVICE_ID, REG_DWORD, &deviceId, sizeof deviceId, &size)))
        adapter->log.deviceId = deviceId;
    if (NT_SUCCESS(QueryValue(key, ADAPTER_VALUE_REJECT_SETS, REG_DWORD, &reject, sizeof reject, &size)))
        adapter->rejectSets = reject != 0;
    /* Needs the key still open, and comes before the link so that the answers are in place once
       the device can be found by its MS-DOS name. */
    LoadAnswers(key, adapter);
    ZwClose(key);

    status = IoCreateSymbolicLink(&adapter->link, &deviceName);
    if (!NT_SUCCESS(status)) {
        /* Unload finds the device through the driver object, and releases the loaded answers along
           with it. */
        driver->DeviceObject = device;
        Unload(driver);
        return status;
    }
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
    driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchCleanup;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
    driver->DriverUnload = Unload;
    return STATUS_SUCCESS;
}
