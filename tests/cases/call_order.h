// The letters by which the tests write down the order of the library's calls, natively and under
// Wine alike.
#ifndef QUENTAR_TESTS_CALL_ORDER_H
#define QUENTAR_TESTS_CALL_ORDER_H

namespace measurement_cases {
namespace CallOrder {

constexpr char List = 'L';    // QueryDosDeviceA
constexpr char Open = 'O';    // CreateFileA
constexpr char Request = 'R'; // DeviceIoControl
constexpr char Wait = 'S';    // Sleep
constexpr char Trace = 'T';   // OutputDebugStringA
constexpr char Close = 'C';   // CloseHandle

} // namespace CallOrder
} // namespace measurement_cases

#endif
