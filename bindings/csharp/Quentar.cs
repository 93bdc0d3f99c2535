// QUENTAR from .NET: the declarations of the library's three functions, and a small wrapper that
// tells "no adapter" apart from a measured value. Add this file to the test program's project; the
// program must run as a 32-bit (x86) process to load QUENTAR.dll.
using System.Runtime.InteropServices;

namespace Quentar
{
    // The exports as they are: the C calling convention, the network name as an ANSI string, the
    // measured value by reference so that a value the library left alone stays visible.
    public static class NativeMethods
    {
        // QUENTAR.dll on Windows; libquentar.so under Mono on Linux.
        public const string Library = "quentar";

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int GetAntRSSI(ushort antenna, ref int result);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int Wlan_Connect([MarshalAs(UnmanagedType.LPStr)] string name);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int Wlan_Disconnect();
    }

    public struct Measurement
    {
        public int Antenna;
        public bool AdapterFound;
        public int RssiDbm; // meaningful only when AdapterFound

        public override string ToString()
        {
            return AdapterFound ? string.Format("antenna {0}: {1} dBm", Antenna, RssiDbm)
                                : string.Format("antenna {0}: no supported adapter", Antenna);
        }
    }

    public static class Station
    {
        // GetAntRSSI leaves its result alone when no adapter is found: a value that survives two
        // calls with different values in place was never written.
        static readonly int[] Untouched = { unchecked((int)0xDEADBEEF), 0x5EED5EED };

        // Measures antenna 0 or 1: 0.45 s on device 0x002A, 0.65 s on 0x001C, 0.95 s on 0x002B.
        public static Measurement Measure(ushort antenna)
        {
            foreach (int untouched in Untouched) {
                int value = untouched;
                NativeMethods.GetAntRSSI(antenna, ref value);
                if (value != untouched)
                    return new Measurement { Antenna = antenna, AdapterFound = true, RssiDbm = value };
            }
            return new Measurement { Antenna = antenna, AdapterFound = false };
        }

        // Connects the wireless interface to the open network (up to about six seconds); true when connected.
        public static bool Connect(string network)
        {
            return NativeMethods.Wlan_Connect(network) == 1;
        }

        public static void Disconnect()
        {
            NativeMethods.Wlan_Disconnect();
        }
    }
}
